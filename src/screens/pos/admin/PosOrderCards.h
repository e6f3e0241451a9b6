#pragma once
// How the orders screen draws an order's card and writes its texts (defined beside the screen).
#include "core/pos/PosOrder.h"
#include "screens/partials/list/CardDelegate.h"

namespace ordersScreen {

QString orderDate(const QString &text);
QString title(const pos::PosOrder &o);
QString statusLine(const pos::PosOrder &o);
void paintOrder(const CardDelegate::Card &c);
// The rows the orders' model keeps: each order's record moved there (the one copy of it), and the
// place of the order whose id is `kept` in `again` (-1 when it is gone).
std::vector<Json> orderRows(QList<pos::PosOrder> &orders, const QString &kept, int &again);

} // namespace ordersScreen
