// The payment requests against the fake host, in the host's own reply shapes: each body's keys in
// order with ids as they came, how refusals read, and the payments list with unreadable entries.
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "testkit/WriteOutcomes.h"

#include "api/accounting/Payments.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::js;
using testkit::qb;
using testkit::ScriptedReply;
namespace acc = api::accounting;

namespace {
// Registering, allocating, unreconciling and reading the history all post to this one path. Only
// the keys in the body tell them apart.
const QString kRegister = QStringLiteral("/accounting/registerpayment");
const QString kEntries = QStringLiteral("/accounting/journals/entries");

// Bodies are compared as serialised bytes, so a changed key order, or a number sent as text, fails
// the test.
QByteArray text(const Json &body) { return json::dump(body); }
} // namespace

// Each test scripts a reply on the shared fake host, makes a client call, then checks the recorded
// request body and the value or failure text that came back. init() runs before each test and
// renews the session, the preferences and the host, so tests may change any of these freely. Body
// builders are also called directly with a made-up session where no request is needed.
class PaymentsClientTest : public QObject {
    Q_OBJECT

    testkit::FakeApiHost m_host;

    // Needs at least one request recorded for the path, since last() on an empty list is not
    // allowed. Call it after the client call has finished.
    QByteArray lastBody(const QString &path) { return m_host.requests(path).last().body; }
    // The host is reset before the reply is set, so one test can call this several times to switch
    // from one reply to the next.
    void answer(const QString &path, const ScriptedReply &reply)
    {
        m_host.reset();
        m_host.reply(path, reply);
    }
    // A registration reads the history before it goes out: that read is answered empty, and the
    // write itself with `reply`.
    void answerRegistration(const ScriptedReply &reply)
    {
        m_host.reset();
        // The handler runs long after this method has returned, so it holds its own copy of the
        // reply.
        m_host.handle(kRegister, [reply](const testkit::RecordedRequest &r) {
            // History reads and writes share the path, so the body's get_history key decides. A
            // request without a JSON body is treated as an empty object and gets the scripted
            // reply.
            if (r.json.value_or(Json::object()).contains("get_history"))
                return ScriptedReply::json(200, js("{'unattachedpayments':[],'attachedpayments':[]}"));
            return reply;
        });
    }

private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-7"), QStringLiteral("ann@example.com"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        // Set again for each test because paymentListUserFallsBackToTheUsername removes it.
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void registrationForAnInvoice()
    {
        acc::NewPayment p;
        // Ids keep the JSON type they came with: 12 goes out as a number and "3" as text, which
        // the body below checks.
        p.invoiceId = Id::fromJson(Json(12));
        p.journalId = Id::fromJson(Json("3"));
        // Dereferencing needs a successful parse, which a literal like this one gives.
        p.amount = *Money::parse(u"150.5");
        p.direction = QStringLiteral("inbound");
        p.partnerId = Id::fromJson(Json(4));
        // The blanks around the memo and after the date are there on purpose: both must be trimmed
        // in the body that is sent.
        p.memo = QStringLiteral("  INV-12 ");
        p.dateTime = QStringLiteral("2024-03-05 14:30 ");
        answerRegistration(ScriptedReply::json(200, js("{}")));
        // The reply holds no message, so the client's own success text is used.
        QCOMPARE(testkit::sent(acc::registrationWrite(p)), QStringLiteral("Payment registered successfully"));
        // The last request is the write, because the history read goes out before it. An invoice
        // id sets pay_invoice and clears pay_partner, and 150.5 is sent as a number.
        QCOMPARE(lastBody(kRegister),
                 qb("{'org_id':'9','userid':'u1','pay_invoice':true,'pay_partner':false,'invoiceid':12,'journalid':'3',"
                    "'paymentamount':150.5,'paymentstate':'inbound','partner_id':4,'paymentmemo':'INV-12',"
                    "'paymentdatetime':'2024-03-05 14:30','paytradeaccount':null}"));
    }

    void registrationForAPartner()
    {
        acc::NewPayment p;
        p.journalId = Id::fromJson(Json(2));
        // 2000 cents is written as 20.0, since the amount goes out in currency units as a JSON
        // floating-point number.
        p.amount = Money::fromCents(2000);
        p.direction = QStringLiteral("outbound");
        p.partnerId = Id::fromJson(Json("77"));
        p.memo = QStringLiteral("SUPP.PAY.77");
        p.dateTime = QStringLiteral("2024-03-05 09:00");
        // Without an invoice id the flags swap and the invoice id is sent as empty text, not null.
        // An empty session likewise gives empty text and does not drop its keys.
        QCOMPARE(text(acc::registrationBody(api::Session{"", ""}, p)),
                 qb("{'org_id':'','userid':'','pay_invoice':false,'pay_partner':true,'invoiceid':'','journalid':2,"
                    "'paymentamount':20.0,'paymentstate':'outbound','partner_id':'77','paymentmemo':'SUPP.PAY.77',"
                    "'paymentdatetime':'2024-03-05 09:00','paytradeaccount':null}"));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("action");  // 0 register, 1 allocate, 2 unreconcile
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        // A 500 whose body is the host's JSON still counts as a clear refusal, so its message is
        // shown and no search of the history follows.
        QTest::newRow("register 500 with message") << 0 << ScriptedReply::json(500, js("{'message':'Journal locked'}"))
                                                   << "Exception: Journal locked";
        QTest::newRow("register 400 bare") << 0 << ScriptedReply::json(400, js("{}")) << "Exception: Failed to register payment";
        // A proxy's page says nothing of the payment: it is looked for in the history.
        QTest::newRow("register behind a 502") << 0 << ScriptedReply::raw(502, "<html/>") << "not found yet";
        // An allocation has no refusal text of its own: without a message it uses the same one as
        // a registration.
        QTest::newRow("allocate refused") << 1 << ScriptedReply::json(400, js("{}")) << "Exception: Failed to register payment";
        QTest::newRow("unreconcile refused") << 2 << ScriptedReply::json(400, js("{'message':'Already open'}"))
                                             << "Exception: Already open";
        QTest::newRow("unreconcile bare") << 2 << ScriptedReply::json(500, js("{}")) << "Exception: Failed to unreconcile payment";
    }
    void refusals()
    {
        QFETCH(int, action);
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        // Used for all three actions because a registration reads the history first. The same
        // empty history is what makes the 502 row end in "not found yet".
        answerRegistration(reply);
        // The payment can be blank, since only the treatment of the reply is being tested.
        if (action == 0)
            QCOMPARE(testkit::sendWrite(acc::registrationWrite(acc::NewPayment{})), text);
        else if (action == 1)
            QCOMPARE(testkit::sendWrite(acc::allocationWrite(Id(), Id(), Id::fromJson(Json(3)), QString(), Id())), text);
        else
            QCOMPARE(testkit::sendWrite(acc::unreconcileWrite(5, Id(), Id())), text);
    }

    void historyReadsBothLists()
    {
        // A list that is null reads as empty, while the other list is still taken from the same
        // reply.
        answer(kRegister, ScriptedReply::json(200, js("{'unattachedpayments':[{'id':30,'journalname':'Bank','journalcredit':'40'}],"
                                                      "'attachedpayments':null}")));
        const acc::PaymentHistory history = testkit::await(acc::loadHistory(Id::fromJson(Json(4)), Id()));
        // The history request carries no userid, and an id that is not given is sent as empty
        // text.
        QCOMPARE(lastBody(kRegister), qb("{'org_id':'9','get_history':true,'partner_id':4,'invoiceid':''}"));
        QCOMPARE(history.unattached.size(), 1);
        QVERIFY(history.attached.isEmpty());

        // A refused history is a failure, never an empty one.
        answer(kRegister, ScriptedReply::json(403, js("{'message':'no'}")));
        QCOMPARE(testkit::failureText(acc::loadHistory(Id(), Id::fromJson(Json(12)))), QStringLiteral("Exception: no"));
        answer(kRegister, ScriptedReply::json(500, js("{}")));
        // Without a message from the host the failure falls back to the client's own words.
        QCOMPARE(testkit::failureText(acc::loadHistory(Id(), Id::fromJson(Json(12)))), QStringLiteral("Exception: Failed to load payments"));
    }

    void allocationAndUnreconcileBodies()
    {
        const api::Session s{"9", "u1"};
        // Here a missing journal id is sent as null, unlike the empty text used for a missing
        // invoice in a registration. An empty direction becomes "inbound".
        QCOMPARE(text(acc::allocationBody(s, Id::fromJson(Json(12)), Id(), Id::fromJson(Json("30")), QString())),
                 qb("{'org_id':'9','userid':'u1','allocate_payment':true,'invoiceid':12,'journalid':null,"
                    "'paymentjournalid':'30','paymentstate':'inbound'}"));
        QCOMPARE(text(acc::unreconcileBody(s, 55)), qb("{'org_id':'9','userid':'u1','unreconcile':true,'journalentry':55}"));
        answer(kRegister, ScriptedReply::json(200, js("{'message':'Detached'}")));
        // A message in a successful reply takes the place of the client's default text.
        QCOMPARE(testkit::sent(acc::unreconcileWrite(55, Id(), Id())), QStringLiteral("Detached"));
    }

    void paymentListSkipsUnreadableEntries()
    {
        // Three entries are sent and only the first is usable. The second looks complete, but its
        // id is the floating-point value 7.0.
        answer(kEntries, ScriptedReply::json(200, js("{'entries':[{'journalname':'Bank','journalreference':'PAY-1',"
                                                     "'journaldate':'2024-03-05','id':7,'debit':0,'credit':25.5},"
                                                     "{'journalname':'Cash','journaldate':'2024-03-05','id':7.0,'debit':1,'credit':0},"
                                                     "3]}")));
        const acc::PaymentList list = testkit::await(acc::loadPayments(QStringLiteral("  pay "), QStringLiteral("supplier")));
        // The search text is trimmed, so "  pay " goes out as "pay".
        QCOMPARE(lastBody(kEntries), qb("{'org_id':'9','search_key':'pay','userid':'u1','paymenttype':'supplier'}"));
        QCOMPARE(list.entries.size(), 1);
        const JournalEntry payment = JournalEntry::fromJson(list.entries[0]);
        QCOMPARE(payment.id, qint64(7));
        // The debit is 0, so the credit of 25.5 is the amount: 2550 cents.
        QCOMPARE(payment.amount().cents(), 2550);
        QCOMPARE(list.unreadable, 2);  // 7.0 is no whole id; 3 is no entry
    }

    void paymentListUserFallsBackToTheUsername()
    {
        // With no stored user id the request must carry the user name of the session that init()
        // signed in.
        Preferences::instance().remove(QStringLiteral("userid"));
        answer(kEntries, ScriptedReply::json(200, js("{'entries':[]}")));
        testkit::await(acc::loadPayments(QString(), QStringLiteral("customer")));
        QCOMPARE(lastBody(kEntries), qb("{'org_id':'9','search_key':'','userid':'ann@example.com','paymenttype':'customer'}"));
    }

    void paymentListFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        // The body alone would be a valid empty list. The status decides, so a refusal is never
        // shown as "no payments".
        QTest::newRow("refused") << ScriptedReply::json(500, js("{'entries':[]}"));
        QTest::newRow("no entries") << ScriptedReply::json(200, js("{}"));
        QTest::newRow("entries null") << ScriptedReply::json(200, js("{'entries':null}"));
        QTest::newRow("entries not a list") << ScriptedReply::json(200, js("{'entries':{}}"));
        // An array at the top level is refused too: the entries must sit under their key in an
        // object.
        QTest::newRow("a list") << ScriptedReply::json(200, js("[]"));
        QTest::newRow("html") << ScriptedReply::raw(200, "<html/>");
    }
    void paymentListFailures()
    {
        QFETCH(ScriptedReply, reply);
        answer(kEntries, reply);
        // Only the presence of a failure is checked, so the wording may change without breaking
        // these rows.
        QVERIFY(!testkit::failureText(acc::loadPayments(QString(), QStringLiteral("customer"))).isEmpty());
    }
};

TARVEL_TEST(PaymentsClientTest)
#include "tst_payments_client.moc"
