#include "api/crm/Messages.h"
#include "api/ObjectList.h"

#include <QDebug>

namespace api::crm {

namespace {
const QString kMessagingPath = QStringLiteral("/crm/messaging");

// Only the status counts; a refusal carries the reply's "message" when it has one.
void requireSuccess(const HttpReply &reply, const QString &refused)
{
    if (reply.status == 200)
        return;
    const std::optional<Json> body = reply.json();
    throw ApiError(Failure::Refused, body ? messageOr(*body, refused) : refused);
}
} // namespace

Json actionBody(const char *action)
{
    Json body = Json::object();
    body["action"] = action;
    return body;
}

Json itemBody(const char *action, const Json &id, const QString &kind)
{
    Json body = actionBody(action);
    body["id"] = id;
    body["type"] = kind.toStdString();
    return body;
}

Json deliveredBody(const Json &id, const QString &kind, const QString &orgId)
{
    Json body = itemBody("delivered", id, kind);
    body["org_id"] = orgId.toStdString();
    return body;
}

Json createBody(const QString &text, const QList<Json> &recipients)
{
    Json list = Json::array();
    for (const Json &entry : recipients) {
        const QString type = json::str(entry, "type");
        Json recipient = Json::object();
        if (type == QLatin1String("user"))
            recipient["user_id"] = json::at(entry, "id");
        else if (type == QLatin1String("partner"))
            recipient["partner_id"] = json::at(entry, "id");
        else
            continue;
        recipient["recipient_type"] = type.toStdString();
        list.push_back(recipient);
    }
    Json data = Json::object();
    data["message"] = text.toStdString();
    data["description"] = text.toStdString();
    data["recipients"] = list;
    Json body = actionBody("create");
    body["type"] = kMessageKind;
    body["data"] = data;
    return body;
}

QCoro::Task<InboxReply> loadInbox(bool polling)
{
    const HttpReply raw = co_await readList(kMessagingPath, actionBody(polling ? "polling" : "all"));
    InboxReply result;
    result.status = raw.status;
    if (raw.status != 200)
        co_return result;
    std::optional<Json> reply = raw.json();
    if (!reply)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    QList<Json> messages = takeObjects(*reply, "messages");
    result.inbox = Inbox{std::move(messages), takeObjects(*reply, "notifications")};
    co_return result;
}

QCoro::Task<int> markRead(Json id, QString kind)
{
    const HttpReply raw = co_await postRaw(kMessagingPath, itemBody("mark_read", id, kind));
    qDebug().noquote() << "mark_read response status:" << raw.status << "body bytes:" << raw.body.size();
    co_return raw.status;
}

QCoro::Task<void> archiveItem(Json id, QString kind)
{
    const HttpReply raw = co_await postRaw(kMessagingPath, itemBody("archive", id, kind));
    requireSuccess(raw, QStringLiteral("Failed to archive item"));
}

QCoro::Task<void> deleteItem(Json id, QString kind)
{
    const HttpReply raw = co_await postRaw(kMessagingPath, itemBody("delete", id, kind));
    requireSuccess(raw, QStringLiteral("Failed to delete item"));
}

QCoro::Task<void> notifyDelivered(Json id, QString kind)
{
    try {
        co_await postRaw(kMessagingPath, deliveredBody(id, kind, QString::fromStdString(Session::current().orgId)));
    } catch (...) {
        // A receipt that does not arrive is sent again by the next check.
    }
}

QCoro::Task<void> sendMessage(QString text, QList<Json> recipients)
{
    const HttpReply raw = co_await postRaw(kMessagingPath, createBody(text, recipients));
    requireSuccess(raw, QStringLiteral("Failed to send message"));
}

Json partnersBody(const Session &session, const QString &searchKey)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["search_key"] = searchKey.trimmed().toStdString();
    body["filter"] = "all";
    body["userid"] = session.userId;
    return body;
}

QCoro::Task<QList<Json>> loadPartners(QString searchKey)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load partners");
    rules.objectRequired = true;
    const Json reply = co_await readList(QStringLiteral("/crm/partners"), partnersBody(Session::current(), searchKey), rules);
    co_return objectList(reply, "partners");
}

} // namespace api::crm
