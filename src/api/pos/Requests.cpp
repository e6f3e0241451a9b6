#include "api/pos/Requests.h"

#include <optional>
#include <stdexcept>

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

namespace {
// Reads bring the till's lists (a session's orders, the catalogue), which grow with the business.
// `records`, when given, are read from the reply as it is decoded.
QCoro::Task<HttpReply> sendRead(Json body, Limits limits = Limits{}, std::optional<ListRecords> records = std::nullopt)
{
    const QString path = pathFor(body);
    if (records)
        co_return co_await api::readList(path, std::move(body), limits, *records);
    co_return co_await api::readList(path, std::move(body), limits);
}

QCoro::Task<Json> readWith(Json body, ReplyRules rules, Limits limits, std::optional<ListRecords> records)
{
    // A read may go out again after a lost answer: a body that changes something never goes this way.
    if (!isRead(body))
        throw std::logic_error("api::pos::read was given a body that is not a read");
    const HttpReply reply = co_await sendRead(std::move(body), limits, std::move(records));
    co_return readReply(reply, rules);
}
} // namespace

QCoro::Task<HttpReply> readRaw(Json body)
{
    // A read may go out again after a lost answer: a body that changes something never goes this way.
    if (!isRead(body))
        throw std::logic_error("api::pos::readRaw was given a body that is not a read");
    return sendRead(std::move(body));
}

QCoro::Task<Json> read(Json body, ReplyRules rules, Limits limits)
{
    return readWith(std::move(body), std::move(rules), limits, std::nullopt);
}

QCoro::Task<Json> read(Json body, ReplyRules rules, Limits limits, ListRecords records)
{
    return readWith(std::move(body), std::move(rules), limits, std::move(records));
}

QCoro::Task<HttpReply> postRaw(WriteKey key, Json body)
{
    const QString path = pathFor(body);
    return api::postRaw(key, path, std::move(body));
}

QCoro::Task<Json> post(WriteKey key, Json body, ReplyRules rules)
{
    const HttpReply reply = co_await postRaw(key, std::move(body));
    co_return readReply(reply, rules);
}

} // namespace api::pos
