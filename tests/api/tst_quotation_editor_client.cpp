// The quotation editor's requests against the fake host: the load and save of one quotation on
// "/sales/orderdetail/" with their keys in order, and the line requests on "/sales/addline",
// answering in the host's own shapes.
#include "testkit/WriteOutcomes.h"
#include "testkit/Await.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "api/invoicing/InvoiceLines.h"
#include "api/sales/QuotationEditor.h"
#include "core/Preferences.h"
#include "core/invoicing/InvoiceTotals.h"
#include "core/invoicing/LineEdits.h"

#include <QTest>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;

namespace {
// Load and save share this path, so the host cannot tell them apart by address and a test must
// queue its replies in the order it makes the calls. The trailing slash belongs to the path; the
// line path has none.
const QString kEditorOrderPath = QStringLiteral("/sales/orderdetail/");
const QString kEditorLinePath = QStringLiteral("/sales/addline");
} // namespace

// Replies here are queued with reply(), one for each coming request, and are handed out in that
// order. Adding a request in the middle of a test shifts every reply after it.
class QuotationEditorClientTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The token comes back in the Authorization header checked in the load test, and the two
        // ids below appear in the expected bodies.
        testkit::freshSignedInSession(QStringLiteral("tok-7"), QStringLiteral("ann@example.com"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void loadSendsItsKeysAndReadsTheRecord()
    {
        // Three replies for the three loads below: a full record, an object without a quotation,
        // and a refusal.
        m_host.reply(kEditorOrderPath, ScriptedReply::json(200, js("{'quotation':{'id':42,'quotenumber':'Q-42','quotestatus':'sent',"
                                                         "'quotedatetime':'2025-03-30T23:30:00Z','items':[{'id':1,'price':'1,234.50'}]}}")));
        m_host.reply(kEditorOrderPath, ScriptedReply::json(200, js("{}")));
        m_host.reply(kEditorOrderPath, ScriptedReply::json(500, js("{}")));
        // An empty id stands for a quotation that is not saved yet and goes out as empty text
        // under both orderid and id. The partner keeps its number form. The same body serves all
        // three loads.
        const Json body = api::sales::editorLoadBody(api::Session::current(), Id(), Id::fromJson(Json(5)),
                                                     QStringLiteral("2025-03-01"));
        const Json record = testkit::await(api::sales::loadQuotation(body));
        const testkit::RecordedRequest sent = m_host.requests(kEditorOrderPath).first();
        QCOMPARE(sent.body, qb("{'org_id':'9','orderid':'','partner':5,'quotedatetime':'2025-03-01','userid':'u1','id':''}"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-7"));

        sales::QuotationHeader header;
        // The record is what was inside 'quotation', already unwrapped, which is the form
        // applyLoaded expects.
        sales::applyLoaded(header, record);
        QCOMPARE(header.quotationId.text(), QStringLiteral("42"));
        QCOMPARE(header.status, QStringLiteral("sent"));
        // The day is taken from the text as it stands and not moved to local time: 23:30 UTC is
        // already 31 March two hours further east, but the date stays the 30th.
        QCOMPARE(header.date, QStringLiteral("2025-03-30"));
        QCOMPARE(header.items.size(), size_t(1));
        // The price keeps its text with the comma, while a line without tax gains an empty tax
        // record and a tax amount of 0.0.
        QCOMPARE(json::dump(header.items[0].raw()), qb("{'id':1,'price':'1,234.50','tax':{},'tax_amount':0.0}"));

        // A reply without a quotation is an empty record; a refusal carries the host's words.
        QCOMPARE(testkit::await(api::sales::loadQuotation(body)), Json::object());
        // The refusal has no message of its own, so the client's text is shown.
        QCOMPARE(testkit::failureText(api::sales::loadQuotation(body)), QStringLiteral("Exception: Failed to load quotation"));
    }

    void saveSendsTheHeaderAndTotals()
    {
        sales::QuotationHeader header;
        header.quotationId = Id::fromJson(Json(42));
        header.number = QStringLiteral("Q-42");
        // Only the id of this record is sent, as the text '5'. The save writes its ids as text,
        // where the load sent the partner as a number.
        header.partner = js("{'id':5,'partnername':'Acme'}");
        header.billingAddressId = QStringLiteral("7");
        header.date = QStringLiteral("2025-03-01");
        header.reference = QStringLiteral("PO 1");
        header.expiry = QStringLiteral("2025-03-31");
        header.terms = QStringLiteral("NET30");
        header.comments = QStringLiteral("Thanks");
        // 0.125 rounds away from zero; the total is rounded from the sum, not added from texts.
        header.items.push_back(invoicing::InvoiceLine::fromJson(js("{'price':0.125,'quantity':1,'tax_rate':0.5}")));
        const Json body = api::sales::editorSaveBody(api::Session::current(), header, invoicing::documentTotals(header.items));
        // The tax of 0.07 fits half of the already rounded 0.13, which is 0.065; half of 0.125
        // would be 0.0625 and round to 0.06. The lines themselves are not sent, only their totals.
        // The one date fills both quotedatetime and quotedate, and 'save' is a key the load body
        // does not have.
        QCOMPARE(json::dump(body),
                 qb("{'partner':'5','billing_address_id':'7','shipping_address_id':'','org_id':'9','orderid':'42',"
                    "'quotedatetime':'2025-03-01','quotereference':'PO 1','userid':'u1','id':'42','quotenumber':'Q-42',"
                    "'quoteterms':'NET30','quoteexpiry':'2025-03-31','comments':'Thanks','subtotal':'0.13',"
                    "'tax_amount':'0.07','quotetotal':'0.20','quotedate':'2025-03-01','save':true}"));

        m_host.reply(kEditorOrderPath, ScriptedReply::json(200, js("{'quotation':{'id':42,'quotestatus':'draft'}}")));
        QCOMPARE(json::str(testkit::sent(api::sales::saveQuotationWrite(body)), "quotestatus"), QStringLiteral("draft"));
    }

    void saveFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << ScriptedReply::json(500, js("{'message':'down'}")) << "Exception: down";
        QTest::newRow("refused bare") << ScriptedReply::json(500, js("{}")) << "Exception: Failed to save quotation";
        // Status 200 with an unreadable body does not tell whether the quotation was saved, so the
        // outcome is reported as unknown and not as a refusal.
        QTest::newRow("html") << ScriptedReply::raw(200, "<html/>") << "Exception: the write is unresolved: unknown";
        // An empty text means that some failure is required but its wording is left open.
        QTest::newRow("no quotation") << ScriptedReply::json(200, js("{'message':'ok'}")) << "";
    }
    void saveFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        m_host.reply(kEditorOrderPath, reply);
        const QString failure = testkit::failureText(testkit::sending(api::sales::saveQuotationWrite(js("{'save':true}"))));
        if (text.isEmpty())
            QVERIFY(!failure.isEmpty());
        else
            QCOMPARE(failure, text);
    }

    void lineRequestsNameTheQuotation()
    {
        // The kind of target decides the key, here quote_id, and the id stays text because it was
        // given as text.
        const api::invoicing::LineTarget target{api::invoicing::LineTarget::Kind::Quotation, Id::fromJson(Json("42"))};
        const invoicing::InvoiceLine line = invoicing::InvoiceLine::fromJson(
            js("{'id':7,'product_id':41,'quantity':2,'price':'1,234.50','discount':0,'uom':'Units',"
               "'tax':{'id':3,'amount':15,'included_in_price':false}}"));
        // Only the description is edited; every other figure in the expected body comes from the
        // line. The result is optional and has to be checked before it is dereferenced below.
        invoicing::LineEdit edit;
        edit.description = QStringLiteral("Brushed steel");
        const std::optional<invoicing::LineChange> change = invoicing::lineChange(line, edit);
        QVERIFY(change);
        m_host.reply(kEditorLinePath, ScriptedReply::json(200, js("{'message':'Line Item Updated'}")));
        m_host.reply(kEditorLinePath, ScriptedReply::json(200, js("{'items':{'id':7199}}")));
        m_host.reply(kEditorLinePath, ScriptedReply::json(400, js("{'message':'Line is locked'}")));
        testkit::sent(api::invoicing::changeLineWrite(api::invoicing::changeLineBody(api::Session::current(), target, line, *change),
                                                     target));
        // The shown price keeps its value however it was grouped; the figures go as numbers.
        QCOMPARE(m_host.requests(kEditorLinePath).first().body,
                 qb("{'org_id':'9','quote_id':'42','line_item':{'id':7,'product_id':41,'quantity':2,'price':1234.5,"
                    "'tax_id':3,'uom':'Units','description':'Brushed steel','discount':0,'discount_amount':0.0,"
                    "'userid':'u1','subtotal':2469.0,'tax_amount':370.35,'tax_inclusive':false,'tax_rate':0.15}}"));

        const api::invoicing::AddedLine added = testkit::sent(api::invoicing::addLineWrite(
            api::invoicing::addLineBody(api::Session::current(), target, Id::fromJson(Json(41)),
                                        js("{'quantity':2,'price':150.0,'tax':{'id':3,'amount':15},'subtotal':300}")),
            target));
        // The host names the key 'items' but sends a single record in it, and the new line's id is
        // read from there.
        QCOMPARE(added.id.text(), QStringLiteral("7199"));
        QCOMPARE(json::dump(json::at(*m_host.requests(kEditorLinePath).last().json, "quote_id")), QByteArray("\"42\""));

        QCOMPARE(testkit::failureText(testkit::sending(api::invoicing::removeLineWrite(
                     api::invoicing::removeLineBody(api::Session::current(), target, line), target))),
                 QStringLiteral("Exception: Line is locked"));
        // A refused request is still recorded, so its body can be checked. Removal uses the same
        // path as adding and changing; the delete flag beside the line's id is what sets it apart.
        QCOMPARE(m_host.requests(kEditorLinePath).last().body, qb("{'org_id':'9','quote_id':'42','line_item':{'id':7,'delete':true}}"));
    }

private:
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(QuotationEditorClientTest)

#include "tst_quotation_editor_client.moc"
