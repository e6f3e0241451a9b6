/*
 * Reads a till session's map into typed fields, accepting whole numbers given as numbers or as
 * text. The copying fromJson hands a copy to the moving one, so there is a single reader to
 * maintain.
 */
#include "core/pos/PosSession.h"

namespace pos {

namespace {
// 12 and "12" both give 12; a fractional number such as 12.5, or text that does not parse, gives
// 0.
qint64 wholeOf(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string())
        return json::parseWholeNumber(json::text(value)).value_or(0);
    return 0;
}
} // namespace

PosSession PosSession::fromJson(const Json &session) { return fromJson(Json(session)); }

PosSession PosSession::fromJson(Json &&session)
{
    PosSession s;
    if (!session.is_object())
        return s;
    s.id = wholeOf(json::at(session, "id"));
    s.posId = json::str(session, "pos_id");
    const Json &status = json::at(session, "pos_status");
    s.status = status.is_null() ? QStringLiteral("unknown") : json::textOrEmpty(status);
    s.openedAt = json::str(session, "opened_at");
    if (const Json &closed = json::at(session, "closed_at"); !closed.is_null())
        s.closedAt = json::textOrEmpty(closed);
    s.cashFloat = Money::fromJson(json::at(session, "cash_float"));
    s.totalSales = Money::fromJson(json::at(session, "total_sales"));
    const Json &count = json::at(session, "orders_count");
    // The second key is consulted only when the first is absent or null, so an "orders_count" of 0
    // stands.
    s.ordersCount = wholeOf(count.is_null() ? json::at(session, "order_count") : count);
    s.userId = json::str(session, "userid");
    // Every field is read from the session above, so it can be given up only here.
    s.raw = std::move(session);
    return s;
}

} // namespace pos
