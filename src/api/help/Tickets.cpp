#include "api/help/Tickets.h"

namespace api::help {

namespace {

QList<Json> readTickets(const Json &reply)
{
    if (!reply.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    const Json &tickets = json::at(reply, "tickets");
    QList<Json> result;
    if (tickets.is_null())
        return result;
    if (!tickets.is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    for (const Json &ticket : tickets) {
        if (!ticket.is_object())
            throw ApiError(Failure::WrongShape, unexpectedReplyText());
        result << ticket;
    }
    return result;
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
    const Json reply = co_await readList(QStringLiteral("/help/ticket"), listBody(Session::current()), rules);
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
