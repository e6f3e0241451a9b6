// Every route, light and dark: what the user must see stands out from what is behind it. The
// window is painted once; for each visible label and button the text (or icon) is compared with
// the colour around it, and for each field and check box its edge with the colour just outside
// it. Text under 4.5:1 fails (large text and icons under 3:1), naming the widget; an edge well
// below 3:1 fails too.
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/CardDelegate.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextEdit>

namespace {
// WCAG asks 3:1 of the edges of controls; anything under this is all but invisible.
constexpr double kMinimumContrast = 2.0;
// Text reads at 4.5:1; large text (24 px, or 18.7 px bold) and a picture at 3:1.
constexpr double kTextContrast = 4.5;
constexpr double kLargeTextContrast = 3.0;
// A disabled check box or radio may recede, but stays visible as a choice (a read-only form).
constexpr double kDisabledIndicatorContrast = 1.4;

double contrast(QRgb a, QRgb b) { return Theme::contrast(QColor(a), QColor(b)); }

// The most frequent colour of the pixels; 0 when there are none.
QRgb dominant(const QImage &image, const QList<QPoint> &points)
{
    QHash<QRgb, int> counts;
    for (const QPoint &p : points)
        if (image.rect().contains(p))
            ++counts[image.pixel(p) | 0xFF000000];
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// The highest contrast any of the pixels has with the background.
double strongest(const QImage &image, const QList<QPoint> &points, QRgb background)
{
    double best = 1.0;
    for (const QPoint &p : points)
        if (image.rect().contains(p))
            best = std::max(best, contrast(image.pixel(p) | 0xFF000000, background));
    return best;
}

QList<QPoint> inside(const QRect &r)
{
    QList<QPoint> points;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            points << QPoint(x, y);
    return points;
}

// The pixels of a band `width` wide along the rectangle's edge, inside it.
QList<QPoint> band(const QRect &r, int width)
{
    QList<QPoint> points;
    for (const QPoint &p : inside(r))
        if (p.x() - r.left() < width || r.right() - p.x() < width || p.y() - r.top() < width || r.bottom() - p.y() < width)
            points << p;
    return points;
}

QString describe(QWidget *w, const QString &what)
{
    QString where;
    for (QWidget *p = w->parentWidget(); p && where.isEmpty(); p = p->parentWidget())
        where = p->objectName();
    QString kind;
    if (auto *label = qobject_cast<QLabel *>(w); label && !label->pixmap().isNull())
        kind = QStringLiteral(" (an icon %1x%2)").arg(label->pixmap().width()).arg(label->pixmap().height());
    QString name = w->accessibleName();
    if (name.isEmpty())
        if (auto *label = qobject_cast<QLabel *>(w))
            name = label->text().left(30);
    if (name.isEmpty())
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            name = button->text().left(30);
    return QStringLiteral("%1 %2 \"%3\"%4 in %5: %6")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), name, kind, where, what);
}

// Where a widget shows in the window's picture; empty when nothing of it shows.
QRect shownRect(QWidget *w, QWidget *window)
{
    if (!w->isVisibleTo(window) || w->visibleRegion().isEmpty())
        return {};
    const QRect visible = w->visibleRegion().boundingRect();
    return QRect(w->mapTo(window, visible.topLeft()), visible.size());
}

// An edge (a field's frame, a check box) against the colour just outside it. A field whose fill
// differs enough from its surroundings shows without a frame.
QString edgeProblem(const QImage &shot, const QRect &box, const QString &what, double minimum = kMinimumContrast)
{
    if (box.width() < 6 || box.height() < 6)
        return {};
    const QRgb around = dominant(shot, band(box.adjusted(-3, -3, 3, 3), 2));
    const double edge = strongest(shot, band(box, 2), around);
    const double fill = contrast(dominant(shot, inside(box.adjusted(3, 3, -3, -3))), around);
    if (std::max(edge, fill) >= minimum)
        return {};
    return QStringLiteral("%1 at %2:1 against what is around it").arg(what).arg(std::max(edge, fill), 0, 'f', 2);
}

// The chips drawn at the top right of each card of a list of cards (CardDelegate): the runs of
// columns in the card's first line, from its right edge, that differ from the card's fill; each
// chip's text against the chip's own fill. `chips` per card.
QStringList chipProblems(QListView *list, int chips, double minimum, const QString &where)
{
    QStringList problems;
    const QImage shot = list->viewport()->grab().toImage();
    const int line = QFontMetrics(list->font()).height() + 4;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QRect card = list->visualRect(list->model()->index(row, 0));
        if (!shot.rect().contains(card))
            continue;
        const int inset = CardDelegate::margin + CardDelegate::padding;
        const QRect content = card.adjusted(inset, CardDelegate::margin / 2 + CardDelegate::padding, -inset,
                                            -CardDelegate::margin / 2 - CardDelegate::padding);
        const QRgb fill = shot.pixel(card.left() + CardDelegate::margin + 4, card.bottom() - CardDelegate::margin / 2 - 3) | 0xFF000000;
        const auto busy = [&](int x) {
            for (int y = content.top(); y < content.top() + line; ++y)
                if ((shot.pixel(x, y) | 0xFF000000) != fill)
                    return true;
            return false;
        };
        int x = content.right();
        for (int chip = 0; chip < chips; ++chip) {
            while (x > content.left() && !busy(x))
                --x;
            const int right = x;
            while (x > content.left() && busy(x))
                --x;
            const QRect box(QPoint(x + 1, content.top()), QPoint(right, content.top() + line - 1));
            const QRgb ground = dominant(shot, inside(box));
            const double ink = strongest(shot, inside(box), ground);
            if (box.width() < 8 || ink < minimum)
                problems << QStringLiteral("%1, card %2, chip %3: text at %4:1 against the chip")
                                .arg(where).arg(row).arg(chip).arg(ink, 0, 'f', 2);
        }
    }
    return problems;
}

// The text lines under a card's first line (the stock moves' date and the line it lists), each
// against the card's fill, where they show.
QStringList cardTextProblems(QListView *list, int row, double minimum)
{
    QStringList problems;
    const QImage shot = list->viewport()->grab().toImage();
    const int line = QFontMetrics(list->font()).height() + 6;
    const QRect card = list->visualRect(list->model()->index(row, 0));
    const int inset = CardDelegate::margin + CardDelegate::padding;
    const QRect content = card.adjusted(inset, CardDelegate::margin / 2 + CardDelegate::padding, -inset,
                                        -CardDelegate::margin / 2 - CardDelegate::padding);
    const QList<QPair<QString, QRect>> lines{
        {QStringLiteral("date"), QRect(content.left(), content.top() + line, content.width() / 2, line)},
        {QStringLiteral("line"), QRect(content.left(), content.top() + 2 * line + 6, content.width() / 2, line)}};
    for (const auto &[what, box] : lines) {
        const QRect shown = box.intersected(shot.rect());
        if (shown.height() < line / 2)
            continue;
        const QRgb ground = dominant(shot, inside(shown));
        const double ink = strongest(shot, inside(shown), ground);
        if (ink < minimum)
            problems << QStringLiteral("card %1, its %2: text at %3:1 against the card").arg(row).arg(what).arg(ink, 0, 'f', 2);
    }
    return problems;
}

// A signed-in window with the demo data, not shown yet; null, with the reason in `error`, when
// it cannot be made.
std::unique_ptr<testkit::PageHarness> demoHarness(QString &error)
{
    testkit::HarnessOptions options = pages::options(QSize(1200, 800));
    options.show = false;
    auto harness = std::make_unique<testkit::PageHarness>(options);
    if (!harness->started()) {
        error = QStringLiteral("the harness did not start");
        return nullptr;
    }
    return pages::seedDemoData(*harness, error) ? std::move(harness) : nullptr;
}

// The theme is chosen before the window shows, as the stored preference would.
bool showInTheme(testkit::PageHarness &harness, bool dark)
{
    harness.navigator();
    if (!harness.root())
        return false;
    harness.root()->updateThemeMode(dark);
    harness.window().show();
    return QTest::qWaitForWindowExposed(&harness.window());
}

// What a label's or button's text must reach: less for large text and for an icon alone.
double textMinimum(QWidget *w)
{
    const QFontInfo font(w->font());
    const bool large = font.pixelSize() >= 24 || (font.bold() && font.pixelSize() >= 19);
    bool picture = false;
    if (auto *label = qobject_cast<QLabel *>(w))
        picture = label->text().trimmed().isEmpty();
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        picture = button->text().trimmed().isEmpty();
    return large || picture ? kLargeTextContrast : kTextContrast;
}

QStringList problemsOf(QWidget *page)
{
    QWidget *window = page->window();
    const QImage shot = window->grab().toImage();
    // TARVEL_CONTRAST_SHOTS=folder keeps the pictures the check looked at.
    if (const QString folder = qEnvironmentVariable("TARVEL_CONTRAST_SHOTS"); !folder.isEmpty())
        shot.save(folder + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('/'), QLatin1Char('_'))
                  + QStringLiteral(".png"));
    QStringList problems;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        const bool isIndicator = qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w);
        if (!w->isEnabled() && !isIndicator)
            continue;  // an unavailable control may recede
        const QRect shown = shownRect(w, window);
        if (shown.width() < 4 || shown.height() < 4)
            continue;
        if (w->inherits("NetworkImage") || w->property("decoration").toBool())
            continue;  // a picture, or faint on purpose: nothing to read
        const bool hasText = [&] {
            if (auto *label = qobject_cast<QLabel *>(w))
                return !label->text().trimmed().isEmpty() || !label->pixmap().isNull();
            if (auto *button = qobject_cast<QAbstractButton *>(w))
                return !button->text().trimmed().isEmpty() || !button->icon().isNull();
            return false;
        }();
        if (hasText && !isIndicator) {
            // A button's frame is drawn in one colour and its face as a gradient of many: what the
            // text is on is the face, inside the frame.
            const QRect face = qobject_cast<QAbstractButton *>(w) && shown.width() > 12 && shown.height() > 12
                ? shown.adjusted(3, 3, -3, -3) : shown;
            const QRgb background = dominant(shot, inside(face));
            const double ink = strongest(shot, inside(face), background);
            if (const double minimum = textMinimum(w); ink < minimum - 0.005)
                problems << describe(w, QStringLiteral("text at %1:1 against its background (%2:1 needed)").arg(ink, 0, 'f', 2).arg(minimum, 0, 'f', 1));
        }
        if (auto *box = qobject_cast<QAbstractButton *>(w); box && (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))) {
            QStyleOptionButton option;
            option.initFrom(box);
            const QStyle::SubElement element = qobject_cast<QCheckBox *>(w) ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
            const QRect indicator = box->style()->subElementRect(element, &option, box);
            const QRect inWindow(box->mapTo(window, indicator.topLeft()), indicator.size());
            if (const QString p = edgeProblem(shot, inWindow, QStringLiteral("indicator"),
                                              box->isEnabled() ? kMinimumContrast : kDisabledIndicatorContrast);
                !p.isEmpty())
                problems << describe(w, p);
        }
        const bool field = (qobject_cast<QLineEdit *>(w) && static_cast<QLineEdit *>(w)->hasFrame()
                            && !qobject_cast<QComboBox *>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            || (qobject_cast<QComboBox *>(w) && static_cast<QComboBox *>(w)->hasFrame())
            || (qobject_cast<QAbstractSpinBox *>(w) && static_cast<QAbstractSpinBox *>(w)->hasFrame())
            || ((qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) && static_cast<QFrame *>(w)->frameShape() != QFrame::NoFrame
                && !w->property("readOnly").toBool());
        if (field && w->visibleRegion().boundingRect() == w->rect())
            if (const QString p = edgeProblem(shot, shown, QStringLiteral("field frame")); !p.isEmpty())
                problems << describe(w, p);
    }
    return problems;
}
} // namespace

class ContrastTest : public QObject {
    Q_OBJECT
private slots:
    void everythingStandsOut_data()
    {
        pages::addPageColumns();
        QTest::addColumn<bool>("dark");
        for (const pages::PageCase &page : pages::allPages())
            for (bool dark : {false, true})
                pages::addPageRow(page, dark ? QStringLiteral(" dark") : QStringLiteral(" light")) << dark;
    }

    // The stock moves' status chips ("DRAFT", "PARTIAL") and line counts ("0 lines") are text to
    // read, at least 4.5:1 against the chip, in both themes, on a selected card too: every status
    // the page colours, and one it does not know.
    void stockMoveChipsAreReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void stockMoveChipsAreReadable()
    {
        QFETCH(bool, dark);
        QString error;
        const std::unique_ptr<testkit::PageHarness> shown = demoHarness(error);
        QVERIFY2(shown, qPrintable(error));
        testkit::PageHarness &harness = *shown;
        Json moves = Json::array();
        int id = 1;
        for (const char *status : {"draft", "pending", "completed", "cancelled", "partial", "received"}) {
            Json move = Json::object();
            move["id"] = id++;
            move["document"] = Json{{"type", "stockcount"}, {"number", "SC" + std::to_string(id)}};
            move["lines"] = Json::array({Json{{"quantity", Json{{"moved", 3}}}, {"product", Json{{"name", "Brass hinge"}}}}});
            move["status"] = status;
            move["created_at"] = "2024-03-05T10:00:00";
            moves.push_back(move);
        }
        Json history = Json::object();
        history["data"] = moves;
        history["summary"] = Json::object();
        harness.api().handle(QStringLiteral("/inventory/ops/getdata"), [history](const testkit::RecordedRequest &r) {
            return r.json && r.json->contains("get_moves") ? testkit::ScriptedReply::json(200, history)
                                                            : testkit::ScriptedReply::json(200, Json{{"locations", Json::array()}});
        });
        QVERIFY(showInTheme(harness, dark));
        QString why;
        QVERIFY2(pages::open(harness, {QStringLiteral("/inventory/count"), QVariant()}, why), qPrintable(why));
        QVERIFY(harness.settle());
        auto *list = harness.currentPage()->findChild<QListView *>(QStringLiteral("movesList"));
        QVERIFY(list);
        QTRY_COMPARE(list->model()->rowCount(), 6);
        QTRY_VERIFY(list->isVisible());
        QStringList problems = chipProblems(list, 2, 4.5, QStringLiteral("unselected"));
        list->setCurrentIndex(list->model()->index(0, 0));
        QVERIFY(list->selectionModel()->isSelected(list->model()->index(0, 0)));
        problems << chipProblems(list, 2, 4.5, QStringLiteral("the first selected"));
        // The selected card's date and its line read as well as its title.
        problems << cardTextProblems(list, 0, 4.5);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    }

    void everythingStandsOut()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(bool, dark);
        QString error;
        const std::unique_ptr<testkit::PageHarness> shown = demoHarness(error);
        QVERIFY2(shown, qPrintable(error));
        testkit::PageHarness &harness = *shown;
        QVERIFY(showInTheme(harness, dark));

        QString why;
        QVERIFY2(pages::open(harness, {route, argument}, why), qPrintable(why));
        QVERIFY(harness.settle());
        QWidget *page = harness.currentPage();
        QVERIFY(page);
        QStringList problems = problemsOf(page);
        if (!problems.isEmpty()) {
            // A page still laying out (a section shown by a late reply) can be caught between two
            // paints; what is still faint once everything has settled is a real finding.
            QTest::qWait(300);
            QVERIFY(harness.settle());
            problems = problemsOf(page);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    }
};
TARVEL_TEST(ContrastTest)

#include "tst_contrast.moc"
