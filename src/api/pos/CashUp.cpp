#include "api/pos/CashUp.h"
#include "api/WriteCatalog.h"
#include "core/AppError.h"
#include "api/pos/Configuration.h"
#include "api/pos/Orders.h"
#include "api/pos/Requests.h"
#include "api/pos/Sessions.h"

#include <QDebug>

namespace api::pos {

namespace {
// Whether the session now shows the stage a cash-up write was meant to reach. A session that could
// not be read fails the look: nothing is told done or not done that is not known.
QCoro::Task<bool> sessionReached(Json sent, ::pos::CashUpStage stage)
{
    const std::optional<Json> session = co_await getSession(json::toInt(json::at(sent, "session_id")));
    if (!session)
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return ::pos::cashUpStageOf(*session) == stage;
}

QCoro::Task<std::optional<Json>> sessionAgain(Json sent) { co_return co_await getSession(json::toInt(json::at(sent, "session_id"))); }

QCoro::Task<QString> sendInitiate(WriteKey key, Json body)
{
    const Json reply = co_await post(key, std::move(body), refusedAs(QStringLiteral("Failed to initiate cash up")));
    co_return json::messageText(reply);
}

QCoro::Task<api::Nothing> sendAndForget(WriteKey key, Json body, QString refused)
{
    co_await post(key, std::move(body), refusedAs(refused));
    co_return api::Nothing{};
}

QString sessionRecord(qint64 sessionId) { return QStringLiteral("session:%1").arg(sessionId); }

api::Look stageLook(::pos::CashUpStage stage)
{
    api::Look look;
    look.done = [stage](Json sent) { return sessionReached(std::move(sent), stage); };
    return look;
}
} // namespace

Json managerLevelBody(const Session &session) { return envelope(session, "manager", "check_level"); }

Json cashUpBody(const Session &session, std::string_view type, qint64 sessionId)
{
    Json body = envelope(session, "cashup", type);
    body["session_id"] = sessionId;
    return body;
}

Json cashUpCompleteBody(const Session &session, qint64 sessionId, const ::pos::CashUp &cashUp, bool forceClose)
{
    Json body = cashUpBody(session, "complete", sessionId);
    body["expected_cash"] = cashUp.expectedCash.toJson();
    body["counted_cash"] = cashUp.countedCash().toJson();
    body["money_in"] = cashUp.moneyIn.toJson();
    body["money_out"] = cashUp.moneyOut.toJson();
    body["money_in_memo"] = cashUp.moneyInMemo.toStdString();
    body["money_out_memo"] = cashUp.moneyOutMemo.toStdString();
    body["variance"] = cashUp.variance().toJson();
    body["force_close"] = forceClose;
    Json counts = Json::array();
    for (const ::pos::DenominationCount &d : cashUp.denominations)
        counts.push_back(d.toJson());
    body["denominations"] = std::move(counts);
    body["use_manual_amount"] = cashUp.manual;
    return body;
}

Json sessionRecalculateBody(const Session &session, qint64 sessionId)
{
    Json body = envelope(session, "session", "recalculate");
    body["session_id"] = sessionId;
    return body;
}

QCoro::Task<bool> isManager()
{
    const HttpReply reply = co_await readRaw(managerLevelBody(Session::current()));
    if (reply.status != 200)
        co_return false;
    const std::optional<Json> decoded = json::parse(reply.body);
    co_return decoded && json::at(*decoded, "is_manager") == Json(true);
}

QCoro::Task<CashUpLoad> loadCashUp(qint64 sessionId)
{
    CashUpLoad load;
    try {
        load.manager = co_await isManager();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error checking user level:" << e.what();
    }
    try {
        load.session = co_await getSession(sessionId);
        // A reply without the session is no figure to count the drawer against: the record the
        // screen was opened with is the sessions list's, not what the host holds now.
        if (!load.session)
            load.sessionFailure = QStringLiteral("The session's figures could not be read");
    } catch (const std::exception &e) {
        load.sessionFailure = errorText(e);
        qDebug().noquote() << "Error loading session data:" << e.what();
    }
    try {
        load.denominations = ::pos::denominationsFrom(co_await loadConfig());
    } catch (const std::exception &e) {
        // The host said no: there is nothing to count by, only a typed amount. No answer at all:
        // the standard drawer.
        if (!isRefusal(e))
            load.denominations = ::pos::denominationsFrom(::pos::PosConfig());
        qDebug().noquote() << "Error loading denominations:" << e.what();
    }
    try {
        load.orders = co_await listOrders(sessionId);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading orders:" << e.what();
    }
    co_return load;
}

api::Write<QString> cashUpStartWrite(qint64 sessionId)
{
    return api::Write<QString>(api::declared::initiateCashUp, sessionRecord(sessionId),
                               cashUpBody(Session::current(), "initiate", sessionId), sendInitiate,
                               stageLook(::pos::CashUpStage::InProgress), [](const Json &) { return QString(); });
}

api::Write<api::Nothing> cashUpCompleteWrite(qint64 sessionId, const ::pos::CashUp &cashUp, bool forceClose)
{
    return api::Write<api::Nothing>(
        api::declared::completeCashUp, sessionRecord(sessionId), cashUpCompleteBody(Session::current(), sessionId, cashUp, forceClose),
        [](WriteKey key, Json body) { return sendAndForget(key, std::move(body), QStringLiteral("Failed to complete cash up")); },
        stageLook(::pos::CashUpStage::Completed), [](const Json &) { return api::Nothing{}; });
}

api::Write<api::Nothing> cashUpRestartWrite(qint64 sessionId)
{
    // A restart leaves the cash-up in progress: nothing else tells one apart, and a second is harmless.
    return api::Write<api::Nothing>(
        api::declared::restartCashUp, sessionRecord(sessionId), cashUpBody(Session::current(), "force_restart", sessionId),
        [](WriteKey key, Json body) { return sendAndForget(key, std::move(body), QStringLiteral("Failed to restart cash up")); },
        stageLook(::pos::CashUpStage::InProgress), [](const Json &) { return api::Nothing{}; });
}

api::Write<api::Nothing> recalculateWrite(qint64 sessionId)
{
    // The host works the totals out from the orders: the session read again holds them, whatever
    // they are, and recalculating twice is harmless.
    api::Look look;
    // A recalculation sends no field of its own: the session read again is its outcome (the same
    // totals twice are harmless).
    look.content = outcome::only({});
    look.content.leave({"action", "type"}, outcome::reason::verb).leave({"org_id"}, outcome::reason::session);
    look.content.leave({"session_id"}, outcome::reason::ownId);
    look.record = [](Json sent) { return sessionAgain(std::move(sent)); };
    return api::Write<api::Nothing>(
        api::declared::recalculateSession, sessionRecord(sessionId), sessionRecalculateBody(Session::current(), sessionId),
        [](WriteKey key, Json body) { return sendAndForget(key, std::move(body), QStringLiteral("Failed to recalculate totals")); },
        std::move(look), [](const Json &) { return api::Nothing{}; });
}

} // namespace api::pos
