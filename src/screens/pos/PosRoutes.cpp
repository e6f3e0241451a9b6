#include "app/Navigator.h"
#include "app/RouteRegistration.h"
#include "screens/pos/cashup/DenominationCalculatorDialog.h"
#include "screens/pos/rewards/LoyaltyManagerScreen.h"
#include "screens/pos/cashup/PosCashupScreen.h"
#include "screens/pos/admin/PosConfigEntries.h"
#include "screens/pos/admin/PosConfigScreen.h"
#include "screens/pos/admin/PosDashboardScreen.h"
#include "screens/pos/admin/PosOrdersScreen.h"
#include "screens/pos/admin/PosReportsScreen.h"
#include "screens/restaurant/PosRestaurantCheckout.h"
#include "screens/restaurant/PosRestaurantFloor.h"
#include "screens/pos/till/PosSalesScreen.h"
#include "screens/pos/PosScreens.h"
#include "screens/pos/till/PosSessionScreen.h"
#include "screens/pos/rewards/VoucherManagerScreen.h"

// The till's routes, registered here once: the route table keeps only the last entry of a name.
void registerPosRoutes(RouteTable &table)
{
    // No argument lists the sessions; a session id opens selling in that session.
    registerRoutePage(table, QStringLiteral("/pos/session"), [](const PageCall &c) -> QWidget * {
        if (c.kind == PageKind::PosSessionScreen)
            return new PosSessionScreen;
        return new PosSalesScreen(c.values.value(QStringLiteral("sessionId")).toLongLong());
    });
    registerRoutePage(table, QStringLiteral("/pos/dashboard"), [](const PageCall &) -> QWidget * { return new PosDashboardScreen; });
    registerRoutePage(table, QStringLiteral("/pos/orders"), [](const PageCall &) -> QWidget * { return new PosOrdersScreen; });
    registerRoutePage(table, QStringLiteral("/pos/reports"), [](const PageCall &) -> QWidget * { return new PosReportsScreen; });
    registerRoutePage(table, QStringLiteral("/pos/config"), [](const PageCall &) -> QWidget * { return new PosConfigScreen; });
    // The loyalty and voucher managers have no route of their own: the point of sale's
    // configuration opens them.
    PosConfigEntries::loyaltyManagerFactory() = [] { return new LoyaltyManagerScreen; };
    PosConfigEntries::voucherManagerFactory() = [] { return new VoucherManagerScreen; };
    // What the till opens besides its pages: the cash-up of a session, the drawer count for a
    // float and the restaurant's checkout.
    PosScreens::cashUpFactory() = [](qint64 sessionId, const Json &session) -> QWidget * {
        return new PosCashupScreen(sessionId, session);
    };
    PosScreens::floatCalculator() = [](QWidget *parent, QList<Money> denominations) {
        return countDenominations(parent, std::move(denominations));
    };
    // The restaurant mode's checkout, with the tab's cart and the state a cancelled one left.
    PosScreens::restaurantCheckoutFactory() = [](const PosScreens::RestaurantCheckout &opened) -> QWidget * {
        return new PosRestaurantCheckout(restaurantSaleOf(opened), opened.state, opened.tab);
    };
    // In restaurant mode the floor plan is where selling starts.
    PosScreens::restaurantFloorFactory() = [](qint64 sessionId) -> QWidget * { return new PosRestaurantFloor(sessionId); };
}
