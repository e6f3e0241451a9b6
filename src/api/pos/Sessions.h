#pragma once
// The till's sessions, "/pointofsale/session": the list, opening one ("create"), closing one and
// reading one ("get"). Opening and closing are sent once.
#include <QList>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "core/list/Rows.h"
#include "core/pos/PosSession.h"

namespace api::pos {

Json sessionListBody(const Session &session);
// "pos_id" as typed, "cash_float" a real.
Json sessionCreateBody(const Session &session, const QString &posId, Money cashFloat);
// "session_id" a number.
Json sessionCloseBody(const Session &session, qint64 sessionId);
Json sessionGetBody(const Session &session, qint64 sessionId);

// The sessions in reply order; a reply without the list fails as WrongShape (never none for a
// reply that was not read). A refusal fails as Refused.
QCoro::Task<QList<::pos::PosSession>> listSessions();
// The same sessions, each kept as the host's object (what the sessions list draws from), read as
// the reply is decoded.
QCoro::Task<list::Rows> listSessionRows();
// Opening a till's session, as a write: the new session, or nothing when the reply names none. A
// refusal fails with its "message", else "Error creating session". Without an answer it is looked
// for among the sessions: an open session of the till typed, with the float sent, that was not
// listed before it went out.
api::Write<std::optional<::pos::PosSession>> sessionCreateWrite(QString posId, Money cashFloat);
// Closing one, as a write: a refusal fails with "Failed to close session"; without an answer the
// sessions show whether it is still open.
api::Write<api::Nothing> sessionCloseWrite(qint64 sessionId);
// The reply's "session", nothing when it has none; a refusal fails with "Failed to load session
// data".
QCoro::Task<std::optional<Json>> getSession(qint64 sessionId);

} // namespace api::pos
