#pragma once
// The messages and notifications of the organisation, all through "/crm/messaging": the body's
// "action" picks the operation. Items are kept as the API host sends them.
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "core/list/Rows.h"

namespace api::crm {

inline constexpr const char *kMessageKind = "tarvel_messaging";
inline constexpr const char *kNotificationKind = "tarvel_notifications";

struct Inbox {
    // As the host lists them; the messages (the list that grows) packed as the reply is decoded.
    list::Rows messages;
    list::Rows notifications;
    // The entries of each list that are no item (not a record, or a record with neither its "id"
    // nor a text, of which nothing could be shown): left out, for the page to say so.
    int unreadableMessages = 0;
    int unreadableNotifications = 0;
};

// A reply of "all" or "polling": the status, and the lists when it is 200.
struct InboxReply {
    int status = 0;
    Inbox inbox;
};

Json actionBody(const char *action);
Json itemBody(const char *action, const Json &id, const QString &kind);
Json deliveredBody(const Json &id, const QString &kind, const QString &orgId);
// A recipient entry is {"id", "name", "type"}; entries of a type but "user" or "partner" are
// left out.
Json createBody(const QString &text, const QList<Json> &recipients);
// A new message as its composer held it: the text and the recipients ({"id", "type"}, without
// names: the page names them from its lists).
struct MessageDraft {
    QString text;
    QList<Json> recipients;
};
// The draft a create body was made of (a message whose outcome is not known yet, taken up again).
MessageDraft messageDraftOf(const Json &body);

// "all" (a load) or "polling" (the periodic check). A status other than 200 is answered, not
// raised; a 200 body that is not an object, or without either list, or a list that is not one,
// fails as WrongShape. Null lists are empty; entries that are no item are counted.
QCoro::Task<InboxReply> loadInbox(bool polling);
// The messages' writes, sent only through the write routine (api/Writes.h); the record each is
// kept under is the item (itemKey). Without an answer the inbox is read again:
// "mark_read": the item listed as read; answered, the status. A status other than 200 fails as
// Refused with the reply's "message", else "Failed to mark read".
api::Write<int> markReadWrite(Json id, QString kind);
// "archive" / "delete": the item listed as archived, or no longer listed. A status other than 200
// fails as Refused with the reply's "message", else "Failed to archive item" / "Failed to delete item".
api::Write<api::Nothing> archiveWrite(Json id, QString kind);
api::Write<api::Nothing> deleteWrite(Json id, QString kind);
// "create": a message not listed before with the text sent. A status other than 200 fails as
// Refused with the reply's "message", else "Failed to send message".
api::Write<api::Nothing> messageWrite(QString text, QList<Json> recipients);
// "delivered": a receipt whose outcome nobody waits for. No read shows it, and a second one is
// harmless: one without an answer goes again with the next check (sendAgain); failures are swallowed.
api::Write<api::Nothing> deliveredWrite(Json id, QString kind);
QCoro::Task<void> notifyDelivered(Json id, QString kind);
QString itemKey(const Json &id, const QString &kind);

// "/crm/partners" with every partner ("filter" "all"), for choosing recipients.
Json partnersBody(const Session &session, const QString &searchKey);
QCoro::Task<QList<Json>> loadPartners(QString searchKey);

} // namespace api::crm
