#pragma once
// Screens the till opens that other areas own: each installs its factory when its routes are
// registered. Until then the control that opens it is shown disabled, so it never pretends to work.
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/Money.h"
#include "core/pos/PosConfig.h"
#include "core/pos/SaleTabs.h"

namespace pos {
class Cart;
}

struct PosScreens {
    // The cash-up of a session: its id and the session record as listed.
    using CashUpFactory = std::function<QWidget *(qint64 sessionId, const Json &session)>;
    static CashUpFactory &cashUpFactory();

    // Counts the drawer by denomination and answers the total, nothing when cancelled.
    using FloatCalculator = std::function<QCoro::Task<std::optional<Money>>(QWidget *parent, QList<Money> denominations)>;
    static FloatCalculator &floatCalculator();

    // The floor plan of a session in restaurant mode; it takes the sales screen's place.
    using RestaurantFloorFactory = std::function<QWidget *(qint64 sessionId)>;
    static RestaurantFloorFactory &restaurantFloorFactory();

    // What the restaurant checkout is opened with: the sale (its lines, totals, tip, customer and
    // salesperson, read from the cart, which stays unchanged while the checkout is open), the
    // session, the table, the four defaults, the state a cancelled checkout left and the tab,
    // which keeps an order that went out unanswered and is emptied once the host books it.
    struct RestaurantCheckout {
        const pos::Cart *cart = nullptr;
        qint64 sessionId = 0;
        std::optional<qint64> tableId;
        QString tableName;
        pos::PosDefaults defaults;
        std::optional<Json> state;
        pos::TabLink tab;
    };
    // The page closes with {"order_complete": true}, or {"order_complete": false, "state": ...}.
    using RestaurantCheckoutFactory = std::function<QWidget *(const RestaurantCheckout &)>;
    static RestaurantCheckoutFactory &restaurantCheckoutFactory();
};
