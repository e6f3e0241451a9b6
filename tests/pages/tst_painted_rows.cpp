// Rows, cards and tiles that a list paints itself, on every route at 400 and 1200 px with the demo
// data: each shown row is painted plain and selected, left to right and right to left, on a
// recording device. No text is drawn over another or half over a chip, an avatar or an icon; the
// right-to-left row is the left-to-right one mirrored; a number (an amount, a phone number, a card
// number) stays one left-to-right run in a right-to-left row; and every text reads at 4.5:1 against
// what is under it (3:1 for large text and icons).
#include "testkit/TestRegistry.h"
#include "PageRoutes.h"
#include "screens/partials/Theme.h"
#include "testkit/PaintRecorder.h"

#include <QAbstractItemView>
#include <QHash>
#include <QImage>
#include <QItemDelegate>
#include <QPainter>
#include <QRegion>
#include <QStyledItemDelegate>
#include <QTest>
#include <typeinfo>

namespace {
constexpr int kRowsChecked = 6;

struct Painted {
    testkit::PaintRecorder record;
    QImage image;
    explicit Painted(QSize size) : record(size), image(size, QImage::Format_ARGB32_Premultiplied) {}
};

QAbstractItemDelegate *delegateOf(const QAbstractItemView *view)
{
    QAbstractItemDelegate *column = view->itemDelegateForColumn(0);
    return column ? column : view->itemDelegate();
}

bool paintsItself(const QAbstractItemView *view)
{
    // Delegates of our own do not all declare a meta-object: their dynamic type tells.
    const QAbstractItemDelegate *delegate = delegateOf(view);
    return delegate && typeid(*delegate) != typeid(QStyledItemDelegate) && typeid(*delegate) != typeid(QItemDelegate);
}

// The colour counted most often; invalid when nothing was counted.
QColor mostFrequent(const QHash<QRgb, int> &counts)
{
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), best = it.key();
    return most ? QColor(best) : QColor();
}

// What is behind the rows where no card covers it: the most frequent colour along the list's edges.
QColor groundOf(QAbstractItemView *view)
{
    const QImage shot = view->viewport()->grab().toImage();
    QHash<QRgb, int> counts;
    for (int x = 0; x < shot.width(); ++x)
        for (int y : {0, shot.height() - 1})
            ++counts[shot.pixel(x, y) | 0xFF000000];
    const QColor ground = mostFrequent(counts);
    return ground.isValid() ? ground : QColor(Qt::white);
}

void paintRow(Painted &out, QAbstractItemView *view, const QModelIndex &index, Qt::LayoutDirection direction, bool selected,
              const QColor &ground)
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.widget = view;
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.palette = view->palette();
    option.rect = view->visualRect(index);
    option.direction = direction;
    option.state = QStyle::State_Enabled | QStyle::State_Active | (selected ? QStyle::State_Selected : QStyle::State_None);
    option.showDecorationSelected = true;
    out.record.clear();
    {
        QPainter painter(&out.record);
        delegateOf(view)->paint(&painter, option, index);
    }
    out.image.fill(ground);
    QPainter painter(&out.image);
    delegateOf(view)->paint(&painter, option, index);
}

QRect mirrored(const QRectF &rect, const QRect &within)
{
    QRect r = rect.toAlignedRect();
    r.moveLeft(within.left() + within.right() - r.right());
    return r;
}

qint64 area(const QRegion &region)
{
    qint64 sum = 0;
    for (const QRect &r : region)
        sum += qint64(r.width()) * r.height();
    return sum;
}

// The right-to-left painting, mirrored, covers what the left-to-right one covers, to a pixel or two
// at each run's edges.
QString mirrorProblem(const testkit::PaintRecorder &ltr, const testkit::PaintRecorder &rtl, const QRect &row)
{
    QRegion left, right;
    int edges = 0;
    for (const testkit::DrawnText &t : ltr.texts())
        left += t.rect.toAlignedRect(), edges += t.rect.toAlignedRect().height();
    for (const testkit::DrawnText &t : rtl.texts())
        right += mirrored(t.rect, row);
    QRegion shapesLeft, shapesRight;
    for (const testkit::DrawnShape &s : ltr.shapes())
        shapesLeft += s.rect.toAlignedRect(), edges += s.rect.toAlignedRect().height();
    for (const testkit::DrawnShape &s : rtl.shapes())
        shapesRight += mirrored(s.rect, row);
    const qint64 off = area(left.xored(right)) + area(shapesLeft.xored(shapesRight));
    if (off <= 4 * qint64(edges))
        return {};
    QStringList where;
    for (const QRect &r : left.xored(right))
        where << QStringLiteral("(%1, %2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return QStringLiteral("right to left is not the mirror of left to right: %1 px differ, texts at %2")
        .arg(off).arg(where.mid(0, 6).join(QStringLiteral(", ")));
}

bool hasDigit(const QString &text)
{
    for (const QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

QString withoutMarks(QString text)
{
    for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069', u'\u200e', u'\u200f'})
        text.remove(QChar(mark));
    return text;
}

// Each run with a figure in it drawn left to right is drawn whole, as one run, right to left too.
QStringList splitNumbers(const testkit::PaintRecorder &ltr, const testkit::PaintRecorder &rtl)
{
    QStringList found;
    for (const testkit::DrawnText &t : ltr.texts()) {
        const QString text = withoutMarks(t.text).trimmed();
        if (t.icon() || !hasDigit(text))
            continue;
        const bool whole = std::any_of(rtl.texts().begin(), rtl.texts().end(),
                                       [&](const testkit::DrawnText &r) { return withoutMarks(r.text).contains(text); });
        if (!whole)
            found << QStringLiteral("\"%1\" is broken into runs right to left").arg(text);
    }
    return found;
}

QColor composed(const QColor &ink, const QColor &ground)
{
    const float a = ink.alphaF();
    return QColor::fromRgbF(ink.redF() * a + ground.redF() * (1 - a), ink.greenF() * a + ground.greenF() * (1 - a),
                            ink.blueF() * a + ground.blueF() * (1 - a));
}

// Large text (24 px, or 18.7 px bold) and icons need 3:1, any other text 4.5:1.
double needed(const testkit::DrawnText &t)
{
    if (t.icon())
        return 3.0;
    const qreal pixels = t.font.pixelSize() > 0 ? t.font.pixelSize() : t.font.pointSizeF() * 96.0 / 72.0;
    return pixels >= 24 || (t.font.bold() && pixels >= 18.66) ? 3.0 : 4.5;
}

// What a text is drawn on: the most frequent colour just around its box (inside the box, a dense
// glyph or an icon would be its own most frequent colour).
QColor groundAround(const QImage &image, const QRect &box)
{
    QHash<QRgb, int> counts;
    const QRect outer = box.adjusted(-2, -2, 2, 2) & image.rect();
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!box.contains(x, y))
                ++counts[image.pixel(x, y) | 0xFF000000];
    return mostFrequent(counts);
}

QStringList faintTexts(const Painted &painted)
{
    QStringList found;
    for (const testkit::DrawnText &t : painted.record.texts()) {
        const QColor ground = groundAround(painted.image, t.rect.toAlignedRect());
        if (!ground.isValid())
            continue;
        const double ratio = Theme::contrast(composed(t.ink, ground), ground);
        if (ratio < needed(t) - 0.005)
            found << QStringLiteral("%1 at %2:1 on %3").arg(testkit::describe(t)).arg(ratio, 0, 'f', 2).arg(ground.name());
    }
    return found;
}

QStringList rowProblems(QWidget *page)
{
    QStringList problems;
    for (QAbstractItemView *view : page->findChildren<QAbstractItemView *>()) {
        if (!view->isVisibleTo(page->window()) || !view->model() || !paintsItself(view))
            continue;
        const QColor ground = groundOf(view);
        const QString name = view->objectName();
        const int rows = std::min(kRowsChecked, view->model()->rowCount(view->rootIndex()));
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
            const QRect rect = view->visualRect(index);
            if (rect.isEmpty())
                continue;
            for (bool selected : {false, true}) {
                const QSize size = view->viewport()->size().expandedTo(QSize(rect.right() + 1, rect.bottom() + 1));
                Painted ltr(size), rtl(size);
                paintRow(ltr, view, index, Qt::LeftToRight, selected, ground);
                paintRow(rtl, view, index, Qt::RightToLeft, selected, ground);
                QStringList found;
                for (const Painted *painted : {&ltr, &rtl}) {
                    const QString way = painted == &ltr ? QStringLiteral("left to right") : QStringLiteral("right to left");
                    for (const QString &p : painted->record.overlaps())
                        found << way + QStringLiteral(": overlap ") + p;
                    for (const QString &p : painted->record.textsHalfOverShapes(rect.width() / 2.0))
                        found << way + QStringLiteral(": ") + p;
                    for (const QString &p : faintTexts(*painted))
                        found << way + QStringLiteral(": faint ") + p;
                }
                if (const QString p = mirrorProblem(ltr.record, rtl.record, rect); !p.isEmpty())
                    found << p;
                found << splitNumbers(ltr.record, rtl.record);
                for (const QString &p : found)
                    problems << QStringLiteral("%1 row %2%3: %4").arg(name).arg(row).arg(selected ? QStringLiteral(" selected") : QString(), p);
            }
        }
    }
    problems.removeDuplicates();
    return problems;
}
} // namespace

class PaintedRowsTest : public QObject {
    Q_OBJECT
private slots:
    void rowsReadInBothDirections_data() { pages::addPageRowsAtWidths({400, 1200}); }

    void rowsReadInBothDirections()
    {
        std::unique_ptr<testkit::PageHarness> harness;
        QString why;
        QWidget *page = pages::openSeededRow(harness, why);
        QVERIFY2(page, qPrintable(why));
        const QStringList problems = pages::problemsOnEveryTab(page, rowProblems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};
TARVEL_TEST(PaintedRowsTest)

#include "tst_painted_rows.moc"
