#pragma once
// An order that went out and got no answer: the host may have booked it. The attempt belongs to
// the sale (its tab, and with it the tab cache), not to the checkout that sent it, so Cancel, a
// new checkout and a restart all keep it; until it is resolved the sale cannot change, and the
// next press looks among the session's orders before anything is sent again. It is written
// before the order goes out, so even a program that dies while the order is out leaves it behind.
//
// The booked order is recognised by the write routine (api/Writes.h), as every write's is: only
// among the orders the till has not seen before (the session's orders as read when the sales
// screen took the session up, if that read was made before the order went out, and every order
// booked for one of its sales since), holding every leaf it sent that the host lists
// (orderContent). When it was made decides nothing.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>
#include "core/Json.h"
#include "core/Money.h"
#include "core/WriteOutcome.h"
#include "core/pos/PosOrder.h"

namespace pos {

// What the till has seen of one session's orders: none of them is a sale still unanswered.
struct SeenOrders {
    qint64 sessionId = 0;
    QDateTime readAt;        // when the session's orders were read; invalid while never read
    QStringList readIds;     // the orders that read listed
    QStringList bookedIds;   // orders the host booked since for this till's sales
    // Orders the host booked for this till's sales without naming them, as they were sent, until
    // a read of the session's orders tells which they are: meanwhile an order of the same content
    // found for another sale may be one of them.
    QList<Json> unnamed;

    bool isRead() const { return readAt.isValid(); }
    // Whether the read was made before this moment: only then does it show which orders are others.
    bool readBefore(const QDateTime &moment) const { return isRead() && moment.isValid() && readAt <= moment; }
    // {"org_id", "session_id", "read_at", "read_ids", "booked_ids", "unnamed"}, as the tab cache keeps it.
    Json toJson(const QString &orgId) const;
    // Nothing when it is not an object with a whole "session_id"; `orgId` gets its "org_id".
    static std::optional<SeenOrders> fromJson(const Json &object, QString *orgId = nullptr);
};

struct OrderAttempt {
    QDateTime sentAt;              // when the order went out, by the till's clock
    Json order = Json::object();   // the order as it was sent
    QStringList notThisSale;       // orders the cashier said are not this sale
    QString state = QStringLiteral("out");  // what the last look found: "out", "unknown", "not_found_yet", "choose"
    // The session's orders as read just before it went out (its own read, never the one made when
    // the till took the session up: a colleague's sale since would pass for this one).
    outcome::Baseline baseline;
    // A look found nothing: an order of the same content listed since may be another till's, so
    // it is only offered to the cashier from then on, never taken by itself.
    bool foundNothing = false;
    // The orders the cashier was shown to choose among: "Send again" over them says none is it.
    std::vector<Json> shown;
    // The host answered 2xx without naming the order: it was booked by its word, and is only
    // looked for until the session's orders show which it is, never sent again.
    bool booked = false;

    static OrderAttempt sending(Json order, const QDateTime &now, QStringList notThisSale = {});
    qint64 sessionId() const;
    Money total() const;
    // The order holds its lines, so that it can be sent again as it was.
    bool hasWholeOrder() const;

    // {"sent_at": ISO 8601 with its offset, "order", "not_this_sale": [...], "state", "baseline",
    // "found_nothing", "shown": [...], "booked"}, as the tab cache keeps it.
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
    // An order of the sale the host refused after it went out: the host may have booked it all the
    // same, so the next Complete of the same sale looks for it first. It freezes nothing.
    virtual std::optional<OrderAttempt> refusedAttempt() const = 0;
    virtual void keepRefused(const std::optional<OrderAttempt> &attempt) = 0;
    virtual std::optional<SeenOrders> seenOrders(qint64 sessionId) const = 0;
    // The session's orders read before the first order goes out; kept only when none were read.
    virtual void setSessionOrdersRead(qint64 sessionId, const QStringList &ids, const QDateTime &readAt) = 0;
    // An order the host booked for a sale of this till.
    virtual void addBookedOrder(qint64 sessionId, const QString &orderId) = 0;
    // Orders booked without their id, as sent (SeenOrders::unnamed).
    virtual void setUnnamed(qint64 sessionId, const QList<Json> &unnamed) = 0;
    // The unresolved orders of the till's other sales (its other tabs).
    virtual QList<OrderAttempt> otherAttempts() const = 0;
};

// What shows a sent order in the session's orders: every leaf it sent that the host lists (its
// lines, payments, figures, customer, salesperson, table, tip, change, voucher, member, points and
// the defaults' ids), and the forms the host lists some in (the lines as "line_items", one
// "payment_method", the discounts together, Pay Later as a draft).
outcome::Content orderContent();
// What tells an attempt's order from the session's other orders: the orders the till read before
// it went out (a read made after may list it, and is no baseline), the orders booked for the
// till's own sales and those the cashier rejected (never it), and whether an order of the same
// content booked for another sale is still unnamed (then nothing is taken without the cashier).
struct AttemptBaseline {
    outcome::Baseline baseline;
    QStringList excluded;
    bool mustAsk = false;
};
AttemptBaseline baselineOf(const OrderAttempt &attempt, const std::optional<SeenOrders> &seen);

// Two sent orders of the same sale: the same lines, payments and total.
bool sameOrderSent(const Json &a, const Json &b);

// Of the orders booked without their id, those the session's orders now name: each one the single
// order outside `known` that holds its content. Their ids are added to `named`, and what stays
// unnamed is returned.
QList<Json> nameBooked(const QList<Json> &unnamed, const QList<PosOrder> &orders, const QStringList &known, QStringList &named);

// The ids of a list of orders.
QStringList orderIds(const QList<PosOrder> &orders);

// What the cashier reads while the session's orders could not be read after an unanswered order.
QString orderMayBeBookedText();
// The look found nothing yet.
QString orderNotFoundYetText();
// The host answered that it booked the order without naming it, and the look has not found it yet.
QString orderBookedText();
// The look found orders that may be this sale.
QString orderCandidatesText();
// Why a sale with an unresolved order refuses every change.
QString saleFrozenText();

} // namespace pos
