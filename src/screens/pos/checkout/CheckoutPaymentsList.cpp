/*
 * Shows the payments model as a column of cards and turns three gestures, a release on a card's
 * bin, the Delete key and a screen reader's action, into removeRequested with the row. The
 * payments are not changed here: whoever receives the signal takes the payment back, and the view
 * follows the model. The delegate paints the bin and removeRect works out the same rectangle for
 * the hit test, so the two calculations must change together. Keys the list has no use for are
 * ignored, which lets them travel on to the parent widget.
 */
#include "screens/pos/checkout/CheckoutPaymentsList.h"

#include "core/pos/Payments.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowPainting.h"
#include "screens/partials/list/AccessibleRows.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
// Used by the painting and by removeRect alike, so a new value moves the drawn bin and its click
// area together.
constexpr int kBinSize = 32;
constexpr int kMargin = 8;

// Generic leaves the switch and gets the wallet, as would a value that no case names.
char32_t iconOf(const pos::PaymentLine &line)
{
    switch (pos::paymentIcon(QString(), line.method)) {
    case pos::PaymentIcon::Cash: return Icons::MoneyBill;
    case pos::PaymentIcon::Card: return Icons::CreditCard;
    case pos::PaymentIcon::Mobile: return Icons::MobileScreen;
    case pos::PaymentIcon::Generic: break;
    }
    return Icons::Wallet;
}

// A payment of 80 tendered as 100 gets this line; one tendered exactly gives an empty string, and
// its card keeps the same height with the third line blank.
QString tenderedText(const pos::PaymentLine &line)
{
    return line.tendered != line.amount ? QStringLiteral("Tendered: ") + money::formatRand(line.tendered) : QString();
}

// Reads each payment straight from the model by row, not through item roles. The payments are
// borrowed and must outlive the delegate.
class PaymentCardDelegate : public QStyledItemDelegate {
public:
    PaymentCardDelegate(pos::Payments *payments, QObject *parent) : QStyledItemDelegate(parent), m_payments(payments) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Three text lines and a margin above and below: a font 16 pixels high gives 3 * 16 + 2 *
        // 8 = 64. No row's content enters into it, which setUniformItemSizes relies on.
        return {option.rect.width(), option.fontMetrics.height() * 3 + 2 * kMargin};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Keeps at() from being asked for a row the model does not hold.
        if (index.row() >= m_payments->model().count())
            return;
        const pos::PaymentLine &line = m_payments->model().at(index.row());
        painter->save();
        // Laid out from the left; `place` draws each part where the list's direction puts it.
        const rowpaint::Mirror place = rowpaint::follow(painter, option, option.rect);
        const QRect card = option.rect.adjusted(2, 2, -2, -2);
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(Theme::color(selected ? Theme::Role::Primary : Theme::Role::Border));
        painter->setBrush(Theme::color(Theme::Role::Card));
        painter->drawRoundedRect(card, 6, 6);
        const int h = option.fontMetrics.height();
        const QRect icon(card.left() + kMargin, card.center().y() - 12, 24, 24);
        painter->drawPixmap(place(icon), Icons::pixmap(iconOf(line), Icons::Style::Solid, 24, Theme::color(Theme::Role::Info)));
        // What the icon, the bin and three margins leave. On a card 300 wide that is 300 - 24 - 24
        // - 32 = 220: the text runs from 39 to 258 and the bin starts at 259, so they touch
        // without overlapping.
        const QRect text(icon.right() + kMargin, card.top() + kMargin / 2, card.width() - 3 * kMargin - 24 - kBinSize, card.height());
        QFont bold = option.font;
        bold.setBold(true);
        const QColor ink = Theme::color(Theme::Role::Text);
        rowpaint::text(painter, place(QRect(text.left(), text.top(), text.width(), h)), line.methodName, bold, ink);
        rowpaint::number(painter, place(QRect(text.left(), text.top() + h, text.width(), h)), money::formatRand(line.amount), option.font, ink);
        rowpaint::text(painter, place(QRect(text.left(), text.top() + 2 * h, text.width(), h)), tenderedText(line), option.font,
                       Theme::color(Theme::Role::MutedText));
        // Must match removeRect. The glyph is inset by 6 on each side, 20 pixels drawn in a click
        // area of 32.
        const QRect bin(card.right() - kMargin - kBinSize, card.center().y() - kBinSize / 2, kBinSize, kBinSize);
        painter->drawPixmap(place(bin.adjusted(6, 6, -6, -6)),
                            Icons::pixmap(Icons::TrashCan, Icons::Style::Solid, kBinSize - 12, Theme::color(Theme::Role::Error)));
        painter->restore();
    }

private:
    pos::Payments *m_payments;
};
} // namespace

CheckoutPaymentsList::CheckoutPaymentsList(pos::Payments *payments, QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("payments"));
    setAccessibleName(QStringLiteral("Payments"));
    // The view does not own its model, so the payments must outlive this widget.
    setModel(&payments->model());
    // A view does not take ownership of its delegate either; the parent given here is what deletes
    // it.
    setItemDelegate(new PaymentCardDelegate(payments, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    // A screen reader's "Press" on a payment selects it, as a click on the card does, and its
    // "Remove" takes it back, as the bin does.
    const QString remove = tr("Remove");
    // The callback ignores the action's name because "Remove" is the one name offered.
    pressableRows(this, {.press = [](const QModelIndex &) {},
                         .names = [remove](const QModelIndex &) { return QStringList{remove}; },
                         .act = [this](const QModelIndex &index, const QString &) { emit removeRequested(index.row()); }});
}

// Repeats the delegate's steps from visualRect: the same inset of 2, the same offsets from the
// right edge, then the mirroring for the layout direction. The result is in viewport coordinates,
// as mouse positions are.
QRect CheckoutPaymentsList::removeRect(int row) const
{
    const QRect item = visualRect(model()->index(row, 0));
    const QRect card = item.adjusted(2, 2, -2, -2);
    return rowpaint::Mirror{layoutDirection(), item}(QRect(card.right() - kMargin - kBinSize, card.center().y() - kBinSize / 2, kBinSize, kBinSize));
}

// The bin acts on release, and the base class does not see that release, so no clicked signal
// follows it. The index is not used after the emit, since the receiver may already have removed
// the row.
void CheckoutPaymentsList::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && removeRect(index.row()).contains(event->position().toPoint())) {
        emit removeRequested(index.row());
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void CheckoutPaymentsList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Delete is consumed even with no current payment, so it does not travel on to the parent.
    case Qt::Key_Delete:
        if (currentIndex().isValid())
            emit removeRequested(currentIndex().row());
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        QListView::keyPressEvent(event);
        return;
    default:
        // Digits, Enter and the rest are the checkout's keys, never a search in the list.
        event->ignore();
    }
}
