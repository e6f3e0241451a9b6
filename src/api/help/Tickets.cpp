/*
 * Reads the help desk's ticket list and files new tickets as writes that can be recognised again
 * later. ticketWrite builds its body with createBody and hands it to sendTicket, while ticketRows,
 * built on listTickets, supplies the rows in which a filed ticket is looked for. Both request
 * bodies take the organisation from the session that is current when they are built.
 */
#include "api/help/Tickets.h"
#include "api/ObjectList.h"
#include "api/WriteCatalog.h"

namespace api::help {

Json listBody(const Session &session)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["action"] = "list";
    return body;
}

Json createBody(const Session &session, const TicketDraft &draft)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["action"] = "create";
    body["subject"] = draft.subject.toStdString();
    body["description"] = draft.description.toStdString();
    body["priority"] = draft.priority.toStdString();
    body["category"] = draft.category.toStdString();
    return body;
}

TicketDraft draftOf(const Json &body)
{
    TicketDraft draft;
    draft.subject = json::str(body, "subject");
    draft.description = json::str(body, "description");
    draft.priority = json::str(body, "priority");
    draft.category = json::str(body, "category");
    return draft;
}

QCoro::Task<list::Rows> listTickets()
{
    // The same object is given to the read and asked for the rows afterwards, so it has to outlive
    // the co_await. As a local of the coroutine it does.
    const ListRecords tickets("tickets");
    const HttpReply raw = co_await readList(QStringLiteral("/help/ticket"), listBody(Session::current()), Limits{}, tickets);
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load tickets");
    Json reply = readReply(raw, rules);
    co_return tickets.takeAll(reply);
}

namespace {
QCoro::Task<QString> sendTicket(WriteKey key, Json body)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to create ticket");
    const Json reply = co_await post(key, QStringLiteral("/help/create"), std::move(body), rules);
    co_return messageOr(reply, QStringLiteral("Ticket created successfully"));
}

QCoro::Task<std::vector<Json>> ticketRows()
{
    co_return (co_await listTickets()).release();
}

// A ticket as the user knows it: its subject, priority and the day it was filed.
QString describeTicket(const Json &ticket)
{
    // The subject leads even when it is empty; the other parts are added only when they hold text.
    // Subject "Printer", priority "high", no filing day and id 7 give "Printer · high · #7".
    QStringList parts{json::str(ticket, "subject")};
    if (const QString priority = json::str(ticket, "priority"); !priority.isEmpty())
        parts << priority;
    if (const QString filed = json::str(ticket, "created_at"); !filed.isEmpty())
        parts << filed;
    if (const QString id = outcome::idField(ticket); !id.isEmpty())
        parts << QStringLiteral("#") + id;
    return parts.join(QStringLiteral(" · "));
}
} // namespace

api::Write<QString> ticketWrite(TicketDraft draft)
{
    api::Look look;
    // These two keys belong to the request and not to the ticket, so they take no part in
    // recognising it among the listed rows.
    look.content.leave({"action"}, outcome::reason::verb).leave({"org_id"}, outcome::reason::session);
    look.list = [](Json) { return ticketRows(); };
    // The last argument gives the same text that sendTicket falls back to, so both ways of
    // confirming a ticket read alike.
    api::Write<QString> write(api::declared::createTicket, QString(), createBody(Session::current(), draft), sendTicket,
                              std::move(look), [](const Json &) { return QStringLiteral("Ticket created successfully"); });
    write.describedBy(describeTicket, [](const Json &ticket) { return json::str(ticket, "subject"); });
    return write;
}

} // namespace api::help
