#include "api/pos/Sessions.h"
#include "api/ApiError.h"
#include "api/ObjectList.h"
#include "api/pos/Requests.h"

namespace api::pos {

Json sessionListBody(const Session &session) { return envelope(session, "session", "list"); }

Json sessionCreateBody(const Session &session, const QString &posId, Money cashFloat)
{
    Json body = envelope(session, "session", "create");
    body["pos_id"] = posId.toStdString();
    body["cash_float"] = cashFloat.toJson();
    return body;
}

Json sessionCloseBody(const Session &session, qint64 sessionId)
{
    Json body = envelope(session, "session", "close");
    body["session_id"] = sessionId;
    return body;
}

Json sessionGetBody(const Session &session, qint64 sessionId)
{
    Json body = envelope(session, "session", "get");
    body["session_id"] = sessionId;
    return body;
}

namespace {
QCoro::Task<Json> readSessions()
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load sessions");
    rules.objectRequired = true;
    co_return co_await read(sessionListBody(Session::current()), rules);
}
} // namespace

QCoro::Task<QList<::pos::PosSession>> listSessions()
{
    co_return recordList<::pos::PosSession>(co_await readSessions(), "sessions");
}

QCoro::Task<std::vector<Json>> listSessionRows()
{
    Json reply = co_await readSessions();
    co_return takeObjectList(reply, "sessions");
}

QCoro::Task<std::optional<::pos::PosSession>> createSession(QString posId, Money cashFloat)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Error creating session");
    rules.objectRequired = true;
    const Json reply = co_await post(sessionCreateBody(Session::current(), posId, cashFloat), rules);
    // The write's answer: a session it does not name was made all the same.
    const Json &session = json::at(reply, "session");
    if (!session.is_null() && !session.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    if (!session.is_object() || session.empty())
        co_return std::nullopt;
    co_return ::pos::PosSession::fromJson(session);
}

QCoro::Task<void> closeSession(qint64 sessionId)
{
    const HttpReply reply = co_await postRaw(sessionCloseBody(Session::current(), sessionId));
    if (reply.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("Failed to close session"));
}

QCoro::Task<std::optional<Json>> getSession(qint64 sessionId)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load session data");
    rules.objectRequired = true;
    const Json reply = co_await read(sessionGetBody(Session::current(), sessionId), rules);
    const Json &session = json::at(reply, "session");
    if (session.is_null())
        co_return std::nullopt;
    // A session that is no record (a list, a number) is not one to count a drawer against.
    if (!session.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return session;
}

} // namespace api::pos
