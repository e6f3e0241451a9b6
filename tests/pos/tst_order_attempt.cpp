// An order that went out unanswered, looked for among its session's orders: it is taken only
// when exactly one order the till had not seen holds everything it sent (lines, payments, figures);
// when it was made decides nothing; the cashier decides between look-alikes; a sale whose order is unresolved takes no change, in its
// tab or its cart, and its tab and the orders seen survive a restart.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "PosTestValues.h"
#include "core/Preferences.h"
#include "core/WriteOutcome.h"
#include "core/pos/OrderAttempt.h"
#include "core/pos/SaleTabs.h"

#include <QSignalSpy>
#include <QTest>

using testkit::js;

Q_DECLARE_METATYPE(pos::SeenOrders)

namespace {
const QString kAttemptOrg = QStringLiteral("17");
// The session was taken up at 14:00; the order went out at 14:10.
const QDateTime kRead(QDate(2024, 3, 5), QTime(14, 0));
const QDateTime kSent(QDate(2024, 3, 5), QTime(14, 10));

// The 95.00 lamp as the till sends it, paid in cash.
Json lampOrder()
{
    return js("{'action':'order','type':'create','session_id':12,"
              "'items':[{'product_id':1,'product_name':'Lamp','quantity':1,'price':95.0,'discount':0.0}],"
              "'payments':[{'method':'cash','method_name':'Cash','amount':95.0,'tendered':100.0}],"
              "'subtotal':82.61,'tax_total':12.39,'total':95.0,'voucher_discount':0.0,'loyalty_discount':0.0,"
              "'pay_later':false}");
}

// An order of the session as the host lists it: the lamp sale, made at `time` ("" for none).
Json lampSale(int id, const char *time, const char *product = "Lamp", const char *method = "cash")
{
    Json order = js("{'pos_status':'completed','total':95.0,'subtotal':82.61,'tax_total':12.39,'discount_total':0.0,"
                    "'line_items':[{'quantity':1,'price':95.0,'total':95.0}]}");
    order["id"] = id;
    order["receipt_number"] = "R-" + std::to_string(id);
    order["line_items"][0]["description"] = product;
    order["payment_method"] = method;
    if (*time)
        order["created_at"] = time;
    return order;
}

// What the till's look decides for the attempt among the session's orders.
QString decided(const pos::OrderAttempt &attempt, const pos::SeenOrders &seen, const Json &orders, bool lookAlike = false)
{
    // The orders read just before the attempt went out are its baseline: here the read of `seen`,
    // when it was made before the send.
    pos::OrderAttempt sent = attempt;
    if (!sent.baseline.read && seen.readBefore(sent.sentAt)) {
        sent.baseline.read = true;
        sent.baseline.ids = QSet<QString>(seen.readIds.begin(), seen.readIds.end());
    }
    const pos::AttemptBaseline base = pos::baselineOf(sent, seen);
    const outcome::CreateDecision d = outcome::decideCreate(base.baseline, orders.get<std::vector<Json>>(), attempt.order,
                                                            pos::orderContent(), base.excluded, base.mustAsk || lookAlike);
    QStringList ids;
    for (const Json &order : d.candidates)
        ids << outcome::idField(order);
    switch (d.result) {
    case outcome::CreateDecision::Found:
        return ids.first();
    case outcome::CreateDecision::Choose:
        return QStringLiteral("ask ") + ids.join(u',');
    case outcome::CreateDecision::NotFoundYet:
        break;
    }
    return QStringLiteral("none");
}

pos::SeenOrders seenAt(const QDateTime &readAt, const QStringList &readIds, const QStringList &booked = {})
{
    pos::SeenOrders seen;
    seen.sessionId = 12;
    seen.readAt = readAt;
    seen.readIds = readIds;
    seen.bookedIds = booked;
    return seen;
}

pos::PosProduct lamp()
{
    return pos::PosProduct::fromJson(js("{'id':1,'productname':'Lamp','sellingPrice':'95'}"));
}
} // namespace

class OrderAttemptTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Preferences::instance().clear(); }

    // The session held a 95.00 lamp sale (700, two minutes before the take-up) and an undated
    // order of the same total (701) when the till read it. What a look finds for the next
    // 95.00 lamp sale paid in cash, whose answer never came.
    void recognisesOnlyThisSale_data()
    {
        QTest::addColumn<Json>("orders");
        QTest::addColumn<pos::SeenOrders>("seen");
        QTest::addColumn<QStringList>("notThisSale");
        QTest::addColumn<QString>("found");  // "813", "none", or "ask 813,815"
        const pos::SeenOrders read = seenAt(kRead, {QStringLiteral("700"), QStringLiteral("701")});
        const Json earlier = Json::array({lampSale(700, "2024-03-05T13:58:00"), lampSale(701, "")});
        const auto with = [&earlier](std::initializer_list<Json> more) {
            Json list = earlier;
            for (const Json &order : more)
                list.push_back(order);
            return list;
        };
        QTest::newRow("an earlier identical sale whose answer came: never taken") << earlier << read << QStringList() << "none";
        QTest::newRow("the host booked it: taken, with its own receipt")
            << with({lampSale(813, "2024-03-05T14:10:02")}) << read << QStringList() << "813";
        // The time decides nothing: a host six minutes behind, or UTC written without a zone.
        QTest::newRow("the host's clock six minutes behind the till's")
            << with({lampSale(813, "2024-03-05T14:04:00")}) << read << QStringList() << "813";
        QTest::newRow("an undated order") << with({lampSale(816, "")}) << read << QStringList() << "816";
        QTest::newRow("another till's lamp paid by card: never this cash sale")
            << with({lampSale(814, "2024-03-05T14:10:02", "Lamp", "card")}) << read << QStringList() << "none";
        QTest::newRow("another order of the same total, other lines: never this sale")
            << with({lampSale(814, "2024-03-05T14:10:02", "Vase")}) << read << QStringList() << "none";
        QTest::newRow("two identical orders after the take-up: the cashier decides")
            << with({lampSale(813, "2024-03-05T14:10:02"), lampSale(815, "2024-03-05T14:10:05")}) << read << QStringList()
            << "ask 813,815";
        QTest::newRow("booked since for another sale of this till")
            << with({lampSale(818, "2024-03-05T14:11:00")}) << seenAt(kRead, {"700", "701"}, {"818"}) << QStringList()
            << "none";
        QTest::newRow("an order the cashier said is not this sale")
            << with({lampSale(819, "2024-03-05T14:11:00")}) << read << QStringList{"819"} << "none";
        QTest::newRow("another total") << with({js("{'id':820,'total':90.0,'created_at':'2024-03-05T14:10:02'}")}) << read
                                       << QStringList() << "none";
        // A read made after the order went out may list that very order: it tells nothing apart.
        QTest::newRow("orders read only after the send: the cashier decides")
            << with({lampSale(813, "2024-03-05T14:10:02")}) << seenAt(kSent.addSecs(30), {"700", "701", "813"})
            << QStringList() << "ask 700,701,813";
    }
    void recognisesOnlyThisSale()
    {
        QFETCH(Json, orders);
        QFETCH(pos::SeenOrders, seen);
        QFETCH(QStringList, notThisSale);
        QFETCH(QString, found);
        QCOMPARE(decided(pos::OrderAttempt::sending(lampOrder(), kSent, notThisSale), seen, orders), found);
    }

    // A table's order as the restaurant sends it, listed by the host in its own forms: the cashier
    // it fills, a customer and a member by name or id, the member's balance after the sale, zeros
    // as null. Found when only such forms differ; offered (with its receipt and time) when a form
    // nothing settles does; never taken when a value differs.
    void theHostsFormsOfItsOwnOrder_data()
    {
        QTest::addColumn<Json>("listed");
        QTest::addColumn<QString>("found");
        const Json hosts = js("{'id':813,'receipt_number':'R-813','created_at':'2024-03-05T14:10:02','session_id':'12','table_id':7,"
                              "'cashier':'Thandi','customer':'Ann Smith','salesperson':{'id':4,'name':'Sipho'},"
                              "'loyalty_member':{'id':9,'name':'Bo','points':142},'tip_amount':null,'voucher_discount':null,"
                              "'loyalty_discount':'0.00','loyalty_points_redeemed':null,'total':'95.00','total_paid':95,'change':0,"
                              "'pay_later':null,'items':[{'product_id':'1','product_name':'Lamp','quantity':1,'price':'95.00','discount':null}],"
                              "'payments':[{'method':'Card','method_name':'Card','amount':95,'tendered':95}]}");
        const auto with = [&hosts](const char *key, const Json &value) {
            Json order = hosts;
            order[Json::json_pointer(key)] = value;
            return order;
        };
        QTest::newRow("in the host's forms: found") << hosts << "813";
        QTest::newRow("the customer by id") << with("/customer", js("1")) << "813";
        QTest::newRow("the walk-in customer for a named one: never it") << with("/customer", js("'Walk-in Customer'")) << "none";
        QTest::newRow("a card's tendered listed null: offered") << with("/payments/0/tendered", js("null")) << "ask 813";
        QTest::newRow("another member: never it") << with("/loyalty_member/id", js("10")) << "none";
        QTest::newRow("a tip of its own: never it") << with("/tip_amount", js("5")) << "none";
    }
    void theHostsFormsOfItsOwnOrder()
    {
        QFETCH(Json, listed);
        QFETCH(QString, found);
        const Json sent = js("{'action':'order','type':'create','org_id':'17','session_id':12,'table_id':7,"
                             "'customer':{'id':1,'name':'Ann Smith'},'salesperson':{'id':4,'name':'Sipho'},'cashier':null,"
                             "'loyalty_member':{'id':9,'name':'Bo','points':40},'tip_amount':0.0,'voucher_discount':0.0,"
                             "'loyalty_discount':0.0,'loyalty_points_redeemed':0,'total':95.0,'total_paid':95.0,'change':0.0,"
                             "'pay_later':false,'items':[{'product_id':1,'product_name':'Lamp','quantity':1,'price':95.0,'discount':0.0}],"
                             "'payments':[{'method':'card','method_name':'Card','amount':95.0,'tendered':95.0}]}");
        QVERIFY(outcome::unaccounted(pos::orderContent(), sent).isEmpty());
        const pos::SeenOrders read = seenAt(kRead, {QStringLiteral("700")});
        QCOMPARE(decided(pos::OrderAttempt::sending(sent, kSent), read, Json::array({lampSale(700, ""), listed})), found);
    }

    // An order booked without its id, not yet named by a read, and another unresolved sale of the
    // same content: a lone order found is then the cashier's to judge. A read of the session's
    // orders names the booked one when one order alone holds it.
    void lookAlikesKeepTheCashierDeciding()
    {
        const Json orders = Json::array({lampSale(813, "2024-03-05T14:10:02")});
        const pos::OrderAttempt attempt = pos::OrderAttempt::sending(lampOrder(), kSent);
        pos::SeenOrders seen = seenAt(kRead, {});
        QCOMPARE(decided(attempt, seen, orders), QStringLiteral("813"));
        QCOMPARE(decided(attempt, seen, orders, true), QStringLiteral("ask 813"));
        seen.unnamed << lampOrder();
        QCOMPARE(decided(attempt, seen, orders), QStringLiteral("ask 813"));
        QStringList named;
        const QList<Json> left = pos::nameBooked(seen.unnamed, {pos::PosOrder::fromJson(lampSale(813, ""))}, {}, named);
        QVERIFY(left.isEmpty());
        QCOMPARE(named, QStringList{QStringLiteral("813")});
        named.clear();
        QCOMPARE(pos::nameBooked(seen.unnamed, {pos::PosOrder::fromJson(lampSale(813, "")), pos::PosOrder::fromJson(lampSale(814, ""))},
                                 {}, named).size(), 1);
        QVERIFY(named.isEmpty());
        // Two sales of one sale's lines and payments are look-alikes; paid another way they are not.
        Json byCard = lampOrder();
        byCard["payments"][0]["method"] = "card";
        QVERIFY(pos::sameOrderSent(lampOrder(), lampOrder()));
        QVERIFY(!pos::sameOrderSent(lampOrder(), byCard));
    }

    // Kept in the tab cache and read back: the order as sent, the orders the cashier rejected and
    // what the last look found. An attempt an earlier version kept (its total and the orders it
    // knew) is read too, and is never taken without the cashier.
    void theAttemptSurvivesItsCache()
    {
        pos::OrderAttempt attempt = pos::OrderAttempt::sending(lampOrder(), kSent, {QStringLiteral("790")});
        attempt.state = QStringLiteral("not_found_yet");
        const std::optional<pos::OrderAttempt> back = pos::OrderAttempt::fromJson(*json::parse(json::dump(attempt.toJson())));
        QVERIFY(back);
        QCOMPARE(back->sentAt, kSent);
        QCOMPARE(back->order, lampOrder());
        QCOMPARE(back->notThisSale, QStringList{QStringLiteral("790")});
        QCOMPARE(back->sessionId(), 12);
        QCOMPARE(back->state, QStringLiteral("not_found_yet"));

        const std::optional<pos::OrderAttempt> older =
            pos::OrderAttempt::fromJson(js("{'sent_at':'2024-03-05T14:10:00','total':95.0,'known_ids':['700']}"));
        QVERIFY(older && !older->hasWholeOrder());
        QCOMPARE(older->total(), postest::cents(9500));
        QCOMPARE(decided(*older, seenAt(kRead, {}), Json::array({lampSale(700, "2024-03-05T14:10:02"), lampSale(813, "2024-03-05T14:10:02")})),
                 QStringLiteral("ask 813"));
    }

    // While its tab keeps an unresolved order the sale takes no change, says why, cannot be
    // closed or discarded, and stays when the other tabs close. Once resolved it is a sale again.
    void anUnresolvedSaleIsFrozen()
    {
        pos::SaleTabs tabs(kAttemptOrg);
        tabs.start();
        pos::Cart &cart = tabs.cart();
        cart.addProduct(lamp(), {});
        const qint64 frozenTab = tabs.currentId();
        tabs.createTab();
        tabs.switchTo(0);
        tabs.setOrderAttempt(frozenTab, pos::OrderAttempt::sending(lampOrder(), kSent));
        QCOMPARE(cart.frozen(), std::optional<QString>(pos::saleFrozenText()));

        QSignalSpy refused(&cart, &pos::Cart::refused);
        cart.addProduct(lamp(), {});
        cart.setQuantity(0, 3);
        cart.removeLine(0);
        cart.setPrice(0, postest::cents(100));
        cart.setDiscount(0, postest::dec("10"));
        cart.setTip(postest::cents(500));
        cart.setCustomer(js("{'id':3,'name':'Ann'}"));
        cart.setSalesperson(pos::PosUser::fromJson(js("{'id':5,'name':'Sam'}")));
        cart.select(0);
        QCOMPARE(cart.openQuickEdit(pos::EditMode::Quantity)->text, pos::saleFrozenText());
        QCOMPARE(refused.count(), 8);
        QCOMPARE(refused.last().first().toString(), pos::saleFrozenText());
        QCOMPARE(cart.count(), 1);
        QCOMPARE(cart.lines()[0].quantity, 1);
        QCOMPARE(cart.totals().total(), postest::cents(9500));
        QVERIFY(!cart.customer() && !cart.salesperson() && cart.tip() == Money());

        QVERIFY(!tabs.closeQuestion(0));
        QCOMPARE(tabs.closeTab(0)->text, pos::saleFrozenText());
        QVERIFY(!tabs.discardSale());
        QVERIFY(!tabs.restoreTableOrder(js("{'cartItems':[{'product_id':2,'product_name':'Vase','quantity':1,'price':20.0}]}")));
        QCOMPARE(cart.count(), 1);
        QCOMPARE(cart.lines()[0].productName, QStringLiteral("Lamp"));
        tabs.switchTo(1);
        QVERIFY(!cart.frozen());  // the other sale is a sale like any other
        tabs.closeOtherTabs();
        QCOMPARE(tabs.count(), 2);

        tabs.setOrderAttempt(frozenTab, std::nullopt);
        tabs.switchTo(0);
        QVERIFY(!cart.frozen());
        cart.addProduct(lamp(), {});
        QCOMPARE(cart.lines()[0].quantity, 2);
    }

    // What the till has seen of a session is kept beside the tabs, across a restart: the first
    // read only (a later one could list an order that went out meanwhile), and every order booked
    // since. Another organisation's sessions are written back as they were.
    void theSeenOrdersSurviveARestart()
    {
        prefs::posSeenOrders.set(QStringLiteral(R"([{"org_id":"5","session_id":3,"read_ids":["1"]}])"));
        {
            pos::SaleTabs tabs(kAttemptOrg);
            tabs.start();
            QVERIFY(!tabs.seenOrders(12));
            tabs.setSessionOrdersRead(12, {QStringLiteral("700")}, kRead);
            tabs.setSessionOrdersRead(12, {QStringLiteral("700"), QStringLiteral("813")}, kSent);
            tabs.addBookedOrder(12, QStringLiteral("812"));
        }
        pos::SaleTabs again(kAttemptOrg);
        again.start();
        const std::optional<pos::SeenOrders> seen = again.seenOrders(12);
        QVERIFY(seen);
        QCOMPARE(seen->readAt, kRead);
        QCOMPARE(seen->readIds, QStringList{QStringLiteral("700")});
        QCOMPARE(seen->bookedIds, QStringList{QStringLiteral("812")});
        QVERIFY(!again.seenOrders(3));
        QVERIFY(prefs::posSeenOrders.get().contains(QStringLiteral(R"("org_id":"5")")));
    }
};

TARVEL_TEST(OrderAttemptTest)
#include "tst_order_attempt.moc"
