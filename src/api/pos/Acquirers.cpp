#include "api/pos/Acquirers.h"
#include "api/ObjectList.h"
#include "api/pos/Requests.h"

namespace api::pos {

namespace {
// The organisation as these requests name it: a number, or null without one.
Json acquirerOrg(const Session &session)
{
    if (const std::optional<qint64> id = json::parseWholeNumber(QString::fromStdString(session.orgId)))
        return *id;
    return nullptr;
}

// The reply of a list read.
QCoro::Task<Json> readAcquirerList(Json body)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load payment acquirers");
    rules.objectRequired = true;
    co_return co_await read(std::move(body), rules);
}
} // namespace

Json acquirerBody(const Session &session, std::string_view type)
{
    Json body = Json::object();
    body["action"] = "payment";
    body["type"] = std::string(type);
    body["orgid"] = acquirerOrg(session);
    return body;
}

Json configureAcquirerBody(const Session &session, const QString &name, const Json &values)
{
    Json body = acquirerBody(session, "configure_acquirer");
    body["acquirer_name"] = name.toStdString();
    body["config"] = values.is_object() ? values : Json::object();
    return body;
}

Json deleteAcquirerBody(const Session &session, const QString &name)
{
    Json body = acquirerBody(session, "delete_acquirer");
    body["acquirer_name"] = name.toStdString();
    return body;
}

QCoro::Task<AcquirerLists> loadAcquirers()
{
    const Session session = Session::current();
    AcquirerLists lists;
    const Json templates = co_await readAcquirerList(acquirerBody(session, "get_acquirer_templates"));
    // A reply without its list is no answer of "none": the page would offer nothing to set up.
    lists.templates = recordList<::pos::AcquirerTemplate>(templates, "templates");
    const Json configured = co_await readAcquirerList(acquirerBody(session, "get_acquirers"));
    if (!configured.is_object() || !configured.contains("acquirers"))
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    lists.configured = objectList(configured, "acquirers");
    co_return lists;
}

QCoro::Task<void> configureAcquirer(QString name, Json values)
{
    const Session session = Session::current();
    const QString refused = QStringLiteral("Failed to save configuration");
    if (acquirerOrg(session).is_null())
        throw ApiError(Failure::Refused, refused);
    const HttpReply reply = co_await postRaw(configureAcquirerBody(session, name, values));
    if (reply.status != 200)
        throw ApiError(Failure::Refused, refused);
}

QCoro::Task<void> deleteAcquirer(QString name)
{
    const HttpReply reply = co_await postRaw(deleteAcquirerBody(Session::current(), name));
    if (reply.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("Failed to delete configuration"));
}

} // namespace api::pos
