#include "api/pos/Requests.h"

namespace api::pos {

Json envelope(const Session &session, std::string_view action, std::string_view type)
{
    Json body = Json::object();
    body["action"] = std::string(action);
    if (!type.empty())
        body["type"] = std::string(type);
    body["org_id"] = session.orgId;
    return body;
}

QString pathFor(const Json &body)
{
    const QString action = json::str(body, "action");
    if (action == QLatin1String("payment") || action == QLatin1String("loyalty") || action == QLatin1String("voucher"))
        return QStringLiteral("/pointofsale");
    return QStringLiteral("/pointofsale/") + action;
}

bool isRead(const Json &body)
{
    const QString action = json::str(body, "action");
    if (action == QLatin1String("load") || action == QLatin1String("report") || action == QLatin1String("dashboard"))
        return true;
    const QString type = json::str(body, "type");
    for (const char *read : {"get", "list", "check_level", "get_acquirer_templates", "get_acquirers"})
        if (type == QLatin1String(read))
            return true;
    return false;
}

QCoro::Task<HttpReply> postRaw(Json body)
{
    const QString path = pathFor(body);
    // Reads bring the till's lists (a session's orders, the catalogue), which grow with the business.
    if (isRead(body))
        return api::readList(path, std::move(body));
    return api::postRaw(path, std::move(body), Attempts::Once);
}

QCoro::Task<Json> read(Json body, ReplyRules rules)
{
    Q_ASSERT(isRead(body));
    return post(std::move(body), std::move(rules));
}

QCoro::Task<Json> post(Json body, ReplyRules rules)
{
    const HttpReply reply = co_await postRaw(std::move(body));
    co_return readReply(reply, rules);
}

} // namespace api::pos
