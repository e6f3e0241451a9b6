#pragma once
// The point of sale's order list, "/pointofsale/order" of type "list": every order of the
// organisation, or those of one session (the cash-up).
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "core/list/Rows.h"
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
// (what the orders screen draws from), read as the reply is decoded, with the same failures.
QCoro::Task<list::Rows> listOrderRows();

// {"action": "refund", "order_id": the id as text, "org_id"}.
Json refundBody(const Session &session, const Id &orderId);
// The refund as a write: sent once; any status but 200 fails with "Failed to process refund" (the
// reply is not read). Without an answer the orders are read again: an order no longer in draft was
// refunded. Its unknown outcome is kept with the order ("order:<id>"), across restarts.
api::Write<api::Nothing> refundWrite(Id orderId);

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
// The order as a write of the one routine (api/Writes.h), for the sale whose tab `keeper` keeps:
// sent once; a refusal fails with "Failed to create order" unless the reply says more. Its unknown
// outcome is kept with the sale's tab (so Cancel, a new checkout and a restart keep it, and the sale
// cannot change meanwhile), and its look is among the session's orders the till has not seen, by
// the order's whole content (::pos::orderContent). Before it goes out the session's orders are
// read when the till has not read them. An answer without "order_id" is followed by one read of
// the session's orders, so that the order joins those seen; until that read has named it, an
// order of the same content found for another sale is the cashier's to decide.
api::Write<PlacedOrder> orderWrite(Json body, std::shared_ptr<::pos::OrderKeeper> keeper);

} // namespace api::pos
