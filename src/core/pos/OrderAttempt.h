#pragma once
// An order that went out and got no answer: the host may have booked it. The attempt belongs to
// the sale (its tab, and with it the tab cache), not to the checkout that sent it, so Cancel, a
// new checkout and a restart all keep it; until the session's orders have been read, the next
// press looks there before anything is sent again. It is written before the order goes out, so
// even a program that dies while the order is out leaves it behind.
//
//     pos::OrderAttempt attempt = pos::OrderAttempt::sending(total, knownIds, now);
//     ...                                            // the post went unanswered
//     if (auto booked = pos::attemptedOrder(attempt, sessionOrders)) ...  // it was booked
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>
#include "core/Json.h"
#include "core/Money.h"
#include "core/pos/PosOrder.h"

namespace pos {

struct OrderAttempt {
    QDateTime sentAt;      // when the order went out
    Money total;           // the order's "total" as sent
    QStringList knownIds;  // the session's orders read before it went out: none of them is this one

    static OrderAttempt sending(Money total, QStringList knownIds, const QDateTime &now);

    // {"sent_at": ISO 8601 with its offset, "total", "known_ids": [...]}, as the tab cache keeps it.
    Json toJson() const;
    // Nothing when it is not an object; a time that does not read is left invalid.
    static std::optional<OrderAttempt> fromJson(const Json &object);
};

// The order of the session's list that the attempt booked: one of its total that was not among
// the orders known before, made no earlier than ten minutes before it went out when its
// "created_at" reads as a time (the host's clock may differ from the till's) and the attempt's
// own time is known.
std::optional<PosOrder> attemptedOrder(const OrderAttempt &attempt, const QList<PosOrder> &sessionOrders);

// The ids of a list of orders, as an attempt keeps them.
QStringList orderIds(const QList<PosOrder> &orders);

// What the cashier reads while the session's orders have not answered after an unanswered order.
QString orderMayBeBookedText();

} // namespace pos
