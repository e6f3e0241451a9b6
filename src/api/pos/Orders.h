#pragma once
// The point of sale's order list, "/pointofsale/order" of type "list": every order of the
// organisation, or those of one session (the cash-up).
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "core/pos/PosOrder.h"
#include <vector>

namespace api::pos {

// {"action": "order", "type": "list", "org_id"} and, for one session, "session_id" (a number).
Json orderListBody(const Session &session, std::optional<qint64> sessionId = std::nullopt);
// The orders in the order the host sent them ("orders": null is none). A refusal fails with
// "Failed to load orders" unless the reply says more; a reply without "orders", or "orders" that
// is not a list of objects, as WrongShape: never an empty list for a reply that was not read.
QCoro::Task<QList<::pos::PosOrder>> listOrders(std::optional<qint64> sessionId = std::nullopt);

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
// "loyalty_points_earned", "total_paid", "change" (paid − total), "pay_later", "warehouse_id",
// "location_id", "sales_journal_id", "coa_account_id" (the defaults' ids, null when missing).
Json orderCreateBody(const Session &session, const OrderDraft &draft, const ::pos::Payments &payments,
                     const ::pos::PosDefaults &defaults);

// The host's answer to an order: its id and receipt number, when it gives them.
struct PlacedOrder {
    std::optional<qint64> orderId;
    QString receiptNumber;  // "" when the reply has none
    // The post went unanswered and the order was then found among the session's orders.
    bool foundAfterDrop = false;

    // The number the receipt shows: the reply's, else "POS-" and the order id, else "POS-" and
    // the time in milliseconds.
    QString receiptText(qint64 nowMs) const;
};
// Sent once. A refusal fails with "Failed to create order" unless the reply says more; a dropped
// connection as NoAnswer (the order may have been booked: re-read the session's orders).
QCoro::Task<PlacedOrder> createOrder(Json body);

// One order across the presses that try to book it. While a post of it went unanswered the host
// may hold it, so the next press looks for it there before anything is sent again.
struct OrderAttempt {
    qint64 sessionId = 0;
    QStringList knownIds;     // the session's orders before the order went out
    bool unanswered = false;  // the last post dropped and could not be checked
};

// Books the order through createOrder, never twice: the session's orders are read first; when
// the post goes unanswered they are read again, and a new order of the same total is taken as
// this one (foundAfterDrop). When it is not there the call fails as NoAnswer with a text that
// says nothing was booked; when the check itself fails, `attempt` stays unanswered and the next
// call checks before it sends. A failed first read sends nothing.
QCoro::Task<PlacedOrder> placeOrder(Json body, std::shared_ptr<OrderAttempt> attempt);
// The text of a dropped order that the session's orders show was not booked.
QString orderNotBookedText();

} // namespace api::pos
