#pragma once
// Screens that no route opens, by the name the whole-page checks and the page pictures use:
// "more" (the more menu), "printer-manager", "loyalty-manager", "voucher-manager",
// "native-printer-setup", "user-editor", "bank-account", "register-payment" (for an invoice),
// "register-payment-partner" (for a supplier),
// the point of sale's PIN dialog laid out as a page, "pin-dialog", its checkout "pos-checkout",
// the restaurant's "restaurant-checkout", the checkout's printing tabs "restaurant-printing" and
// "restaurant-kitchen", the restaurant floor "restaurant-floor" and its table editor "table-editor".
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QWidget;

namespace testkit {
using ScreenMaker = std::function<QWidget *()>;
QList<QPair<QString, ScreenMaker>> unroutedScreens();
// The maker of a screen by its name; empty for a name that is not one.
ScreenMaker unroutedScreen(const QString &name);
} // namespace testkit
