#pragma once
// An order that went out and got no answer: the host may have booked it. The attempt belongs to
// the sale (its tab, and with it the tab cache), not to the checkout that sent it, so Cancel, a
// new checkout and a restart all keep it; until it is resolved the sale cannot change, and the
// next press looks among the session's orders before anything is sent again. It is written
// before the order goes out, so even a program that dies while the order is out leaves it behind.
//
// The booked order is recognised only among the orders the till has not seen before (the
// session's orders as read when the sales screen took the session up, and every order booked
// for one of its sales since), made after the attempt went out and holding what it sent:
//
//     pos::OrderAttempt attempt = pos::OrderAttempt::sending(body, now);
//     ...                                             // the post went unanswered
//     pos::AttemptLook look = pos::lookForAttempt(attempt, tabs.seenOrders(session), sessionOrders);
//     look.result == pos::AttemptLook::Found          // the one order that is this sale
//
// The host's clock: an order counts as made after the send when its "created_at" is no earlier
// than kClockSlack before the till's time of sending ("created_at" without a zone is the till's
// own local time). The seen orders are what keeps earlier sales out, whatever their time; the
// time is a second guard, against orders of the session the till never saw (another till's).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include "core/Json.h"
#include "core/Money.h"
#include "core/pos/PosOrder.h"

namespace pos {

// How far the host's clock may lag the till's before an order no longer counts as made after the
// send.
inline constexpr qint64 kClockSlackSecs = 5 * 60;

// What the till has seen of one session's orders: none of them is a sale still unanswered.
struct SeenOrders {
    qint64 sessionId = 0;
    QDateTime readAt;        // when the session's orders were read; invalid while never read
    QStringList readIds;     // the orders that read listed
    QStringList bookedIds;   // orders the host booked since for this till's sales

    bool isRead() const { return readAt.isValid(); }
    // {"org_id", "session_id", "read_at", "read_ids", "booked_ids"}, as the tab cache keeps it.
    Json toJson(const QString &orgId) const;
    // Nothing when it is not an object with a whole "session_id"; `orgId` gets its "org_id".
    static std::optional<SeenOrders> fromJson(const Json &object, QString *orgId = nullptr);
};

struct OrderAttempt {
    QDateTime sentAt;              // when the order went out, by the till's clock
    Json order = Json::object();   // the order as it was sent
    QStringList notThisSale;       // orders the cashier said are not this sale

    static OrderAttempt sending(Json order, const QDateTime &now, QStringList notThisSale = {});
    qint64 sessionId() const;
    Money total() const;
    // The order holds its lines, so that it can be sent again as it was.
    bool hasWholeOrder() const;

    // {"sent_at": ISO 8601 with its offset, "order", "not_this_sale": [...]}, as the tab cache
    // keeps it.
    Json toJson() const;
    // Nothing when it is not an object. A time that does not read is left invalid. An attempt
    // kept by an earlier version ({"sent_at", "total", "known_ids"}) keeps its total and the
    // orders it knew, and is never taken for an order without the cashier.
    static std::optional<OrderAttempt> fromJson(const Json &object);
};

// Where the till keeps a sale's unanswered order and what it has seen of each session's orders
// (the sale's tab and the tab cache, SaleTabs). Shared with the request that places the order,
// which may outlive the page that started it.
class OrderKeeper {
public:
    virtual ~OrderKeeper() = default;
    virtual std::optional<OrderAttempt> attempt() const = 0;
    // Set before an order goes out; cleared once it is known booked or refused.
    virtual void keepAttempt(const std::optional<OrderAttempt> &attempt) = 0;
    virtual std::optional<SeenOrders> seenOrders(qint64 sessionId) const = 0;
    // The session's orders read before the first order goes out; kept only when none were read.
    virtual void setSessionOrdersRead(qint64 sessionId, const QStringList &ids, const QDateTime &readAt) = 0;
    // An order the host booked for a sale of this till.
    virtual void addBookedOrder(qint64 sessionId, const QString &orderId) = 0;
};

// What a look among the session's orders found for an attempt.
struct AttemptLook {
    enum Result {
        Found,     // one order is this sale: made after the send, not seen before, the same content
        NotFound,  // none yet: the host may still book it
        Ask,       // several, or one that matches only in part: the cashier decides
    };
    Result result = NotFound;
    PosOrder order;                // Found
    QList<PosOrder> candidates;    // Ask: the orders that may be this sale, in the list's order
};

// Looks for the attempt among the session's orders. An order may be it when it is outside the
// seen orders (and outside those the cashier rejected), not made before the send (allowing for
// the host's clock), and of the attempt's total. It is this sale when it also has the same
// subtotal, tax total, discount total and lines (description, quantity, price, total) and a time;
// anything less, or more than one order, is for the cashier. Without a read of the session's
// orders made before the attempt went out, nothing is taken without the cashier.
AttemptLook lookForAttempt(const OrderAttempt &attempt, const std::optional<SeenOrders> &seen,
                           const QList<PosOrder> &sessionOrders);

// The order holds everything the sent order holds: its four figures and its lines.
bool sameContent(const Json &sentOrder, const PosOrder &order);

// The ids of a list of orders.
QStringList orderIds(const QList<PosOrder> &orders);

// What the cashier reads while the session's orders could not be read after an unanswered order.
QString orderMayBeBookedText();
// The look found nothing yet.
QString orderNotFoundYetText();
// The look found orders that may be this sale.
QString orderCandidatesText();
// Why a sale with an unresolved order refuses every change.
QString saleFrozenText();

} // namespace pos
