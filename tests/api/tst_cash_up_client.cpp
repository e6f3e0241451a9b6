// The cash-up's requests against the fake host: what the screen opens with (in its order, each
// step standing alone), the completion body, the start and completion sent once with a re-read of
// the session when the answer never came, and the receipt sent by text message or e-mail.
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/MoneyText.h"
#include "testkit/TestRegistry.h"
#include "testkit/WriteOutcomes.h"
#include "api/pos/CashUp.h"
#include "api/pos/Receipts.h"
#include "core/Preferences.h"
#include "core/pos/PosConfig.h"

#include <QTest>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;
namespace client = api::pos;

namespace {
// Each path is used twice in a test: to script the reply and to pick out the requests the host
// recorded there. Both uses must name the same text, or the assertion looks at an empty list.
const QString kCuCashUp = QStringLiteral("/pointofsale/cashup");
const QString kCuSession = QStringLiteral("/pointofsale/session");
const QString kCuManager = QStringLiteral("/pointofsale/manager");
const QString kCuConfig = QStringLiteral("/pointofsale/config");
const QString kCuOrders = QStringLiteral("/pointofsale/order");
} // namespace

// A test scripts replies by path, runs one client call to its end with await, sendWrite or sent,
// then checks both the value returned and what the host recorded. The host is one member shared by
// the whole class, so requests left from one test would spoil the first() and size() checks of the
// next if init did not reset it.
class CashUpClientTest : public QObject {
    Q_OBJECT
    testkit::FakeApiHost m_host;

    // Sets a standing reply: the lambda keeps its own copy and ignores the request, so the path
    // answers alike however often it is asked. Calling this again for the same path replaces the
    // reply, which refusalsSayWhy relies on.
    void answer(const QString &path, const ScriptedReply &reply)
    {
        m_host.handle(path, [reply](const testkit::RecordedRequest &) { return reply; });
    }

private slots:
    // QtTest runs this before each test and again before each data row. If the QVERIFY fails, that
    // test is not run. The org_id stored here is the '9' expected in the request bodies below.
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-pos"), QStringLiteral("ann@example.com"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        QVERIFY(m_host.start());
        m_host.reset();
        // The unanswered-write test turns keep-alive on for itself, so it has to be put back here
        // or the setting would carry into the tests that follow.
        m_host.setKeepAlive(false);
    }

    void openingReadsLevelSessionDenominationsOrdersInOrder()
    {
        answer(kCuManager, ScriptedReply::json(200, js("{'is_manager':true}")));
        answer(kCuSession, ScriptedReply::json(200, js("{'session':{'id':12,'total_cash':'1500.50','cashup_pos_status':'in_progress'}}")));
        // The values are a number, a text and a fraction on purpose: all three must be read, and
        // 100 must come first although the host listed 20 before it.
        answer(kCuConfig, ScriptedReply::json(200, js("{'config':{'cash_denominations':[20,'100',0.5]}}")));
        answer(kCuOrders, ScriptedReply::json(200, js("{'orders':[{'id':7,'total':'45.5','pos_status':'completed'}]}")));
        const client::CashUpLoad load = testkit::await(client::loadCashUp(12));
        QVERIFY(load.manager);
        // The session is kept as the host sent it, so the total is still the text 1500.50 and has
        // not been turned into an amount.
        QCOMPARE(json::str(*load.session, "total_cash"), QStringLiteral("1500.50"));
        QCOMPARE(load.denominations.size(), 3);
        QCOMPARE(load.denominations.first().value, Money::fromCents(10000));
        QCOMPARE(load.orders.size(), 1);

        // Called without a path, requests() gives what all paths received in order of arrival, so
        // the type members show the sequence: manager, session, configuration, orders.
        QStringList order;
        for (const testkit::RecordedRequest &r : m_host.requests())
            order << json::str(*r.json, "type");
        QCOMPARE(order, (QStringList{"check_level", "get", "get", "list"}));
        // The whole body is compared as bytes, so key order counts, and so does the kind of value:
        // org_id travels as text while session_id travels as a number.
        QCOMPARE(m_host.requests(kCuSession).first().body, qb("{'action':'session','type':'get','org_id':'9','session_id':12}"));
        QCOMPARE(m_host.requests(kCuOrders).first().body, qb("{'action':'order','type':'list','org_id':'9','session_id':12}"));
    }

    // Each step that fails leaves its part as it was, and the next still runs.
    void openingSurvivesFailedSteps_data()
    {
        QTest::addColumn<ScriptedReply>("config");
        // The expected count tells two outcomes apart. A 500 is an answer, and leaves no
        // denominations; a dropped connection or a body that cannot be parsed is no usable answer,
        // and the client puts in its own ten.
        QTest::addColumn<int>("denominations");
        QTest::newRow("configuration refused: nothing to count by") << ScriptedReply::json(500, js("{}")) << 0;
        QTest::newRow("configuration not answered: the standard drawer") << ScriptedReply::dropped() << 10;
        QTest::newRow("configuration not JSON: the standard drawer") << ScriptedReply::raw(200, "<html>") << 10;
    }
    void openingSurvivesFailedSteps()
    {
        QFETCH(ScriptedReply, config);
        QFETCH(int, denominations);
        // Each of the four steps goes wrong in a different way: a flag of the wrong kind, a 403,
        // the configuration of the data row, and a 200 whose body is not JSON.
        answer(kCuManager, ScriptedReply::json(200, js("{'is_manager':'yes'}")));  // not a flag: not a manager
        answer(kCuSession, ScriptedReply::json(403, js("{'message':'no'}")));
        answer(kCuConfig, config);
        answer(kCuOrders, ScriptedReply::raw(200, "oops"));
        const client::CashUpLoad load = testkit::await(client::loadCashUp(12));
        QVERIFY(!load.manager);
        QVERIFY(!load.session);
        QCOMPARE(load.denominations.size(), denominations);
        QVERIFY(load.orders.isEmpty());
        // An empty order list would look the same if the step had been skipped. The recorded
        // request shows that it ran after the earlier failures.
        QCOMPARE(m_host.requests(kCuOrders).size(), 1);
    }

    void completionBodyKeepsItsKeyOrder()
    {
        pos::CashUp c;
        c.expectedCash = Money::fromCents(20000);
        // Counted cash comes from these pairs: 2 x 100.00 + 0 x 50.00 + 3 x 0.50 = 201.50. The
        // pair with a count of zero adds nothing but is still sent.
        c.denominations = {{Money::fromCents(10000), 2}, {Money::fromCents(5000), 0}, {Money::fromCents(50), 3}};
        c.addMoneyOut(Money::fromCents(500), QStringLiteral("milk"));
        answer(kCuCashUp, ScriptedReply::json(200, js("{}")));
        // The last argument becomes force_close in the body. The variance also follows from the
        // figures above: 201.50 counted less 200.00 expected is 1.50, and less the 5.00 paid out
        // it is -3.50.
        QCOMPARE(testkit::sendWrite(client::cashUpCompleteWrite(12, c, true)), QStringLiteral("answered"));
        QCOMPARE(m_host.requests(kCuCashUp).first().body,
                 qb("{'action':'cashup','type':'complete','org_id':'9','session_id':12,'expected_cash':200.0,"
                    "'counted_cash':201.5,'money_in':0.0,'money_out':5.0,'money_in_memo':'','money_out_memo':'milk',"
                    "'variance':-3.5,'force_close':true,'denominations':[{'value':100.0,'count':2},"
                    "{'value':50.0,'count':0},{'value':0.5,'count':3}],'use_manual_amount':false}"));
    }

    // A refusal shows the host's own message when the body has one; otherwise the client supplies
    // a sentence that differs for each operation.
    void refusalsSayWhy()
    {
        answer(kCuCashUp, ScriptedReply::json(400, js("{'message':'Counted cash is required'}")));
        QCOMPARE(testkit::sendWrite(client::cashUpCompleteWrite(12, pos::CashUp(), false)),
                 QStringLiteral("Exception: Counted cash is required"));
        answer(kCuCashUp, ScriptedReply::json(500, js("{}")));
        // The 500 set just above stays in force for this start and the restart after it, so the
        // differing texts can come only from the client.
        QCOMPARE(testkit::sendWrite(client::cashUpStartWrite(12)), QStringLiteral("Exception: Failed to initiate cash up"));
        QCOMPARE(testkit::sendWrite(client::cashUpRestartWrite(12)), QStringLiteral("Exception: Failed to restart cash up"));
        // Recalculating is sent to the session path, not the cash-up path, so the refusal has to
        // be scripted there.
        answer(kCuSession, ScriptedReply::json(500, js("{}")));
        QCOMPARE(testkit::sendWrite(client::recalculateWrite(12)), QStringLiteral("Exception: Failed to recalculate totals"));
        // A start refused once is looked for before it goes again (the host may have taken it
        // and failed after): the session reads open, so it goes.
        answer(kCuSession, ScriptedReply::json(200, js("{'session':{'id':12,'cashup_pos_status':'open'}}")));
        // Both replies must be in place before the next call, which first reads the session and
        // then posts the start. The expected text is the message of this 200 body, handed back by
        // sent().
        answer(kCuCashUp, ScriptedReply::json(200, js("{'message':'Cash up already in progress'}")));
        QCOMPARE(testkit::sent(client::cashUpStartWrite(12)), QStringLiteral("Cash up already in progress"));
    }

    // An unanswered start or completion reaches the host once; the session then says whether it
    // was taken, and a session that cannot be read decides nothing.
    void unansweredWritesAreCheckedNotResent_data()
    {
        // The type picks which write is sent, status is what the session reports when it is read
        // afterwards, and told is the outcome the caller gets. A row without a status makes that
        // read fail with a 500.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("told");
        QTest::newRow("completion taken") << "complete" << "completed" << "done";
        // The same status has opposite meanings for the two writes: in_progress proves that a
        // start was taken, but shows that a completion was not.
        QTest::newRow("completion not taken") << "complete" << "in_progress" << "not done";
        QTest::newRow("start taken") << "initiate" << "in_progress" << "done";
        QTest::newRow("start not taken") << "initiate" << "open" << "not done";
        QTest::newRow("completion, the session unreadable") << "complete" << "" << "unknown";
    }
    void unansweredWritesAreCheckedNotResent()
    {
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(QString, told);
        // A reply dropped on a kept-alive connection must not lead to a second request either, so
        // this test overrides the setting made in init.
        m_host.setKeepAlive(true);
        m_host.reply(kCuCashUp, ScriptedReply::dropped());
        Json session = js("{'session':{'id':12}}");
        session["session"]["cashup_pos_status"] = status.toStdString();
        answer(kCuSession, status.isEmpty() ? ScriptedReply::json(500, js("{}")) : ScriptedReply::json(200, session));
        const QString result = type == QLatin1String("complete") ? testkit::sendWrite(client::cashUpCompleteWrite(12, pos::CashUp(), false))
                                                                 : testkit::sendWrite(client::cashUpStartWrite(12));
        QCOMPARE(result, told);
        // One cash-up request shows that the write was not repeated, and one session request shows
        // that a single read settled the outcome. Both counts also hold when that read fails.
        QCOMPARE(m_host.requests(kCuCashUp).size(), 1);
        QCOMPARE(m_host.requests(kCuSession).size(), 1);
    }

    void receiptSentByTextOrMail_data()
    {
        QTest::addColumn<bool>("sms");
        QTest::addColumn<ScriptedReply>("reply");
        // Success needs a good status and a true flag under the key of the channel used. An sms
        // result says nothing about an e-mail, and a 500 outweighs a body that claims success.
        QTest::addColumn<bool>("sent");
        QTest::newRow("sms sent") << true << ScriptedReply::json(200, js("{'results':{'sms':{'success':true}}}")) << true;
        QTest::newRow("sms not sent") << true << ScriptedReply::json(200, js("{'results':{'sms':{'success':false}}}")) << false;
        QTest::newRow("email under the wrong key") << false << ScriptedReply::json(200, js("{'results':{'sms':{'success':true}}}")) << false;
        QTest::newRow("email sent") << false << ScriptedReply::json(200, js("{'results':{'email':{'success':true}}}")) << true;
        QTest::newRow("email refused") << false << ScriptedReply::json(500, js("{'results':{'email':{'success':true}}}")) << false;
    }
    void receiptSentByTextOrMail()
    {
        QFETCH(bool, sms);
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, sent);
        answer(QStringLiteral("/pointofsale/printer"), reply);
        const auto channel = sms ? client::ReceiptChannel::Sms : client::ReceiptChannel::Email;
        // The recipient passes through untouched: the leading space reaches the host, and the same
        // phone text is accepted for the e-mail channel. The channel decides only whether the last
        // key is phone or email.
        QCOMPARE(testkit::sent(client::receiptWrite(channel, 812, QStringLiteral(" +27 82 555 0101"))), sent);
        const QByteArray body = m_host.requests(QStringLiteral("/pointofsale/printer")).first().body;
        QCOMPARE(body, sms ? qb("{'action':'printer','type':'send_receipt','org_id':'9','order_id':812,'phone':' +27 82 555 0101'}")
                           : qb("{'action':'printer','type':'send_receipt','org_id':'9','order_id':812,'email':' +27 82 555 0101'}"));
    }
};

// The moc include has to come after the class, because a Q_OBJECT class declared in a .cpp file
// gets its meta-object code from there.
TARVEL_TEST(CashUpClientTest)
#include "tst_cash_up_client.moc"
