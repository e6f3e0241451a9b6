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

namespace {
QCoro::Task<Json> readOrders(std::optional<qint64> sessionId)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load orders");
    rules.objectRequired = true;
    co_return co_await read(orderListBody(Session::current(), sessionId), rules);
}
} // namespace

QCoro::Task<QList<::pos::PosOrder>> listOrders(std::optional<qint64> sessionId)
{
    co_return recordList<::pos::PosOrder>(co_await readOrders(sessionId), "orders");
}

QCoro::Task<std::vector<Json>> listOrderRows()
{
    Json reply = co_await readOrders(std::nullopt);
    co_return takeObjectList(reply, "orders");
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
PlacedOrder placedFrom(const ::pos::PosOrder &order, const Json &sent)
{
    PlacedOrder found;
    if (const std::optional<qint64> id = json::parseWholeNumber(order.id.text()))
        found.orderId = *id;
    found.receiptNumber = json::textOrEmpty(json::at(order.raw, "receipt_number"));
    found.foundAfterDrop = true;
    found.order = sent;
    return found;
}

qint64 sessionOf(const Json &body) { return json::toInt(json::at(body, "session_id")); }

// The session's orders, or the failure that says the order may be booked.
QCoro::Task<QList<::pos::PosOrder>> checkSessionOrders(qint64 sessionId)
{
    try {
        co_return co_await listOrders(sessionId);
    } catch (const std::exception &) {
    }
    throw ApiError(Failure::NoAnswer, ::pos::orderMayBeBookedText());
}

// Looks for the attempt among its session's orders; nothing is sent.
QCoro::Task<OrderOutcome> lookFor(::pos::OrderAttempt attempt, std::shared_ptr<::pos::OrderKeeper> keeper)
{
    const qint64 sessionId = attempt.sessionId();
    const QList<::pos::PosOrder> orders = co_await checkSessionOrders(sessionId);
    const ::pos::AttemptLook look = ::pos::lookForAttempt(attempt, keeper->seenOrders(sessionId), orders);
    OrderOutcome outcome;
    switch (look.result) {
    case ::pos::AttemptLook::Found:
        outcome.placed = takeOrder(look.order, *keeper);
        break;
    case ::pos::AttemptLook::NotFound:
        outcome.state = OrderOutcome::State::NotFoundYet;
        break;
    case ::pos::AttemptLook::Ask:
        outcome.state = OrderOutcome::State::Ask;
        outcome.candidates = look.candidates;
        break;
    }
    co_return outcome;
}
} // namespace

QString PlacedOrder::receiptText(qint64 nowMs) const
{
    if (!receiptNumber.isEmpty())
        return receiptNumber;
    return QStringLiteral("POS-%1").arg(orderId.value_or(nowMs));
}

PlacedOrder takeOrder(const ::pos::PosOrder &order, ::pos::OrderKeeper &keeper)
{
    const std::optional<::pos::OrderAttempt> attempt = keeper.attempt();
    const Json sent = attempt ? attempt->order : Json::object();
    keeper.keepAttempt(std::nullopt);
    keeper.addBookedOrder(attempt ? attempt->sessionId() : 0, order.id.text());
    return placedFrom(order, sent);
}

QCoro::Task<OrderOutcome> placeOrder(Json body, std::shared_ptr<::pos::OrderKeeper> keeper)
{
    if (std::optional<::pos::OrderAttempt> pending = keeper->attempt()) {
        // An attempt kept before the session was part of it looks in the session of this order.
        if (pending->sessionId() == 0) {
            pending->order["session_id"] = sessionOf(body);
            keeper->keepAttempt(pending);
        }
        co_return co_await lookFor(*pending, keeper);
    }
    co_return co_await sendOrder(std::move(body), keeper);
}

QCoro::Task<OrderOutcome> sendOrder(Json body, std::shared_ptr<::pos::OrderKeeper> keeper, QStringList notThisSale)
{
    const qint64 sessionId = sessionOf(body);
    // The orders the till has seen are what tells an unanswered order from the sales before it:
    // when the till has not read them yet, it reads them before the order goes out. A till that
    // cannot read them still sells; should that order go unanswered, the cashier decides.
    if (const std::optional<::pos::SeenOrders> seen = keeper->seenOrders(sessionId); !seen || !seen->isRead()) {
        try {
            const QList<::pos::PosOrder> orders = co_await listOrders(sessionId);
            keeper->setSessionOrdersRead(sessionId, ::pos::orderIds(orders), QDateTime::currentDateTime());
        } catch (const std::exception &) {
        }
    }
    // An order sent again whose send is refused says nothing of the one before, which may still
    // arrive: that one stays the sale's unresolved order.
    const std::optional<::pos::OrderAttempt> before = keeper->attempt();
    const ::pos::OrderAttempt attempt = ::pos::OrderAttempt::sending(body, QDateTime::currentDateTime(), notThisSale);
    keeper->keepAttempt(attempt);
    try {
        PlacedOrder placed = co_await createOrder(std::move(body));
        keeper->keepAttempt(std::nullopt);
        if (placed.orderId)
            keeper->addBookedOrder(sessionId, QString::number(*placed.orderId));
        placed.order = attempt.order;
        OrderOutcome outcome;
        outcome.placed = std::move(placed);
        co_return outcome;
    } catch (const ApiError &e) {
        if (e.kind() != Failure::NoAnswer) {
            keeper->keepAttempt(before);
            throw;
        }
    } catch (...) {
        keeper->keepAttempt(before);
        throw;
    }
    co_return co_await lookFor(attempt, keeper);
}

} // namespace api::pos
