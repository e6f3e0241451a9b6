#include "api/pos/Orders.h"
#include "api/ObjectList.h"
#include "api/pos/Requests.h"
#include "core/pos/CartLine.h"
#include "core/pos/Payments.h"
#include "core/pos/PosConfig.h"

namespace api::pos {

Json orderListBody(const Session &session, std::optional<qint64> sessionId)
{
    Json body = envelope(session, "order", "list");
    if (sessionId)
        body["session_id"] = *sessionId;
    return body;
}

QCoro::Task<QList<::pos::PosOrder>> listOrders(std::optional<qint64> sessionId)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load orders");
    rules.objectRequired = true;
    Json reply = co_await post(orderListBody(Session::current(), sessionId), rules);
    co_return listedRecords<::pos::PosOrder>(std::move(reply), "orders");
}

Json refundBody(const Session &session, const Id &orderId)
{
    Json body = Json::object();
    body["action"] = "refund";
    body["order_id"] = orderId.text().toStdString();
    body["org_id"] = session.orgId;
    return body;
}

QString refundNotBookedText()
{
    return QStringLiteral("The connection dropped before the server answered, and the order is still a draft: "
                          "nothing was refunded.");
}

QCoro::Task<void> refundOrder(Id orderId)
{
    try {
        const HttpReply reply = co_await postRaw(refundBody(Session::current(), orderId));
        if (reply.status != 200)
            throw ApiError(Failure::Refused, QStringLiteral("Failed to process refund"));
        co_return;
    } catch (const ApiError &e) {
        if (e.kind() != Failure::NoAnswer)
            throw;
    }
    // The refund may have been booked: the order's state says whether it was.
    QList<::pos::PosOrder> orders;
    try {
        orders = co_await listOrders();
    } catch (const std::exception &) {
        throw ApiError(Failure::NoAnswer, NoAnswerError::text());
    }
    for (const ::pos::PosOrder &order : orders)
        if (order.id == orderId && !order.isDraft())
            co_return;
    throw ApiError(Failure::NoAnswer, refundNotBookedText());
}

} // namespace api::pos

namespace api::pos {

Json orderCreateBody(const Session &session, const OrderDraft &draft, const ::pos::Payments &payments,
                     const ::pos::PosDefaults &defaults)
{
    Json body = envelope(session, "order", "create");
    body["session_id"] = draft.sessionId;
    body["customer"] = draft.customer.value_or(Json());
    Json items = Json::array();
    for (const ::pos::CartLine &line : draft.items)
        items.push_back(line.toJson());
    body["items"] = std::move(items);
    Json paid = Json::array();
    for (const ::pos::PaymentLine &payment : payments.lines())
        paid.push_back(payment.toJson());
    body["payments"] = std::move(paid);
    body["subtotal"] = draft.subtotal.toJson();
    body["tax_total"] = draft.taxTotal.toJson();
    body["total"] = payments.finalTotal().toJson();
    body["voucher_discount"] = payments.voucherDiscount().toJson();
    body["loyalty_discount"] = payments.loyaltyDiscount().toJson();
    body["applied_voucher"] = payments.voucher().value_or(Json());
    body["loyalty_member"] = payments.member().value_or(Json());
    body["loyalty_points_redeemed"] = payments.pointsRedeemed();
    body["loyalty_points_earned"] = payments.pointsToEarn();
    body["total_paid"] = payments.totalPaid().toJson();
    body["change"] = payments.change().toJson();
    body["pay_later"] = draft.payLater;
    body["warehouse_id"] = ::pos::defaultId(defaults.warehouse);
    body["location_id"] = ::pos::defaultId(defaults.location);
    body["sales_journal_id"] = ::pos::defaultId(defaults.salesJournal);
    body["coa_account_id"] = ::pos::defaultId(defaults.coaAccount);
    return body;
}

QCoro::Task<PlacedOrder> createOrder(Json body)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to create order");
    rules.objectRequired = true;
    const Json reply = co_await post(std::move(body), rules);
    PlacedOrder placed;
    if (const Json &id = json::at(reply, "order_id"); !id.is_null()) {
        if (id.is_number_integer())
            placed.orderId = id.get<qint64>();
        else if (const std::optional<qint64> parsed = json::parseWholeNumber(json::text(id)))
            placed.orderId = *parsed;
    }
    placed.receiptNumber = json::textOrEmpty(json::at(reply, "receipt_number"));
    co_return placed;
}

} // namespace api::pos

namespace api::pos {

namespace {
PlacedOrder placedFrom(const ::pos::PosOrder &order)
{
    PlacedOrder found;
    if (const std::optional<qint64> id = json::parseWholeNumber(order.id.text()))
        found.orderId = *id;
    found.receiptNumber = json::textOrEmpty(json::at(order.raw, "receipt_number"));
    found.foundAfterDrop = true;
    return found;
}

// The session's orders, or the failure that says the order may be booked.
QCoro::Task<QList<::pos::PosOrder>> checkSessionOrders(qint64 sessionId)
{
    try {
        co_return co_await listOrders(sessionId);
    } catch (const std::exception &) {
    }
    throw ApiError(Failure::NoAnswer, ::pos::orderMayBeBookedText());
}
} // namespace

QString PlacedOrder::receiptText(qint64 nowMs) const
{
    if (!receiptNumber.isEmpty())
        return receiptNumber;
    return QStringLiteral("POS-%1").arg(orderId.value_or(nowMs));
}

QString orderNotBookedText()
{
    return QStringLiteral("The connection dropped before the server answered, and the order is not among the "
                          "session's orders: nothing was booked. Complete the order again to send it.");
}

QCoro::Task<PlacedOrder> placeOrder(Json body, qint64 sessionId, std::optional<::pos::OrderAttempt> pending,
                                    KeepAttempt keep)
{
    QStringList known;
    if (pending) {
        const QList<::pos::PosOrder> orders = co_await checkSessionOrders(sessionId);
        if (const std::optional<::pos::PosOrder> booked = ::pos::attemptedOrder(*pending, orders)) {
            keep(std::nullopt);
            co_return placedFrom(*booked);
        }
        known = ::pos::orderIds(orders);
    }
    const ::pos::OrderAttempt attempt =
        ::pos::OrderAttempt::sending(Money::fromJson(json::at(body, "total")), known, QDateTime::currentDateTime());
    keep(attempt);
    try {
        PlacedOrder placed = co_await createOrder(std::move(body));
        keep(std::nullopt);
        co_return placed;
    } catch (const ApiError &e) {
        if (e.kind() != Failure::NoAnswer) {
            keep(std::nullopt);
            throw;
        }
    } catch (...) {
        keep(std::nullopt);
        throw;
    }
    const QList<::pos::PosOrder> orders = co_await checkSessionOrders(sessionId);
    if (const std::optional<::pos::PosOrder> booked = ::pos::attemptedOrder(attempt, orders)) {
        keep(std::nullopt);
        co_return placedFrom(*booked);
    }
    // Not there yet: the next press reads the orders once more, just before it sends.
    ::pos::OrderAttempt checked = attempt;
    checked.knownIds = ::pos::orderIds(orders);
    keep(checked);
    throw ApiError(Failure::NoAnswer, orderNotBookedText());
}

} // namespace api::pos
