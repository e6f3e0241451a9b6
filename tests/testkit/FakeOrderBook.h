#pragma once
// The host's point-of-sale orders, "/pointofsale/order", as the fake host keeps them: a create
// books the order as the host records it (its figures, "discount_total" for the voucher and the
// points, and "line_items" made from the items), and a list answers the orders of the session
// asked for. A create can be answered, refused, have its answer lost after the order was booked,
// be lost before the host booked it, or be booked only later (bookLate()), as a slow host does.
//
//     testkit::FakeOrderBook book(m_harness->api());
//     book.hold(testkit::FakeOrderBook::lampSale(700, 95.0, minutesAgo));   // an earlier sale
//     book.setCreate(testkit::FakeOrderBook::Create::LoseOrder);
#include <QDateTime>
#include <QList>
#include <functional>
#include "core/Json.h"
#include "testkit/FakeApiHost.h"

namespace testkit {

class FakeOrderBook {
public:
    enum class Create {
        Answer,      // booked and answered {"order_id", "receipt_number"}
        LoseAnswer,  // booked, and the connection dropped before the answer
        HoldAnswer,  // booked, and the answer never comes (the request runs out of time)
        LoseOrder,   // the connection dropped and nothing was booked
        BookLate,    // the connection dropped; the order is booked only at bookLate()
        Refuse,      // 400 {"message": "Session is closed"}, nothing booked
        BookThenRefuse,    // booked, then 500 {"message": "Stock could not be posted"}
        BookThenRedirect,  // booked, then 303 to "/pointofsale/moved" (which answers 404)
    };

    // Serves the path on the host; booked orders take ids from `firstId` on. Gone, it leaves the
    // path answering 404.
    explicit FakeOrderBook(FakeApiHost &host, qint64 firstId = 812);
    ~FakeOrderBook();
    FakeOrderBook(const FakeOrderBook &) = delete;
    FakeOrderBook &operator=(const FakeOrderBook &) = delete;

    void setCreate(Create how) { m_create = how; }
    // Answers a booked order without "order_id" (and without its receipt number).
    void setAnswersWithoutId(bool on) { m_withoutId = on; }
    // Answers a booked order with its receipt number alone ({"receipt_number": "R-812"}).
    void setAnswersReceiptOnly(bool on) { m_receiptOnly = on; }
    // The host's clock runs this many seconds behind the till's (negative: ahead).
    void setClockBehind(qint64 seconds) { m_behind = seconds; }
    // "created_at" is written in UTC without a zone, as some hosts write it.
    void setUtcWithoutZone(bool on) { m_utc = on; }
    // The list fails (500) while set.
    void setListFails(bool fails) { m_listFails = fails; }
    // An order the session holds already, as the host lists it.
    void hold(Json order) { m_orders.push_back(std::move(order)); }
    // Runs when a create arrives, before the host books it: another till's sale meanwhile.
    void setOnCreate(std::function<void()> onCreate) { m_onCreate = std::move(onCreate); }
    // Books the orders held back by BookLate.
    void bookLate();

    // What the host holds, and how many creates reached it.
    const QList<Json> &orders() const { return m_orders; }
    int creates() const { return m_creates; }

    // The record the host makes of a create body, with its id and time ("created_at" in local
    // time without a zone, as the host writes it) and the method of its first payment.
    static Json recordOf(const Json &create, qint64 id, const QDateTime &made);
    // An order of one line ("Lamp" unless named) at `total`, made at `made` (an invalid time: no
    // "created_at"), paid with `method` ("cash" unless named; "" for none listed).
    static Json saleOf(qint64 id, double total, const QDateTime &made, const QString &product = QStringLiteral("Lamp"),
                       const QString &method = QStringLiteral("cash"));
    // Another till's sale of the same session: the order as this till would send it, booked now.
    void anotherTillSells(const Json &create);

private:
    ScriptedReply answer(const RecordedRequest &request);
    Json booked(const Json &create, qint64 id) const;

    FakeApiHost &m_host;
    Create m_create = Create::Answer;
    std::function<void()> m_onCreate;
    bool m_listFails = false;
    bool m_withoutId = false;
    bool m_receiptOnly = false;
    qint64 m_behind = 0;
    bool m_utc = false;
    qint64 m_nextId;
    int m_creates = 0;
    QList<Json> m_orders;
    QList<Json> m_late;
};

} // namespace testkit
