#pragma once
// The help desk's tickets: the list of the organisation's tickets and filing a new one.
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "core/list/Rows.h"

namespace api::help {

struct TicketDraft {
    QString subject;
    QString description;
    QString priority;  // "low", "medium", "high", "urgent"
    QString category;  // "general", "technical", "billing", "feature"
};

// Request bodies, in the order the help desk expects their keys.
Json listBody(const Session &session);
Json createBody(const Session &session, const TicketDraft &draft);
// The draft a create body was made of (a ticket whose outcome is not known yet, taken up again).
TicketDraft draftOf(const Json &body);

// "/help/ticket": the tickets, each an object, read as the reply is decoded. A reply without
// "tickets", or one that is not a list of objects, fails as WrongShape; "tickets" null is none.
QCoro::Task<list::Rows> listTickets();
// "/help/create": the help desk's confirmation text. Without an answer the ticket is looked for among
// the tickets listed since it went out, by its subject, description, priority and category.
api::Write<QString> ticketWrite(TicketDraft draft);

} // namespace api::help
