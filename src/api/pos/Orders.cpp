#include "api/pos/Orders.h"
#include "api/ObjectList.h"
#include "api/pos/Requests.h"
#include "api/WriteCatalog.h"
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
// The read just before an order goes out keeps the cashier waiting: it has a short limit of its own.
const Limits kBeforeSending{std::chrono::seconds(5), std::chrono::seconds(5)};

ReplyRules orderListRules()
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load orders");
    rules.objectRequired = true;
    return rules;
}

QCoro::Task<Json> readOrders(std::optional<qint64> sessionId, Limits limits = Limits{})
{
    co_return co_await read(orderListBody(Session::current(), sessionId), orderListRules(), limits);
}
} // namespace

QCoro::Task<QList<::pos::PosOrder>> listOrders(std::optional<qint64> sessionId)
{
    co_return recordList<::pos::PosOrder>(co_await readOrders(sessionId), "orders");
}

QCoro::Task<list::Rows> listOrderRows()
{
    // An order's card shows its id (or receipt number), total and status.
    const ListRecords orders = ListRecords::showing("orders", {"id", "receipt_number", "total", "status"});
    Json reply = co_await read(orderListBody(Session::current()), orderListRules(), Limits{}, orders);
    co_return orders.takeAll(reply);
}

Json refundBody(const Session &session, const Id &orderId)
{
    Json body = Json::object();
    body["action"] = "refund";
    body["order_id"] = orderId.text().toStdString();
    body["org_id"] = session.orgId;
    return body;
}

namespace {
QCoro::Task<api::Nothing> sendRefund(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, std::move(body));
    if (reply.status != 200)
        throw refusalOf(reply.json().value_or(Json()), QStringLiteral("Failed to process refund"));
    co_return api::Nothing{};
}

QCoro::Task<bool> refunded(Json sent)
{
    const Id id = Id::fromJson(json::at(sent, "order_id"));
    for (const ::pos::PosOrder &order : co_await listOrders())
        if (order.id == id)
            co_return !order.isDraft();
    co_return false;
}
} // namespace

api::Write<api::Nothing> refundWrite(Id orderId)
{
    api::Look look;
    look.done = [](Json sent) { return refunded(std::move(sent)); };
    return api::Write<api::Nothing>(api::declared::refundOrder, QStringLiteral("order:") + orderId.text(),
                                    refundBody(Session::current(), orderId), sendRefund, std::move(look),
                                    [](const Json &) { return api::Nothing{}; });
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

namespace {
qint64 sessionOf(const Json &body) { return json::toInt(json::at(body, "session_id")); }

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

QCoro::Task<std::vector<Json>> sessionOrders(Json sent)
{
    std::vector<Json> rows;
    for (const ::pos::PosOrder &order : co_await listOrders(sessionOf(sent)))
        rows.push_back(order.raw);
    co_return rows;
}

// The session's orders read just before the order goes out: the baseline its look reads against,
// and, the first time, the orders the till has seen. A till that cannot read them within a few
// seconds still sells, without a baseline: should that order go unanswered, the cashier decides.
QCoro::Task<outcome::Baseline> seenBefore(Json sent, std::shared_ptr<::pos::OrderKeeper> keeper)
{
    const qint64 sessionId = sessionOf(sent);
    try {
        const QList<::pos::PosOrder> orders =
            recordList<::pos::PosOrder>(co_await readOrders(sessionId, kBeforeSending), "orders");
        if (const std::optional<::pos::SeenOrders> seen = keeper->seenOrders(sessionId); !seen || !seen->isRead())
            keeper->setSessionOrdersRead(sessionId, ::pos::orderIds(orders), QDateTime::currentDateTime());
        std::vector<Json> rows;
        rows.reserve(size_t(orders.size()));
        for (const ::pos::PosOrder &order : orders)
            rows.push_back(order.raw);
        co_return outcome::Baseline::of(rows);
    } catch (const std::exception &) {
    }
    co_return outcome::Baseline();
}

QCoro::Task<PlacedOrder> sendOrder(WriteKey key, Json body)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to create order");
    rules.objectRequired = true;
    const Json reply = co_await post(key, body, rules);
    PlacedOrder placed;
    if (const Json &id = json::at(reply, "order_id"); !id.is_null()) {
        if (id.is_number_integer())
            placed.orderId = id.get<qint64>();
        else if (const std::optional<qint64> parsed = json::parseWholeNumber(json::text(id)))
            placed.orderId = *parsed;
    }
    placed.receiptNumber = json::textOrEmpty(json::at(reply, "receipt_number")).trimmed();
    if (placed.orderId && *placed.orderId <= 0)
        placed.orderId.reset();
    // Booked and named by its receipt number alone: the sale is done, and the completion shows
    // the number the host gave; the order's id, which its follow-ups (voucher, points) need, is
    // not known. An answer that names neither says nothing of which order is this sale's: the
    // look names it, against the read made just before this order went out.
    if (!placed.orderId && placed.receiptNumber.isEmpty())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    placed.order = body;
    co_return placed;
}

// The sale's unanswered order lives in its tab, and so does one the host refused after it went
// out (looked for before the same sale goes again); what the till has seen of the session's orders
// is their baseline, and the till's other unresolved sales are their look-alikes.
class TillOrders : public api::PendingStore {
public:
    explicit TillOrders(std::shared_ptr<::pos::OrderKeeper> keeper) : m_keeper(std::move(keeper)) {}

    std::optional<api::Pending> pending(const api::WriteDecl &, const QString &) const override
    {
        return pendingOf(m_keeper->attempt());
    }

    void keep(const api::WriteDecl &, const QString &, const api::Pending &pending) override
    {
        // An unresolved order replaces what was known refused of it.
        m_keeper->keepRefused(std::nullopt);
        m_keeper->keepAttempt(attemptOf(pending, m_keeper->attempt()));
    }

    void resolve(const api::WriteDecl &, const QString &, const QString &madeId) override
    {
        const std::optional<::pos::OrderAttempt> attempt = m_keeper->attempt();
        const std::optional<::pos::OrderAttempt> refused = m_keeper->refusedAttempt();
        m_keeper->keepAttempt(std::nullopt);
        m_keeper->keepRefused(std::nullopt);
        // A refused order found by the look made before it goes again: its session is the one it names.
        const std::optional<::pos::OrderAttempt> made = attempt ? attempt : refused ? refused : m_lookedFor;
        if (!madeId.isEmpty() && made)
            m_keeper->addBookedOrder(made->sessionId(), madeId);
    }

    bool lookAlike(const api::WriteDecl &, const QString &, const Json &sent, const outcome::Content &) const override
    {
        for (const ::pos::OrderAttempt &other : m_keeper->otherAttempts())
            if (::pos::sameOrderSent(other.order, sent))
                return true;
        return false;
    }

    void keepLookFirst(const api::WriteDecl &, const QString &, const api::Pending &pending) override
    {
        api::Pending refused = pending;
        refused.state = api::Pending::State::Unknown;
        m_keeper->keepRefused(attemptOf(refused, std::nullopt));
    }

    std::optional<api::Pending> lookFirst(const api::WriteDecl &, const QString &) const override
    {
        m_lookedFor = m_keeper->refusedAttempt();
        return pendingOf(m_lookedFor);
    }

    void clearLookFirst(const api::WriteDecl &, const QString &) override { m_keeper->keepRefused(std::nullopt); }

private:
    std::optional<api::Pending> pendingOf(const std::optional<::pos::OrderAttempt> &attempt) const
    {
        if (!attempt)
            return std::nullopt;
        api::Pending pending;
        pending.state = attempt->state == QLatin1String("not_found_yet") ? api::Pending::State::NotFoundYet
                      : attempt->state == QLatin1String("out")           ? api::Pending::State::Out
                      : attempt->state == QLatin1String("choose")        ? api::Pending::State::Choose
                                                                         : api::Pending::State::Unknown;
        pending.sent = attempt->order;
        pending.sentAt = attempt->sentAt;
        const ::pos::AttemptBaseline baseline = ::pos::baselineOf(*attempt, m_keeper->seenOrders(attempt->sessionId()));
        pending.baseline = baseline.baseline;
        pending.excluded = baseline.excluded;
        pending.mustAsk = baseline.mustAsk;
        pending.foundNothing = attempt->foundNothing;
        pending.booked = attempt->booked;
        pending.candidates = attempt->shown;
        return pending;
    }

    // The attempt a state of the routine's is kept as, over the one kept before (none: a new one).
    ::pos::OrderAttempt attemptOf(const api::Pending &pending, std::optional<::pos::OrderAttempt> attempt) const
    {
        const bool fresh = pending.state == api::Pending::State::Out || !attempt;
        if (fresh)
            attempt = ::pos::OrderAttempt::sending(pending.sent, QDateTime::currentDateTime());
        // An earlier attempt kept again (a send again that was refused) keeps its own time.
        if (pending.state != api::Pending::State::Out && pending.sentAt.isValid())
            attempt->sentAt = pending.sentAt;
        attempt->order = pending.sent;
        // A send's baseline is its own read, made just before it.
        if (fresh)
            attempt->baseline = pending.baseline;
        const std::optional<::pos::SeenOrders> seen = m_keeper->seenOrders(attempt->sessionId());
        attempt->notThisSale.clear();
        for (const QString &id : pending.excluded)
            if (!(seen && seen->bookedIds.contains(id)) && !attempt->notThisSale.contains(id))
                attempt->notThisSale << id;
        attempt->state = pending.state == api::Pending::State::Out          ? QStringLiteral("out")
                       : pending.state == api::Pending::State::NotFoundYet ? QStringLiteral("not_found_yet")
                       : pending.state == api::Pending::State::Choose      ? QStringLiteral("choose")
                                                                            : QStringLiteral("unknown");
        attempt->foundNothing = pending.foundNothing;
        attempt->booked = pending.booked;
        attempt->shown = pending.state == api::Pending::State::Choose ? pending.candidates : std::vector<Json>();
        return *attempt;
    }

    std::shared_ptr<::pos::OrderKeeper> m_keeper;
    // The refused order last looked for: it is cleared before its look, which may find it made.
    mutable std::optional<::pos::OrderAttempt> m_lookedFor;
};
} // namespace

QString PlacedOrder::receiptText(qint64 nowMs) const
{
    if (!receiptNumber.isEmpty())
        return receiptNumber;
    return QStringLiteral("POS-%1").arg(orderId.value_or(nowMs));
}

api::Write<PlacedOrder> orderWrite(Json body, std::shared_ptr<::pos::OrderKeeper> keeper)
{
    api::Look look;
    look.content = ::pos::orderContent();
    look.list = [](Json sent) { return sessionOrders(std::move(sent)); };
    look.baseline = [keeper](Json sent) { return seenBefore(std::move(sent), keeper); };
    const Json sent = body;
    api::Write<PlacedOrder> write(
        api::declared::placeOrder, QStringLiteral("tab"), std::move(body),
        [](WriteKey key, Json order) { return sendOrder(key, std::move(order)); }, std::move(look),
        [sent](const Json &record) { return placedFrom(::pos::PosOrder::fromJson(record), sent); });
    write.keptIn(std::make_shared<TillOrders>(keeper));
    write.answerNames([](const PlacedOrder &placed) { return placed.orderId ? QString::number(*placed.orderId) : QString(); });
    return write;
}

} // namespace api::pos
