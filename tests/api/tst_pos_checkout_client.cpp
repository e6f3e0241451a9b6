// The till's checkout against the fake host: the loyalty and voucher requests, the order create
// and the sessions, in the reply shapes the host sends.
#include "api/WriteCatalog.h"
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/FakeOrderBook.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "testkit/WriteOutcomes.h"
#include "api/Writes.h"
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
#include "core/pos/SaleTabs.h"

#include <QTest>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;
namespace client = api::pos;

namespace {
Money centsOf(qint64 c) { return Money::fromCents(c); }

Json lampOrder()
{
    return js("{'action':'order','type':'create','session_id':12,"
              "'items':[{'product_id':1,'product_name':'Lamp','quantity':1,'price':85.0}],"
              "'subtotal':85.0,'tax_total':0.0,'total':85.0,'voucher_discount':0.0,'loyalty_discount':0.0}");
}

// What a press came to: the receipt (and " found" when it was found after a lost answer), "not
// found yet", "ask" and the candidates, "unknown" when the look could not be made, or the
// failure's text.
QString press(QCoro::Task<api::Outcome<client::PlacedOrder>> task)
{
    try {
        const api::Outcome<client::PlacedOrder> outcome = testkit::await(std::move(task));
        switch (outcome.told) {
        case api::Told::Answered:
            return outcome.value->receiptText(0);
        case api::Told::Found:
            return outcome.value->receiptText(0) + QStringLiteral(" found");
        case api::Told::NotFoundYet:
            return QStringLiteral("not found yet");
        case api::Told::Choose: {
            QStringList ids;
            for (const Json &order : outcome.candidates)
                ids << json::text(json::at(order, "id"));
            return QStringLiteral("ask ") + ids.join(u',');
        }
        case api::Told::Unknown:
            return QStringLiteral("unknown");
        default:
            return QStringLiteral("other");
        }
    } catch (const std::exception &e) {
        return errorText(e);
    }
}

std::shared_ptr<pos::TabOrderKeeper> keeperOfNoTab() { return std::make_shared<pos::TabOrderKeeper>(pos::TabLink()); }

QCoro::Task<api::Outcome<client::PlacedOrder>> place(const Json &order, std::shared_ptr<pos::OrderKeeper> keeper)
{
    return api::WriteRoutine::send(client::orderWrite(order, std::move(keeper)));
}

int listsOf(const testkit::FakeApiHost &host)
{
    int n = 0;
    for (const testkit::RecordedRequest &r : host.requests(QStringLiteral("/pointofsale/order")))
        n += json::str(*r.json, "type") == QLatin1String("list");
    return n;
}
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
        QTest::addColumn<bool>("unusable");
        QTest::newRow("500") << ScriptedReply::json(500, js("{'message':'no'}")) << false;
        QTest::newRow("404") << ScriptedReply::json(404, js("{}")) << false;
        // Answers that are not the host's JSON object say nothing of a booking: not known.
        QTest::newRow("html") << ScriptedReply::raw(200, "<html>") << true;
        QTest::newRow("a list") << ScriptedReply::json(200, js("[1]")) << true;
    }
    // A booking sent without an answer may have been done: never given as not done. With every
    // read failing too, nothing is known.
    void unansweredBookingsAreNeverNotDone()
    {
        answer(QStringLiteral("/pointofsale"), ScriptedReply::dropped());
        QCOMPARE(testkit::sendWrite(client::voucherUseWrite(QStringLiteral("x"), 1, QStringLiteral("17"))), QStringLiteral("unknown"));
        QCOMPARE(testkit::sendWrite(client::pointsWrite(true, QStringLiteral("17"), Json(4), 10, 1)), QStringLiteral("unknown"));
        QCOMPARE(testkit::sendWrite(client::pointsWrite(false, QStringLiteral("17"), Json(5), 10, 1)), QStringLiteral("unknown"));
        QCOMPARE(testkit::sendWrite(client::voucherDeactivateWrite(Json(7), QStringLiteral("17"))), QStringLiteral("unknown"));
        QVERIFY(!testkit::await(client::getLoyaltyMember(QStringLiteral("x"), QStringLiteral("17"))));
    }

    // The looks after no answer, against a host that books the write, drops the answer and lists
    // what it holds in its own form: a member's e-mail in lower case, a voucher's kind and value
    // under its own keys, points as the member's balance.
    void unansweredRewardsAreLookedFor()
    {
        struct Host {
            Json members = js("[{'id':4,'name':'Lee Park','email':'lee@x.test','phone':'','points':300}]");
            Json vouchers = js("[{'id':7,'code':'OLD','pos_status':'active'}]");
            bool book = true;     // a write is booked before its answer drops
            qint64 colleague = 0; // points another till moves at the same moment
        };
        auto host = std::make_shared<Host>();
        m_host.handle(QStringLiteral("/pointofsale"), [host](const testkit::RecordedRequest &request) {
            const Json body = *request.json;
            const QString type = json::str(body, "type");
            const bool loyalty = json::str(body, "action") == QLatin1String("loyalty");
            if (type == QLatin1String("list"))
                return ScriptedReply::json(200, loyalty ? Json{{"members", host->members}} : Json{{"vouchers", host->vouchers}});
            if (host->book) {
                if (type == QLatin1String("create_member"))
                    host->members.push_back({{"id", 9}, {"name", "Ana  Silva"}, {"email", json::str(body, "email").toLower().toStdString()},
                                             {"phone", body["phone"]}, {"points", 0}});
                if (type == QLatin1String("add_points") || type == QLatin1String("redeem_points"))
                    for (Json &member : host->members)
                        if (member["id"] == body["partner_id"])
                            member["points"] = member["points"].get<qint64>() + host->colleague +
                                               (type == QLatin1String("add_points") ? 1 : -1) * body["points"].get<qint64>();
                if (type == QLatin1String("create"))
                    host->vouchers.push_back({{"id", 8}, {"code", body["code"]}, {"type", body["discount_type"]},
                                              {"value", body["discount_value"]}, {"description", body["description"]},
                                              {"pos_status", "active"}});
                if (type == QLatin1String("deactivate"))
                    for (Json &voucher : host->vouchers)
                        if (voucher["id"] == body["voucher_id"])
                            voucher["pos_status"] = "inactive";
            }
            return ScriptedReply::dropped();
        });
        const QString org = QStringLiteral("17");
        const client::VoucherDraft draft{QStringLiteral("SAVE10"), QStringLiteral("Ten off"), std::nullopt, std::nullopt,
                                         QStringLiteral("fixed"), std::nullopt, Decimal::parse(u"10").value()};

        QCOMPARE(testkit::sendWrite(client::memberCreateWrite(QStringLiteral("Ana.Silva@X.test"), QStringLiteral("Ana Silva"), org, {})),
                 QStringLiteral("found"));
        QCOMPARE(testkit::sendWrite(client::pointsWrite(false, org, Json(4), 50)), QStringLiteral("found"));
        QCOMPARE(testkit::sendWrite(client::voucherCreateWrite(draft, org)), QStringLiteral("found"));
        QCOMPARE(testkit::sendWrite(client::voucherDeactivateWrite(Json(7), org)), QStringLiteral("done"));

        // Points moved by another amount than sent (a colleague's at the same moment) are not
        // taken for ours: whether ours went in is not known, and the member is the user's to judge
        // (shown with the balance before and now). Points that did not move are not found yet,
        // and stay unresolved.
        host->colleague = 5;
        QCOMPARE(testkit::sendWrite(client::pointsWrite(true, org, Json(4), 20)), QStringLiteral("choose"));
        host->colleague = 0;
        host->book = false;
        QCOMPARE(testkit::sendWrite(client::pointsWrite(true, org, Json(9), 20)), QStringLiteral("not found yet"));
        QVERIFY(api::PendingWrites::instance().isUnresolved(api::declared::addPoints, QStringLiteral("member:9")));
        QCOMPARE(testkit::sendWrite(client::voucherDeactivateWrite(Json(8), org)), QStringLiteral("not done"));
        QCOMPARE(testkit::sendWrite(client::memberCreateWrite(QStringLiteral("bo@x.test"), QStringLiteral("Bo"), org, {})),
                 QStringLiteral("not found yet"));
    }
    void serviceFailuresGiveNothing()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, unusable);
        answer(QStringLiteral("/pointofsale"), reply);
        QVERIFY(!testkit::await(client::getLoyaltyMember(QStringLiteral("x"), QStringLiteral("17"))));
        QVERIFY(!testkit::await(client::validateVoucher(QStringLiteral("x"), QStringLiteral("17"), centsOf(100))).voucher);
        if (unusable) {
            QCOMPARE(testkit::sendWrite(client::voucherUseWrite(QStringLiteral("x"), 1, QStringLiteral("17"))), QStringLiteral("unknown"));
            QCOMPARE(testkit::sendWrite(client::pointsWrite(true, QStringLiteral("17"), Json(4), 10, 1)), QStringLiteral("unknown"));
            QCOMPARE(testkit::sendWrite(client::pointsWrite(false, QStringLiteral("17"), Json(5), 10, 1)), QStringLiteral("unknown"));
        } else {
            // Refused: told as the host's refusal, never as done.
            QVERIFY(testkit::sendWrite(client::voucherUseWrite(QStringLiteral("x"), 1, QStringLiteral("17"))).startsWith(QStringLiteral("Exception: ")));
            QVERIFY(testkit::sendWrite(client::pointsWrite(true, QStringLiteral("17"), Json(4), 10, 1)).startsWith(QStringLiteral("Exception: ")));
            QVERIFY(testkit::sendWrite(client::pointsWrite(false, QStringLiteral("17"), Json(4), 10, 1)).startsWith(QStringLiteral("Exception: ")));
        }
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
                                                   << QStringLiteral("Exception: 2 of the list's entries could not be read");
        QTest::newRow("a message alone") << ScriptedReply::json(200, js("{'message':'Server busy'}"))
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

    // A voucher is applied only when the host says "valid" with the boolean true; a text, a
    // number or no flag is no yes. A refusal's reason comes with it.
    void validateHonoursTheValidFlag_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("applied");
        QTest::newRow("true") << "{'valid':true,'voucher':{'code':'SAVE10'}}" << true;
        QTest::newRow("false") << "{'valid':false,'message':'Voucher expired','voucher':{'code':'SAVE10'}}" << false;
        QTest::newRow("the text false") << "{'valid':'false','voucher':{'code':'SAVE10'}}" << false;
        QTest::newRow("the text true") << "{'valid':'true','voucher':{'code':'SAVE10'}}" << false;
        QTest::newRow("0") << "{'valid':0,'voucher':{'code':'SAVE10'}}" << false;
        QTest::newRow("1") << "{'valid':1,'voucher':{'code':'SAVE10'}}" << false;
        QTest::newRow("no flag") << "{'voucher':{'code':'SAVE10'}}" << false;
        QTest::newRow("true, no voucher") << "{'valid':true}" << false;
    }
    void validateHonoursTheValidFlag()
    {
        QFETCH(QString, reply);
        QFETCH(bool, applied);
        answer(QStringLiteral("/pointofsale"), ScriptedReply::json(200, js(reply.toUtf8().constData())));
        const client::VoucherCheck check =
            testkit::await(client::validateVoucher(QStringLiteral("save10"), QStringLiteral("17"), centsOf(100)));
        QCOMPARE(check.voucher.has_value(), applied);
        if (reply.contains(QStringLiteral("expired")))
            QCOMPARE(check.message, QStringLiteral("Voucher expired"));
    }

    void voucherListsAndRedeems()
    {
        answer(QStringLiteral("/pointofsale"), ScriptedReply::json(200, js("{'vouchers':[{'code':'A'},{'code':'B'}]}")));
        QCOMPARE(testkit::await(client::getVouchers(QStringLiteral("17"))).size(), 2);
        answer(QStringLiteral("/pointofsale"), ScriptedReply::json(200, js("{}")));
        QVERIFY(testkit::sent(client::voucherUseWrite(QStringLiteral("SAVE10"), 812, QStringLiteral("17"))));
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
        const auto keeper = keeperOfNoTab();
        keeper->setSessionOrdersRead(12, {}, QDateTime::currentDateTime());
        answer(QStringLiteral("/pointofsale/order"), ScriptedReply::json(200, js("{'order_id':812}")));
        QCOMPARE(press(place(lampOrder(), keeper)), QStringLiteral("POS-812"));
        answer(QStringLiteral("/pointofsale/order"), ScriptedReply::json(500, js("{}")));
        QCOMPARE(press(place(lampOrder(), keeper)), QStringLiteral("Exception: Failed to create order"));
        QVERIFY(!keeper->attempt());
    }

    // An order is booked at most once, whatever happens to the connection. The session held an
    // earlier 85.00 lamp sale (790) when the till first read its orders, just before the order
    // went out; after an answer that never came, only an order the till had not seen with the same
    // content is this one. The attempt is kept with the sale until it is known booked or refused.
    void placeOrderBooksOnce_data()
    {
        QTest::addColumn<int>("create");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("lists");  // the first read, and the look after a lost answer
        QTest::addColumn<bool>("attemptKept");
        using Create = testkit::FakeOrderBook::Create;
        QTest::newRow("answered") << int(Create::Answer) << QStringLiteral("R-812") << 1 << false;
        QTest::newRow("booked, answer dropped") << int(Create::LoseAnswer) << QStringLiteral("R-812 found") << 2 << false;
        QTest::newRow("booked, answer timed out") << int(Create::HoldAnswer) << QStringLiteral("R-812 found") << 2 << false;
        QTest::newRow("dropped before the host booked it") << int(Create::LoseOrder) << QStringLiteral("not found yet") << 2
                                                           << true;
        QTest::newRow("refused") << int(Create::Refuse) << QStringLiteral("Exception: Session is closed") << 1 << false;
    }
    void placeOrderBooksOnce()
    {
        QFETCH(int, create);
        QFETCH(QString, outcome);
        QFETCH(int, lists);
        QFETCH(bool, attemptKept);
        m_host.setKeepAlive(true);
        testkit::FakeOrderBook book(m_host);
        book.hold(testkit::FakeOrderBook::saleOf(790, 85.0, QDateTime::currentDateTime().addSecs(-120), QStringLiteral("Lamp"), QString()));
        book.setCreate(testkit::FakeOrderBook::Create(create));
        const auto keeper = keeperOfNoTab();
        QCoro::Task<api::Outcome<client::PlacedOrder>> placing = place(lampOrder(), keeper);
        if (create == int(testkit::FakeOrderBook::Create::HoldAnswer))  // the limit runs out once the host holds it
            QCOMPARE(m_host.timeOutOnceSent(Http::SentRequests::Writes), 1);
        QCOMPARE(press(std::move(placing)), outcome);
        m_host.setKeepAlive(false);
        QCOMPARE(book.creates(), 1);
        QCOMPARE(listsOf(m_host), lists);
        QCOMPARE(keeper->attempt().has_value(), attemptKept);
        QCOMPARE(keeper->seenOrders(12)->readIds, QStringList{QStringLiteral("790")});
        if (outcome.startsWith(QStringLiteral("R-812")))
            QCOMPARE(keeper->seenOrders(12)->bookedIds, QStringList{QStringLiteral("812")});
        QCOMPARE(*m_host.requests().first().json, js("{'action':'order','type':'list','org_id':'17','session_id':12}"));
    }

    // A host that books the order after the till's first look: that look finds nothing and
    // says so; the next press looks again and sends nothing. Once booked, the order is offered,
    // never taken by itself: after "not found yet" it may be another till's sale of the same
    // content. "Send again" looks first too, and the cashier chooses it. One order, whatever the
    // presses.
    void aSlowHostLeavesOneOrder()
    {
        m_host.setKeepAlive(true);
        testkit::FakeOrderBook book(m_host);
        book.setCreate(testkit::FakeOrderBook::Create::BookLate);
        const auto keeper = keeperOfNoTab();
        QCOMPARE(press(place(lampOrder(), keeper)), QStringLiteral("not found yet"));
        QCOMPARE(press(place(lampOrder(), keeper)), QStringLiteral("not found yet"));
        book.bookLate();
        QCOMPARE(press(api::WriteRoutine::sendAgain(client::orderWrite(lampOrder(), keeper))), QStringLiteral("ask 812"));
        const api::Outcome<client::PlacedOrder> chosen = api::WriteRoutine::choose(client::orderWrite(lampOrder(), keeper), book.orders().first());
        QCOMPARE(chosen.value->receiptText(0), QStringLiteral("R-812"));
        m_host.setKeepAlive(false);
        QCOMPARE(book.creates(), 1);
        QCOMPARE(book.orders().size(), 1);
        QVERIFY(!keeper->attempt());
    }

    // An answer without "order_id" is no answer: the order is looked for against the read made just
    // before it went out, and the booked order joins those seen, so that the next sale of the same
    // lamp, lost before the host booked it, is never shown booked under the first one's number.
    void anOrderAnsweredWithoutItsIdIsLookedFor()
    {
        m_host.setKeepAlive(true);
        testkit::FakeOrderBook book(m_host);
        book.setAnswersWithoutId(true);
        const auto keeper = keeperOfNoTab();
        QCOMPARE(press(place(lampOrder(), keeper)), QStringLiteral("R-812 found"));
        QCOMPARE(keeper->seenOrders(12)->bookedIds, QStringList{QStringLiteral("812")});
        book.setCreate(testkit::FakeOrderBook::Create::LoseOrder);
        QCOMPARE(press(place(lampOrder(), keeper)), QStringLiteral("not found yet"));
        QCOMPARE(book.creates(), 2);
        m_host.setKeepAlive(false);
    }

    // An attempt kept with the sale (a checkout left, or the program restarted): a press reads
    // the session's orders and sends nothing, whatever it finds. While they cannot be read
    // nothing is decided. Sending again looks first, and never takes the orders the cashier said
    // are not this sale.
    void aKeptAttemptOnlyLooks()
    {
        testkit::FakeOrderBook book(m_host);
        const auto keeper = keeperOfNoTab();
        keeper->setSessionOrdersRead(12, {}, QDateTime::currentDateTime().addSecs(-60));
        keeper->keepAttempt(pos::OrderAttempt::sending(lampOrder(), QDateTime::currentDateTime().addSecs(-30)));

        book.setListFails(true);
        QCOMPARE(press(place(lampOrder(), keeper)), QStringLiteral("unknown"));
        book.setListFails(false);
        QCOMPARE(press(place(lampOrder(), keeper)), QStringLiteral("not found yet"));
        // A vase of the same total is no lamp; two lamp sales since are the cashier's to choose.
        book.hold(testkit::FakeOrderBook::saleOf(819, 85.0, QDateTime::currentDateTime(), QStringLiteral("Vase"), QString()));
        book.hold(testkit::FakeOrderBook::saleOf(820, 85.0, QDateTime::currentDateTime(), QStringLiteral("Lamp"), QString()));
        book.hold(testkit::FakeOrderBook::saleOf(821, 85.0, QDateTime::currentDateTime(), QStringLiteral("Lamp"), QString()));
        const api::Outcome<client::PlacedOrder> asked = testkit::await(place(lampOrder(), keeper));
        QCOMPARE(asked.candidates.size(), size_t(2));
        QCOMPARE(book.creates(), 0);
        QVERIFY(keeper->attempt());
        api::WriteRoutine::noneOfThese(client::orderWrite(lampOrder(), keeper), asked.candidates);
        QCOMPARE(keeper->attempt()->notThisSale, (QStringList{QStringLiteral("820"), QStringLiteral("821")}));

        // Sent again and refused: the first attempt, which may still arrive, stays unresolved.
        const QDateTime firstSent = keeper->attempt()->sentAt;
        book.setCreate(testkit::FakeOrderBook::Create::Refuse);
        QCOMPARE(press(api::WriteRoutine::sendAgain(client::orderWrite(lampOrder(), keeper))), QStringLiteral("Exception: Session is closed"));
        QCOMPARE(keeper->attempt()->sentAt, firstSent);

        book.setCreate(testkit::FakeOrderBook::Create::Answer);
        QCOMPARE(press(api::WriteRoutine::sendAgain(client::orderWrite(lampOrder(), keeper))), QStringLiteral("R-812"));
        QCOMPARE(book.creates(), 2);
        QVERIFY(!keeper->attempt());
        QCOMPARE(*m_host.requests().last().json, lampOrder());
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
        const std::optional<pos::PosSession> created = testkit::sent(client::sessionCreateWrite(QStringLiteral(" POS-2"), centsOf(7500)));
        QCOMPARE(created->id, 31);
        QCOMPARE(m_host.requests().last().body,
                 qb("{'action':'session','type':'create','org_id':'17','pos_id':' POS-2','cash_float':75.0}"));
        answer(QStringLiteral("/pointofsale/session"), ScriptedReply::json(400, js("{'message':'Till already open'}")));
        QCOMPARE(testkit::sendWrite(client::sessionCreateWrite(QStringLiteral("POS-2"), centsOf(0))),
                 QStringLiteral("Exception: Till already open"));
        answer(QStringLiteral("/pointofsale/session"), ScriptedReply::json(500, js("{}")));
        QCOMPARE(testkit::sendWrite(client::sessionCloseWrite(12)), QStringLiteral("Exception: Failed to close session"));
        QCOMPARE(m_host.requests().last().body, qb("{'action':'session','type':'close','org_id':'17','session_id':12}"));
    }
};

TARVEL_TEST(PosCheckoutClientTest)
#include "tst_pos_checkout_client.moc"
