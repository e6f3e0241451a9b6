#include "api/help/Tickets.h"
#include "api/ObjectList.h"

namespace api::help {

namespace {

QList<Json> readTickets(Json &reply)
{
    if (!reply.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return takeObjects(reply, "tickets");
}
} // namespace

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

QCoro::Task<QList<Json>> listTickets()
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load tickets");
    Json reply = co_await readList(QStringLiteral("/help/ticket"), listBody(Session::current()), rules);
    co_return readTickets(reply);
}

QCoro::Task<QString> createTicket(TicketDraft draft)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to create ticket");
    const Json reply = co_await post(QStringLiteral("/help/create"), createBody(Session::current(), draft), rules);
    co_return messageOr(reply, QStringLiteral("Ticket created successfully"));
}

} // namespace api::help
