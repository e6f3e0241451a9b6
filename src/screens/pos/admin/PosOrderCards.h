#pragma once
// How the orders screen draws an order's card and writes its texts (defined beside the screen).
#include "core/pos/PosOrder.h"
#include "screens/partials/list/CardDelegate.h"

namespace ordersScreen {

QString orderDate(const QString &text);
QString title(const pos::PosOrder &o);
QString statusLine(const pos::PosOrder &o);
void paintOrder(const CardDelegate::Card &c);

} // namespace ordersScreen
