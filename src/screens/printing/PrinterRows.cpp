/*
 * Shows printers as painted cards and turns clicks, keys and menu choices into two signals,
 * selectRequested and actionRequested. The buttons are not widgets: paintRow draws them, and
 * actionArea works out the same squares again for clicks and tooltips. What a row shows comes from
 * m_look, which is asked anew for painting and for input, so its actions must keep their order
 * between the two. The list does not select by itself: the mark moves when setSelectedId is
 * called.
 */
#include "screens/printing/PrinterRows.h"
#include "screens/partials/list/AccessibleRows.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/RowPainting.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kIconSize = 28;
constexpr int kButtonSize = 30;
constexpr int kGap = 6;

// The row's rectangle inside the card's frame, as CardDelegate draws it.
QRect printerRowContent(const QRect &row)
{
    const int inset = CardDelegate::margin + CardDelegate::padding;
    return row.adjusted(inset, CardDelegate::margin / 2 + CardDelegate::padding, -inset,
                        -(CardDelegate::margin / 2 + CardDelegate::padding));
}

// The trailing squares from the right: the mark, then the actions from the last to the first.
QRect trailingSquare(const QRect &content, int fromRight)
{
    // Squares are 30 wide and 6 apart, so each step moves 36 to the left. With content.right() at
    // 399, square 0 spans 370 to 399 and square 1 spans 334 to 363. The + 1 is there because
    // QRect::right() is the last pixel inside the rectangle.
    const int right = content.right() - fromRight * (kButtonSize + kGap);
    return QRect(right - kButtonSize + 1, content.center().y() - kButtonSize / 2, kButtonSize, kButtonSize);
}
} // namespace

PrinterRows::PrinterRows(Look look, QWidget *parent) : QListView(parent), m_look(std::move(look))
{
    m_model = new RecordTableModel({list::Column{QStringLiteral("Printer"), "name"}}, this);
    m_model->setPageSize(0);
    setModel(m_model);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    // Qt's own selection is off because the selected printer is kept in m_selectedId. The current
    // index still moves with the arrow keys, and keyPressEvent and the context menu depend on it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Printers"));
    setMouseTracking(true);
    // The delegate gets the height left for content once margin and padding are taken from
    // rowHeight, the figure that fitHeight multiplies by the number of rows. The two must change
    // together.
    auto *delegate = new CardDelegate(
        [this](const CardDelegate::Card &card) { paintRow(card); },
        rowHeight - 2 * (CardDelegate::margin + CardDelegate::padding), this);
    setItemDelegate(delegate);
    // clicked() carries an index but no position, so the point noted by viewportEvent is passed
    // along to tell a button from the rest of the row.
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { clickedAt(index, m_releasedAt); });
    // A screen reader's press selects the row, as a click does; the row's buttons are its further actions.
    RowActions actions;
    // These lambdas use the same look and the same signals as the mouse does, so an action added
    // to a row's look is offered to assistive tools without further code.
    actions.press = [this](const QModelIndex &index) { emit selectRequested(printerAt(index.row())); };
    actions.names = [this](const QModelIndex &index) {
        QStringList names;
        for (const PrinterRowAction &action : lookAt(index.row()).actions)
            names << action.name;
        return names;
    };
    actions.act = [this](const QModelIndex &index, const QString &name) { emit actionRequested(name, printerAt(index.row())); };
    pressableRows(this, std::move(actions));
    fitHeight();
}

void PrinterRows::setPrinters(std::vector<Json> rows)
{
    m_model->setRows(std::move(rows));
    // The height is fixed, so it has to be set again whenever the number of rows changes; with the
    // scroll bars off, later rows would otherwise be cut off.
    fitHeight();
    viewport()->update();
}

void PrinterRows::setSelectedId(const QString &id)
{
    m_selectedId = id;
    viewport()->update();
}

int PrinterRows::count() const { return m_model->rowCount(); }

Json PrinterRows::printerAt(int row) const { return m_model->rowAt(row); }

void PrinterRows::fitHeight()
{
    // An empty list keeps the height of one row: 0 or 1 rows give 86 pixels, 3 rows give 254.
    setFixedHeight(std::max(1, count()) * rowHeight + 2);
}

QRect PrinterRows::markArea(int row) const
{
    return trailingSquare(printerRowContent(visualRect(m_model->index(row, 0))), 0);
}

QRect PrinterRows::actionArea(int row, int action) const
{
    const int actions = int(lookAt(row).actions.size());
    const QRect item = visualRect(m_model->index(row, 0));
    // The last action sits next to the mark. With two actions, action 1 is one step from the right
    // and action 0 two steps. The result is then mirrored for right-to-left layouts, as it has to
    // match what paintRow draws through card.place.
    return rowpaint::Mirror{layoutDirection(), item}(trailingSquare(printerRowContent(item), actions - action));
}

void PrinterRows::paintRow(const CardDelegate::Card &card) const
{
    QPainter *p = card.painter;
    const QRect &r = card.content;
    const Json &row = card.row;
    const PrinterRowLook look = m_look(row);
    // The test for an empty id keeps a row without an id from matching when nothing is selected.
    const bool selected = !m_selectedId.isEmpty() && json::str(row, "id") == m_selectedId;
    if (selected) {
        // The selected printer stands out: a tint and a stronger edge.
        const int pad = CardDelegate::padding;
        const QRect tint = r.adjusted(-pad, -pad, pad, pad);
        p->fillRect(tint, Theme::withAlpha(Theme::Role::Info, 0.14));
        p->setPen(QPen(Theme::color(Theme::Role::Info), 2));
        // Drawn one pixel inside the tint, so that the two-pixel pen does not spill over its edge.
        p->drawRect(tint.adjusted(1, 1, -1, -1));
    }
    // Laid out from the left; `card.place` draws each part where the list's direction puts it.
    const QRect icon(r.left(), r.center().y() - kIconSize / 2, kIconSize, kIconSize);
    p->drawPixmap(card.place(icon), Icons::pixmap(look.icon, look.iconStyle, kIconSize, card.ink(look.iconColour)));

    // The trailing buttons: the actions, then the mark.
    const int actions = int(look.actions.size());
    for (int i = 0; i < actions; ++i) {
        // This must stay the same formula as in actionArea, or clicks would land beside the drawn
        // buttons. The glyph is inset by 6 on each side, so an 18-pixel icon sits in a 30-pixel
        // target.
        const QRect button = trailingSquare(r, actions - i);
        const QRect glyph = button.adjusted(6, 6, -6, -6);
        p->drawPixmap(card.place(glyph), Icons::pixmap(look.actions[i].icon, Icons::Style::Solid, glyph.width(),
                                                       look.actions[i].colour.isValid() ? card.ink(look.actions[i].colour)
                                                                                         : card.secondaryText));
    }
    const QRect mark = card.place(trailingSquare(r, 0).adjusted(6, 6, -6, -6));
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(selected ? Theme::color(Theme::Role::Primary) : card.secondaryText, 2));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(mark);
    if (selected) {
        p->setBrush(Theme::color(Theme::Role::Primary));
        p->setPen(Qt::NoPen);
        p->drawEllipse(mark.adjusted(4, 4, -4, -4));
    }

    const int textLeft = icon.right() + 12;
    // Index actions is the leftmost square in use: the first action or, in a row without actions,
    // the mark itself. The text ends one gap before it, and the width below is held at zero when a
    // narrow row leaves no room.
    const int textRight = trailingSquare(r, actions).left() - kGap;
    const QRect texts(textLeft, r.top(), std::max(0, textRight - textLeft), r.height());
    QFont bold = card.font;
    bold.setBold(true);
    // Integer division gives three equal lines and leaves any remainder at the bottom: a height of
    // 50 makes lines of 16 with 2 pixels spare.
    const int line = texts.height() / 3;
    const QRect first(texts.left(), texts.top(), texts.width(), line);
    rowpaint::text(p, card.place(first), look.title, bold, card.text);
    const QRect second(texts.left(), first.bottom() + 1, texts.width(), line);
    rowpaint::text(p, card.place(second), look.subtitle, card.font, card.secondaryText);
    const QRect third(texts.left(), second.bottom() + 1, texts.width(), line);
    rowpaint::text(p, card.place(third), look.status, bold, card.ink(look.statusColour));
}

// Decides what a click meant. The buttons are tried first, and a click anywhere else on the row,
// the mark included, asks for selection.
void PrinterRows::clickedAt(const QModelIndex &index, const QPoint &position)
{
    if (!index.isValid())
        return;
    const Json row = printerAt(index.row());
    const QList<PrinterRowAction> actions = lookAt(index.row()).actions;
    for (int i = 0; i < actions.size(); ++i)
        if (actionArea(index.row(), i).contains(position)) {
            emit actionRequested(actions[i].name, row);
            return;
        }
    emit selectRequested(row);
}

void PrinterRows::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
    if (index.isValid()) {
        const Json row = printerAt(index.row());
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            emit selectRequested(row);
            return;
        case Qt::Key_Delete:
            // Delete works just for a row that offers "Remove" at the moment. Otherwise the key
            // goes on to QListView, like the keys not handled here.
            for (const PrinterRowAction &action : lookAt(index.row()).actions)
                if (action.name == QLatin1String("Remove")) {
                    emit actionRequested(action.name, row);
                    return;
                }
            break;
        default: break;
        }
    }
    QListView::keyPressEvent(event);
}

void PrinterRows::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu opened from the keyboard belongs to the current row, wherever the pointer happens to
    // be.
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid())
        return;
    // The row is copied, and the menu entries hold copies as well, because exec() runs its own
    // event loop and the model may be given new rows while the menu is open.
    const Json row = printerAt(index.row());
    QMenu menu(this);
    menu.addAction(QStringLiteral("Select"), this, [this, row] { emit selectRequested(row); });
    for (const PrinterRowAction &action : lookAt(index.row()).actions)
        menu.addAction(action.name, this, [this, row, name = action.name] { emit actionRequested(name, row); });
    menu.exec(event->globalPos());
}

bool PrinterRows::viewportEvent(QEvent *event)
{
    // Noted before the event is passed on, since QListView emits clicked() while it handles this
    // same release.
    if (event->type() == QEvent::MouseButtonRelease)
        m_releasedAt = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const QList<PrinterRowAction> actions = lookAt(index.row()).actions;
            for (int i = 0; i < actions.size(); ++i)
                if (actionArea(index.row(), i).contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), plainToolTip(actions[i].name), viewport());
                    return true;
                }
        }
        // Away from a button, a tooltip still showing is taken down. Returning true keeps the base
        // class from handling the request as well.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QListView::viewportEvent(event);
}

QPixmap noPrinterPixmap(int size, const QColor &colour)
{
    QPixmap pixmap = Icons::pixmap(Icons::Print, Icons::Style::Solid, size, colour);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the icon but is never thinner than 2: size 48 gives 4, while size 16
    // would give 1 and is raised to 2.
    p.setPen(QPen(colour, std::max(2, size / 12), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(size * 0.1, size * 0.1), QPointF(size * 0.9, size * 0.9));
    return pixmap;
}
