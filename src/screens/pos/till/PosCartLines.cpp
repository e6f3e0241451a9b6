/*
 * Draws each cart line as a card with no child widgets, and turns presses on the painted parts
 * into cart changes or signals. The painter and the press handler take their rectangles from the
 * same layout functions, so a part is hit where it is drawn. Those functions work left to right,
 * and mirroring for the list's direction comes last. Quantity and removal go straight to the cart,
 * while line and edit presses are emitted for the owner to handle. Selection and the frozen state
 * live in the cart, whose signals trigger a repaint.
 */
#include "screens/pos/till/PosCartLines.h"

#include "core/pos/Cart.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowPainting.h"
#include "screens/partials/list/AccessibleRows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr int kButton = 28;
constexpr int kPad = 6;

// The parts of a card laid out right to left: the bin, the amount, plus, the quantity, minus.
struct CardParts {
    // All in unmirrored coordinates; they must pass through rowpaint's mirror before being painted
    // or compared with a mouse position.
    QRect card, text, minus, quantity, plus, amount, remove;
};

constexpr int kEditIcon = 18;

// The selected line's three icons, after its price and quantity on the last text line.
QRect editIcon(const QRect &text, int lineBottom, int which)
{
    // Slots are 22 px wide (18 for the icon, 4 for the gap), counted back from the text's right
    // edge. With text.right() at 200 the three icons start at 134, 156 and 178.
    const int left = text.right() - 3 * (kEditIcon + 4) + which * (kEditIcon + 4);
    return QRect(left, lineBottom - kEditIcon, kEditIcon, kEditIcon);
}

// Where the last text line of a card ends: its price and quantity.
int priceLineBottom(const CardParts &p, const QFontMetrics &fm, bool discounted)
{
    // A discount puts the original price on a line of its own, which pushes the current price from
    // the second line to the third. With 16 px lines the bottom lies 32 or 48 px below the text's
    // top. It has to agree with how paint() advances y, or the icons leave their line.
    return p.text.top() + fm.height() * (discounted ? 3 : 2);
}

CardParts partsOf(const QRect &item, const QFontMetrics &fm)
{
    // Each part is placed from the one to its right, so the order of these assignments matters,
    // and the text gets what is left. For a 400 px wide item at x 0 the card spans 2 to 397, the
    // bin starts at 363 (397 - 6 - 28), and the amount ends 6 px before it.
    CardParts p;
    p.card = item.adjusted(2, 2, -2, -2);
    const int mid = p.card.center().y();
    p.remove = QRect(p.card.right() - kPad - kButton, mid - kButton / 2, kButton, kButton);
    // Measured on a sample, not on the line's own amount, so the columns and buttons of all cards
    // stand in line and don't shift as amounts change. The quantity's width works the same way.
    const int amountWidth = fm.horizontalAdvance(QStringLiteral("R 00000.00"));
    p.amount = QRect(p.remove.left() - kPad - amountWidth, p.card.top(), amountWidth, p.card.height());
    p.plus = QRect(p.amount.left() - kPad - kButton, mid - kButton / 2, kButton, kButton);
    const int quantityWidth = fm.horizontalAdvance(QStringLiteral("000"));
    p.quantity = QRect(p.plus.left() - quantityWidth, p.card.top(), quantityWidth, p.card.height());
    p.minus = QRect(p.quantity.left() - kButton, mid - kButton / 2, kButton, kButton);
    p.text = QRect(p.card.left() + kPad, p.card.top() + kPad / 2, p.minus.left() - p.card.left() - 2 * kPad,
                   p.card.height() - kPad);
    return p;
}

class CartLineDelegate : public QStyledItemDelegate {
public:
    CartLineDelegate(pos::Cart *cart, QObject *parent) : QStyledItemDelegate(parent), m_cart(cart) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Room for three text lines whether or not there is a discount, so a card keeps its height
        // when one is added or removed. With 16 px lines that is 60 px: 56 for the card after its
        // margins, 50 for the text, of which the lines need 48.
        return {option.rect.width(), option.fontMetrics.height() * 3 + 2 * kPad};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Guards the at() below: a row beyond the cart's lines paints nothing.
        if (index.row() >= m_cart->count())
            return;
        const pos::CartLine &line = m_cart->lines().at(size_t(index.row()));
        const bool selected = m_cart->selected() == index.row();
        const QFontMetrics fm = option.fontMetrics;
        const CardParts p = partsOf(option.rect, fm);
        const int h = fm.height();
        // The view uses one painter for all rows, so pen, brush and render hints are put back at
        // the end.
        painter->save();
        // Laid out from the left; `place` draws each part where the list's direction puts it.
        const rowpaint::Mirror place = rowpaint::follow(painter, option, option.rect);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Theme::color(selected ? Theme::Role::Primary : Theme::Role::Border));
        // Kept as a variable because the coloured texts and icons below are adjusted to be legible
        // on this very background, which differs for the selected line.
        const QColor ground = Theme::color(selected ? Theme::Role::InfoSurface : Theme::Role::Card);
        painter->setBrush(ground);
        painter->drawRoundedRect(place(p.card), 6, 6);

        QFont name = option.font;
        name.setBold(selected);
        const QColor ink = Theme::color(Theme::Role::Text);
        rowpaint::text(painter, place(QRect(p.text.left(), p.text.top(), p.text.width(), h)), line.productName, name, ink);
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        int y = p.text.top() + h;
        if (line.discount > Decimal()) {
            QFont struck = small;
            struck.setStrikeOut(true);
            const QColor error = Theme::legible(Theme::color(Theme::Role::Error), ground);
            const QString original = money::formatRand(line.originalPrice);
            // Measured in the struck font it is drawn with, because the percentage starts exactly
            // where the original price ends.
            const int originalWidth = QFontMetrics(struck).horizontalAdvance(original);
            rowpaint::number(painter, place(QRect(p.text.left(), y, originalWidth, h)), original, struck, error);
            rowpaint::number(painter, place(QRect(p.text.left() + originalWidth, y, p.text.width() - originalWidth, h)),
                             QStringLiteral(" (-%1%)").arg(line.discountShown()), small, error);
            y += h;
        }
        // y is now the second text line, or the third after a discount; this is the line whose
        // bottom priceLineBottom() returns.
        rowpaint::number(painter, place(QRect(p.text.left(), y, p.text.width(), h)),
                         money::formatRand(line.price) + QStringLiteral(" x ") + QString::number(line.quantity), small,
                         Theme::legible(Theme::color(Theme::Role::MutedText), ground));
        const bool frozen = m_cart->frozen().has_value();
        if (selected && !frozen) {
            // The order is quantity, price, discount. It must match the Edit parts in
            // logicalPartRect() and the numbers 0, 1 and 2 sent with editPressed.
            const std::pair<char32_t, Theme::Role> icons[] = {
                {Icons::Pen, Theme::Role::Info}, {Icons::MoneyBill, Theme::Role::Success}, {Icons::Percent, Theme::Role::Warning}};
            for (int i = 0; i < 3; ++i)
                painter->drawPixmap(place(editIcon(p.text, priceLineBottom(p, fm, line.discount > Decimal()), i)),
                                    Icons::pixmap(icons[i].first, Icons::Style::Solid, kEditIcon,
                                                  Theme::legible(Theme::color(icons[i].second), ground, 3.0)));
        }

        // While the sale's order is unresolved nothing of it changes: its controls say so.
        const QColor iconColour = Theme::color(frozen ? Theme::Role::MutedText : Theme::Role::Text);
        // The 28 px square is the press area; the icon is inset by 7 px on each side, which leaves
        // the 14 px asked of the pixmap. The bin is inset by 6 and gets 16.
        painter->drawPixmap(place(p.minus.adjusted(7, 7, -7, -7)), Icons::pixmap(Icons::Minus, Icons::Style::Solid, kButton - 14, iconColour));
        painter->drawPixmap(place(p.plus.adjusted(7, 7, -7, -7)), Icons::pixmap(Icons::Plus, Icons::Style::Solid, kButton - 14, iconColour));
        QFont bold = option.font;
        bold.setBold(true);
        rowpaint::number(painter, place(p.quantity), QString::number(line.quantity), bold, ink, Qt::AlignCenter);
        rowpaint::number(painter, place(p.amount), money::formatRand(line.net()), bold, ink, Qt::AlignRight | Qt::AlignVCenter);
        painter->drawPixmap(place(p.remove.adjusted(6, 6, -6, -6)),
                            Icons::pixmap(Icons::TrashCan, Icons::Style::Solid, kButton - 12,
                                          Theme::legible(Theme::color(frozen ? Theme::Role::MutedText : Theme::Role::Error), ground, 3.0)));
        painter->restore();
    }

private:
    // Not owned. Painting reads it each time, so the cart has to outlive the view.
    pos::Cart *m_cart;
};
} // namespace

PosCartLines::PosCartLines(pos::Cart *cart, QWidget *parent) : QListView(parent), m_cart(cart)
{
    setObjectName(QStringLiteral("cartLines"));
    setAccessibleName(QStringLiteral("Cart"));
    setModel(&cart->model());
    setItemDelegate(new CartLineDelegate(cart, this));
    // The list's own selection stays off, so it can't disagree with the cart's.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The selection is the cart's: a repaint shows it.
    connect(cart, &pos::Cart::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    // Freezing greys the controls and hides the edit icons, which shows only after the viewport
    // repaints.
    connect(cart, &pos::Cart::frozenChanged, viewport(), qOverload<>(&QWidget::update));
    // A screen reader's "Press" on a line does what a press on it does; its stepper and bin are
    // further actions by name, offered while they can be used.
    const QStringList parts{tr("Decrease quantity"), tr("Increase quantity"), tr("Remove")};
    // The same translated list supplies the names offered and the names compared in act, so they
    // match in any language. Its order gives the meaning: first decrease, second increase, last
    // remove.
    pressableRows(this, {.press = [this](const QModelIndex &index) { emit linePressed(index.row()); },
                         .names = [this, parts](const QModelIndex &) { return m_cart->frozen() ? QStringList() : parts; },
                         .act = [this, parts](const QModelIndex &index, const QString &name) {
                             const int row = index.row();
                             // The action arrives from outside the view, so its row is checked
                             // against the cart as it is now before the line is read.
                             if (row < 0 || row >= m_cart->count())
                                 return;
                             const qint64 quantity = m_cart->lines().at(size_t(row)).quantity;
                             if (name == parts.at(0))
                                 m_cart->setQuantity(row, quantity - 1);
                             else if (name == parts.at(1))
                                 m_cart->setQuantity(row, quantity + 1);
                             else
                                 m_cart->removeLine(row);
                         }});
}

QRect PosCartLines::partRect(int row, Part part) const
{
    // visualRect() supplies the axis: the part is mirrored within its own row, as paint() does
    // within option.rect. In a left-to-right list the rectangle comes back unchanged.
    const QRect item = visualRect(model()->index(row, 0));
    return rowpaint::Mirror{layoutDirection(), item}(logicalPartRect(row, part));
}

QRect PosCartLines::logicalPartRect(int row, Part part) const
{
    const CardParts p = partsOf(visualRect(model()->index(row, 0)), fontMetrics());
    switch (part) {
    case Part::Minus: return p.minus;
    case Part::Plus: return p.plus;
    case Part::Remove: return p.remove;
    case Part::EditQuantity:
    case Part::EditPrice:
    case Part::EditDiscount: {
        const bool discounted = row >= 0 && row < m_cart->count() && m_cart->lines().at(size_t(row)).discount > Decimal();
        // The subtraction turns the part into icon slot 0, 1 or 2, so EditQuantity, EditPrice and
        // EditDiscount must stay consecutive and in that order.
        return editIcon(p.text, priceLineBottom(p, fontMetrics(), discounted), int(part) - int(Part::EditQuantity));
    }
    case Part::Line: break;
    }
    // Part::Line answers with the text area, not the whole card.
    return p.text;
}

void PosCartLines::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // Empty space and other buttons keep the list's normal handling; a left press on a line is
    // dealt with entirely here and never reaches the base class.
    if (!index.isValid() || event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const int row = index.row();
    // Taken as a value before anything changes, since the calls below may remove the line.
    const qint64 quantity = m_cart->lines().at(size_t(row)).quantity;
    // The small parts are tested before the line itself, because they lie inside it and the last
    // branch takes whatever is left. The edit icons count only on the selected line, the one that
    // paints them; elsewhere the same spot is a plain line press.
    if (partRect(row, Part::Minus).contains(at))
        m_cart->setQuantity(row, quantity - 1);  // down to 0 removes the line, as the stepper does
    else if (partRect(row, Part::Plus).contains(at))
        m_cart->setQuantity(row, quantity + 1);
    else if (partRect(row, Part::Remove).contains(at))
        m_cart->removeLine(row);
    else if (m_cart->selected() == row && partRect(row, Part::EditQuantity).contains(at))
        emit editPressed(row, 0);
    else if (m_cart->selected() == row && partRect(row, Part::EditPrice).contains(at))
        emit editPressed(row, 1);
    else if (m_cart->selected() == row && partRect(row, Part::EditDiscount).contains(at))
        emit editPressed(row, 2);
    else
        emit linePressed(row);
    event->accept();
}
