#pragma once
// The messages and notifications of the organisation, all through "/crm/messaging": the body's
// "action" picks the operation. Items are kept as the API host sends them.
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"

namespace api::crm {

inline constexpr const char *kMessageKind = "tarvel_messaging";
inline constexpr const char *kNotificationKind = "tarvel_notifications";

struct Inbox {
    QList<Json> messages;
    QList<Json> notifications;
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

// "all" (a load) or "polling" (the periodic check). A status other than 200 is answered, not
// raised; a 200 body that is not an object, or lists that are not lists of objects, fail as
// WrongShape. Missing or null lists are empty.
QCoro::Task<InboxReply> loadInbox(bool polling);
// "mark_read": the status only (the caller reloads whatever it is).
QCoro::Task<int> markRead(Json id, QString kind);
// "archive" / "delete": a status other than 200 fails as Refused with the reply's "message",
// else "Failed to archive item" / "Failed to delete item".
QCoro::Task<void> archiveItem(Json id, QString kind);
QCoro::Task<void> deleteItem(Json id, QString kind);
// "delivered": a receipt whose outcome nobody waits for; failures are swallowed.
QCoro::Task<void> notifyDelivered(Json id, QString kind);
// "create": a status other than 200 fails as Refused with the reply's "message", else
// "Failed to send message".
QCoro::Task<void> sendMessage(QString text, QList<Json> recipients);

// "/crm/partners" with every partner ("filter" "all"), for choosing recipients.
Json partnersBody(const Session &session, const QString &searchKey);
QCoro::Task<QList<Json>> loadPartners(QString searchKey);

} // namespace api::crm
