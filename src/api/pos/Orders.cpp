#include "api/pos/Orders.h"
#include "api/ObjectList.h"
#include "api/pos/Requests.h"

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
    const Json reply = co_await post(orderListBody(Session::current(), sessionId), rules);
    co_return recordList<::pos::PosOrder>(reply, "orders");
}

} // namespace api::pos
