// The till's checkout against the fake host: the loyalty and voucher requests, the order create
// and the sessions, in the reply shapes the host sends.
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "api/pos/Orders.h"
#include "api/pos/Rewards.h"
#include "api/pos/Sessions.h"
#include "core/Http.h"
#include "core/Preferences.h"
#include "core/list/RecordTableModel.h"  // Json as a test data type
#include "core/pos/Cart.h"
#include "core/pos/OrderAttempt.h"
#include "core/pos/Payments.h"
#include "core/pos/PosConfig.h"

#include <QTest>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;
namespace client = api::pos;

namespace {
Money centsOf(qint64 c) { return Money::fromCents(c); }
} // namespace

class PosCheckoutClientTest : public QObject {
    Q_OBJECT
    testkit::FakeApiHost m_host;

    void answer(const QString &path, const ScriptedReply &reply)
    {
        m_host.handle(path, [reply](const testkit::RecordedRequest &) { return reply; });
    }
    Json lastBody() const { return *m_host.requests().last().json; }

private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-till"), QStringLiteral("ann@example.com"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("17"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    // Every service request: one path, two headers, the organisation as a number or null.
    void serviceRequestForm()
    {
        answer(QStringLiteral("/pointofsale"), ScriptedReply::json(200, js("{'member':{'id':4,'name':'Lee','points':300}}")));
        const std::optional<Json> member = testkit::await(client::getLoyaltyMember(QStringLiteral("lee@x.test"), QStringLiteral("17")));
        QVERIFY(member);
        QCOMPARE(json::str(*member, "name"), QStringLiteral("Lee"));
        const testkit::RecordedRequest sent = m_host.requests().last();
        QCOMPARE(sent.path, QStringLiteral("/pointofsale"));
        QCOMPARE(sent.body, qb("{'action':'loyalty','type':'get_member','org_id':17,'identifier':'lee@x.test'}"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-till"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(sent.header("language").isEmpty());

        QCOMPARE(json::dump(client::memberLookupBody(QString(), QStringLiteral("x"))),
                 qb("{'action':'loyalty','type':'get_member','org_id':null,'identifier':'x'}"));
        QCOMPARE(json::dump(client::memberLookupBody(QStringLiteral("abc"), QStringLiteral("x"))),
                 qb("{'action':'loyalty','type':'get_member','org_id':null,'identifier':'x'}"));
    }

    void serviceBodies()
    {
        QCOMPARE(json::dump(client::pointsBody("add_points", QStringLiteral("17"), Json(4), 85, std::nullopt)),
                 qb("{'action':'loyalty','type':'add_points','org_id':17,'partner_id':4,'points':85,'order_id':null}"));
        QCOMPARE(json::dump(client::voucherValidateBody(QStringLiteral("17"), QStringLiteral("save10"), centsOf(9500))),
                 qb("{'action':'voucher','type':'validate','org_id':17,'code':'SAVE10','order_total':95.0}"));
        QCOMPARE(json::dump(client::voucherRedeemBody(QStringLiteral("17"), QStringLiteral("save10"), 812)),
                 qb("{'action':'voucher','type':'redeem','org_id':17,'voucher_code':'save10','order_id':812}"));
        client::VoucherDraft draft;
        draft.code = QStringLiteral("AB12CD34");
        draft.discountType = QStringLiteral("percentage");
        draft.value = Decimal::whole(10);
        QCOMPARE(json::dump(client::voucherCreateBody(QStringLiteral("17"), draft)),
                 qb("{'action':'voucher','type':'create','org_id':17,'code':'AB12CD34','discount_type':'percentage',"
                    "'discount_value':10.0,'description':'','expiry_date':null,'usage_limit':null,'min_amount':null}"));
        QCOMPARE(json::dump(client::voucherListBody(QStringLiteral("17"))),
                 qb("{'action':'voucher','type':'list','org_id':17,'status':null}"));
    }

    // The checkout's requests never raise on a refusal or failure: nothing or false. The bookings
    // read the status alone, so a 200 with a body of no use still counts as booked. The managers'
    // voucher list raises instead, so that it is never shown empty when it was not read.
    void serviceFailuresGiveNothing_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("booked");
        QTest::newRow("500") << ScriptedReply::json(500, js("{'message':'no'}")) << false;
        QTest::newRow("404") << ScriptedReply::json(404, js("{}")) << false;
        QTest::newRow("html") << ScriptedReply::raw(200, "<html>") << true;
        QTest::newRow("a list") << ScriptedReply::json(200, js("[1]")) << true;
    }
    // A booking sent without an answer may have been done: never given as not done.
    void unansweredBookingsFailAsNoAnswer()
    {
        answer(QStringLiteral("/pointofsale"), ScriptedReply::dropped());
        const QString noAnswer = NoAnswerError::text();
        QCOMPARE(testkit::failureText(client::useVoucher(QStringLiteral("x"), 1, QStringLiteral("17"))), noAnswer);
        QCOMPARE(testkit::failureText(client::addLoyaltyPoints(QStringLiteral("17"), Json(4), 10, 1)), noAnswer);
        QCOMPARE(testkit::failureText(client::redeemLoyaltyPoints(QStringLiteral("17"), Json(4), 10, 1)), noAnswer);
        QCOMPARE(testkit::failureText(client::deactivateVoucher(Json(7), QStringLiteral("17"))), noAnswer);
        QVERIFY(!testkit::await(client::getLoyaltyMember(QStringLiteral("x"), QStringLiteral("17"))));
    }
    void serviceFailuresGiveNothing()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, booked);
        answer(QStringLiteral("/pointofsale"), reply);
        QVERIFY(!testkit::await(client::getLoyaltyMember(QStringLiteral("x"), QStringLiteral("17"))));
        QVERIFY(!testkit::await(client::validateVoucher(QStringLiteral("x"), QStringLiteral("17"), centsOf(100))).voucher);
        QCOMPARE(testkit::await(client::useVoucher(QStringLiteral("x"), 1, QStringLiteral("17"))), booked);
        QCOMPARE(testkit::await(client::addLoyaltyPoints(QStringLiteral("17"), Json(4), 10, 1)), booked);
        QCOMPARE(testkit::await(client::redeemLoyaltyPoints(QStringLiteral("17"), Json(4), 10, 1)), booked);
        QVERIFY(!testkit::failureText(client::getVouchers(QStringLiteral("17"))).isEmpty());
        QVERIFY(!testkit::failureText(client::listLoyaltyMembers(QStringLiteral("17"))).isEmpty());
    }

    // The managers' lists fail on what cannot be read, with the host's text when it gives one;
    // entries that are not records fail the list rather than vanish from it.
    void managerListsFailLoudly_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("failure");
        QTest::newRow("refused with a message") << ScriptedReply::json(500, js("{'message':'Maintenance'}"))
                                                << QStringLiteral("Exception: Maintenance");
        QTest::newRow("refused, a message of the wrong kind") << ScriptedReply::json(500, js("{'message':5}"))
                                                              << QStringLiteral("Exception: Failed to load vouchers");
        QTest::newRow("lists in place of records") << ScriptedReply::json(200, js("{'vouchers':[[1],[2]]}"))
                                                   << QStringLiteral("Exception: Unexpected reply from the server");
        QTest::newRow("html") << ScriptedReply::raw(200, "<html>") << QStringLiteral("Exception: Unexpected reply from the server");
    }
    void managerListsFailLoudly()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, failure);
        answer(QStringLiteral("/pointofsale"), reply);
        QCOMPARE(testkit::failureText(client::getVouchers(QStringLiteral("17"))), failure);
    }

    // A voucher the host says is not valid is never applied, and its reason comes with it.
    void validateHonoursTheValidFlag()
    {
        answer(QStringLiteral("/pointofsale"),
               ScriptedReply::json(200, js("{'valid':false,'message':'Voucher expired','voucher':{'code':'SAVE10'}}")));
        client::VoucherCheck check = testkit::await(client::validateVoucher(QStringLiteral("save10"), QStringLiteral("17"), centsOf(100)));
        QVERIFY(!check.voucher);
        QCOMPARE(check.message, QStringLiteral("Voucher expired"));
        answer(QStringLiteral("/pointofsale"), ScriptedReply::json(200, js("{'valid':true,'voucher':{'code':'SAVE10'}}")));
        QVERIFY(testkit::await(client::validateVoucher(QStringLiteral("save10"), QStringLiteral("17"), centsOf(100))).voucher);
        answer(QStringLiteral("/pointofsale"), ScriptedReply::json(200, js("{'valid':true}")));
        QVERIFY(!testkit::await(client::validateVoucher(QStringLiteral("save10"), QStringLiteral("17"), centsOf(100))).voucher);
        answer(QStringLiteral("/pointofsale"), ScriptedReply::json(200, js("{'vouchers':[{'code':'A'},{'code':'B'}]}")));
        QCOMPARE(testkit::await(client::getVouchers(QStringLiteral("17"))).size(), 2);
        answer(QStringLiteral("/pointofsale"), ScriptedReply::json(200, js("{}")));
        QVERIFY(testkit::await(client::useVoucher(QStringLiteral("SAVE10"), 812, QStringLiteral("17"))));
    }

    // The order's keys in their order, and its figures after a voucher and a cash overpayment.
    void orderCreateBody()
    {
        pos::Payments pay(centsOf(9500));
        QList<pos::PaymentMethod> methods{pos::PaymentMethod::fromJson(js("{'id':2,'code':'cash','name':'Cash'}"))};
        pay.setMethods(methods);
        pay.applyVoucher(js("{'code':'SAVE10','type':'fixed','value':10}"));
        for (int d : {1, 0, 0, 0, 0})
            pay.digit(d);
        pay.addPayment();
        client::OrderDraft draft;
        draft.sessionId = 12;
        draft.items = {pos::CartLine::fromJson(js("{'product_id':7,'product_name':'Tea','quantity':1,'price':95.0}"))};
        draft.subtotal = centsOf(8261);
        draft.taxTotal = centsOf(1239);
        pos::PosDefaults defaults{js("{'id':1}"), js("{'id':'5'}"), js("{'id':4}"), std::nullopt};
        const Json body = client::orderCreateBody(api::Session{"17", "3"}, draft, pay, defaults);
        QCOMPARE(testkit::keysOf(body),
                 (QStringList{"action", "type", "org_id", "session_id", "customer", "items", "payments", "subtotal",
                              "tax_total", "total", "voucher_discount", "loyalty_discount", "applied_voucher",
                              "loyalty_member", "loyalty_points_redeemed", "loyalty_points_earned", "total_paid",
                              "change", "pay_later", "warehouse_id", "location_id", "sales_journal_id",
                              "coa_account_id"}));
        QCOMPARE(json::dump(body["org_id"]), QByteArray("\"17\""));
        QCOMPARE(json::dump(body["total"]), QByteArray("85.0"));
        QCOMPARE(json::dump(body["total_paid"]), QByteArray("85.0"));
        QCOMPARE(json::dump(body["change"]), QByteArray("15.0"));  // 100.00 handed over for 85.00
        QCOMPARE(json::dump(body["loyalty_points_earned"]), QByteArray("85"));
        QCOMPARE(json::dump(body["payments"][0]["tendered"]), QByteArray("100.0"));
        QCOMPARE(json::dump(body["location_id"]), QByteArray("\"5\""));
        QVERIFY(body["coa_account_id"].is_null());
        QVERIFY(body["customer"].is_null() && body["loyalty_member"].is_null());
    }

    void orderReplies()
    {
        answer(QStringLiteral("/pointofsale/order"), ScriptedReply::json(200, js("{'order_id':812}")));
        client::PlacedOrder placed = testkit::await(client::createOrder(js("{'action':'order','type':'create'}")));
        QCOMPARE(placed.orderId, std::optional<qint64>(812));
        QVERIFY(placed.receiptNumber.isEmpty());
        answer(QStringLiteral("/pointofsale/order"), ScriptedReply::json(500, js("{}")));
        QCOMPARE(testkit::failureText(client::createOrder(js("{'action':'order','type':'create'}"))),
                 QStringLiteral("Exception: Failed to create order"));
    }

    // A dropped order post reaches the host once and fails as no answer.
    void droppedOrderIsSentOnce()
    {
        m_host.setKeepAlive(true);
        m_host.reply(QStringLiteral("/pointofsale/order"), ScriptedReply::dropped());
        QCOMPARE(testkit::failureText(client::createOrder(js("{'action':'order','type':'create'}"))),
                 QStringLiteral("The connection dropped before the server answered; check before trying again"));
        QCOMPARE(m_host.requests(QStringLiteral("/pointofsale/order")).size(), 1);
        m_host.setKeepAlive(false);
    }

    // The host's order list for the session: the orders given, and the order posted once it
    // has been booked (booked decides), whatever became of the answer to the post itself.
    void serveOrders(const ScriptedReply &createReply, bool booked, const QList<int> &listStatus = {})
    {
        m_host.handle(QStringLiteral("/pointofsale/order"), [this, createReply, booked, listStatus](const testkit::RecordedRequest &r) {
            const bool list = json::str(*r.json, "type") == QLatin1String("list");
            if (!list)
                return createReply;
            int lists = 0;
            bool created = false;
            for (const testkit::RecordedRequest &req : m_host.requests()) {
                lists += req.json && json::str(*req.json, "type") == QLatin1String("list");
                created = created || (req.json && json::str(*req.json, "type") == QLatin1String("create"));
            }
            if (lists - 1 < listStatus.size() && listStatus[lists - 1] != 200)
                return ScriptedReply::json(listStatus[lists - 1], js("{}"));
            // An older sale of the same total is not this order: it was made well before it went out.
            return ScriptedReply::json(200, booked && created
                ? js("{'orders':[{'id':790,'total':85.0,'created_at':'2020-03-05T09:00:00'},{'id':800,'total':20.0},"
                     "{'id':812,'total':85.0,'receipt_number':'R-812'}]}")
                : js("{'orders':[{'id':790,'total':85.0,'created_at':'2020-03-05T09:00:00'},{'id':800,'total':20.0}]}"));
        });
    }
    int creates() const
    {
        int n = 0;
        for (const testkit::RecordedRequest &r : m_host.requests(QStringLiteral("/pointofsale/order")))
            n += json::str(*r.json, "type") == QLatin1String("create");
        return n;
    }
    static Json orderBody() { return js("{'action':'order','type':'create','session_id':12,'total':85.0}"); }

    // An order is booked at most once, whatever happens to the connection; the session's orders
    // are read only after an answer that did not come, and the attempt is kept with the sale
    // until it is known booked or refused.
    void placeOrderBooksOnce_data()
    {
        QTest::addColumn<ScriptedReply>("createReply");
        QTest::addColumn<bool>("booked");
        QTest::addColumn<QString>("outcome");  // the receipt, or the failure text
        QTest::addColumn<int>("lists");
        QTest::addColumn<bool>("attemptKept");
        QTest::newRow("answered") << ScriptedReply::json(200, js("{'order_id':812}")) << true << QStringLiteral("POS-812") << 0
                                  << false;
        QTest::newRow("dropped, then found among the orders") << ScriptedReply::dropped() << true << QStringLiteral("R-812")
                                                              << 1 << false;
        QTest::newRow("dropped, not booked") << ScriptedReply::dropped() << false << client::orderNotBookedText() << 1
                                             << true;
        // Held until its time runs out: as unknown as a dropped one, so looked for before anything more.
        QTest::newRow("timed out, then found among the orders") << ScriptedReply::held() << true << QStringLiteral("R-812")
                                                                << 1 << false;
        QTest::newRow("timed out, not booked") << ScriptedReply::held() << false << client::orderNotBookedText() << 1
                                               << true;
        QTest::newRow("refused") << ScriptedReply::json(400, js("{'message':'Session closed'}")) << false
                                 << QStringLiteral("Exception: Session closed") << 0 << false;
    }
    void placeOrderBooksOnce()
    {
        QFETCH(ScriptedReply, createReply);
        QFETCH(bool, booked);
        QFETCH(QString, outcome);
        QFETCH(int, lists);
        QFETCH(bool, attemptKept);
        m_host.setKeepAlive(true);
        serveOrders(createReply, booked);
        std::optional<pos::OrderAttempt> kept;
        int keeps = 0;
        const client::KeepAttempt keep = [&](const std::optional<pos::OrderAttempt> &attempt) {
            kept = attempt;
            ++keeps;
        };
        QString result;
        try {
            auto placing = client::placeOrder(orderBody(), 12, std::nullopt, keep);
            if (createReply.delayMs < 0)  // the limit runs out once the host holds the order
                QTRY_COMPARE(Http::expireSentRequestsForTests(), 1);
            result = testkit::await(std::move(placing)).receiptText(0);
        } catch (const std::exception &e) {
            result = errorText(e);
        }
        m_host.setKeepAlive(false);
        QCOMPARE(result, outcome);
        QCOMPARE(creates(), 1);
        QCOMPARE(m_host.requests(QStringLiteral("/pointofsale/order")).size() - 1, lists);
        QVERIFY(keeps >= 2);  // kept before the order went out, and then settled
        QCOMPARE(kept.has_value(), attemptKept);
        if (lists > 0)
            QCOMPARE(*m_host.requests().last().json, js("{'action':'order','type':'list','org_id':'17','session_id':12}"));
    }

    // An attempt kept with the sale (a checkout left, or the program restarted): the next press
    // reads the session's orders before anything is sent. While they cannot be read nothing is
    // sent and the cashier is told the order may be booked; once they are, the order booked
    // the first time is taken, or, when it is not there, the order is sent.
    void keptAttemptLooksBeforeSending()
    {
        const pos::OrderAttempt pending = pos::OrderAttempt::sending(centsOf(8500), {}, QDateTime::currentDateTime());
        std::optional<pos::OrderAttempt> kept = pending;
        const client::KeepAttempt keep = [&](const std::optional<pos::OrderAttempt> &attempt) { kept = attempt; };

        serveOrders(ScriptedReply::json(200, js("{'order_id':813}")), true, {500});
        QCOMPARE(testkit::failureText(client::placeOrder(orderBody(), 12, kept, keep)), pos::orderMayBeBookedText());
        QCOMPARE(creates(), 0);
        QVERIFY(kept);

        // The first post did book it (its answer was lost): found, nothing sent.
        m_host.reset();
        m_host.handle(QStringLiteral("/pointofsale/order"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js("{'orders':[{'id':790,'total':85.0,'created_at':'2020-03-05T09:00:00'},"
                                               "{'id':812,'total':85.0,'receipt_number':'R-812'}]}"));
        });
        const client::PlacedOrder placed = testkit::await(client::placeOrder(orderBody(), 12, kept, keep));
        QVERIFY(placed.foundAfterDrop);
        QCOMPARE(placed.orderId, std::optional<qint64>(812));
        QCOMPARE(creates(), 0);
        QVERIFY(!kept);

        // It did not: the orders read are known not to be it, and the order goes out once.
        m_host.reset();
        kept = pending;
        serveOrders(ScriptedReply::json(200, js("{'order_id':813}")), false);
        QCOMPARE(testkit::await(client::placeOrder(orderBody(), 12, kept, keep)).orderId, std::optional<qint64>(813));
        QCOMPARE(creates(), 1);
        QVERIFY(!kept);
    }

    // After a booked order: the voucher, then the redeemed points, then the earned points, each
    // once; what the host refused is named.
    void orderRewardsInOrder()
    {
        m_host.handle(QStringLiteral("/pointofsale"), [](const testkit::RecordedRequest &r) {
            return json::str(*r.json, "type") == QLatin1String("add_points") ? ScriptedReply::json(500, js("{}"))
                                                                             : ScriptedReply::json(200, js("{}"));
        });
        client::OrderRewards rewards;
        rewards.orderId = 812;
        rewards.orgId = QStringLiteral("17");
        rewards.voucherCode = QStringLiteral("SAVE10");
        rewards.memberId = Json(41);
        rewards.pointsRedeemed = 100;
        rewards.pointsEarned = 85;
        QCOMPARE(testkit::await(client::bookOrderRewards(rewards)), QStringList{QStringLiteral("85 points were not added")});
        const QList<testkit::RecordedRequest> sent = m_host.requests(QStringLiteral("/pointofsale"));
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].body, qb("{'action':'voucher','type':'redeem','org_id':17,'voucher_code':'SAVE10','order_id':812}"));
        QCOMPARE(sent[1].body, qb("{'action':'loyalty','type':'redeem_points','org_id':17,'partner_id':41,'points':100,'order_id':812}"));
        QCOMPARE(sent[2].body, qb("{'action':'loyalty','type':'add_points','org_id':17,'partner_id':41,'points':85,'order_id':812}"));

        // Nothing applied: nothing sent.
        m_host.reset();
        QVERIFY(testkit::await(client::bookOrderRewards(client::OrderRewards{812, QStringLiteral("17")})).isEmpty());
        QVERIFY(m_host.requests().isEmpty());
    }

    void sessions()
    {
        answer(QStringLiteral("/pointofsale/session"), ScriptedReply::json(200, js(
            "{'sessions':[{'id':'12','pos_id':'POS-1','pos_status':'open','cash_float':'150','total_sales':'250.5',"
            "'orders_count':'3','opened_at':'2024-03-05T09:00:00','closed_at':null},{'id':'x','pos_status':'OPEN'}]}")));
        const QList<pos::PosSession> list = testkit::await(client::listSessions());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].id, 12);
        QVERIFY(list[0].isOpen() && !list[0].closedAt);
        QCOMPARE(list[0].totalSales, centsOf(25050));
        QCOMPARE(list[0].ordersCount, 3);
        QCOMPARE(list[1].id, 0);
        QVERIFY(!list[1].isOpen());
        QCOMPARE(lastBody(), js("{'action':'session','type':'list','org_id':'17'}"));

        answer(QStringLiteral("/pointofsale/session"), ScriptedReply::json(200, js("{'session':{'id':31,'pos_status':'open'}}")));
        const std::optional<pos::PosSession> created = testkit::await(client::createSession(QStringLiteral(" POS-2"), centsOf(7500)));
        QCOMPARE(created->id, 31);
        QCOMPARE(m_host.requests().last().body,
                 qb("{'action':'session','type':'create','org_id':'17','pos_id':' POS-2','cash_float':75.0}"));
        answer(QStringLiteral("/pointofsale/session"), ScriptedReply::json(400, js("{'message':'Till already open'}")));
        QCOMPARE(testkit::failureText(client::createSession(QStringLiteral("POS-2"), centsOf(0))),
                 QStringLiteral("Exception: Till already open"));
        answer(QStringLiteral("/pointofsale/session"), ScriptedReply::json(500, js("{}")));
        QCOMPARE(testkit::failureText(client::closeSession(12)), QStringLiteral("Exception: Failed to close session"));
        QCOMPARE(m_host.requests().last().body, qb("{'action':'session','type':'close','org_id':'17','session_id':12}"));
    }
};

TARVEL_TEST(PosCheckoutClientTest)
#include "tst_pos_checkout_client.moc"
