#pragma once
// The point of sale's order list, "/pointofsale/order" of type "list": every order of the
// organisation, or those of one session (the cash-up).
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "core/pos/OrderAttempt.h"
#include "core/pos/PosOrder.h"
#include <functional>
#include <vector>

namespace api::pos {

// {"action": "order", "type": "list", "org_id"} and, for one session, "session_id" (a number).
Json orderListBody(const Session &session, std::optional<qint64> sessionId = std::nullopt);
// The orders in the order the host sent them ("orders": null is none). A refusal fails with
// "Failed to load orders" unless the reply says more; a reply without "orders", or "orders" that
// is not a list of objects, as WrongShape: never an empty list for a reply that was not read.
QCoro::Task<QList<::pos::PosOrder>> listOrders(std::optional<qint64> sessionId = std::nullopt);
// Every order of the organisation as the same read gives it, each kept as the host's object
// (what the orders screen draws from), with the same failures.
QCoro::Task<std::vector<Json>> listOrderRows();

// {"action": "refund", "order_id": the id as text, "org_id"}.
Json refundBody(const Session &session, const Id &orderId);
// Sent once; any status but 200 fails with "Failed to process refund" (the reply is not read).
// When the connection drops before the answer, the orders are read again: an order no longer in
// draft was refunded (the call succeeds); one still in draft was not, and the call fails as
// NoAnswer saying so. When that read fails too, the call fails as NoAnswer unchanged.
QCoro::Task<void> refundOrder(Id orderId);
QString refundNotBookedText();

} // namespace api::pos

namespace pos {
class Payments;
struct CartLine;
struct PosDefaults;
}

namespace api::pos {

// What an order is made of besides its payments.
struct OrderDraft {
    qint64 sessionId = 0;
    std::optional<Json> customer;
    std::vector<::pos::CartLine> items;
    Money subtotal;
    Money taxTotal;
    bool payLater = false;
};

// The order create body, keys in this order: "action" "order", "type" "create", "org_id" (text),
// "session_id", "customer" (or null), "items" (the cart lines), "payments", "subtotal",
// "tax_total", "total" (after the discounts), "voucher_discount", "loyalty_discount",
// "applied_voucher", "loyalty_member" (or null), "loyalty_points_redeemed",
// "loyalty_points_earned", "total_paid", "change" (the cash handed back), "pay_later", "warehouse_id",
// "location_id", "sales_journal_id", "coa_account_id" (the defaults' ids, null when missing).
Json orderCreateBody(const Session &session, const OrderDraft &draft, const ::pos::Payments &payments,
                     const ::pos::PosDefaults &defaults);

// The host's answer to an order: its id and receipt number, when it gives them.
struct PlacedOrder {
    std::optional<qint64> orderId;
    QString receiptNumber;  // "" when the reply has none
    // The post went unanswered and the order was then found among the session's orders (or the
    // cashier chose it there).
    bool foundAfterDrop = false;
    // The order as it was sent: what the completion shows, prints and redeems.
    Json order = Json::object();

    // The number the receipt shows: the reply's, else "POS-" and the order id, else "POS-" and
    // the time in milliseconds.
    QString receiptText(qint64 nowMs) const;
};
// Sent once. A refusal fails with "Failed to create order" unless the reply says more; a dropped
// connection as NoAnswer (the order may have been booked: re-read the session's orders).
QCoro::Task<PlacedOrder> createOrder(Json body);

// What a press that places an order came to.
struct OrderOutcome {
    enum class State {
        Booked,       // the host has the order: `placed`
        NotFoundYet,  // unanswered, and not among the session's orders yet: the sale stays as it is
        Ask,          // unanswered, and orders of the session may be it: the cashier decides
    };
    State state = State::Booked;
    PlacedOrder placed;
    QList<::pos::PosOrder> candidates;  // Ask
};

// Books the order through createOrder, never twice. With an attempt of the sale still unresolved
// nothing is sent: the session's orders are read and the attempt looked for there (lookForAttempt):
// found, it is this order (foundAfterDrop); not there yet, NotFoundYet; orders that may be it,
// Ask. While the orders cannot be read the call fails as NoAnswer (orderMayBeBookedText).
// Otherwise the order goes out as sendOrder sends it.
QCoro::Task<OrderOutcome> placeOrder(Json body, std::shared_ptr<::pos::OrderKeeper> keeper);
// Sends the order as a new attempt: the first press, or the cashier's explicit choice after a
// look that found nothing or only orders the cashier said are not this sale (`notThisSale`,
// which this attempt never takes either). The session's orders are read first when the till has
// not read them (when they cannot be read the order still goes, and should it go unanswered the
// cashier decides). The attempt is kept before the order goes out: answered, it is cleared and
// the order's id counted among the session's seen orders; refused, the refusal is thrown and the
// sale's attempt is what it was before (none, or the earlier unresolved one); unanswered, the
// session's orders are looked at once, as placeOrder looks.
QCoro::Task<OrderOutcome> sendOrder(Json body, std::shared_ptr<::pos::OrderKeeper> keeper,
                                    QStringList notThisSale = {});
// The cashier said this order of the session is the sale's: the attempt is resolved with it.
PlacedOrder takeOrder(const ::pos::PosOrder &order, ::pos::OrderKeeper &keeper);

} // namespace api::pos
