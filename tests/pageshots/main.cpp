// Pictures of pages for looking at them: each page of a list, light and dark, 400 and 1200 px wide,
// in a real window of a signed-in session whose requests go to a running fake host.
//   tarvel-page-shots --api http://127.0.0.1:8765 --out shots [--pages pages.json] [name...]
// The list is a JSON array of {"name", "route", "argument", "tab", "preferences", "click", "show",
// "language", "widths"}; names
// given on the command line pick some of them. "tab" names the tab of the page's tab bar to show;
// "preferences" are stored (texts as text, flags as flags) before the page opens; "click" names a
// button of the page to press first (a sheet or dialog it opens is in the picture); "show" names a
// text of the page to scroll into view; "language" is the language the window shows ("en" when
// not given; "ar" reads from the right); "widths" the widths taken (400 and 1200 when not given). The route
// "new-organisation" stands for the organisation wizard, which the dashboard makes directly (the
// argument, when given, is the organisation it completes); the names of testkit/UnroutedScreens.h
// stand for screens without a route.
#include "api/crm/PartnerRecords.h"
#include "app/RouteRules.h"
#include "core/AppConfig.h"
#include "core/PreferenceKeys.h"
#include "models/Partner.h"
#include "screens/home/HomePage.h"
#include "screens/partials/LoadingIndicator.h"
#include "testkit/PageHarness.h"
#include "testkit/TestEnvironment.h"
#include "testkit/UnroutedScreens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextStream>

namespace {
struct Shot {
    QString name;
    QString route;
    Json argument;
    QString tab;
    Json preferences;
    QString click;
    QString show;  // a text of the page to scroll into view
    QString language;
    QList<int> widths;
};

// Scrolls the scroll area that holds the label with this text until the label is in view.
bool scrollToText(QWidget *page, const QString &text)
{
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->text() != text || !label->isVisible())
            continue;
        for (QWidget *up = label->parentWidget(); up; up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up); area && area->widget() && area->widget()->isAncestorOf(label)) {
                area->verticalScrollBar()->setValue(label->mapTo(area->widget(), QPoint(0, 0)).y() - 8);
                return true;
            }
    }
    return false;
}

void storePreferences(const Json &preferences)
{
    if (!preferences.is_object())
        return;
    for (auto it = preferences.begin(); it != preferences.end(); ++it) {
        const QString key = json::qstr(it.key());
        if (it->is_boolean())
            Preferences::instance().setBool(key, it->get<bool>());
        else
            Preferences::instance().setString(key, it->is_string() ? json::text(*it) : QString::fromUtf8(json::dump(*it)));
    }
}

// Shows the tab of that text in the page's first tab bar that has one.
bool showTab(QWidget *page, const QString &tab)
{
    for (QTabBar *bar : page->findChildren<QTabBar *>())
        for (int i = 0; i < bar->count(); ++i)
            if (QString(bar->tabText(i)).replace(QStringLiteral("&&"), QStringLiteral("&")) == tab) {
                bar->setCurrentIndex(i);
                return true;
            }
    return false;
}

// Requests to the standalone host pass no counter the harness sees between one answer and the
// next request of a chain, so a page counts as loaded once it shows no busy indicator and the
// requests have been quiet for a while after that.
bool waitUntilLoaded(testkit::PageHarness &harness, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        harness.settle(300, int(qMax<qint64>(deadline.remainingTime(), 1)));
        QWidget *page = harness.currentPage();
        bool busy = false;
        if (page)
            for (LoadingIndicator *indicator : page->findChildren<LoadingIndicator *>())
                busy = busy || indicator->isVisible();
        if (!busy)
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
}

QVariant argumentFor(const Shot &shot)
{
    if (shot.argument.is_null())
        return {};
    const RouteRule *rule = RouteRules::find(shot.route);
    if (rule && rule->argument == ArgumentKind::RequiredPartner)
        return QVariant::fromValue(crm::partnerFromRow(shot.argument));
    if (rule && rule->argument == ArgumentKind::OptionalInteger && shot.argument.is_number_integer())
        return QVariant::fromValue(shot.argument.get<qint64>());
    return QVariant::fromValue(shot.argument);
}

bool take(const Shot &shot, const QString &api, bool dark, int width, const QString &out, QTextStream &err)
{
    testkit::HarnessOptions options;
    options.allRoutes = true;
    options.language = shot.language.isEmpty() ? QStringLiteral("en") : shot.language;
    options.size = QSize(width, 800);
    testkit::PageHarness harness(options);
    AppConfig::overrideBases(api, QStringLiteral("ws://127.0.0.1:1"));
    prefs::isDarkMode.set(dark);
    storePreferences(shot.preferences);
    harness.window();
    harness.settle(300, 15000);
    QWidget *page = nullptr;
    if (shot.route == QLatin1String("new-organisation")) {
        const std::optional<Json> organisation = shot.argument.is_object() ? std::optional<Json>(shot.argument) : std::nullopt;
        page = harness.push(HomePage::newOrganisationPageFactory()(organisation), shot.route);
    } else if (const testkit::ScreenMaker make = testkit::unroutedScreen(shot.route)) {
        QWidget *screen = make();
        page = screen ? harness.push(screen, shot.route) : nullptr;
    } else {
        page = harness.open(shot.route, argumentFor(shot));
    }
    if (!page) {
        err << shot.name << ": the route " << shot.route << " opened nothing" << Qt::endl;
        return false;
    }
    if (!waitUntilLoaded(harness, 15000))
        err << shot.name << ": still loading after 15 s" << Qt::endl;
    if (!shot.tab.isEmpty() && !showTab(harness.currentPage(), shot.tab)) {
        err << shot.name << ": no tab " << shot.tab << Qt::endl;
        return false;
    }
    if (!shot.click.isEmpty()) {
        auto *button = harness.currentPage()->findChild<QAbstractButton *>(shot.click);
        if (!button) {
            err << shot.name << ": no button " << shot.click << Qt::endl;
            return false;
        }
        button->click();
        waitUntilLoaded(harness, 15000);
    }
    if (!shot.show.isEmpty() && !scrollToText(harness.currentPage(), shot.show)) {
        err << shot.name << ": no text " << shot.show << Qt::endl;
        return false;
    }
    QTest::qWait(300);  // last layout and image decoding
    const QString file = QDir(out).filePath(QStringLiteral("%1-%2-%3.png").arg(shot.name, dark ? "dark" : "light").arg(width));
    // A dialog the click opened is a window of its own: its picture is the one wanted.
    QWidget *shown = &harness.window();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog *>(top) && top->isVisible())
            shown = top;
    if (!shown->grab().save(file)) {
        err << "Cannot write " << file << Qt::endl;
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testkit::prepareEnvironment();
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption apiOption(QStringLiteral("api"), QStringLiteral("Base address of the fake host."), QStringLiteral("URL"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("DIR"), QStringLiteral("shots"));
    const QCommandLineOption pagesOption(QStringLiteral("pages"), QStringLiteral("The list of pages."), QStringLiteral("FILE"),
                                         QStringLiteral(TARVEL_PAGESHOTS_LIST));
    parser.addOptions({apiOption, outOption, pagesOption});
    parser.addPositionalArgument(QStringLiteral("name"), QStringLiteral("Pages to take (default: all)."));
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.isSet(apiOption)) {
        err << "--api is required" << Qt::endl;
        return 2;
    }
    QFile list(parser.value(pagesOption));
    const std::optional<Json> pages = list.open(QIODevice::ReadOnly) ? json::parse(list.readAll()) : std::nullopt;
    if (!pages || !pages->is_array()) {
        err << "Cannot read the list of pages " << list.fileName() << Qt::endl;
        return 2;
    }
    const QStringList only = parser.positionalArguments();
    QDir().mkpath(parser.value(outOption));
    int failed = 0;
    for (const Json &entry : *pages) {
        QList<int> widths;
        for (const Json &width : json::at(entry, "widths").is_array() ? json::at(entry, "widths") : Json::array({400, 1200}))
            widths << int(json::toInt(width));
        const Shot shot{json::str(entry, "name"), json::str(entry, "route"), json::at(entry, "argument"),
                        json::str(entry, "tab"), json::at(entry, "preferences"), json::str(entry, "click"),
                        json::str(entry, "show"), json::str(entry, "language"), widths};
        if (!only.isEmpty() && !only.contains(shot.name))
            continue;
        for (bool dark : {false, true})
            for (int width : shot.widths)
                failed += take(shot, parser.value(apiOption), dark, width, parser.value(outOption), err) ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}
