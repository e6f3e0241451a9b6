#pragma once
// How the orders screen draws an order's card and writes its texts (defined beside the screen).
#include "core/list/Rows.h"
#include "core/pos/PosOrder.h"
#include "screens/partials/list/CardDelegate.h"

namespace ordersScreen {

QString orderDate(const QString &text);
QString title(const pos::PosOrder &o);
QString statusLine(const pos::PosOrder &o);
void paintOrder(const CardDelegate::Card &c);
// The place among the listed orders of the one whose id is `kept`; -1 when it is gone (or none is kept).
int placeOf(const list::Rows &orders, const QString &kept);

} // namespace ordersScreen
