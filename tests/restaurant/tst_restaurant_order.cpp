// A restaurant table's order: the body posted when it completes (the tip collected with the
// total, keys in the host's order), and the entry that keeps the table's order on this machine.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "core/pos/Payments.h"
#include "core/pos/PosPreferences.h"
#include "core/restaurant/RestaurantOrder.h"

#include <QRegularExpression>
#include <QTest>

using testkit::js;
using testkit::qb;
using testkit::keysOf;

namespace {
// The one sale the tests start from. Two Bobotie at 50.00 make the subtotal of 10000 cents, and
// the tip of 1000 cents is held beside the total, not inside it, so a test can tell whether a
// figure includes the tip.
pos::RestaurantSale tableSale()
{
    pos::RestaurantSale sale;
    sale.items = {pos::CartLine::fromJson(js("{'product_id':7,'product_name':'Bobotie','quantity':2,'price':50.0}"))};
    sale.subtotal = Money::fromCents(10000);
    sale.total = Money::fromCents(10000);
    sale.tip = Money::fromCents(1000);
    sale.sessionId = 12;
    sale.tableId = 7;
    sale.tableName = QStringLiteral("Patio 7");
    sale.customer = js("{'id':5,'name':'Naledi'}");
    sale.salesperson = js("{'id':'u2'}");
    // The fourth default is left out on purpose: the body test expects coa_account_id to be
    // written as null, not dropped.
    sale.defaults = {js("{'id':1}"), js("{'id':2}"), js("{'id':4}"), std::nullopt};
    return sale;
}

QList<pos::PaymentMethod> methods()
{
    return {pos::PaymentMethod::fromJson(js("{'id':1,'code':'cash','name':'Cash','type':'cash'}")),
            pos::PaymentMethod::fromJson(js("{'id':2,'code':'card','name':'Card','type':'bank'}"))};
}

// Pays the way the keypad does: the amount goes in as cents, digit by digit, so 6000 is typed as
// 6, 0, 0, 0 and counts as 60.00. The method is a position in methods(), not an id: 1 picks the
// card, whose id is 2. The typed amount is cleared first so the digits start from nothing.
void pay(pos::Payments &payments, int method, qint64 cents)
{
    payments.chooseMethod(method);
    payments.clearTyped();
    for (QChar c : QString::number(cents))
        payments.digit(c.digitValue());
    // addPayment() gives back something that tests as false when the payment is taken. A failure
    // here is recorded and leaves only this helper; the calling test runs on.
    QVERIFY(!payments.addPayment());
}

} // namespace

class RestaurantOrderTest : public QObject {
    Q_OBJECT
private slots:
    // The entry lives in the preferences, which are shared by the tests, so the one for table 7
    // (the id in tableSale()) is removed before each of them.
    void init() { Preferences::instance().remove(QStringLiteral("pos_table_order_7")); }

    // Total 100.00 and a tip of 10.00, paid 60.00 by card and 50.00 in cash: the tip is paid too,
    // so nothing is negative.
    void theTipIsCollectedWithTheTotal()
    {
        const pos::RestaurantSale sale = tableSale();
        // The amount due includes the tip: 100.00 + 10.00 = 110.00, which the payments of 60.00
        // and 50.00 below cover exactly.
        pos::Payments payments(sale.amountDue());
        payments.setMethods(methods());
        pay(payments, 1, 6000);
        pay(payments, 0, 5000);
        QVERIFY(payments.canComplete());
        const Json body = pos::restaurantOrderBody(QStringLiteral("17"), sale, payments, false);
        // Both lists are compared in order, so moving a key in the body fails here just as losing
        // one does.
        QCOMPARE(keysOf(body), (QStringList{"action", "type", "org_id", "session_id", "table_id", "customer", "salesperson",
                                            "cashier", "items", "payments", "subtotal", "tax_total", "tip_amount", "total",
                                            "total_paid", "change", "pay_later", "warehouse_id", "location_id",
                                            "sales_journal_id", "coa_account_id"}));
        // Comparing the dumped text checks the type as well as the value: the organisation stays a
        // quoted string, the table id a bare number, and amounts keep their decimal point.
        QCOMPARE(json::dump(body["org_id"]), QByteArray("\"17\""));
        QCOMPARE(json::dump(body["table_id"]), QByteArray("7"));
        QCOMPARE(json::dump(body["cashier"]), QByteArray("null"));
        QCOMPARE(json::dump(body["tip_amount"]), QByteArray("10.0"));
        QCOMPARE(json::dump(body["total"]), QByteArray("110.0"));
        QCOMPARE(json::dump(body["total_paid"]), QByteArray("110.0"));
        QCOMPARE(json::dump(body["change"]), QByteArray("0.0"));
        QCOMPARE(json::dump(body["coa_account_id"]), QByteArray("null"));
        QCOMPARE(json::dump(body["items"][0]["product_name"]), QByteArray("\"Bobotie\""));

        // Left to pay later with 60.00 paid: no change is handed back; what is owed is the total
        // less what was paid.
        pos::Payments part(sale.amountDue());
        // A fresh Payments, so the 110.00 already paid above does not count towards this one. Only
        // 60.00 of 110.00 is covered, and the change must stop at zero instead of becoming -50.00.
        part.setMethods(methods());
        pay(part, 1, 6000);
        const Json later = pos::restaurantOrderBody(QStringLiteral("17"), sale, part, true);
        QCOMPARE(json::dump(later["change"]), QByteArray("0.0"));
        QCOMPARE(json::dump(later["total_paid"]), QByteArray("60.0"));
        QCOMPARE(json::dump(later["pay_later"]), QByteArray("true"));
    }

    void titlesNameTheTable()
    {
        pos::RestaurantSale sale = tableSale();
        QCOMPARE(sale.title(), QStringLiteral("Restaurant Checkout - Patio 7"));
        QCOMPARE(sale.tableLine(), QStringLiteral("Table: Patio 7"));
        // The two texts fall back differently: without a name the title says "Order", while the
        // table line uses the id. Only when the id is gone too does the table line become empty.
        sale.tableName.clear();
        QCOMPARE(sale.title(), QStringLiteral("Restaurant Checkout - Order"));
        QCOMPARE(sale.tableLine(), QStringLiteral("Table: 7"));
        sale.tableId.reset();
        QCOMPARE(sale.tableLine(), QString());
    }

    // The entry keeps the cart, the figures without the tip and the payments as they stand; it
    // is replaced on every write and removed once; without a table nothing is kept.
    void theTableEntryKeepsTheOrder()
    {
        const pos::RestaurantSale sale = tableSale();
        pos::Payments payments(sale.amountDue());
        payments.setMethods(methods());
        pay(payments, 1, 2500);
        // A fixed time, passed in instead of read from the clock, lets the timestamp be compared
        // exactly, down to the 345 milliseconds.
        const QDateTime at(QDate(2026, 3, 5), QTime(19, 45, 12, 345));
        QVERIFY(pos::writeTableOrder(sale, payments.lines(), {pos::splitGroupRecord({}, Money::fromCents(2500), true)}, at));
        // Read back from the stored text under the table's id, not from the objects in memory, so
        // this checks what a later start would find.
        const std::optional<Json> kept = json::parse(prefs::posTableOrder.get(QStringLiteral("7")).toUtf8());
        QVERIFY(kept);
        QCOMPARE(keysOf(*kept), (QStringList{"cartItems", "subtotal", "taxTotal", "total", "customer", "payments",
                                             "splitGroups", "timestamp"}));
        // The kept total is 100.0, where the posted body has 110.0: the tip is not in the entry's
        // figures.
        QCOMPARE(json::dump((*kept)["total"]), QByteArray("100.0"));
        // 2500 typed cents come back as 25.0 for both the amount and the tendered sum, and
        // journal_field_id carries the id of the card method, not its position in the list.
        QCOMPARE(json::dump((*kept)["payments"]),
                 qb("[{'method':'card','method_name':'Card','amount':25.0,'tendered':25.0,'journal_field_id':2}]"));
        QCOMPARE(json::dump((*kept)["splitGroups"]), qb("[{'items':[],'total':25.0,'paid':true}]"));
        QCOMPARE(json::str(*kept, "timestamp"), QStringLiteral("2026-03-05T19:45:12.345"));
        QCOMPARE(json::dump((*kept)["cartItems"][0]["quantity"]), QByteArray("2"));

        payments.removePayment(0);
        // With the only payment taken away, the second write has to leave an empty list; a write
        // that merged with the earlier entry would still show the card.
        QVERIFY(pos::writeTableOrder(sale, payments.lines(), {}, at));
        QCOMPARE(json::dump((*json::parse(prefs::posTableOrder.get(QStringLiteral("7")).toUtf8()))["payments"]), QByteArray("[]"));
        QVERIFY(pos::removeTableOrder(sale.tableId));
        QVERIFY(!prefs::posTableOrder.isSet(QStringLiteral("7")));

        pos::RestaurantSale noTable = sale;
        noTable.tableId.reset();
        // Having no table counts as success, not as a failure to write. The check on ids() holds
        // only because the entry for table 7 was removed just above.
        QVERIFY(pos::writeTableOrder(noTable, payments.lines(), {}, at));
        QVERIFY(prefs::posTableOrder.ids().isEmpty());
    }
};

TARVEL_TEST(RestaurantOrderTest)
#include "tst_restaurant_order.moc"
