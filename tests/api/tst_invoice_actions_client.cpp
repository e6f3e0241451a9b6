// The invoice actions' client against the fake host: the action bodies in their key order, the
// refusals, the line fetch, the two link requests, the download and the e-mail.
#include "testkit/WriteOutcomes.h"
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/FailureText.h"
#include "testkit/TestRegistry.h"
#include "api/invoicing/InvoiceActions.h"
#include "api/invoicing/InvoiceList.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>
#include <QUrlQuery>

using testkit::ScriptedReply;
using testkit::qb;
using testkit::js;
namespace inv_actions = api::invoicing;

namespace {

// Checks what the invoice actions post and how they read the answers, by comparing exact JSON text
// with what the builders and a fake host produce. Body tests call the builders directly with a
// session; the others script a reply on the shared host, await the client call, then inspect the
// recorded requests. Failures are compared as text, so a refusal, an unreadable reply and an
// unresolved write stay distinct. The session, the preferences and the host are set up anew before
// each test, and the expected values rest on that setup. The row below has a value under each of
// the list's header names, so a refund can be built from it without gaps.
const char *const kOpenRow = "{'id':41,'invoicenumber':'INV-0041','invoicetype':'invoiceout','invoicestatus':'open',"
                             "'partner':{'id':5,'partnername':'Acme'},'invoicedatetime':'2024-05-01',"
                             "'invoicereference':'PO 7','invoiceterms':'NET30','invoicedue':'2024-05-31',"
                             "'invoicetotal':'115.00','subtotal':'100.00','tax_amount':'15.00'}";
} // namespace

// The order inside a host test matters: the reply is scripted before the call is awaited, and
// requests are read afterwards. Where one test covers several exchanges it resets the host between
// them, so that first() finds the newest exchange and not an older one.
class InvoiceActionsClientTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. The values set here reappear
    // in the expectations: 'tok-7' in the Authorization header, '9' as the organisation and 'u1'
    // as the user. Changing one means changing the expected bodies too.
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-7"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        // The same host object serves the whole class, so start() has to succeed again on later
        // runs of init. The reset that follows drops replies and requests left by the previous
        // test.
        QVERIFY(m_host.start());
        m_host.reset();
    }

    // The flag's name becomes the last key of the body, with the value true. Comparing dumped text
    // rather than parsed values also pins the key order and the type of the id.
    void flagAndDeleteBodies()
    {
        const api::Session session = api::Session::current();
        const Json doc = js("{'id':41,'invoicenumber':'INV-0041'}");
        QCOMPARE(json::dump(inv_actions::flagBody(session, doc, "validate_invoice")),
                 qb("{'org_id':'9','userid':'u1','id':41,'validate_invoice':true}"));
        // An id held as text stays text: '41' goes out in quotes here, while the number 41 above
        // goes out bare.
        QCOMPARE(json::dump(inv_actions::flagBody(session, js("{'id':'41'}"), "cancel_invoice")),
                 qb("{'org_id':'9','userid':'u1','id':'41','cancel_invoice':true}"));
        // The delete names the user under 'myuser', where the flag bodies use 'userid'.
        QCOMPARE(json::dump(api::invoicing::deleteBody(session, Id::fromJson(json::at(doc, "id")))), qb("{'org_id':'9','myuser':'u1','id':41,'delete':true}"));
    }

    // Both bodies translate a document's header into the host's keys: 'invoicedatetime' becomes
    // 'invoice_date', 'invoicedue' becomes 'due_date', and the partner map shrinks to its id, here
    // 5. The refund reason is trimmed, so "  damaged\n" goes out as 'damaged'. The type picks the
    // refund's prefix: 'invoiceout' gives "REF-".
    void refundAndDuplicateCarryTheHeader()
    {
        const api::Session session = api::Session::current();
        // A list row: the header read under the documents' own names.
        QCOMPARE(json::dump(inv_actions::refundBody(session, js(kOpenRow), QStringLiteral("  damaged\n"))),
                 qb("{'org_id':'9','userid':'u1','id':41,'refund_invoice':true,'refund_reason':'damaged','partner':5,"
                    "'invoice_date':'2024-05-01','subtotal':'100.00','tax_amount':'15.00','invoice_reference':'PO 7',"
                    "'invoice_terms':'NET30','due_date':'2024-05-31','invoice_total':'115.00','invoicetype':'invoiceout',"
                    "'invoice_prefix':'REF-'}"));
        // The editor's map: the host's own keys win; a supplier bill gets "RTS-"; a value missing
        // under both names goes as "".
        const Json editor = js("{'id':8,'invoicetype':'invoicein','partner':{'id':'p2'},'invoice_date':'2024-06-02',"
                               "'invoicedatetime':'stale','invoice_total':'50.00'}");
        const Json credit = inv_actions::refundBody(session, editor, QStringLiteral("x"));
        QCOMPARE(json::str(credit, "invoice_prefix"), QStringLiteral("RTS-"));
        // The map holds both 'invoice_date' and 'invoicedatetime'. The value 'stale' would show up
        // here if the lookup order were turned round.
        QCOMPARE(json::str(credit, "invoice_date"), QStringLiteral("2024-06-02"));
        QCOMPARE(json::at(credit, "due_date"), Json(""));
        // The duplicate carries the same header as the refund but has neither a reason nor a
        // prefix. The partner's id is text in this map, so it goes out as 'p2' in quotes.
        QCOMPARE(json::dump(inv_actions::duplicateBody(session, editor)),
                 qb("{'org_id':'9','userid':'u1','id':8,'duplicate_invoice':true,'partner':'p2','invoice_date':'2024-06-02',"
                    "'subtotal':'','tax_amount':'','invoice_reference':'','invoice_terms':'','due_date':'',"
                    "'invoice_total':'50.00','invoicetype':'invoicein'}"));
        // Capitals count for the menu but not for the prefix.
        QCOMPARE(json::str(inv_actions::refundBody(session, js("{'id':1,'invoicetype':'InvoiceOut','partner':{}}"), "r"),
                           "invoice_prefix"),
                 QStringLiteral("RTS-"));
        // Without a partner map nothing can be built, so nothing is sent.
        try {
            // A missing partner differs from an empty one: the case above passes 'partner':{} and
            // still gets a body, while here the builder throws.
            inv_actions::duplicateBody(session, js("{'id':1}"));
            QFAIL("built without a partner");
        } catch (const std::exception &e) {
            QCOMPARE(errorText(e), QStringLiteral("Exception: The document has no partner"));
        }
    }

    // One outcome column covers success and failure. Success reads as the message, a bar and the
    // dumped invoice, such as Done|{"id":99}; failure reads as the error text.
    void actionReplies_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("success with message and invoice")
            << ScriptedReply::json(200, js("{'message':'Done','invoice':{'id':99}}")) << "Done|{\"id\":99}";
        // Neither field is required for success: a missing message reads as empty text and a
        // missing invoice as null, which gives "|null".
        QTest::newRow("success without message") << ScriptedReply::json(200, js("{}")) << "|null";
        QTest::newRow("refused with message") << ScriptedReply::json(400, js("{'message':'M'}")) << "Exception: M";
        // Without a message from the host, the text is the one the caller handed to flagWrite.
        QTest::newRow("refused without message") << ScriptedReply::json(400, js("{}")) << "Exception: Error cancelling invoice";
        // A 200 that is not JSON says nothing of what the host did: the status is read again.
        QTest::newRow("html") << ScriptedReply::raw(200, "<html/>") << "Exception: the write is unresolved: unknown";
    }
    // Awaiting the write either returns a reply or throws, and both ends are folded into one
    // string so that a single comparison serves all rows.
    void actionReplies()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, outcome);
        m_host.reply(QStringLiteral("/invoicing/getinvoice"), reply);
        QString got;
        try {
            const inv_actions::ActionReply r = testkit::await(
                testkit::sending(inv_actions::flagWrite(js("{'id':1}"), "cancel_invoice", QStringLiteral("Error cancelling invoice"))));
            got = r.message + u'|' + QString::fromUtf8(json::dump(r.invoice));
        } catch (const std::exception &e) {
            got = errorText(e);
        }
        QCOMPARE(got, outcome);
        // Checked for the refused and unreadable rows as well, since the token goes out before the
        // answer is known.
        QCOMPARE(m_host.requests().first().header("Authorization"), QByteArray("Bearer tok-7"));
    }

    // Covers three answers to the line fetch: an invoice with lines, one without an 'items' key,
    // and a refusal.
    void lineFetch()
    {
        m_host.reply(QStringLiteral("/invoicing/getinvoice"),
                     ScriptedReply::json(200, js("{'invoice':{'items':[{'product_id':3,'quantity':2}]}}")));
        const std::vector<Json> lines = testkit::await(inv_actions::fetchLines(Id::fromJson(Json(41))));
        // The fetch posts to the same path as the flag writes. What marks it as a read is that the
        // body has the id and no action flag.
        QCOMPARE(m_host.requests().first().body, qb("{'org_id':'9','userid':'u1','id':41}"));
        QCOMPARE(lines.size(), size_t(1));
        // The host sent the number 3; json::str gives it as text, so the comparison is with "3".
        QCOMPARE(json::str(lines.front(), "product_id"), QStringLiteral("3"));

        m_host.reset();
        m_host.reply(QStringLiteral("/invoicing/getinvoice"), ScriptedReply::json(200, js("{'invoice':{}}")));
        // An invoice without 'items' counts as having no lines and is not a failure.
        QVERIFY(testkit::await(inv_actions::fetchLines(Id::fromJson(Json(41)))).empty());
        m_host.reset();
        m_host.reply(QStringLiteral("/invoicing/getinvoice"), ScriptedReply::json(500, js("{'message':'gone'}")));
        QCOMPARE(testkit::failureText(inv_actions::fetchLines(Id::fromJson(Json(41)))), QStringLiteral("Exception: gone"));
    }

    // The number 'A&B+1' has to be percent-encoded: a bare & would start a new parameter, and a
    // bare + is commonly read as a space. It goes out as A%26B%2B1. The empty template argument
    // becomes 'default', and the language comes from the preference set at the top.
    void pdfLinkAsksWithTheDocumentAndTemplate()
    {
        Preferences::instance().setString(QStringLiteral("language"), QStringLiteral("fr"));
        m_host.reply(QStringLiteral("/documents/invoice/"), ScriptedReply::json(200, js("{'url':'https://files.test/a.pdf'}")));
        const QUrl url = testkit::await(inv_actions::pdfLink(js("{'id':41,'invoicenumber':'A&B+1'}"), QString(),
                                                             QStringLiteral("Failed to download PDF")));
        QCOMPARE(url, QUrl(QStringLiteral("https://files.test/a.pdf")));
        const testkit::RecordedRequest asked = m_host.requests().first();
        QCOMPARE(asked.method, QByteArray("GET"));
        QCOMPARE(asked.header("Authorization"), QByteArray("Bearer tok-7"));
        QCOMPARE(asked.query, QStringLiteral("id=41&invoice_number=A%26B%2B1&orgid=9&language=fr&invoice_template=default"));
    }

    // Covers refusals and replies whose status is fine but whose link cannot be used. The bare
    // refusal falls back to the text given by the caller.
    void pdfLinkFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << ScriptedReply::json(404, js("{'message':'No template'}")) << "Exception: No template";
        QTest::newRow("refused bare") << ScriptedReply::json(500, js("{}")) << "Exception: Failed to download PDF";
        // A link with a file scheme is treated like a missing one, so pdfLink gives the same error
        // for both and returns no address to download from.
        QTest::newRow("file link") << ScriptedReply::json(200, js("{'url':'file:///etc/passwd'}"))
                                   << "Exception: The reply has no document address";
        QTest::newRow("no url") << ScriptedReply::json(200, js("{}")) << "Exception: The reply has no document address";
    }
    void pdfLinkFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        m_host.reply(QStringLiteral("/documents/invoice/"), reply);
        QCOMPARE(testkit::failureText(inv_actions::pdfLink(js("{'id':1}"), QStringLiteral("classic"),
                                                      QStringLiteral("Failed to download PDF"))),
                 text);
    }

    // The bytes come back exactly as the host served them. The address is absolute, so the test
    // builds it from the fake host's own base URL.
    void downloadOnlyFromWebAddresses()
    {
        m_host.reply(QStringLiteral("/files/a.pdf"), ScriptedReply::raw(200, "%PDF-1.4 body", "application/pdf"));
        QCOMPARE(testkit::await(inv_actions::downloadDocument(QUrl(m_host.baseUrl() + QStringLiteral("/files/a.pdf")))),
                 QByteArray("%PDF-1.4 body"));
        // The download carries no token: the address is the host's to name.
        QVERIFY(m_host.requests().first().header("Authorization").isEmpty());
        // The download checks the scheme itself and does not lean on pdfLink having done so. Its
        // error text differs from pdfLink's, which tells the two checks apart.
        QCOMPARE(testkit::failureText(inv_actions::downloadDocument(QUrl(QStringLiteral("file:///etc/passwd")))),
                 QStringLiteral("Exception: The document address is not a web address"));
    }

    // Sending a mail takes two requests: one asks for the invoice's public link, the next posts
    // the mail with that link as its attachment. The cases below take the two steps through
    // success, a refusal, a server failure and an unreadable link reply.
    void mailFetchesThePublicLinkThenSends()
    {
        Preferences::instance().setString(QStringLiteral("email"), QStringLiteral("me@shop.test"));
        // The status is 404 on purpose: the link is still taken from the body. With both addresses
        // present, 'url' is used and 'share_link' is not.
        m_host.reply(QStringLiteral("/sales/getinvoice"),
                     ScriptedReply::json(404, js("{'url':'https://pub.test/i/7','share_link':'https://s.test/7'}")));
        m_host.reply(QStringLiteral("/crm/sendemail/"), ScriptedReply::json(200, js("{'message':'Queued'}")));
        const QString message = testkit::sent(inv_actions::mailWrite(
            js("{'id':7,'invoicenumber':'INV-0007'}"), {QStringLiteral(" a@b.test "), QStringLiteral("S"), QStringLiteral("M")}));
        QCOMPARE(message, QStringLiteral("Queued"));
        const testkit::RecordedRequest link = m_host.requests(QStringLiteral("/sales/getinvoice")).first();
        QCOMPARE(link.method, QByteArray("POST"));
        // The link request is a POST with an empty object; its parameters travel in the query
        // instead.
        QCOMPARE(link.body, QByteArray("{}"));
        // Expects 'en' with no language set in this test. The 'fr' stored by the PDF link test
        // must therefore not outlive init.
        QCOMPARE(link.query, QStringLiteral("id=7&invoice_number=INV-0007&orgid=9&language=en"));
        // The recipient keeps the spaces it was given, unlike the trimmed refund reason. The reply
        // address comes from the 'email' preference, and the user goes under 'user_id' here.
        QCOMPARE(m_host.requests(QStringLiteral("/crm/sendemail/")).first().body,
                 qb("{'org_id':'9','user_id':'u1','document_id':7,'to_email':' a@b.test ','subject':'S','message':'M',"
                    "'document_type':'invoice','reply_to':'me@shop.test','attachment_url':'https://pub.test/i/7'}"));

        // No public link: the attachment goes as null; a refusal fails the send.
        m_host.reset();
        m_host.reply(QStringLiteral("/sales/getinvoice"), ScriptedReply::json(200, js("{}")));
        // A 400 is a plain refusal, so its message reaches the caller. The 500 further down is
        // reported as unresolved and its message is not shown.
        m_host.reply(QStringLiteral("/crm/sendemail/"), ScriptedReply::json(400, js("{'message':'smtp down'}")));
        QCOMPARE(testkit::failureText(testkit::sending(inv_actions::mailWrite(js("{'id':7}"), {}))), QStringLiteral("Exception: smtp down"));
        QCOMPARE(json::at(*m_host.requests(QStringLiteral("/crm/sendemail/")).first().json, "attachment_url"), Json(nullptr));
        // A server's failure may come after the mail went: it may have been sent, and no read shows it.
        m_host.reset();
        m_host.reply(QStringLiteral("/sales/getinvoice"), ScriptedReply::json(200, js("{}")));
        m_host.reply(QStringLiteral("/crm/sendemail/"), ScriptedReply::json(500, js("{'message':'smtp timed out'}")));
        QCOMPARE(testkit::failureText(testkit::sending(inv_actions::mailWrite(js("{'id':7}"), {}))),
                 QStringLiteral("Exception: the write is unresolved: unknown"));
        api::WriteRoutine::notDone(inv_actions::mailWrite(js("{'id':7}"), {}));
        // A public link answered with a page of HTML fails before any mail is posted.
        m_host.reset();
        m_host.reply(QStringLiteral("/sales/getinvoice"), ScriptedReply::raw(200, "<html/>"));
        // The error is a plain one and not "unresolved", because the unreadable reply belongs to
        // the link request and the mail itself was not yet posted.
        QCOMPARE(testkit::failureText(testkit::sending(inv_actions::mailWrite(js("{'id':7}"), {}))), QStringLiteral("Exception: The reply is not JSON"));
        QVERIFY(m_host.requests(QStringLiteral("/crm/sendemail/")).isEmpty());
    }

private:
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(InvoiceActionsClientTest)

#include "tst_invoice_actions_client.moc"
