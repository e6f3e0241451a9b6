// The invoice editor's client against the fake host: the load, the header save and the partner
// picker's read, with their bodies in order and their failures.
#include "testkit/WriteOutcomes.h"
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "api/invoicing/Invoices.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::ScriptedReply;
using testkit::qb;
using testkit::js;
namespace api_inv = api::invoicing;

// Checks the invoice editor's three exchanges with the host: loading a document, saving its
// header, and reading partners for the picker. Loading and saving work in two steps, a builder
// that makes the body and a call that posts it, so the tests can check the body alone or together
// with the reply. A saved invoice comes back as a record in the same form as a loaded one. Reads
// fail with a plain error, while a save whose answer is unclear ends as unresolved. The session,
// the preferences and the host are reset before each test.
class InvoicingClientTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-3"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    // The prefix follows from the type: 'invoiceout' gives 'INV-' and 'creditin' gives 'RTS-'.
    // Empty ids go out as empty text and not as null, as 'partner' and 'id' show in the first
    // body.
    void loadSendsTheTypeAndPrefixAndReadsTheDocument()
    {
        m_host.reply(QStringLiteral("/invoicing/getinvoice"),
                     ScriptedReply::json(200, js("{'invoice':{'id':57,'invoicenumber':'INV-0057'}}")));
        const Json body = api_inv::loadBody(api::Session::current(), Id(), QStringLiteral("2024-05-10"), Id(),
                                            QStringLiteral("invoiceout"));
        const invoicing::InvoiceRecord invoice = testkit::await(api_inv::loadInvoice(body));
        QCOMPARE(m_host.requests().first().body,
                 qb("{'org_id':'9','partner':'','invoicedatetime':'2024-05-10','userid':'u1','id':'',"
                    "'invoicetype':'invoiceout','invoice_prefix':'INV-'}"));
        QCOMPARE(m_host.requests().first().header("Authorization"), QByteArray("Bearer tok-3"));
        QCOMPARE(invoice.id.toJson(), Json(57));
        QCOMPARE(invoice.number, QStringLiteral("INV-0057"));
        // The record keeps the reply's invoice map beside the fields it reads out.
        QCOMPARE(invoice.raw, js("{'id':57,'invoicenumber':'INV-0057'}"));
        // Ids go out as they came: a number as the number, a text as the text.
        QCOMPARE(json::dump(api_inv::loadBody(api::Session::current(), Id::fromJson(Json(12)), QString(),
                                              Id::fromJson(Json("9")), QStringLiteral("creditin"))),
                 qb("{'org_id':'9','partner':12,'invoicedatetime':'','userid':'u1','id':'9','invoicetype':'creditin',"
                    "'invoice_prefix':'RTS-'}"));
    }

    // A load changes nothing, so an unreadable reply is a plain error here; the same page of HTML
    // leaves a save unresolved.
    void loadFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << ScriptedReply::json(500, js("{'message':'down'}")) << "Exception: down";
        QTest::newRow("html") << ScriptedReply::raw(200, "<html/>") << "Exception: The reply is not JSON";
    }
    void loadFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        m_host.reply(QStringLiteral("/invoicing/getinvoice"), reply);
        QCOMPARE(testkit::failureText(api_inv::loadInvoice(Json::object())), text);
    }

    // A list where the invoice's map should be does not fail the load. The record comes back with
    // an empty map, so a caller cannot take a completed load as proof that a document was found.
    void loadWithoutInvoiceGivesAnEmptyMap()
    {
        m_host.reply(QStringLiteral("/invoicing/getinvoice"), ScriptedReply::json(200, js("{'invoice':[1]}")));
        QCOMPARE(testkit::await(api_inv::loadInvoice(Json::object())).raw, Json::object());
    }

    // Follows a filled header into the body. The partner map is reduced to its id 12, the invoice
    // id goes out under both 'id' and 'invoiceid', and the date goes out under both
    // 'invoicedatetime' and 'invoicedate'. The shipping address is left unset to show that an
    // empty value still gets its key.
    void saveSendsTheHeaderInOrderWithTwoDecimalTotals()
    {
        invoicing::InvoiceHeader header;
        header.type = QStringLiteral("invoicein");
        header.invoiceId = Id::fromJson(Json(57));
        header.status = QStringLiteral("draft");
        header.number = QStringLiteral("ORD-57");
        header.partner = js("{'id':12,'partnername':'Karoo'}");
        header.billingAddressId = QStringLiteral("3");
        header.date = QStringLiteral("2024-01-31");
        header.reference = QStringLiteral("PO 8");
        header.due = QStringLiteral("2024-03-01");
        header.terms = QStringLiteral("NET30");
        header.comments = QStringLiteral("Thanks");
        header.account = QStringLiteral("2");
        header.journal = QStringLiteral("12");
        header.tradeAccount = QStringLiteral("4");
        invoicing::Totals totals;
        // Amounts are held in cents and written with two decimals: 1250 becomes '12.50' and 13
        // becomes '0.13'. The body's total is their sum, 1263 cents, or '12.63'.
        totals.subtotal = Money::fromCents(1250);
        totals.tax = Money::fromCents(13);
        const Json body = api_inv::saveBody(api::Session::current(), header, totals);
        // The count makes a key added or lost stand out before the long text comparison below.
        QCOMPARE(testkit::keysOf(body).size(), 23);
        QCOMPARE(json::dump(body),
                 qb("{'partner':12,'billing_address_id':'3','shipping_address_id':'','org_id':'9','id':57,"
                    "'invoicedatetime':'2024-01-31','invoicereference':'PO 8','userid':'u1','invoiceid':57,"
                    "'invoicenumber':'ORD-57','invoiceterms':'NET30','comments':'Thanks','subtotal':'12.50',"
                    "'tax_amount':'0.13','invoicetotal':'12.63','invoicedate':'2024-01-31','invoicedue':'2024-03-01',"
                    "'invoicetype':'invoicein','invoicetatus':'draft','chartofaccounts':'2','invoicejournal':'12',"
                    "'tradeaccount':'4','save':true}"));

        // A header without values still has to give a body. Joining the three texts checks at once
        // that they are empty, whereas the total of nothing is '0.00' and not empty.
        const Json empty = api_inv::saveBody(api::Session::current(), invoicing::InvoiceHeader{}, invoicing::Totals{});
        QCOMPARE(json::str(empty, "partner") + json::str(empty, "id") + json::str(empty, "invoiceterms"), QString());
        QCOMPARE(json::str(empty, "invoicetotal"), QStringLiteral("0.00"));

        m_host.reply(QStringLiteral("/invoicing/getinvoice/"),
                     ScriptedReply::json(200, js("{'invoice':{'id':57,'invoicestatus':'sent'},'message':'ok'}")));
        const invoicing::InvoiceRecord saved = testkit::sent(api_inv::saveInvoiceWrite(body));
        // The status is optional in the record, so the expected value is wrapped to match.
        QCOMPARE(saved.status, std::optional<QString>(QStringLiteral("sent")));
        // The save's path ends in a slash and the load's does not. A reply scripted for the save
        // has to use the exact form.
        QCOMPARE(m_host.requests().first().path, QStringLiteral("/invoicing/getinvoice/"));
        // The write posts the body it was given, with no key added or moved.
        QCOMPARE(m_host.requests().first().body, json::dump(body));
    }

    // The two unclear answers end differently: a 200 in JSON without an invoice is "booked", while
    // a reply that is not JSON is "unknown". A 500 counts as a refusal and gets the save's
    // fallback text.
    void saveFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("500 without message") << ScriptedReply::json(500, Json::object()) << "Exception: Failed to save invoice";
        // Answers that say nothing of the save: it is looked for among the invoices.
        QTest::newRow("no invoice") << ScriptedReply::json(200, js("{'message':'saved'}"))
                                    << "Exception: the write is unresolved: booked";
        QTest::newRow("html") << ScriptedReply::raw(200, "<html/>") << "Exception: the write is unresolved: unknown";
    }
    void saveFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        m_host.reply(QStringLiteral("/invoicing/getinvoice/"), reply);
        QCOMPARE(testkit::failureText(testkit::sending(api_inv::saveInvoiceWrite(Json::object()))), text);
    }

    // The document's type decides which partners are asked for: the two types ending in 'in' ask
    // for suppliers, the two ending in 'out' for customers. With no type the picker asks for
    // customers.
    void pickerAsksForTheDocumentsKindWithTheTextAsTyped_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("filter");
        QTest::newRow("invoicein") << "invoicein" << "supplier";
        QTest::newRow("creditin") << "creditin" << "supplier";
        QTest::newRow("invoiceout") << "invoiceout" << "customer";
        QTest::newRow("creditout") << "creditout" << "customer";
        QTest::newRow("no type") << "" << "customer";
    }
    void pickerAsksForTheDocumentsKindWithTheTextAsTyped()
    {
        QFETCH(QString, type);
        QFETCH(QString, filter);
        m_host.reply(QStringLiteral("/crm/partners"),
                     ScriptedReply::json(200, js("{'partners':[{'id':1,'partnername':'A','extra':[1]},{'id':2}]}")));
        const std::vector<Json> rows = testkit::await(api_inv::loadPickerPartners(QStringLiteral(" ac "), type));
        // The second partner has an id and no name, and still counts as a row. The first keeps its
        // 'extra' field, so rows pass through whole.
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(json::dump(rows.front()), qb("{'id':1,'partnername':'A','extra':[1]}"));
        // The text is joined by hand because the filter changes from row to row. It is written
        // with single quotes and turned into JSON in the next step. The search keeps its spaces, '
        // ac ', unlike the searches in the invoice list and the product picker.
        QByteArray expected = "{'org_id':'9','search_key':' ac ','filter':'" + filter.toLatin1() + "','userid':'u1','withvariants':false}";
        QCOMPARE(m_host.requests().first().body, expected.replace('\'', '"'));
    }

    // The picker does not pass on the host's message: 'db' is replaced by a fixed text, and a 200
    // with a message but no list is an unexpected reply.
    void pickerFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("500 with message") << ScriptedReply::json(500, js("{'message':'db'}")) << "Exception: Failed to load partners";
        QTest::newRow("no list") << ScriptedReply::json(200, js("{'partners':{}}")) << "Exception: Unexpected reply from the server";
        QTest::newRow("a message alone") << ScriptedReply::json(200, js("{'message':'Server busy'}")) << "Exception: Unexpected reply from the server";
        // One unusable entry fails the whole read and is counted in the error. The good partner
        // beside it is not returned, unlike the invoice list's rows, which are handed over with a
        // count.
        QTest::newRow("an entry that is no record") << ScriptedReply::json(200, js("{'partners':[{'id':1},'junk']}"))
                                                    << "Exception: 1 of the list's entries could not be read";
        // Being JSON is checked ahead of the status: an HTML page with a 500 reports the
        // unreadable reply and not the failed load.
        QTest::newRow("html 500") << ScriptedReply::raw(500, "<html/>") << "Exception: The reply is not JSON";
    }
    void pickerFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        m_host.reply(QStringLiteral("/crm/partners"), reply);
        // Empty search and type are enough here, since the outcome depends on the scripted reply.
        QCOMPARE(testkit::failureText(api_inv::loadPickerPartners(QString(), QString())), text);
    }

private:
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(InvoicingClientTest)

#include "tst_invoicing_client.moc"
