// The line requests and the pickers' product read against the fake host: bodies in order, the
// host's answers and refusals.
#include "testkit/WriteOutcomes.h"
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "api/invoicing/InvoiceLines.h"
#include "api/invoicing/ProductPicker.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::ScriptedReply;
using testkit::qb;
using testkit::js;
namespace lines_api = api::invoicing;

namespace {
// Checks how invoice lines are added, changed and removed, and how the product picker reads its
// list, against a fake host with scripted replies. A line body is built first from the session,
// the invoice and the line, and a write then posts it; the tests compare the posted or dumped JSON
// byte for byte. The three writes share the path below and differ in their bodies and in what they
// need from the answer. Failures are turned into text by one helper, so tables of replies can be
// matched against expected messages.
const QString kAddLine = QStringLiteral("/invoicing/addline");
const QString kProducts = QStringLiteral("/inventory/getproducts");

// Awaits the task and gives its error as text, or "no failure" when it completes. The result is
// dropped, which lets one helper serve tasks of different types. The task is moved in, so a caller
// hands over ownership and cannot await it again.
template <typename T>
QString lineFailureOf(QCoro::Task<T> task)
{
    try {
        testkit::await(std::move(task));
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return QStringLiteral("no failure");
}
} // namespace

class InvoiceLinesClientTest : public QObject {
    Q_OBJECT
    testkit::FakeApiHost m_host;

private slots:
    // Runs before each test and each data row. It also puts back the 'userid' and 'org_id'
    // preferences that some tests below remove, so those tests do not affect their neighbours.
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-4"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    // Follows one line from the dialog's map to the posted body and back to the new id. The tax
    // map is flattened: its id becomes 'tax_id', 'included_in_price' becomes 'tax_inclusive', and
    // the amount 15 becomes the rate 0.15. The dialog's 'quotetotal' is left out of the body.
    void addingSendsTheDialogsLineAndReadsTheNewId()
    {
        const Json dialog = js("{'quantity':2,'price':10.0,'tax':{'id':1,'amount':15,'included_in_price':false},"
                               "'subtotal':20.0,'tax_amount':3.0,'quotetotal':23.0,'uom':'unit','description':'Lamp'}");
        // The two ids differ in kind on purpose: the invoice's text "57" stays quoted and the
        // product's number 41 stays bare. The invoice id goes out twice, as 'id' and as
        // 'invoice_id'.
        const Json body = lines_api::addLineBody(api::Session::current(), Id::fromJson(Json("57")), Id::fromJson(Json(41)), dialog);
        m_host.reply(kAddLine, ScriptedReply::json(200, js("{'message':'Added','items':{'id':88}}")));
        const lines_api::AddedLine added = testkit::sent(lines_api::addLineWrite(body, {lines_api::LineTarget::Kind::Invoice, Id::fromJson(Json("57"))}));
        QCOMPARE(m_host.requests(kAddLine).first().body,
                 qb("{'org_id':'9','id':'57','invoice_id':'57','line_item':{'product_id':41,'quantity':2,'price':10.0,"
                    "'tax_id':1,'uom':'unit','userid':'u1','subtotal':20.0,'description':'Lamp','tax_amount':3.0,"
                    "'tax_inclusive':false,'tax_rate':0.15}}"));
        QCOMPARE(m_host.requests().first().header("Authorization"), QByteArray("Bearer tok-4"));
        // The new line's id is read from the reply's 'items', which is a single map here and not a
        // list.
        QCOMPARE(added.id.toJson(), Json(88));
        QCOMPARE(added.message, QStringLiteral("Added"));

        // Without the preference the user id goes as the text "null"; an unreadable rate is not sent.
        Preferences::instance().remove(QStringLiteral("userid"));
        const Json noUser = lines_api::addLineBody(api::Session::current(), Id(), Id::fromText(QStringLiteral("41")), dialog);
        QCOMPARE(json::str(json::at(noUser, "line_item"), "userid"), QStringLiteral("null"));
        // An empty invoice id goes out as null.
        QVERIFY(json::at(noUser, "id").is_null());
        // The rate is read while the body is being built, so 'VAT' throws an AppError before there
        // is anything to post.
        QVERIFY_THROWS_EXCEPTION(AppError, lines_api::addLineBody(api::Session::current(), Id::fromText(QStringLiteral("57")),
                                                                  Id::fromText(QStringLiteral("41")), js("{'tax':{'amount':'VAT'}}")));
    }

    // The amounts are worked out from the line: 3 at 9.5 gives a subtotal of '28.50', and 15
    // percent of that is 4.275, which goes out as '4.27'. The quantity arrives as the text '3' and
    // leaves as a number, while the subtotal and the tax leave as text with two decimals.
    void changeAndRemovalBodies()
    {
        const auto line = ::invoicing::InvoiceLine::fromJson(js("{'id':7,'product_id':41,'uom':'kg','quantity':'3','price':9.5,"
                                                                "'tax':{'id':1,'amount':15,'included_in_price':false}}"));
        const Id invoiceId = Id::fromText(QStringLiteral("57"));
        // The line's own stored values are used as the change, so the body shows the line's
        // figures unaltered. The dereference relies on lineChange giving a result for them.
        const ::invoicing::LineChange change = *::invoicing::lineChange(line, ::invoicing::storedValues(line));
        QCOMPARE(json::dump(lines_api::changeLineBody(api::Session::current(), invoiceId, line, change)),
                 qb("{'org_id':'9','invoice_id':'57','id':'57','line_item':{'id':7,'product_id':41,'quantity':3,"
                    "'price':9.5,'tax_id':1,'uom':'kg','description':'','discount':0,'discount_amount':'0.00',"
                    "'userid':'u1','subtotal':'28.50','tax_amount':'4.27','tax_inclusive':false,'tax_rate':0.15}}"));
        // A removal needs just the line's id and the delete flag inside 'line_item'; quantities,
        // prices and the user are left out.
        QCOMPARE(json::dump(lines_api::removeLineBody(api::Session::current(), invoiceId, line)),
                 qb("{'org_id':'9','invoice_id':'57','id':'57','line_item':{'id':7,'delete':true}}"));
    }

    // Each row gives one reply and the outcome for the three writes. Without a message each write
    // has its own fallback text. A 200 whose 'items' is a list leaves the add without an id to
    // read, so it ends as "booked", while the change and the removal succeed without looking for a
    // line.
    void lineRefusals_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("remove");
        QTest::newRow("with message") << ScriptedReply::json(400, js("{'message':'Locked'}")) << "Exception: Locked"
                                      << "Exception: Locked" << "Exception: Locked";
        QTest::newRow("without message") << ScriptedReply::json(500, Json::object())
                                         << "Exception: Failed to add line item" << "Exception: Failed to update line item"
                                         << "Exception: Failed to remove line item";
        // An answer without the line says nothing of it: the document's lines are read again. The
        // host's 200 is its word that the line was added: it is never sent again.
        QTest::newRow("no items map") << ScriptedReply::json(200, js("{'items':[]}"))
                                      << "Exception: the write is unresolved: booked" << "no failure" << "no failure";
    }
    void lineRefusals()
    {
        QFETCH(ScriptedReply, reply);
        // One scripted reply answers the three posts below, since they go to the same path. Empty
        // bodies are enough because the outcome depends on the answer.
        m_host.reply(kAddLine, reply);
        QTEST(lineFailureOf(testkit::sending(lines_api::addLineWrite(Json::object(), {}))), "add");
        QTEST(lineFailureOf(testkit::sending(lines_api::changeLineWrite(Json::object(), {}))), "change");
        QTEST(lineFailureOf(testkit::sending(lines_api::removeLineWrite(Json::object(), {}))), "remove");
    }

    // The search ' zz ' is trimmed to 'zz' before it is sent. The product marked inactive comes
    // back untouched: the read does no filtering of its own.
    void pickerReadsTheWholeListWithATrimmedSearch()
    {
        m_host.reply(kProducts, ScriptedReply::json(200, js("{'products':[{'id':1,'itemactive':false}]}")));
        const Json products = testkit::await(lines_api::loadPickerProducts(QStringLiteral(" zz ")));
        QCOMPARE(json::dump(products), qb("[{'id':1,'itemactive':false}]"));
        QCOMPARE(m_host.requests().first().body,
                 qb("{'org_id':'9','sku':'','barcode':'','search_key':'zz','userid':'u1','withvariants':false}"));
    }

    // The refusals here do not repeat the host's message: a 401 asks for a new login, and a 500
    // reports its status number in place of the 'x' it was sent.
    void pickerFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("401") << ScriptedReply::json(401, Json::object()) << "Exception: Unauthorized: Please login again";
        QTest::newRow("500") << ScriptedReply::json(500, js("{'message':'x'}")) << "Exception: Failed to load products: 500";
        QTest::newRow("no products") << ScriptedReply::json(200, js("{'items':[]}"))
                                     << "Exception: Invalid response format: products field is missing";
        QTest::newRow("html") << ScriptedReply::raw(200, "<html/>") << "Exception: The reply is not JSON";
    }
    void pickerFailures()
    {
        QFETCH(ScriptedReply, reply);
        m_host.reply(kProducts, reply);
        QTEST(lineFailureOf(lines_api::loadPickerProducts(QString())), "text");
    }

    // The organisation is checked before anything is posted, which is why the host must have
    // recorded no request.
    void pickerNeedsAnOrganisation()
    {
        Preferences::instance().remove(QStringLiteral("org_id"));
        QCOMPARE(lineFailureOf(lines_api::loadPickerProducts(QString())), QStringLiteral("Exception: Organization ID not found"));
        QVERIFY(m_host.requests().isEmpty());
    }
};
TARVEL_TEST(InvoiceLinesClientTest)

#include "tst_invoice_lines_client.moc"
