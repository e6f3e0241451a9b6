// The quotation client against the fake host, answering in the shapes the host uses: the list
// with its keys and token, the action bodies in their key order, refusals, the line fetch, the
// conversion, the PDF link and the e-mail of a quotation.
#include "testkit/WriteOutcomes.h"
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "api/invoicing/InvoiceActions.h"
#include "api/sales/Quotations.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;

namespace {
// One quotation in loose single-quoted JSON, shared by the body tests and the conversion tests.
// Its amounts mix forms, subtotal as the text '100.00' and tax_amount as the number 15, so a body
// that converted either would fail the comparison. It has no terms and no expiry, which is why
// those keys come out as empty text in the expected bodies.
const char *const kSent = "{'id':31,'quotenumber':'Q-0031','quotestatus':'sent','partner':{'id':5,'partnername':'Acme'},"
                          "'quotedatetime':'2024-05-01T09:00:00','subtotal':'100.00','tax_amount':15,"
                          "'quotereference':'PO 7','quotetotal':'115.00'}";
} // namespace

// Queues scripted replies on a fake host by path, runs a client call to its end, then compares
// both what the call returned and what the host recorded. Bodies are compared as bytes, so key
// order and the difference between 31 and '31' count. The host, the signed-in session and the
// preferences outlive a single test, so init() puts them back before the next one. The pure body
// builders are called directly with a Session and need no reply. Replies queued on one path are
// used up in order, which ties the order of the calls in a test to the order of its replies.
class QuotationsClientTest : public QObject {
    Q_OBJECT
private slots:
    // Qt runs this before each test function and again before each row of a data-driven one. If
    // the host does not start, QVERIFY fails here and the test function itself is skipped.
    void init()
    {
        // The token reappears in the Authorization header, and the username is what the list
        // request falls back on when the userid preference is gone.
        testkit::freshSignedInSession(QStringLiteral("tok-7"), QStringLiteral("ann@example.com"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        QVERIFY(m_host.start());
        // Clears queued replies and recorded requests of the test before, so first() and isEmpty()
        // on the requests speak of the current test alone.
        m_host.reset();
    }

    void listSendsItsKeysAndToken()
    {
        // Five entries with two usable: Q-1 has a number and the second has a status. The text
        // 'junk', the entry with just an id and nested members, and the one whose total is an
        // object make up the 3 unreadable ones. The id may be a number or text.
        m_host.reply(QStringLiteral("/users/listquote/"),
                     ScriptedReply::json(200, js("{'quotes':[{'id':1,'quotenumber':'Q-1'},'junk',{'id':'2','quotestatus':'draft'},"
                                                 "{'id':3,'partner':{'id':5},'lines':[{'qty':1}]},{'quotetotal':{'amount':'5.00'}}]}")));
        // Answers the second call below. An empty list is a valid reply and gives no rows rather
        // than a failure.
        m_host.reply(QStringLiteral("/users/listquote/"), ScriptedReply::json(200, js("{'quotes':[]}")));
        // A record without a plain number, total, date or status (only an id and nested members)
        // would be a card of nothing and 0.00: it is counted with the entry that is no record.
        const api::RecordRows list = testkit::await(api::sales::loadQuotationList(QStringLiteral("  acme ")));
        QCOMPARE(list.rows.size(), size_t(2));
        QCOMPARE(list.unreadable, 3);
        const testkit::RecordedRequest sent = m_host.requests(QStringLiteral("/users/listquote/")).first();
        // The search text was given as '  acme ' and goes out trimmed. The organisation and user
        // come from the preferences set in init().
        QCOMPARE(sent.body, qb("{'org_id':'9','search_key':'acme','userid':'u1'}"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-7"));

        // Without the preference the user is named by the signed-in username.
        Preferences::instance().remove(QStringLiteral("userid"));
        QVERIFY(testkit::await(api::sales::loadQuotations(QString())).empty());
        // last() picks the second request, as the first one, sent with 'u1', is still recorded on
        // this path.
        QCOMPARE(json::str(*m_host.requests(QStringLiteral("/users/listquote/")).last().json, "userid"), QStringLiteral("ann@example.com"));
    }

    // An empty text column means that the load must fail but its wording is left open; the other
    // rows fix the exact text.
    void listFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << ScriptedReply::json(500, js("{'message':'down'}")) << "Exception: down";
        // Without a message in the refusal the client falls back on its own sentence, whatever the
        // status code.
        QTest::newRow("refused bare") << ScriptedReply::json(403, js("{}")) << "Exception: Failed to load quotations";
        QTest::newRow("html") << ScriptedReply::raw(200, "<html/>") << "Exception: The reply is not JSON";
        // A 200 with the wrong type under 'quotes' must count as a failure; taken as an empty list
        // it would tell the user there are no quotations.
        QTest::newRow("quotes not a list") << ScriptedReply::json(200, js("{'quotes':'none'}")) << "";
    }
    void listFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        m_host.reply(QStringLiteral("/users/listquote/"), reply);
        const QString failure = testkit::failureText(api::sales::loadQuotations(QString()));
        if (text.isEmpty())
            QVERIFY(!failure.isEmpty());
        else
            QCOMPARE(failure, text);
    }

    void actionBodiesSendTheQuotationAsItCame()
    {
        const api::Session session = api::Session::current();
        const Json q = js(kSent);
        // The partner map is reduced to its id 5, and the quotation's id goes out twice, as
        // orderid and as id. Dates and amounts are passed on in the form they came, without
        // rounding or conversion.
        QCOMPARE(json::dump(api::sales::confirmBody(session, q)),
                 qb("{'org_id':'9','orderid':31,'userid':'u1','id':31,'quotestatus':'confirmed','save':true,"
                    "'converttoinvoice':true,'partner':5,'quotedatetime':'2024-05-01T09:00:00','subtotal':'100.00',"
                    "'tax_amount':15,'quotereference':'PO 7','quoteterms':'','quoteexpiry':'','quotetotal':'115.00'}"));
        // A rejection carries neither the partner nor converttoinvoice; otherwise it repeats the
        // confirmation's fields with another status.
        QCOMPARE(json::dump(api::sales::rejectBody(session, q)),
                 qb("{'org_id':'9','orderid':31,'userid':'u1','id':31,'quotestatus':'rejected','save':true,"
                    "'quotedatetime':'2024-05-01T09:00:00','subtotal':'100.00','tax_amount':15,'quotereference':'PO 7',"
                    "'quoteterms':'','quoteexpiry':'','quotetotal':'115.00'}"));
        // A duplicate names its source by id alone, with no orderid and no status. An empty
        // partner map is accepted here and sends '' as the partner, and the id stays the text
        // '31'.
        QCOMPARE(json::dump(api::sales::duplicateBody(session, js("{'id':'31','partner':{}}"))),
                 qb("{'org_id':'9','userid':'u1','id':'31','duplicate_order':true,'partner':'','quotedatetime':'',"
                    "'subtotal':'','tax_amount':'','quotereference':'','quoteterms':'','quoteexpiry':'','quotetotal':''}"));
        // The deletion names the user under 'myuser', where the other three bodies use 'userid'.
        QCOMPARE(json::dump(api::sales::deleteBody(session, q)), qb("{'org_id':'9','myuser':'u1','id':31,'delete':true}"));
        // Without a partner map there is nothing to confirm or duplicate with.
        QVERIFY_THROWS_EXCEPTION(api::ApiError, api::sales::confirmBody(session, js("{'id':31}")));
        // A null partner is refused like a missing one, while the empty map above was let through.
        QVERIFY_THROWS_EXCEPTION(api::ApiError, api::sales::duplicateBody(session, js("{'id':31,'partner':null}")));
    }

    void actionRepliesAndRefusals()
    {
        // Three replies for three writes on the same path: the duplicate takes the 200, the first
        // confirmation the 400 with 'X', the second the bare 400. Reordering the calls would swap
        // the expected texts.
        m_host.reply(QStringLiteral("/sales/orderdetail/"), ScriptedReply::json(200, js("{'message':'Done','quotation':{'id':77}}")));
        m_host.reply(QStringLiteral("/sales/orderdetail/"), ScriptedReply::json(400, js("{'message':'X'}")));
        m_host.reply(QStringLiteral("/sales/orderdetail/"), ScriptedReply::json(400, js("{}")));
        const Json quotation = js("{'id':31,'partner':{'id':4}}");
        const api::sales::ActionReply reply =
            testkit::sent(api::sales::duplicateWrite(quotation, QStringLiteral("Failed to duplicate quotation")));
        QCOMPARE(reply.message, QStringLiteral("Done"));
        // The host sent 77 as a number; json::str reads it as text.
        QCOMPARE(json::str(reply.quotation, "id"), QStringLiteral("77"));
        // Each on a quotation of its own: the same one refused is looked for before it goes again.
        const auto confirm = [](int id) {
            const Json quoted{{"id", id}, {"partner", Json{{"id", 4}}}};
            return testkit::sending(api::sales::statusWrite(quoted, api::sales::StatusChange::Confirm, QStringLiteral("Failed to confirm")));
        };
        QCOMPARE(testkit::failureText(confirm(31)), QStringLiteral("Exception: X"));
        // The bare refusal has no message, so the text handed to statusWrite is shown.
        QCOMPARE(testkit::failureText(confirm(32)), QStringLiteral("Exception: Failed to confirm"));
    }

    void linesThenConversion()
    {
        // The second item is the bare number 7, which is no line and is dropped, leaving one line
        // from two entries.
        m_host.reply(QStringLiteral("/sales/orderdetail/"),
                     ScriptedReply::json(200, js("{'quotation':{'id':31,'items':[{'product_id':3,'quantity':2,'uom':'pc'},7]}}")));
        m_host.reply(QStringLiteral("/sales/orderdetail/"), ScriptedReply::json(404, js("{'message':'gone'}")));
        const api::sales::QuotationLines fetched = testkit::await(api::sales::fetchLines(Id::fromJson(Json(31))));
        QCOMPARE(fetched.lines.size(), size_t(1));
        // The id was made from the number 31 but goes out as the text '31', unlike the action
        // bodies, which keep the form of the quotation.
        QCOMPARE(m_host.requests().last().body, qb("{'org_id':'9','userid':'u1','id':'31'}"));
        QCOMPARE(testkit::failureText(api::sales::fetchLines(Id::fromText(QStringLiteral("31")))), QStringLiteral("Exception: gone"));

        const api::Session session = api::Session::current();
        // The same id appears in two forms: sourcenumber keeps the number 31 and quoteid is the
        // text '31'. The last argument becomes movestock.
        QCOMPARE(json::dump(api::sales::conversionBody(session, js(kSent), true)),
                 qb("{'validated_sales_order':true,'org_id':'9','userid':'u1','sourcenumber':31,'sourcetype':'quotation',"
                    "'quoteid':'31','movestock':true}"));
        // A quotation without an id still gives a body, with both id fields empty, and does not
        // throw as a confirmation without a partner does.
        QCOMPARE(json::dump(api::sales::conversionBody(session, js("{}"), false)),
                 qb("{'validated_sales_order':true,'org_id':'9','userid':'u1','sourcenumber':'','sourcetype':'quotation',"
                    "'quoteid':'','movestock':false}"));
        m_host.reply(QStringLiteral("/invoicing/getinvoice"), ScriptedReply::json(200, js("{}")));
        m_host.reply(QStringLiteral("/invoicing/getinvoice"), ScriptedReply::json(500, js("{}")));
        const api::sales::Conversion made = testkit::sent(api::sales::conversionWrite(js(kSent), false));
        // An empty object in a 200 counts as a conversion that was made: the invoice is an empty
        // object, not null, and the message is empty.
        QVERIFY(made.invoice.is_object() && made.invoice.empty());
        QCOMPARE(made.message, QString());
        // No fallback text is passed in here; this sentence comes from conversionWrite itself.
        QCOMPARE(testkit::failureText(testkit::sending(api::sales::conversionWrite(js("{}"), false))),
                 QStringLiteral("Exception: Error creating invoice"));
    }

    void pdfLinkAndMailOfAQuotation()
    {
        // Becomes the reply_to of the mail below.
        Preferences::instance().setString(QStringLiteral("email"), QStringLiteral("me@shop.test"));
        m_host.reply(QStringLiteral("/documents/sales/"), ScriptedReply::json(200, js("{'url':'https://files.test/q31.pdf'}")));
        const QUrl link = testkit::await(api::invoicing::pdfLink(js("{'id':31,'quotenumber':'Q&31'}"), QString(),
                                                                 QStringLiteral("Failed to get PDF URL"),
                                                                 invoicing::DocumentKind::Quotation));
        QCOMPARE(link, QUrl(QStringLiteral("https://files.test/q31.pdf")));
        const testkit::RecordedRequest asked = m_host.requests(QStringLiteral("/documents/sales/")).first();
        QCOMPARE(asked.method, QByteArray("GET"));
        // The & inside the number Q&31 must go out as %26; left bare it would end quote_number at
        // 'Q' and start another parameter.
        QCOMPARE(asked.query, QStringLiteral("id=31&quote_number=Q%2631&orgid=9&language=en"));
        QCOMPARE(asked.header("Authorization"), QByteArray("Bearer tok-7"));

        m_host.reply(QStringLiteral("/crm/sendemail/"), ScriptedReply::json(200, js("{}")));
        testkit::sent(api::invoicing::mailWrite(js("{'id':31}"), {QStringLiteral("c@d.test"), QStringLiteral("S"), QStringLiteral("M")},
                                                invoicing::DocumentKind::Quotation));
        // The mail uses its own key names, user_id and document_id, and carries the PDF as a link
        // in attachment_url.
        QCOMPARE(m_host.requests(QStringLiteral("/crm/sendemail/")).first().body,
                 qb("{'org_id':'9','user_id':'u1','document_id':31,'to_email':'c@d.test','subject':'S','message':'M',"
                    "'document_type':'quotation','reply_to':'me@shop.test','attachment_url':'https://files.test/q31.pdf'}"));

        // A refused PDF link stops the mail rather than sending it without its document.
        m_host.reset();
        // The reset just above also forgets the mail sent earlier, without which the final
        // isEmpty() check could not hold.
        m_host.reply(QStringLiteral("/documents/sales/"), ScriptedReply::json(404, js("{'message':'no template'}")));
        // The host's message is kept behind a prefix saying which step failed.
        QCOMPARE(testkit::failureText(testkit::sending(api::invoicing::mailWrite(js("{'id':31}"), {}, invoicing::DocumentKind::Quotation))),
                 QStringLiteral("Exception: The PDF could not be attached: no template"));
        QVERIFY(m_host.requests(QStringLiteral("/crm/sendemail/")).isEmpty());
    }

private:
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(QuotationsClientTest)

#include "tst_quotations_client.moc"
