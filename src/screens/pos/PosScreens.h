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

    // What the completion view offers for the receipt of a booked sale (print, PDF, send): a
    // section built from the receipt record ("header", "footer", "receipt_number", "items" with
    // "name", "quantity", "price", "total", "payments" with "method_name", "amount", and
    // "change"). Until one is installed the view shows "Print Receipt" disabled.
    using ReceiptOutputFactory = std::function<QWidget *(const Json &receipt, QWidget *parent)>;
    static ReceiptOutputFactory &receiptOutputFactory();

    // The floor plan of a session in restaurant mode; it takes the sales screen's place.
    using RestaurantFloorFactory = std::function<QWidget *(qint64 sessionId)>;
    static RestaurantFloorFactory &restaurantFloorFactory();

    // What the restaurant checkout is opened with: the sale (its lines, totals, tip, customer and
    // salesperson, read from the cart, which stays unchanged while the checkout is open), the
    // session, the table, the four defaults and the state a cancelled checkout left.
    struct RestaurantCheckout {
        const pos::Cart *cart = nullptr;
        qint64 sessionId = 0;
        std::optional<qint64> tableId;
        QString tableName;
        pos::PosDefaults defaults;
        std::optional<Json> state;
    };
    // The page closes with {"order_complete": true}, or {"order_complete": false, "state": ...}.
    using RestaurantCheckoutFactory = std::function<QWidget *(const RestaurantCheckout &)>;
    static RestaurantCheckoutFactory &restaurantCheckoutFactory();
};
