#pragma once
// The cash-up of a till session, "/pointofsale/cashup" ("initiate", "complete", "force_restart"),
// with the user's level ("/pointofsale/manager", "check_level") and the recalculation of the
// session's totals ("/pointofsale/session", "recalculate"). Every cash-up request is a write of the
// write routine, kept with the session ("session:<id>"): when one goes unanswered, the session is
// read again to learn whether the host took it before anything is offered again.
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "core/pos/CashUp.h"
#include "core/pos/PosOrder.h"

namespace api::pos {

Json managerLevelBody(const Session &session);
// {"action": "cashup", "type", "org_id", "session_id"}: the start and the restart.
Json cashUpBody(const Session &session, std::string_view type, qint64 sessionId);
// The completion, keys in this order: "action", "type" ("complete"), "org_id", "session_id",
// "expected_cash", "counted_cash", "money_in", "money_out" (positive), "money_in_memo",
// "money_out_memo", "variance" (signed), "force_close", "denominations" (every configured one,
// counts of 0 included), "use_manual_amount".
Json cashUpCompleteBody(const Session &session, qint64 sessionId, const ::pos::CashUp &cashUp, bool forceClose);
Json sessionRecalculateBody(const Session &session, qint64 sessionId);

// What the cash-up screen opens with, read in this order: the user's level, the session, the
// configured denominations, the session's orders. Each step stands alone: a failed one leaves
// its part as the screen had it and the next still runs.
struct CashUpLoad {
    bool manager = false;
    std::optional<Json> session;  // nothing: the session could not be read (sessionFailure says why)
    // The session could not be read (failed, refused, no record): why. The drawer is then not
    // counted against the figures the screen was opened with.
    QString sessionFailure;
    // Highest first. A refused configuration read gives none; one that failed to arrive gives
    // the ten standard denominations.
    QList<::pos::DenominationCount> denominations;
    QList<::pos::PosOrder> orders;
};
QCoro::Task<CashUpLoad> loadCashUp(qint64 sessionId);

// The reply's "is_manager"; false when it is absent, not a flag, or the host refused.
QCoro::Task<bool> isManager();

// The start: the host's "message" ("" when none). A refusal fails with its "message", else "Failed
// to initiate cash up". Unanswered: the session read again shows whether it is in progress.
api::Write<QString> cashUpStartWrite(qint64 sessionId);
// The completion: a refusal fails with its "message", else "Failed to complete cash up".
// Unanswered: the session read again shows whether it is completed; kept across restarts.
api::Write<api::Nothing> cashUpCompleteWrite(qint64 sessionId, const ::pos::CashUp &cashUp, bool forceClose);
// A refusal fails with its "message", else "Failed to restart cash up".
api::Write<api::Nothing> cashUpRestartWrite(qint64 sessionId);
// A refusal fails with its "message", else "Failed to recalculate totals".
api::Write<api::Nothing> recalculateWrite(qint64 sessionId);

} // namespace api::pos
