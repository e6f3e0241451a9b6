#include "api/pos/Sessions.h"
#include "api/ApiError.h"
#include "api/ObjectList.h"
#include "api/pos/Requests.h"
#include "api/WriteCatalog.h"
#include "core/HostMoments.h"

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
ReplyRules sessionListRules()
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load sessions");
    rules.objectRequired = true;
    return rules;
}

QCoro::Task<Json> readSessions() { co_return co_await read(sessionListBody(Session::current()), sessionListRules()); }
} // namespace

QCoro::Task<QList<::pos::PosSession>> listSessions()
{
    co_return recordList<::pos::PosSession>(co_await readSessions(), "sessions");
}

QCoro::Task<list::Rows> listSessionRows()
{
    const ListRecords sessions("sessions");
    Json reply = co_await read(sessionListBody(Session::current()), sessionListRules(), Limits{}, sessions);
    co_return sessions.takeAll(reply);
}

namespace {
// The sessions as an opening's look reads them.
QCoro::Task<std::vector<Json>> everySession() { co_return (co_await listSessionRows()).release(); }
} // namespace

namespace {
QCoro::Task<std::optional<::pos::PosSession>> sendCreate(WriteKey key, Json body)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Error creating session");
    rules.objectRequired = true;
    const Json reply = co_await post(key, std::move(body), rules);
    // A 200 without the session it made ({}, a message alone, "session" null or a text) is no
    // answer: the look decides whether it was opened.
    const Json &session = json::at(reply, "session");
    if (!session.is_object() || session.empty())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return ::pos::PosSession::fromJson(session);
}

QCoro::Task<api::Nothing> sendClose(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, std::move(body));
    if (reply.status != 200)
        throw refusalOf(reply.json().value_or(Json()), QStringLiteral("Failed to close session"));
    co_return api::Nothing{};
}

QCoro::Task<bool> closed(Json sent)
{
    const qint64 id = json::toInt(json::at(sent, "session_id"));
    for (const ::pos::PosSession &session : co_await listSessions())
        if (session.id == id)
            co_return !session.isOpen();
    // No longer listed: not open either.
    co_return true;
}

// A session opened for the till sent is open: one the host lists in another state is not it.
std::optional<bool> openNow(const Json &, const Json &record)
{
    if (!record.contains("pos_status"))
        return std::nullopt;
    return json::str(record, "pos_status") == QLatin1String("open");
}
} // namespace

api::Write<std::optional<::pos::PosSession>> sessionCreateWrite(QString posId, Money cashFloat)
{
    api::Look look;
    look.content.leave({"action", "type"}, outcome::reason::verb).leave({"org_id"}, outcome::reason::session);
    look.content.kind({"pos_id"}, outcome::As::Id).kind({"cash_float"}, outcome::As::Amount);
    look.content.checks = {openNow};
    look.list = [](Json) { return everySession(); };
    // A session is told by its number, or by its till's name where the host lists it without one.
    look.describe = [](const Json &record) {
        const ::pos::PosSession session = ::pos::PosSession::fromJson(record);
        const QString name = session.id > 0 ? QStringLiteral("#%1").arg(session.id) : session.posId;
        // When it was opened by this machine's clock (the host's time names UTC when it names no zone).
        return QStringLiteral("Session %1 · %2 · opened %3 · float %4")
            .arg(name, session.posId, dates::shownHostMoment(session.openedAt), money::formatRand(session.cashFloat));
    };
    look.name = [](const Json &record) {
        const ::pos::PosSession session = ::pos::PosSession::fromJson(record);
        return session.id > 0 ? QStringLiteral("session #%1").arg(session.id) : QStringLiteral("the session of ") + session.posId;
    };
    api::Write<std::optional<::pos::PosSession>> write(
        api::declared::startSession, QStringLiteral("till:") + posId.trimmed(), sessionCreateBody(Session::current(), posId, cashFloat),
        sendCreate, std::move(look), [](const Json &record) { return std::optional(::pos::PosSession::fromJson(record)); });
    // The session an answer names is this opening's: no other unresolved opening takes it.
    write.answerNames([](const std::optional<::pos::PosSession> &session) {
        return session && session->id > 0 ? QString::number(session->id) : QString();
    });
    return write;
}

api::Write<api::Nothing> sessionCloseWrite(qint64 sessionId)
{
    api::Look look;
    look.done = [](Json sent) { return closed(std::move(sent)); };
    return api::Write<api::Nothing>(api::declared::closeSession, QStringLiteral("session:%1").arg(sessionId),
                                    sessionCloseBody(Session::current(), sessionId), sendClose, std::move(look),
                                    [](const Json &) { return api::Nothing{}; });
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
    // A session that is no record (a list, a number) is not one to count a drawer against, nor
    // is a record without its "id": it could not be read, whatever figures it holds.
    if (!session.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    if (!session.contains("id"))
        throw ApiError(Failure::WrongShape, QStringLiteral("The session's record could not be read"));
    co_return session;
}

} // namespace api::pos
