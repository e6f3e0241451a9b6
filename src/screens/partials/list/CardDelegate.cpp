#include "screens/partials/list/CardDelegate.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/list/RowPainting.h"
#include "screens/partials/Theme.h"

#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

CardDelegate::CardDelegate(Paint paint, int height, QObject *parent)
    : QStyledItemDelegate(parent), m_paint(std::move(paint)), m_fixedHeight(height)
{
}

const Json *CardDelegate::rowOf(const QModelIndex &index) const
{
    const auto *model = qobject_cast<const RecordTableModel *>(index.model());
    if (!model || !index.isValid() || index.row() >= model->rowCount())
        return nullptr;
    return &model->records().record(model->recordNumberAt(index.row()));
}

namespace {
// Lays a list's cards out again once its width has settled after a change: a list that flows
// from top to bottom lays its items out again only when its height changes, and a card's height
// follows the width. The layout waits for a resize by dragging to come to rest, as Qt's own does.
class CardRelayout : public QObject {
public:
    static constexpr const char *name = "cardRelayout";
    explicit CardRelayout(QListView *view) : QObject(view), m_view(view)
    {
        setObjectName(QLatin1String(name));
        m_timer.setSingleShot(true);
        m_timer.setInterval(100);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_view->doItemsLayout(); });
        view->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            const auto *resize = static_cast<QResizeEvent *>(event);
            if (resize->size().width() != resize->oldSize().width())
                m_timer.start();
        }
        return false;
    }

private:
    QListView *m_view = nullptr;
    QTimer m_timer;
};
} // namespace

void CardDelegate::adopt(const QWidget *widget) const
{
    if (!widget || widget == m_adopted)
        return;
    m_adopted = widget;
    // Queued: the view is in the middle of laying out or painting when it asks.
    QPointer<QListView> view(const_cast<QListView *>(qobject_cast<const QListView *>(widget)));
    if (!view)
        return;
    // At once: the list may be given its width before the queued part below runs.
    const bool heightFollowsWidth = m_height || m_heightForWidth;
    if (heightFollowsWidth && view->viewMode() == QListView::ListMode
        && !view->findChild<QObject *>(QLatin1String(CardRelayout::name), Qt::FindDirectChildrenOnly))
        new CardRelayout(view);
    QTimer::singleShot(0, view, [view] {
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (view->viewMode() == QListView::ListMode && view->resizeMode() != QListView::Adjust) {
            view->setResizeMode(QListView::Adjust);
            view->doItemsLayout();
        }
    });
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    adopt(option.widget);
    // The list's own width (without its scroll bar), never the width the item had before.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int width = std::max(0, view ? view->viewport()->width() : option.rect.width());
    const int contentWidth = width - 2 * (margin + padding);
    int height = m_fixedHeight;
    if (m_heightForWidth) {
        height = m_heightForWidth(contentWidth);
    } else if (m_height) {
        if (const Json *row = rowOf(index))
            height = m_height(*row, contentWidth);
    }
    return {width, height + 2 * (margin + padding)};
}

int CardDelegate::figuresHeight(const QFont &font, int count, int columns, bool narrow)
{
    const int line = QFontMetrics(font).height() + 4;
    const int perColumn = narrow ? count : (count + std::max(1, columns) - 1) / std::max(1, columns);
    return perColumn * line;
}

int CardDelegate::drawFigures(const Card &card, const QRect &area, const std::vector<Figure> &figures, int columns)
{
    QPainter *p = card.painter;
    const QFontMetrics fm(card.font);
    const int line = fm.height() + 4;
    const bool narrow = card.narrow();
    columns = narrow ? 1 : std::max(1, columns);
    const int perColumn = (int(figures.size()) + columns - 1) / columns;
    const int columnWidth = area.width() / columns;
    p->save();
    p->setFont(card.font);
    for (int i = 0; i < int(figures.size()); ++i) {
        const Figure &f = figures[size_t(i)];
        const int column = i / std::max(1, perColumn), row = i % std::max(1, perColumn);
        const QRect cell(area.left() + column * columnWidth, area.top() + row * line, columnWidth - (narrow ? 0 : 6), line);
        const QColor ink = f.colour.isValid() ? f.colour : card.text;
        if (narrow) {
            // Caption at the start, value at the end: the value is never the part cut short.
            const int valueWidth = std::min(fm.horizontalAdvance(f.value), cell.width());
            const QRect caption(cell.left(), cell.top(), std::max(0, cell.width() - valueWidth - 8), line);
            rowpaint::text(p, card.place(caption), f.caption, card.font, card.secondaryText);
            rowpaint::number(p, card.place(cell), f.value, card.font, ink, Qt::AlignRight | Qt::AlignVCenter);
        } else {
            rowpaint::text(p, card.place(cell), f.caption + QLatin1Char(' ') + rowpaint::isolated(f.value), card.font, ink);
        }
    }
    p->restore();
    return perColumn * line;
}

QColor CardDelegate::Card::ink(const QColor &tone) const
{
    return selected ? text : Theme::legible(tone, fill);
}

namespace {
// Text on a card reads at 4.5:1 or more: a selected card's fill is the highlight, darkened (or
// lightened, under dark text) until its text holds that against it.
constexpr double kReadable = 4.6;

QColor readableFill(QColor fill, const QColor &text)
{
    const bool lightText = text.lightnessF() > 0.5;
    for (int step = 0; step < 20 && Theme::contrast(text, fill) < kReadable; ++step)
        fill = lightText ? fill.darker(110) : fill.lighter(110);
    return fill;
}

// The labels and lesser values: the text faded toward the fill as far as it still reads.
QColor secondaryOn(const QColor &text, const QColor &fill)
{
    for (const double share : {0.7, 0.8, 0.9}) {
        const QColor faded = QColor::fromRgbF(float(text.redF() * share + fill.redF() * (1 - share)),
                                              float(text.greenF() * share + fill.greenF() * (1 - share)),
                                              float(text.blueF() * share + fill.blueF() * (1 - share)));
        if (Theme::contrast(faded, fill) >= kReadable)
            return faded;
    }
    return text;
}
} // namespace

void CardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Json *row = rowOf(index);
    if (!row)
        return;
    const QPalette &palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = option.state & QStyle::State_HasFocus;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QRect frame = option.rect.adjusted(margin, margin / 2, -margin, -margin / 2);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor fill = selected ? readableFill(palette.color(QPalette::Highlight), text) : palette.color(QPalette::Base);
    if (hovered && !selected)
        fill = palette.color(QPalette::AlternateBase);
    rowpaint::frame(painter, frame, 8, fill, palette.color(focused ? QPalette::Highlight : QPalette::Mid), focused ? 2 : 1);

    const QColor secondary = secondaryOn(text, fill);
    painter->setPen(text);
    painter->setFont(option.font);
    const QRect content = frame.adjusted(padding, padding, -padding, -padding);
    painter->setClipRect(content);
    m_paint(Card{painter, content, *row, text, secondary, option.font, selected, rowpaint::follow(painter, option, content), fill});
    painter->restore();
}
