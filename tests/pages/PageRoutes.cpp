/*
 * Turns the route table and the unrouted screens into a list of page cases, feeds them to
 * data-driven tests as rows, and opens a case's page in a harness. A row carries the route and
 * argument that a test fetches again to rebuild its case. The seeded path runs in a fixed order:
 * demo data into the host, page opened, requests settled. The first step to fail leaves its reason
 * in the caller's string and yields null.
 */
#include "PageRoutes.h"
#include "app/RouteRules.h"
#include "app/Startup.h"
#include "models/Partner.h"
#include "testkit/DemoData.h"
#include "testkit/UnroutedScreens.h"

#include <QTabWidget>
#include <QTest>
#include <QTextStream>
#include <algorithm>

namespace {
// Arguments for routes whose page needs one, by route. A route that builds nothing without an
// argument and has neither an entry here nor an argument rule fails the checks until it gets one.
QVariant sampleFor(const QString &route)
{
    static const QHash<QString, QVariant> byRoute = {
    };
    if (const auto it = byRoute.constFind(route); it != byRoute.constEnd())
        return *it;
    // A sample listed by route wins over the one derived from the rule's argument kind. A route
    // with neither gets an invalid QVariant, which stands for opening it without an argument.
    const RouteRule *rule = RouteRules::find(route);
    if (!rule)
        return {};
    switch (rule->argument) {
    case ArgumentKind::RequiredMap: {
        Json map = Json::object();
        map["id"] = 1;
        map["name"] = "Sample";
        return QVariant::fromValue(map);
    }
    case ArgumentKind::RequiredPartner: {
        Partner partner;
        partner.partnername = QStringLiteral("Sample Partner");
        return QVariant::fromValue(partner);
    }
    default:
        return {};
    }
}
} // namespace

namespace pages {

QString PageCase::label() const
{
    return RouteRules::isInteger(argument) ? QStringLiteral("%1 %2").arg(route).arg(argument.toLongLong()) : route;
}

QList<PageCase> allPages()
{
    // Registration has to come before names() is read, or the table would lack the routes it adds.
    // Sorting then keeps the row order the same from run to run.
    registerRoutes();
    QStringList names = RouteTable::instance().names();
    std::sort(names.begin(), names.end());
    QList<PageCase> cases;
    for (const QString &route : names) {
        cases << PageCase{route, sampleFor(route)};
        // The integer that selects the other page of the route (a till session's selling screen).
        if (const RouteRule *rule = RouteRules::find(route); rule && rule->integerKind
            && RouteRules::routesOpening(*rule->integerKind).contains(route))
            cases << PageCase{route, QVariant::fromValue(qint64(12))};
    }
    for (const auto &[name, make] : testkit::unroutedScreens())
        cases << PageCase{name, {}};
    return cases;
}

testkit::HarnessOptions options(QSize size)
{
    testkit::HarnessOptions o;
    o.size = size;
    o.socketHost = true;
    o.allRoutes = true;
    o.language = QStringLiteral("en");
    return o;
}

QWidget *open(testkit::PageHarness &harness, const PageCase &page, QString &why)
{
    // Names of unrouted screens are looked up first, because the route table cannot open them. A
    // maker that returns null ends here before the placeholder page is pushed.
    if (const testkit::ScreenMaker make = testkit::unroutedScreen(page.route)) {
        QWidget *screen = make();
        if (!screen)
            why = QStringLiteral("%1 made no screen").arg(page.route);
        if (!screen)
            return nullptr;
        // These screens always open over another page: give them one, so their back arrow shows.
        harness.push(new QWidget, QStringLiteral("/below"));
        return harness.push(screen, page.route);
    }
    QWidget *opened = harness.open(page.route, page.argument);
    if (!opened)
        why = QStringLiteral("route %1 built no page; if it needs an argument, give it a sample in PageRoutes.cpp").arg(page.route);
    return opened;
}

void addPageColumns()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QVariant>("argument");
}

QTestData &addPageRow(const PageCase &page, const QString &suffix)
{
    return QTest::newRow(qPrintable(page.label() + suffix)) << page.route << page.argument;
}

void addPageRows()
{
    addPageColumns();
    for (const PageCase &page : allPages())
        addPageRow(page);
}

void addPageRowsAtWidths(std::initializer_list<int> widths)
{
    addPageColumns();
    // Values are streamed in column order, so width must be declared after route and argument. At
    // width 800 the integer case of /pos/session becomes the row "/pos/session 12 800".
    QTest::addColumn<int>("width");
    for (const PageCase &page : allPages())
        for (int width : widths)
            addPageRow(page, QStringLiteral(" %1").arg(width)) << width;
}

QWidget *openSeededRow(std::unique_ptr<testkit::PageHarness> &harness, QString &why)
{
    QFETCH(QString, route);
    QFETCH(QVariant, argument);
    QFETCH(int, width);
    // The caller owns the harness, so the returned page outlives this function.
    harness = std::make_unique<testkit::PageHarness>(options(QSize(width, 800)));
    if (!harness->started()) {
        why = QStringLiteral("the harness did not start");
        return nullptr;
    }
    return openSeeded(*harness, {route, argument}, why);
}

bool seedDemoData(testkit::PageHarness &harness, QString &error)
{
    QTextStream err(&error);
    return testkit::seedDemoData(harness.api(), testkit::demoDataFolder(), err);
}

QWidget *openSeeded(testkit::PageHarness &harness, const PageCase &page, QString &why)
{
    // Seeding comes before opening because a page may send its requests as soon as it is built.
    if (!seedDemoData(harness, why))
        return nullptr;
    QWidget *opened = open(harness, page, why);
    if (!opened)
        return nullptr;
    if (!harness.settle()) {
        why = QStringLiteral("the page's requests never settled");
        return nullptr;
    }
    return harness.currentPage();
}

QStringList problemsOnEveryTab(QWidget *page, const std::function<QStringList(QWidget *)> &check)
{
    // This first pass covers the tab already showing, so the loop skips it. With three tabs and
    // index 1 showing, it visits 0 and 2, then goes back to 1.
    QStringList problems = check(page);
    for (QTabWidget *tabs : page->findChildren<QTabWidget *>()) {
        // Visibility is judged relative to the page, so the test holds even if the window itself
        // is not shown.
        if (!tabs->isVisibleTo(page))
            continue;
        const int shown = tabs->currentIndex();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (tab == shown)
                continue;
            tabs->setCurrentIndex(tab);
            for (const QString &problem : check(tabs->widget(tab)))
                if (!problems.contains(problem))
                    problems << problem;
        }
        tabs->setCurrentIndex(shown);
    }
    return problems;
}

} // namespace pages
