/*
 * Builds the JSON bodies for one messaging endpoint, reads the inbox from it, and packs each
 * change into a Write for the write routine. Such a Write pairs a body with the coroutine that
 * posts it and, receipts excepted, with a Look that reads the inbox afresh to find out whether the
 * change took effect. The Look functions take "id" and "type" from the Json they are given, so
 * those keys have to stay in the item bodies. The partner list for choosing recipients comes from
 * a second endpoint and shares nothing with the messaging calls but the session.
 */
#include "api/crm/Messages.h"
#include "api/ObjectList.h"
#include "api/WriteCatalog.h"
#include "core/Id.h"

#include <QDebug>

namespace api::crm {

namespace {
const QString kMessagingPath = QStringLiteral("/crm/messaging");

// Only the status counts; a refusal carries the reply's "message" when it has one.
void requireSuccess(const HttpReply &reply, const QString &refused)
{
    // Exactly 200 passes: a 201 or 204 is raised as a refusal like a 500.
    if (reply.status == 200)
        return;
    // A refusal whose body is not JSON falls back to an empty object, so the caller's own wording
    // is still raised instead of a decoding error.
    const std::optional<Json> body = reply.json();
    throw refusalOf(body.value_or(Json::object()), refused);
}
} // namespace

Json actionBody(const char *action)
{
    Json body = Json::object();
    body["action"] = action;
    return body;
}

// The id goes in as the Json it came as, so a number stays a number and a string stays a string.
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

// The text is written under both "message" and "description". An entry {"id": 5, "type": "user"}
// becomes {"user_id": 5, "recipient_type": "user"}, and its name is dropped. If no entry
// qualifies, "recipients" is still sent, as an empty array.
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

// Reverses createBody: {"partner_id": 9, "recipient_type": "partner"} comes back as {"id": 9,
// "type": "partner"}. A key renamed in one of the two has to be renamed in the other, or drafts
// taken up again lose their recipients.
MessageDraft messageDraftOf(const Json &body)
{
    const Json &data = json::at(body, "data");
    MessageDraft draft;
    draft.text = json::str(data, "message");
    const Json &recipients = json::at(data, "recipients");
    // The text is already set here, so a body without a recipient list still gives back what was
    // written.
    if (!recipients.is_array())
        return draft;
    for (const Json &recipient : recipients) {
        const QString type = json::str(recipient, "recipient_type");
        const char *idKey = type == QLatin1String("user") ? "user_id" : type == QLatin1String("partner") ? "partner_id" : nullptr;
        if (!idKey)
            continue;
        Json entry = Json::object();
        entry["id"] = json::at(recipient, idKey);
        entry["type"] = type.toStdString();
        draft.recipients << entry;
    }
    return draft;
}

namespace {
// An item that holds neither its "id" nor a text ("message", "description") is one the page could
// say nothing of: it is counted, never shown as a blank tile nor left out without a word.
bool isItem(const Json &item)
{
    return item.contains("id") || item.contains("message") || item.contains("description");
}

// The inbox's reply as the host sends it: its body only when the status is 200. The lists given
// (the messages' records) are read as the reply is decoded.
struct InboxRead {
    int status = 0;
    Json body;
};
QCoro::Task<InboxRead> readInbox(bool polling, json::EachEntries lists = {})
{
    const HttpReply raw = co_await readList(kMessagingPath, actionBody(polling ? "polling" : "all"), Limits{}, std::move(lists));
    InboxRead read;
    read.status = raw.status;
    // Returning before the body is decoded keeps the status of an error page: a 500 with HTML is
    // answered as 500, not raised as NotJson.
    if (raw.status != 200)
        co_return read;
    std::optional<Json> reply = raw.json();
    if (!reply)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    read.body = std::move(*reply);
    co_return read;
}
} // namespace

QCoro::Task<InboxReply> loadInbox(bool polling)
{
    // Has to exist before the read, because its entries are filled while the reply is decoded;
    // take() below then collects them.
    const ListRecords messages("messages", isItem);
    InboxRead read = co_await readInbox(polling, messages.entries());
    InboxReply result;
    result.status = read.status;
    // The inbox is left empty here, so a caller must look at the status before taking empty lists
    // to mean that there are no messages.
    if (read.status != 200)
        co_return result;
    RecordRows listed = messages.take(read.body);
    result.inbox.messages = std::move(listed.rows);
    result.inbox.unreadableMessages = listed.unreadable;
    // Unlike the messages, the notifications are taken from the body once it is decoded.
    RecordRows notifications = takeRecordRowsWhere(read.body, "notifications", isItem);
    result.inbox.notifications = std::move(notifications.rows);
    result.inbox.unreadableNotifications = notifications.unreadable;
    co_return result;
}

// The kind is part of the key so that a message and a notification with the same id do not share a
// record: id "7" gives "tarvel_messaging:7" for one and "tarvel_notifications:7" for the other.
QString itemKey(const Json &id, const QString &kind) { return kind + QLatin1Char(':') + json::text(id); }

namespace {
// The status returned can only be 200, since requireSuccess throws on any other; markReadWrite
// answers the same number when the inbox, not a reply, shows the item read.
QCoro::Task<int> sendMarkRead(WriteKey key, Json body)
{
    const HttpReply raw = co_await postRaw(key, kMessagingPath, std::move(body));
    qDebug().noquote() << "mark_read response status:" << raw.status << "body bytes:" << raw.body.size();
    // A refusal is the host's word that the item was not marked: never shown read.
    requireSuccess(raw, QStringLiteral("Failed to mark read"));
    co_return raw.status;
}

QCoro::Task<api::Nothing> sendArchive(WriteKey key, Json body)
{
    requireSuccess(co_await postRaw(key, kMessagingPath, std::move(body)), QStringLiteral("Failed to archive item"));
    co_return api::Nothing{};
}

QCoro::Task<api::Nothing> sendDelete(WriteKey key, Json body)
{
    requireSuccess(co_await postRaw(key, kMessagingPath, std::move(body)), QStringLiteral("Failed to delete item"));
    co_return api::Nothing{};
}

QCoro::Task<api::Nothing> sendCreate(WriteKey key, Json body)
{
    requireSuccess(co_await postRaw(key, kMessagingPath, std::move(body)), QStringLiteral("Failed to send message"));
    co_return api::Nothing{};
}

// The reply's status is not examined, so a refused receipt also counts as sent; only an exception
// from postRaw makes this fail.
QCoro::Task<api::Nothing> sendDelivered(WriteKey key, Json body)
{
    co_await postRaw(key, kMessagingPath, std::move(body));
    co_return api::Nothing{};
}

// The list the item is in, as the inbox is read now, every record of it (one listed without its
// id may be the write's); a refused read tells nothing.
QCoro::Task<QList<Json>> itemsNow(Json sent)
{
    // No list readers are passed, so both lists are left in the body for takeObjects.
    InboxRead read = co_await readInbox(false);
    // This must throw and not return an empty list: itemArchived and itemGone take a missing item
    // as success, so a failed read would report an archive or delete as done.
    if (read.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("The messages could not be loaded"));
    co_return takeObjects(read.body, json::str(sent, "type") == QLatin1String(kMessageKind) ? "messages" : "notifications");
}

// Copies the items into the vector type that Look's list is assigned from. createBody sets "type"
// to kMessageKind, which makes itemsNow choose the messages.
QCoro::Task<std::vector<Json>> messagesNow(Json sent)
{
    const QList<Json> items = co_await itemsNow(std::move(sent));
    co_return std::vector<Json>(items.begin(), items.end());
}

QCoro::Task<bool> itemRead(Json sent)
{
    // `sent` is copied into itemsNow, not moved, because the same expression also reads its id and
    // the order in which arguments are evaluated is not fixed. An item no longer listed gives
    // false here.
    const std::optional<Json> item = recordWithId(co_await itemsNow(sent), Id::fromJson(json::at(sent, "id")));
    co_return item && json::isTrue(json::at(*item, "read"));
}

QCoro::Task<bool> itemArchived(Json sent)
{
    const std::optional<Json> item = recordWithId(co_await itemsNow(sent), Id::fromJson(json::at(sent, "id")));
    // An item that is not listed counts as archived; one still listed needs "archived" to be true.
    co_return !item || json::isTrue(json::at(*item, "archived"));
}

QCoro::Task<bool> itemGone(Json sent)
{
    co_return !recordWithId(co_await itemsNow(sent), Id::fromJson(json::at(sent, "id"))).has_value();
}

api::Nothing nothing(const Json &) { return api::Nothing{}; }

// Shared by the mark-read, archive and delete writes, which differ in the declaration, the sender
// and the `done` test. That test gives a yes or no about one known item, whereas messageWrite has
// no id to go by and compares listed messages instead.
template <typename T>
api::Write<T> itemWrite(const api::WriteDecl &decl, Json body, typename api::Write<T>::Send send,
                        std::function<QCoro::Task<bool>(Json)> done, typename api::Write<T>::FromRecord fromRecord)
{
    api::Look look;
    look.done = std::move(done);
    // The key is worked out before the body is moved into the Write on the next line; afterwards
    // its id and type could not be relied on.
    const QString record = itemKey(json::at(body, "id"), json::str(body, "type"));
    return api::Write<T>(decl, record, std::move(body), std::move(send), std::move(look), std::move(fromRecord));
}

QString messageText(const Json &item)
{
    QStringList parts{json::str(item, "message"), json::str(item, "datetime")};
    // Removing empty parts avoids a stray comma: an item with the message "Hello" and no datetime
    // reads "Hello", not "Hello, ".
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}
} // namespace

api::Write<int> markReadWrite(Json id, QString kind)
{
    return itemWrite<int>(api::declared::markRead, itemBody("mark_read", id, kind), sendMarkRead, itemRead,
                          [](const Json &) { return 200; });
}

api::Write<api::Nothing> archiveWrite(Json id, QString kind)
{
    return itemWrite<api::Nothing>(api::declared::archiveMessage, itemBody("archive", id, kind), sendArchive, itemArchived, nothing);
}

api::Write<api::Nothing> deleteWrite(Json id, QString kind)
{
    return itemWrite<api::Nothing>(api::declared::deleteMessage, itemBody("delete", id, kind), sendDelete, itemGone, nothing);
}

api::Write<api::Nothing> messageWrite(QString text, QList<Json> recipients)
{
    using outcome::As;
    api::Look look;
    // createBody nests the text under "data", so the comparison with a listed message starts there
    // and not at the top of the body.
    look.content.sentRoot = "/data";
    look.content.leave({"action", "type"}, outcome::reason::verb);
    look.content.leave({"recipients"}, "the host lists a message with its sender, not its recipients");
    // The host takes the sender from the session: a message of the same text from a colleague is
    // not this one.
    look.content.checks = {[sender = QString::fromStdString(Session::current().userId)](const Json &, const Json &item) -> std::optional<bool> {
        // A message listed without a sender gives no verdict, neither a match nor a mismatch. The
        // sender compared with is captured when the write is built, so a later change of session
        // does not alter the check.
        const Json &from = json::at(item, "from_user");
        if (from.is_null())
            return std::nullopt;
        return outcome::sameValue(Json(sender.toStdString()), from, As::Id);
    }};
    look.list = messagesNow;
    // The record is empty because a new message has no id yet to make an itemKey from.
    api::Write<api::Nothing> write(api::declared::sendMessage, QString(), createBody(text, recipients), sendCreate, std::move(look),
                                   nothing);
    write.describedBy(messageText);
    return write;
}

api::Write<api::Nothing> deliveredWrite(Json id, QString kind)
{
    Json body = deliveredBody(id, kind, QString::fromStdString(Session::current().orgId));
    const QString record = itemKey(id, kind);
    return api::Write<api::Nothing>(api::declared::notifyDelivered, record, std::move(body), sendDelivered, api::Look(), nothing);
}

QCoro::Task<void> notifyDelivered(Json id, QString kind)
{
    try {
        // Harmless twice: a receipt left without an answer simply goes again.
        api::Write<api::Nothing> write = deliveredWrite(std::move(id), std::move(kind));
        // Pending is asked per item, by declaration and record, so an unanswered receipt for one
        // item does not affect another's. The question has to come before `write` is moved into
        // either call.
        if (write.store().pending(write.decl(), write.record()))
            co_await api::WriteRoutine::sendAgain(std::move(write));
        else
            co_await api::WriteRoutine::send(std::move(write));
    } catch (...) {
        // A receipt that does not arrive is sent again by the next check.
    }
}

// The search key is trimmed, so one of blanks alone is sent as an empty string.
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
    // These rules leave the status check to readList, so unlike loadInbox this raises a refusal
    // and has no status to hand back.
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load partners");
    rules.objectRequired = true;
    const Json reply = co_await readList(QStringLiteral("/crm/partners"), partnersBody(Session::current(), searchKey), rules);
    co_return objectList(reply, "partners");
}

} // namespace api::crm
