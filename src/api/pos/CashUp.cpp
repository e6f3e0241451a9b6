#include "api/pos/CashUp.h"
#include "core/AppError.h"
#include "api/pos/Configuration.h"
#include "api/pos/Orders.h"
#include "api/pos/Requests.h"
#include "api/pos/Sessions.h"

#include <QDebug>

namespace api::pos {

namespace {
ReplyRules refusedAs(const QString &text)
{
    ReplyRules rules;
    rules.refused = text;
    return rules;
}

// A write whose answer never came: true when the session now shows the stage it was meant to
// reach. A failed re-read counts as not reached, so nothing is reported done that may not be.
QCoro::Task<bool> sessionReached(qint64 sessionId, ::pos::CashUpStage stage)
{
    std::optional<Json> session;
    try {
        session = co_await getSession(sessionId);
    } catch (const std::exception &) {
        co_return false;
    }
    co_return session && ::pos::cashUpStageOf(*session) == stage;
}

bool isNoAnswer(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &e) {
        return e.kind() == Failure::NoAnswer;
    } catch (...) {
        return false;
    }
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
    const HttpReply reply = co_await postRaw(managerLevelBody(Session::current()));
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

QCoro::Task<QString> initiateCashUp(qint64 sessionId)
{
    std::exception_ptr failure;
    try {
        const Json reply = co_await post(cashUpBody(Session::current(), "initiate", sessionId),
                                         refusedAs(QStringLiteral("Failed to initiate cash up")));
        co_return json::messageText(reply);
    } catch (...) {
        failure = std::current_exception();
    }
    if (isNoAnswer(failure) && co_await sessionReached(sessionId, ::pos::CashUpStage::InProgress))
        co_return QString();
    std::rethrow_exception(failure);
}

QCoro::Task<void> completeCashUp(qint64 sessionId, ::pos::CashUp cashUp, bool forceClose)
{
    std::exception_ptr failure;
    try {
        co_await post(cashUpCompleteBody(Session::current(), sessionId, cashUp, forceClose),
                      refusedAs(QStringLiteral("Failed to complete cash up")));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (isNoAnswer(failure) && co_await sessionReached(sessionId, ::pos::CashUpStage::Completed))
        co_return;
    std::rethrow_exception(failure);
}

QCoro::Task<void> restartCashUp(qint64 sessionId)
{
    co_await post(cashUpBody(Session::current(), "force_restart", sessionId),
                  refusedAs(QStringLiteral("Failed to restart cash up")));
}

QCoro::Task<void> recalculateSession(qint64 sessionId)
{
    co_await post(sessionRecalculateBody(Session::current(), sessionId),
                  refusedAs(QStringLiteral("Failed to recalculate totals")));
}

} // namespace api::pos
