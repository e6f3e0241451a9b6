#pragma once
// The cards of the loyalty and voucher managers, drawn by a CardDelegate from the list's rows,
// and the parts of a card that a tap can hit: a member card's "Add Points" and "Remove Points",
// a voucher card's menu button. Every card action is also on the row's menu (menu key).
#include <QPoint>
#include <QRect>

class CardDelegate;
class QObject;
class RecordTableModel;

namespace rewards {

enum class MemberPart { Card, AddPoints, RemovePoints };
enum class VoucherPart { Card, Menu };

CardDelegate *memberCards(QObject *parent);
CardDelegate *voucherCards(QObject *parent);
// Which part of the card drawn in `item` (the view's visual rect of the row) lies under `point`.
MemberPart memberPartAt(const QRect &item, const QPoint &point, Qt::LayoutDirection direction = Qt::LeftToRight);
VoucherPart voucherPartAt(const QRect &item, const QPoint &point, Qt::LayoutDirection direction = Qt::LeftToRight);
// Where a button of the card lies (empty for the card itself).
// Where a part is in a card of the list's direction (mirrored right to left).
QRect memberPartRect(const QRect &item, MemberPart part, Qt::LayoutDirection direction = Qt::LeftToRight);
QRect voucherPartRect(const QRect &item, VoucherPart part, Qt::LayoutDirection direction = Qt::LeftToRight);

// A model for one list of cards, each read to a screen reader as its whole text.
RecordTableModel *memberModel(QObject *parent);
RecordTableModel *voucherModel(QObject *parent);

} // namespace rewards
