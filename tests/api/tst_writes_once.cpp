// Writes reach the host once. The host keeps its connections alive, as a real one does, and drops
// the connection after reading a write's body: Qt would resend a request that may be repeated on
// the reused connection, and the host would book it twice. Every write must arrive once and fail
// with the "no answer" text; reads may still be resent. A write whose answer does not come in
// time once it went out is the same unknown outcome: never a time-out that invites a retry.
#include "testkit/DirectWrites.h"
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TcpSink.h"
#include "testkit/TestRegistry.h"
#include "testkit/WriteOutcomes.h"
#include "api/ApiCall.h"
#include "api/accounting/Banking.h"
#include "api/accounting/ChartTemplates.h"
#include "api/accounting/Reconciliation.h"
#include "api/accounting/Payments.h"
#include "api/inventory/Products.h"
#include "api/inventory/StockMovement.h"
#include "api/invoicing/InvoiceActions.h"
#include "api/invoicing/InvoiceLines.h"
#include "api/invoicing/Invoices.h"
#include "api/organisation/OrganisationWizard.h"
#include "api/pos/Acquirers.h"
#include "api/pos/Configuration.h"
#include "api/pos/Orders.h"
#include "api/pos/Requests.h"
#include "api/pos/Restaurant.h"
#include "api/sales/Quotations.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::ScriptedReply;
using testkit::js;

namespace {
// A write as a test starts it: what it came to ("no failure", the failure's text, or for a write
// sent through the write routine the word of its outcome).
using Write = std::function<QCoro::Task<QString>()>;

template <typename T>
QCoro::Task<QString> ignoring(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        co_return errorText(e);
    }
    co_return QStringLiteral("no failure");
}

template <typename T>
QCoro::Task<QString> routed(api::Write<T> write)
{
    try {
        const api::Outcome<T> outcome = co_await api::WriteRoutine::send(std::move(write));
        co_return testkit::toldWord(outcome.told);
    } catch (const std::exception &e) {
        co_return errorText(e);
    }
}

const QString kNoAnswer = QStringLiteral("The connection dropped before the server answered; check before trying again");

// How the answer fails to come back.
enum class Unanswered { Dropped, TimedOut };

// Every write is tried both ways.
void addWrite(const char *name, const QString &path, const Write &write)
{
    QTest::addRow("%s / dropped", name) << path << write << Unanswered::Dropped;
    QTest::addRow("%s / timed out", name) << path << write << Unanswered::TimedOut;
}
} // namespace

Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(Unanswered)

class WritesOnceTest : public QObject {
    Q_OBJECT

    // A request answered on a kept-alive connection, so the next request reuses it: a drop on a
    // fresh connection is not what Qt resends.
    void warmConnection()
    {
        m_host.reply(QStringLiteral("/warm"), ScriptedReply::json(200, js("{}")));
        testkit::await(api::postRaw(QStringLiteral("/warm"), Json::object(), api::Repeatable));
    }

    // The body of the write among the requests to its path: the first that is not a read.
    static QByteArray writeBody(const QList<testkit::RecordedRequest> &requests)
    {
        for (const testkit::RecordedRequest &r : requests) {
            const QString type = r.json ? json::str(*r.json, "type") : QString();
            if (type != QLatin1String("list") && type != QLatin1String("get") && !(r.json && r.json->contains("get_moves")))
                return r.body;
        }
        return requests.isEmpty() ? QByteArray() : requests.first().body;
    }

    // What the write came to, its answer dropped or held until its time runs out.
    QString outcomeOf(const Write &write, Unanswered how)
    {
        if (how == Unanswered::Dropped)
            return testkit::await(write());
        // The limit runs out once the host holds the write, however slow the machine is.
        auto pending = write();
        // Writes only: some writes first read what they send (the e-mail its document's link).
        if (m_host.timeOutOnceSent(Http::SentRequests::Writes) != 1) {
            QTest::qFail("the write was never held", __FILE__, __LINE__);
            return QString();
        }
        return testkit::await(std::move(pending));
    }

    // The write's connection drops after the host read it, or the host holds it until its time
    // runs out: it must arrive once and fail as "no answer", even though a second copy would be
    // answered.
    void arrivesOnce(const QString &path, const Write &write, Unanswered how)
    {
        // The e-mail first reads the document's public link.
        m_host.reply(QStringLiteral("/sales/getinvoice"), ScriptedReply::json(200, js("{'url':'https://x.test/a.pdf'}")));
        warmConnection();
        // The write's first copy is dropped or held; should a second copy go out, it would be
        // answered: the caller would see a success. Reads on the same path (a write routine's look)
        // are answered with nothing they can use.
        const auto copies = std::make_shared<int>(0);
        m_host.handle(path, [how, copies](const testkit::RecordedRequest &r) {
            const QString type = r.json ? json::str(*r.json, "type") : QString();
            if (type == QLatin1String("list") || type == QLatin1String("get"))
                return ScriptedReply::json(200, js("{}"));
            if ((*copies)++ == 0)
                return how == Unanswered::Dropped ? ScriptedReply::dropped() : ScriptedReply::held();
            return ScriptedReply::json(200, js("{'message':'ok','company':{'id':5},'line':{'id':1}}"));
        });
        m_how = how;
        const QString result = outcomeOf(write, how);
        // Never told as answered: a write sent directly fails as no answer, and one sent through
        // the write routine is looked for (what the look finds is the routine's own tests' matter).
        QVERIFY2(result == kNoAnswer || (result != QLatin1String("answered") && result != QLatin1String("no failure")
                                         && !result.startsWith(QLatin1String("Exception"))),
                 qPrintable(result));
        // The write's body arrived once; the reads of the look may go to the same path.
        int arrivals = 0;
        const QList<testkit::RecordedRequest> requests = m_host.requests(path);
        for (const testkit::RecordedRequest &r : requests)
            arrivals += r.body == writeBody(requests);
        QCOMPARE(arrivals, 1);
    }

private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-1"), QStringLiteral("ann@example.com"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("3"));
        QVERIFY(m_host.start());
        m_host.reset();
        m_host.setKeepAlive(true);
    }

    void cleanup() { m_host.setKeepAlive(false); }

    void aWriteWhoseConnectionDropsArrivesOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Write>("write");
        QTest::addColumn<Unanswered>("how");
        namespace inv = api::invoicing;
        const Json document = js("{'id':12,'invoicetype':'invoiceout','invoicenumber':'INV-12','partner':{'id':4}}");
        addWrite("invoice save", QStringLiteral("/invoicing/getinvoice/"), Write([] { return routed(inv::saveInvoiceWrite(js("{'invoicetype':'invoiceout'}"))); }));
        addWrite("status action", QStringLiteral("/invoicing/getinvoice"), Write([document] {
            return routed(inv::refundWrite(document, QStringLiteral("x"), QStringLiteral("Failed")));
        }));
        addWrite("line add", QStringLiteral("/invoicing/addline"), Write([] { return routed(inv::addLineWrite(js("{'product_id':4}"), {})); }));
        addWrite("line change", QStringLiteral("/invoicing/addline"), Write([] { return routed(inv::changeLineWrite(js("{'line_item':{'id':4}}"), {})); }));
        addWrite("line remove", QStringLiteral("/invoicing/addline"), Write([] { return routed(inv::removeLineWrite(js("{'line_item':{'id':4}}"), {})); }));
        addWrite("stock adjustment", QStringLiteral("/inventory/ops/getdata"), Write([] {
            inventory::StockLocation location;
            location.id = Id::fromJson(Json(1));
            return routed(api::inventory::adjustmentWrite(QStringLiteral("4"), location, {{QStringLiteral("7"), 2}}));
        }));
        addWrite("stock movement", QStringLiteral("/inventory/ops/getdata"), Write([this] {
            // The moves listed before it goes out are read on the same path: the host lists none.
            m_host.handle(QStringLiteral("/inventory/ops/getdata"), [this, writes = std::make_shared<int>(0)](const testkit::RecordedRequest &r) {
                if (r.json && r.json->contains("get_moves"))
                    return ScriptedReply::json(200, js("{'data':[],'summary':{}}"));
                if (++*writes > 1)
                    return ScriptedReply::json(200, js("{'message':'ok'}"));
                return m_how == Unanswered::Dropped ? ScriptedReply::dropped() : ScriptedReply::held();
            });
            return routed(api::inventory::movementWrite(js("{'invoice_moves':{'invoicetype':'stockcount','invoice_number':'SC1','products':[]}}")));
        }));
        addWrite("organisation create", QStringLiteral("/organisation/create"), Write([] {
            return routed(api::organisation::createWrite(QStringLiteral("Acme"), QStringLiteral("a@b.test")));
        }));
        const Json quotation = js("{'id':31,'quotenumber':'Q-31','partner':{'id':4}}");
        addWrite("quotation status", QStringLiteral("/sales/orderdetail/"), Write([quotation] {
            return routed(api::sales::statusWrite(quotation, api::sales::StatusChange::Confirm, QStringLiteral("Failed")));
        }));
        addWrite("quotation invoiced in its editor", QStringLiteral("/sales/orderdetail/"), Write([quotation] {
            return routed(api::sales::statusWrite(quotation, api::sales::StatusChange::Invoiced, QStringLiteral("Failed")));
        }));
        addWrite("quotation to invoice", QStringLiteral("/invoicing/getinvoice"), Write([quotation] {
            return routed(api::sales::conversionWrite(quotation, false));
        }));
        addWrite("pos refund", QStringLiteral("/pointofsale/refund"), Write([] { return routed(api::pos::refundWrite(Id::fromJson(Json(812)))); }));
        addWrite("acquirer settings", QStringLiteral("/pointofsale"), Write([] {
            return routed(api::pos::acquirerSaveWrite(pos::AcquirerTemplate::fromJson(js("{'name':'yoco'}")), js("{'api_key':'k'}")));
        }));
        addWrite("document e-mail", QStringLiteral("/crm/sendemail/"), Write([document] {
            return routed(inv::mailWrite(document, {QStringLiteral("c@d.test"), QStringLiteral("S"), QStringLiteral("M")}));
        }));
    }

    void aWriteWhoseConnectionDropsArrivesOnce()
    {
        QFETCH(QString, path);
        QFETCH(Write, write);
        QFETCH(Unanswered, how);
        arrivesOnce(path, write, how);
    }

    // The accounting writes, each through the write routine. Those that create read what they
    // join before going out, on the write's own path: the host answers every read, and drops (or
    // holds) the first write; a second copy would be answered.
    void anAccountingWriteArrivesOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Write>("write");
        QTest::addColumn<Unanswered>("how");
        namespace acc = api::accounting;
        const Id account = Id::fromJson(Json(3));
        addWrite("payment registration", QStringLiteral("/accounting/registerpayment"), Write([] {
            acc::NewPayment payment;
            payment.invoiceId = Id::fromJson(Json(12));
            payment.amount = Money::fromCents(15050);
            return routed(acc::registrationWrite(payment));
        }));
        addWrite("payment allocation", QStringLiteral("/accounting/registerpayment"), Write([] {
            return routed(acc::allocationWrite(Id::fromJson(Json(12)), Id(), Id::fromJson(Json(30)), QStringLiteral("inbound"), Id()));
        }));
        addWrite("payment unreconcile", QStringLiteral("/accounting/registerpayment"),
                 Write([] { return routed(acc::unreconcileWrite(55, Id(), Id::fromJson(Json(12)))); }));
        addWrite("statement import", QStringLiteral("/accounting/banking/"), Write([account] {
            return routed(acc::importWrite(account, acc::importBodyStart(account) + R"({"meta":{},"transactions":[{"TRNAMT":"5"}]}})",
                                           js("{'transaction_count':1}")));
        }));
        addWrite("bank transaction", QStringLiteral("/accounting/banking/"), Write([account] {
            return routed(acc::createTransactionWrite(account, {QStringLiteral("Fee"), Money::fromCents(500), QDate(2024, 1, 2),
                                                                QStringLiteral("debit"), Id()}));
        }));
        addWrite("bank account", QStringLiteral("/accounting/banking"), Write([] { return routed(acc::createAccountWrite({QStringLiteral("Main")})); }));
        addWrite("bank statement", QStringLiteral("/accounting/banking/"), Write([account] {
            return routed(acc::createStatementWrite(account, {QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("0"), QStringLiteral("10")}));
        }));
        addWrite("bank account saved", QStringLiteral("/accounting/banking/"),
                 Write([account] { return routed(acc::saveAccountWrite(account, {QStringLiteral("Main")})); }));
        addWrite("bank account deleted", QStringLiteral("/accounting/banking/"), Write([account] { return routed(acc::deleteAccountWrite(account)); }));
        addWrite("bank feed linked", QStringLiteral("/accounting/banking/"), Write([account] { return routed(acc::linkWrite(account)); }));
        addWrite("journal template", QStringLiteral("/accounting/submit-journal/"),
                 Write([] { return routed(acc::templateWrite(acc::TemplateKind::Journals, js("{'id':2}"))); }));
        addWrite("tax template", QStringLiteral("/accounting/submit-taxes/"),
                 Write([] { return routed(acc::templateWrite(acc::TemplateKind::Taxes, js("{'id':3}"))); }));
        addWrite("chart applied", QStringLiteral("/accounting/submit-coa/"),
                 Write([] { return routed(acc::chartWrite(js("{'country_code':'ZA'}"), js("{'id':1}"), std::nullopt)); }));
        addWrite("bank transaction reconciled", QStringLiteral("/accounting/banking/"), Write([] {
            accounting::Reconciliation match;
            match.setPartner(js("{'id':12}"));
            return routed(acc::validationWrite(match, Json(102), QStringLiteral("Not reconciled")));
        }));
        addWrite("accounting defaults", QStringLiteral("/organisation/update/info"),
                 Write([] { return routed(acc::defaultsWrite(js("{'currency':'ZAR'}"))); }));
    }

    void anAccountingWriteArrivesOnce()
    {
        QFETCH(QString, path);
        QFETCH(Write, write);
        QFETCH(Unanswered, how);
        const auto isRead = [](const Json &body) {
            const QString action = json::str(body, "action");
            return body.contains("get_history") || action == u"list_accounts" || action == u"detailed_bank"
                || action == u"detailed_transaction";
        };
        auto writes = std::make_shared<int>(0);
        m_host.handle(path, [isRead, writes, how](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            if (isRead(body))
                return ScriptedReply::json(200, js("{'unattachedpayments':[],'attachedpayments':[],"
                                                   "'data':{'account':{},'accounts':[],'statements':[],'transactions':[]}}"));
            if (++*writes == 1)
                return how == Unanswered::Dropped ? ScriptedReply::dropped() : ScriptedReply::held();
            return ScriptedReply::json(200, js("{'message':'ok'}"));
        });
        warmConnection();
        m_how = how;
        const QString result = outcomeOf(write, how);
        QVERIFY2(result != QLatin1String("answered") && !result.startsWith(QLatin1String("Exception")), qPrintable(result));
        QCOMPARE(*writes, 1);
    }

    // Every point-of-sale operation that books or changes something: an order, a session, a
    // payment, a refund, a cash-up, the configuration.
    void aPointOfSaleWriteArrivesOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Write>("write");
        QTest::addColumn<Unanswered>("how");
        const auto posWrite = [](const char *action, const char *type) {
            return Write([action, type] {
                return ignoring(api::pos::post(testkit::DirectWrites::key(), api::pos::envelope(api::Session::current(), action, type), {}));
            });
        };
        addWrite("order", QStringLiteral("/pointofsale/order"), posWrite("order", "create"));
        addWrite("session open", QStringLiteral("/pointofsale/session"), posWrite("session", "create"));
        addWrite("session close", QStringLiteral("/pointofsale/session"), posWrite("session", "close"));
        addWrite("session totals", QStringLiteral("/pointofsale/session"), posWrite("session", "recalculate"));
        addWrite("refund", QStringLiteral("/pointofsale/refund"), posWrite("refund", ""));
        addWrite("cash-up", QStringLiteral("/pointofsale/cashup"), posWrite("cashup", "complete"));
        addWrite("receipt sent", QStringLiteral("/pointofsale/printer"), posWrite("printer", "send_receipt"));
        addWrite("acquirer", QStringLiteral("/pointofsale"), posWrite("payment", "configure_acquirer"));
        addWrite("voucher used", QStringLiteral("/pointofsale"), posWrite("voucher", "redeem"));
        addWrite("configuration", QStringLiteral("/pointofsale/config"), Write([] { return routed(api::pos::configSaveWrite(pos::PosConfig())); }));
        const api::pos::TableDraft table{QStringLiteral("Table 3"), Json(1), 4, QStringLiteral("available")};
        addWrite("floor layout", QStringLiteral("/pointofsale/table"), Write([] { return routed(api::pos::layoutWrite(Json(1), Json::array())); }));
        addWrite("table create", QStringLiteral("/pointofsale/table"), Write([table] { return routed(api::pos::tableCreateWrite(table)); }));
        addWrite("table update", QStringLiteral("/pointofsale/table"), Write([table] { return routed(api::pos::tableUpdateWrite(table, Json(7))); }));
        addWrite("table delete", QStringLiteral("/pointofsale/table"), Write([] { return routed(api::pos::tableDeleteWrite(Json(7), Json(1))); }));
    }

    void aPointOfSaleWriteArrivesOnce()
    {
        QFETCH(QString, path);
        QFETCH(Write, write);
        QFETCH(Unanswered, how);
        arrivesOnce(path, write, how);
    }

    void aReadIsResentOnADroppedConnection()
    {
        warmConnection();
        m_host.reply(QStringLiteral("/read"), ScriptedReply::dropped());
        m_host.reply(QStringLiteral("/read"), ScriptedReply::json(200, js("{'rows':[]}")));
        const HttpReply reply = testkit::await(api::postRaw(QStringLiteral("/read"), Json::object(), api::Repeatable));
        QCOMPARE(reply.status, 200);
        QCOMPARE(m_host.requests(QStringLiteral("/read")).size(), 2);
    }

    // The failure kind and how it is classed: the user checks before sending again.
    void noAnswerIsNotWorthABlindRetry()
    {
        warmConnection();
        m_host.reply(QStringLiteral("/pay"), ScriptedReply::dropped());
        try {
            testkit::await(api::post(testkit::DirectWrites::key(), QStringLiteral("/pay"), Json::object(), {}));
            QFAIL("a dropped write must fail");
        } catch (const api::ApiError &e) {
            QCOMPARE(e.kind(), api::Failure::NoAnswer);
            QVERIFY(!e.isTransport());
            QCOMPARE(errorText(e), kNoAnswer);
        }
    }

    // A write that never reached the host (nothing listens) is an ordinary network failure.
    void aWriteThatNeverLeftIsANetworkFailure()
    {
        const quint16 port = testkit::refusingPort();
        HttpRequest request = Http::jsonPost(QUrl(QStringLiteral("http://127.0.0.1:%1/pay").arg(port)), Json::object());
        try {
            testkit::await(Http::send(request));
            QFAIL("nothing listens");
        } catch (const NoAnswerError &) {
            QFAIL("nothing was sent, so nothing can have been booked");
        } catch (const PlatformError &) {
        }
    }

private:
    Unanswered m_how = Unanswered::Dropped;  // how the write under test goes unanswered
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(WritesOnceTest)

#include "tst_writes_once.moc"
