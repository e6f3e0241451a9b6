// The invoice list's requests against the fake host: the list body in order, its rows and its
// failures, and the delete of one document.
#include "testkit/WriteOutcomes.h"
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "api/invoicing/InvoiceList.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::ScriptedReply;
using testkit::qb;
using testkit::js;

// Checks how the invoice list is requested and read, and how one document is deleted, against a
// fake host. Each test scripts a reply, awaits the call and compares the posted JSON, the rows or
// the error text. The reading rules are strict: a list that is null counts as empty, but a missing
// or malformed one is an error. Entries that cannot be used are counted and not silently dropped.
// The tests share one host, which is reset before each of them along with the session and the
// preferences.
class InvoiceListClientTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-4"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    // The search ' abc ' goes out trimmed, and an empty invoice id goes out as null rather than as
    // empty text. The rows mix a text id with a numeric one to show that both kinds are accepted.
    void listSendsTheTypeTrimmedSearchAndNullId()
    {
        m_host.reply(QStringLiteral("/invoicing/listinvoices/"),
                     ScriptedReply::json(200, js("{'invoices':[{'id':'1','invoicenumber':'INV-1','invoicetype':'invoicein'},{'id':2,'invoicetype':'invoicein'}]}")));
        const std::vector<Json> rows = testkit::await(
            api::invoicing::loadInvoiceList(QStringLiteral(" abc "), QStringLiteral("invoicein"), QString()));
        // Pins that loading the list takes a single request.
        QCOMPARE(m_host.requests().size(), 1);
        QCOMPARE(m_host.requests().first().body,
                 qb("{'org_id':'9','search_key':'abc','userid':'u1','invoicetype':'invoicein','id':null}"));
        QCOMPARE(m_host.requests().first().header("Authorization"), QByteArray("Bearer tok-4"));
        QCOMPARE(rows.size(), size_t(2));
        // The second row's id is the number 2 in the reply and reads as the text "2" through
        // json::str.
        QCOMPARE(json::str(rows[1], "id"), QStringLiteral("2"));
        // With an invoice id the id goes out as text.
        QCOMPARE(json::dump(api::invoicing::listBody(api::Session::current(), QStringLiteral("u1"), QString(),
                                                     QStringLiteral("all"), QStringLiteral("42"))),
                 qb("{'org_id':'9','search_key':'','userid':'u1','invoicetype':'all','id':'42'}"));
    }

    // An explicit null is an answer, namely no invoices. A reply without the key is a failure, as
    // the "no list" row below shows.
    void aNullListIsEmpty()
    {
        m_host.reply(QStringLiteral("/invoicing/listinvoices/"), ScriptedReply::json(200, js("{'invoices':null}")));
        QVERIFY(testkit::await(api::invoicing::loadInvoiceList({}, QStringLiteral("invoiceout"), {})).empty());
    }

    // The first two rows are refusals, where the host's message wins over the fallback text. The
    // others are replies that cannot be read as a list, from a page of HTML to a text or an array
    // in the wrong place.
    void listFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused with message") << ScriptedReply::json(500, js("{'message':'down'}")) << "Exception: down";
        QTest::newRow("refused without") << ScriptedReply::json(403, js("{}")) << "Exception: Failed to load invoices";
        QTest::newRow("html") << ScriptedReply::raw(200, "<html/>") << "Exception: The reply is not JSON";
        QTest::newRow("not a list") << ScriptedReply::json(200, js("{'invoices':'x'}"))
                                    << "Exception: Unexpected reply from the server";
        // Here the array is the whole reply. The list is expected under 'invoices', so a bare
        // array is refused too.
        QTest::newRow("not an object") << ScriptedReply::json(200, js("[1]"))
                                       << "Exception: Unexpected reply from the server";
        // A reply that cannot be read never passes for no invoices, nor do rows vanish from it.
        QTest::newRow("no list") << ScriptedReply::json(200, js("{'status':'ok'}")) << "Exception: Unexpected reply from the server";
    }
    void listFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        m_host.reply(QStringLiteral("/invoicing/listinvoices/"), reply);
        QCOMPARE(testkit::failureText(api::invoicing::loadInvoiceList({}, QStringLiteral("invoiceout"), {})), text);
    }

    // A row that is no record never vanishes: the list page is told how many it could not read.
    void rowsThatAreNoRecordsAreCounted()
    {
        // Of the four entries just the first has both an id and a type. The number 7 is not a map,
        // the third entry lacks a type and the fourth lacks an id, which makes one row and three
        // unreadable.
        m_host.reply(QStringLiteral("/invoicing/listinvoices/"),
                     ScriptedReply::json(200, js("{'invoices':[{'id':1,'invoicetype':'invoiceout'},7,{'id':2},{'invoicetype':'invoiceout'}]}")));
        const api::RecordRows rows = testkit::await(api::invoicing::loadInvoiceRows({}, QStringLiteral("invoiceout"), {}));
        QCOMPARE(rows.rows.size(), size_t(1));
        QCOMPARE(rows.unreadable, 3);  // also the records without their id or type
    }

    // The write takes the whole row and picks out its id, keeping the number 15 as a number. The
    // user goes under 'myuser' in this body.
    void deleteSendsMyuserAndTheIdAsTheRowHasIt()
    {
        m_host.reply(QStringLiteral("/invoicing/getinvoice"), ScriptedReply::json(200, js("{'message':'Gone'}")));
        QCOMPARE(testkit::sent(api::invoicing::deleteWrite(js("{'id':15}"), QStringLiteral("Failed to delete invoice"))).message, QStringLiteral("Gone"));
        QCOMPARE(m_host.requests().first().body, qb("{'org_id':'9','myuser':'u1','id':15,'delete':true}"));

        m_host.reset();
        m_host.reply(QStringLiteral("/invoicing/getinvoice"), ScriptedReply::json(404, js("{}")));
        // The 404 has no message, so the caller's own text is what the user would read.
        QCOMPARE(testkit::failureText(testkit::sending(api::invoicing::deleteWrite(js("{'id':'15'}"), QStringLiteral("Failed to delete invoice")))), QStringLiteral("Exception: Failed to delete invoice"));
    }

private:
    // Shared by the whole class; replies and recorded requests stay on it until the next reset.
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(InvoiceListClientTest)

#include "tst_invoice_list_client.moc"
