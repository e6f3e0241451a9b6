#pragma once
// The point of sale's order list, "/pointofsale/order" of type "list": every order of the
// organisation, or those of one session (the cash-up).
#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "core/pos/PosOrder.h"

namespace api::pos {

// {"action": "order", "type": "list", "org_id"} and, for one session, "session_id" (a number).
Json orderListBody(const Session &session, std::optional<qint64> sessionId = std::nullopt);
// The orders in the order the host sent them; a missing "orders" is none. A refusal fails with
// "Failed to load orders" unless the reply says more; "orders" that is not a list of objects as
// WrongShape.
QCoro::Task<QList<::pos::PosOrder>> listOrders(std::optional<qint64> sessionId = std::nullopt);

} // namespace api::pos
