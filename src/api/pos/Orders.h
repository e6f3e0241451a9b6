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
    // The post went unanswered and the order was then found among the session's orders.
    bool foundAfterDrop = false;

    // The number the receipt shows: the reply's, else "POS-" and the order id, else "POS-" and
    // the time in milliseconds.
    QString receiptText(qint64 nowMs) const;
};
// Sent once. A refusal fails with "Failed to create order" unless the reply says more; a dropped
// connection as NoAnswer (the order may have been booked: re-read the session's orders).
QCoro::Task<PlacedOrder> createOrder(Json body);

// Where the sale keeps an order that went out unanswered (its tab): set before the order is
// sent, cleared once it is known booked or refused. Called only while the order is out.
using KeepAttempt = std::function<void(const std::optional<::pos::OrderAttempt> &)>;

// Books the order through createOrder, never twice. With an earlier attempt of the sale still
// unanswered, the session's orders are read first: the attempt's order found there is this
// order (foundAfterDrop) and nothing is sent; while they cannot be read nothing is sent and the
// call fails as NoAnswer (orderMayBeBookedText). Otherwise the attempt is kept, the order sent,
// and: answered, the attempt is cleared; refused, cleared and the refusal thrown; unanswered,
// the session's orders are read at once, the order found there is this one, and when it is not
// there the call fails as NoAnswer saying nothing was booked (orderNotBookedText), the attempt
// kept so that the next press looks once more. The session's orders are read only after an
// unanswered attempt.
QCoro::Task<PlacedOrder> placeOrder(Json body, qint64 sessionId, std::optional<::pos::OrderAttempt> pending,
                                    KeepAttempt keep);
// The text of a dropped order that the session's orders show was not booked.
QString orderNotBookedText();

} // namespace api::pos
