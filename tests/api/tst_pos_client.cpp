// The point of sale's requests against the fake host: the one request form, the data load, the
// configuration read and update, and the order list, in the reply shapes the host sends; and the
// demo host's point-of-sale data read through the same clients.
#include "testkit/PosLoad.h"
#include "testkit/Await.h"
#include "testkit/DemoData.h"
#include "testkit/FailureText.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/MoneyText.h"
#include "testkit/TestRegistry.h"
#include "testkit/WriteOutcomes.h"
#include "api/pos/Configuration.h"
#include "api/pos/Load.h"
#include "api/pos/Orders.h"
#include "api/pos/Requests.h"
#include "core/Preferences.h"
#include "core/list/RecordTableModel.h"  // Json as a test data type

#include <QTest>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;
namespace client = api::pos;

namespace {
// Expected amounts are written in whole cents so they stay exact: cents(1250) is 12.50 in the
// shop's currency.
Money cents(qint64 c) { return Money::fromCents(c); }
} // namespace

// Qt Test runs init before each slot and again before each row of a data table, and a slot ending
// in _data fills the table for the slot of the same name. All of them share the one host member,
// so nothing a row sets up there may be relied on by the next.
class PosClientTest : public QObject {
    Q_OBJECT
    testkit::FakeApiHost m_host;

    // The path gets a standing answer: the same reply goes to every request until a test calls
    // this again with another one. Several tests below do that halfway through to walk one client
    // call through different replies.
    void answer(const QString &path, const ScriptedReply &reply)
    {
        // The reply is captured by copy because the handler runs later, when the caller's
        // temporary is long gone.
        m_host.handle(path, [reply](const testkit::RecordedRequest &) { return reply; });
    }

private slots:
    void init()
    {
        // The session comes first, since the clients take the organisation from it when they build
        // a body. The expected bodies below spell out org_id 9, so another value here would break
        // them.
        testkit::freshSignedInSession(QStringLiteral("tok-pos"), QStringLiteral("ann@example.com"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("3"));
        // The host object outlives the row and this class never stops it, so start has to succeed
        // on repeated calls too. When it fails, Qt Test skips the row instead of running it
        // without a host.
        QVERIFY(m_host.start());
        // Requests recorded by an earlier row have to be gone, because some tests count them: one
        // expects exactly one request, another none at all.
        m_host.reset();
    }

    // One path per resource, the operation in the body; only reads may be sent twice.
    void requestForm_data()
    {
        // The column types must match the QFETCH types in requestForm exactly. Plain string
        // literals streamed into a row are stored as QString, which is why the path column has
        // that type.
        QTest::addColumn<Json>("body");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("read");
        const api::Session session{"9", "3"};
        QTest::newRow("load") << client::envelope(session, "load") << "/pointofsale/load" << true;
        // This row and the next share a path and differ only in the type, so the type has to
        // decide whether a body is a read. A missing type settles nothing by itself: load has none
        // and is a read, refund has none and is not.
        QTest::newRow("session list") << client::envelope(session, "session", "list") << "/pointofsale/session" << true;
        QTest::newRow("session close") << client::envelope(session, "session", "close") << "/pointofsale/session" << false;
        QTest::newRow("order create") << client::envelope(session, "order", "create") << "/pointofsale/order" << false;
        QTest::newRow("refund") << client::envelope(session, "refund") << "/pointofsale/refund" << false;
        QTest::newRow("config get") << client::envelope(session, "config", "get") << "/pointofsale/config" << true;
        QTest::newRow("cash-up complete") << client::envelope(session, "cashup", "complete") << "/pointofsale/cashup" << false;
        QTest::newRow("manager level") << client::envelope(session, "manager", "check_level") << "/pointofsale/manager" << true;
        // Payment and loyalty bodies go to the bare path, with no segment for the action. A new
        // action therefore needs its path checked here and cannot be assumed to follow the pattern
        // of the rows above.
        QTest::newRow("acquirers") << client::envelope(session, "payment", "get_acquirers") << "/pointofsale" << true;
        QTest::newRow("acquirer set-up") << client::envelope(session, "payment", "configure_acquirer") << "/pointofsale" << false;
        QTest::newRow("points redeemed") << client::envelope(session, "loyalty", "redeem_points") << "/pointofsale" << false;
    }
    void requestForm()
    {
        QFETCH(Json, body);
        QFETCH(QString, path);
        QFETCH(bool, read);
        // Both answers are worked out from the body alone and nothing is sent, so these rows need
        // no reply from the host.
        QCOMPARE(client::pathFor(body), path);
        QCOMPARE(client::isRead(body), read);
    }

    void loadSendsTheActionAndTheOrganisationOnly()
    {
        // posLoad supplies the rest of a usable reply around the keys it is given, so each test
        // names only the part it is about.
        answer(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, testkit::posLoad(js("{'config':null}"))));
        const pos::PosData data = testkit::await(client::load());
        QCOMPARE(m_host.requests().size(), 1);
        QCOMPARE(m_host.requests().first().path, QStringLiteral("/pointofsale/load"));
        // The body is compared as text, so key order and number format count as well as the
        // values. It also shows that the user id stays out, although the session has one.
        QCOMPARE(m_host.requests().first().body, qb("{'action':'load','org_id':'9'}"));
        // Empty lists are empty, a null configuration is every default.
        QVERIFY(data.products.isEmpty() && data.users.isEmpty() && data.coaFields.isEmpty());
        // One default that is on and one that is off are checked together, so a configuration that
        // merely zeroed its switches would not pass.
        QVERIFY(data.config.allowDiscount && !data.config.allowPriceChange);
        // The four are the warehouse, the location, the sales journal and the account. The
        // configuration names none of them, so all four are reported.
        QCOMPARE(data.defaults().missing().size(), 4);
    }

    // A reply without one of its lists or records could not be read: never an empty catalogue,
    // no payment methods or the default configuration.
    void loadWithoutAListIsRefused_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::newRow("a message alone") << js("{'message':'Server busy'}");
        // Erasing the key is not the same as sending null: a null configuration is accepted in the
        // test above, while a reply with no such key is refused here.
        Json noProducts = testkit::posLoad(js("{}"));
        noProducts.erase("products");
        QTest::newRow("no products") << noProducts;
        Json noConfig = testkit::posLoad(js("{}"));
        noConfig.erase("config");
        QTest::newRow("no configuration") << noConfig;
        // The map looks like a single payment method, but it is not wrapped into a list of one.
        QTest::newRow("methods as a map") << testkit::posLoad(js("{'payment_methods':{'id':1}}"));
        // A list that may be left out is still read when it is there: a map is no list of them.
        QTest::newRow("locations as a map") << testkit::posLoad(js("{'locations':{'id':2}}"));
    }
    void loadWithoutAListIsRefused()
    {
        QFETCH(Json, reply);
        answer(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, reply));
        // Each row arrives with status 200, so the refusal can only come from checking the reply's
        // shape. failureText waits for the call and turns its exception into text.
        QCOMPARE(testkit::failureText(client::load()), QStringLiteral("Exception: Unexpected reply from the server"));
    }

    // What the defaults are resolved against and the receipt's header may be left out: a shop
    // without warehouses or journals still sells. Each of them left out, and all at once.
    void loadWithoutWhatItMayLackReadsItAsNone_data()
    {
        QTest::addColumn<QStringList>("left");
        // These are the keys as the reply spells them. The test uses the same strings to erase
        // from the reply and to work out what should be left, so both sides follow this list.
        const QStringList mayLack{"warehouses", "locations", "sales_journals", "coa_fields", "organisation"};
        // The row name is built in a temporary, which is enough because newRow keeps its own copy.
        for (const QString &key : mayLack)
            QTest::newRow(qPrintable(QStringLiteral("no ") + key)) << QStringList{key};
        QTest::newRow("none of them") << mayLack;
    }
    void loadWithoutWhatItMayLackReadsItAsNone()
    {
        QFETCH(QStringList, left);
        // Every key that may be left out starts with exactly one record, so a size of 1 means it
        // was read and 0 means it was erased. The product stays in all rows to prove that the rest
        // of the reply still loads.
        Json reply = testkit::posLoad(js("{'products':[{'id':7,'productname':'Tea','sellingPrice':'12.5'}],"
                                         "'warehouses':[{'id':1}],'locations':[{'id':2}],'sales_journals':[{'id':4}],"
                                         "'coa_fields':[{'id':10}],'organisation':{'name':'Demo'}}"));
        for (const QString &key : left)
            reply.erase(key.toStdString());
        answer(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, reply));
        const pos::PosData data = testkit::await(client::load());
        QCOMPARE(data.products.size(), 1);
        // All five are checked in every row, so one absence must not spill over: with only
        // locations erased, locations has 0 records and warehouses, journals and accounts still
        // have 1 each.
        QCOMPARE(data.warehouses.size(), left.contains(QStringLiteral("warehouses")) ? 0 : 1);
        QCOMPARE(data.locations.size(), left.contains(QStringLiteral("locations")) ? 0 : 1);
        QCOMPARE(data.salesJournals.size(), left.contains(QStringLiteral("sales_journals")) ? 0 : 1);
        QCOMPARE(data.coaFields.size(), left.contains(QStringLiteral("coa_fields")) ? 0 : 1);
        QCOMPARE(json::str(data.organisation, "name"), left.contains(QStringLiteral("organisation")) ? QString() : QStringLiteral("Demo"));
    }

    void loadReadsTheRecords()
    {
        // The reply mixes forms on purpose: ids as 7 and '8', a price as text, a barcode and a pin
        // as numbers, a flag as 'true' and another as true. The checks below show which of these
        // are read as the same thing.
        answer(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, js(
            "{'products':[{'id':7,'productname':'Tea','sellingPrice':'12.5','defaultSalesTaxId':'3','barcode':6001,"
            "'category':2,'stockQuantity':4},{'id':'8','productname':'Cake','sellingPrice':'n/a'}],"
            "'categories':[{'id':2,'categoryname':'Drinks','parent_id':''},{'id':5,'parent_id':0}],"
            "'taxes':[{'id':3,'amount':'15','included_in_price':'true','type_tax_use':'Sales','default':true}],"
            "'users':[{'id':1,'first_name':'Sipho','pos_pin':1234},{'id':2,'email':'lee@x.test'}],"
            "'payment_methods':[{'id':1,'code':'CASH','name':'Cash','type':'other','allowed_in_pos':true}],"
            "'config':{'allow_price_change':true,'discount_auth_threshold':'12.5','default_location':'5','default_warehouse':7},"
            "'warehouses':null,'locations':[{'id':5,'name':'Shop','wh':1}],'sales_journals':[{'id':4}],'coa_fields':[],"
            "'organisation':{'name':'Demo'}}")));
        const pos::PosData data = testkit::await(client::load());
        QCOMPARE(data.products.size(), 2);
        const pos::PosProduct &tea = data.products.first();
        QCOMPARE(tea.price, cents(1250));
        // The product gives its tax as the text '3' and the check uses the number 3, so ids
        // compare equal across the two forms. Matching a product to its tax depends on that.
        QCOMPARE(tea.salesTaxId, Id::fromJson(Json(3)));
        QCOMPARE(tea.barcode, QStringLiteral("6001"));
        QVERIFY(tea.inStock());
        // A price that is no number becomes zero and the product stays in the list; the load is
        // not refused for it.
        QCOMPARE(data.products.at(1).price, Money());
        // The second product has no stockQuantity at all, and that counts as not in stock.
        QVERIFY(!data.products.at(1).inStock());
        // An empty parent_id means there is no parent.
        QVERIFY(data.categories.at(0).isTopLevel());
        QVERIFY(!data.categories.at(1).isTopLevel());  // a parent 0 is a parent
        QVERIFY(data.taxes.first().included && data.taxes.first().isSales && data.taxes.first().isDefault);
        QCOMPARE(data.users.first().pin(), QStringLiteral("1234"));
        // The pin is taken out of the user's record and can be read through pin() alone, so code
        // that passes the record on does not carry the pin with it.
        QVERIFY(!data.users.first().record().contains("pos_pin"));
        // With no name in the record, the e-mail address is shown in its place.
        QCOMPARE(data.users.at(1).displayName(), QStringLiteral("lee@x.test"));
        // The method's type is 'other', so the type is not what makes it cash.
        QVERIFY(data.paymentMethods.first().isCash());
        QCOMPARE(data.config.discountAuthThreshold, Decimal::parse(u"12.5").value());
        QCOMPARE(json::str(data.organisation, "name"), QStringLiteral("Demo"));
        // 7 with no warehouses stands for itself; "5" names location 5; journal and account are
        // not configured.
        const pos::PosDefaults defaults = data.defaults();
        // The result is the bare configured value, not a record made up around it.
        QCOMPARE(json::dump(*defaults.warehouse), QByteArray("7"));
        QCOMPARE(json::str(*defaults.location, "name"), QStringLiteral("Shop"));
        // The reply does hold one sales journal, yet it is not picked as the default because the
        // configuration names none.
        QCOMPARE(defaults.missing(), (QStringList{"Default Sales Journal", "Default COA Account"}));
    }

    void loadFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("shown");
        // The host's own message wins when there is one; the next row has none and falls back to
        // the client's text.
        QTest::newRow("refused with a message") << ScriptedReply::json(500, js("{'message':'Down for upkeep'}"))
                                                << "Exception: Down for upkeep";
        QTest::newRow("refused") << ScriptedReply::json(403, js("{}")) << "Exception: Failed to load POS data";
        QTest::newRow("html") << ScriptedReply::raw(200, "<html>") << "Exception: The reply is not JSON";
        // This body is valid JSON and the status is 200, so it gets past the parser and fails on
        // shape, with a different text from the html row above.
        QTest::newRow("not an object") << ScriptedReply::json(200, js("[1]")) << "Exception: Unexpected reply from the server";
        QTest::newRow("products not a list") << ScriptedReply::json(200, js("{'products':{}}"))
                                             << "Exception: Unexpected reply from the server";
        QTest::newRow("a user that is no record") << ScriptedReply::json(200, js("{'users':[{'id':1},'x']}"))
                                                  << "Exception: Unexpected reply from the server";
        QTest::newRow("config a list") << ScriptedReply::json(200, js("{'config':[]}"))
                                       << "Exception: Unexpected reply from the server";
    }
    void loadFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, shown);
        answer(QStringLiteral("/pointofsale/load"), reply);
        QCOMPARE(testkit::failureText(client::load()), shown);
    }

    // A read may be sent again after a lost answer, so a body that changes something is refused
    // before it goes out.
    void aReadRefusesABodyThatChangesSomething()
    {
        api::ReplyRules rules;
        // failureText gives "no failure" when a call succeeds, so this asks for some failure
        // without fixing its wording.
        QVERIFY(testkit::failureText(client::read(js("{'action':'order','type':'create','org_id':'9'}"), rules))
                != QStringLiteral("no failure"));
        // No answer was set up for the path either; the empty list of requests is what shows that
        // the refusal came before sending.
        QVERIFY(m_host.requests().isEmpty());
    }

    void configurationRead()
    {
        answer(QStringLiteral("/pointofsale/config"),
               ScriptedReply::json(200, js("{'config':{'restaurant_mode':'true','cash_denominations':[100,'50','x'],'payment_methods':[1,'2']}}")));
        const pos::PosConfig config = testkit::await(client::loadConfig());
        QCOMPARE(m_host.requests().first().body, qb("{'action':'config','type':'get','org_id':'9'}"));
        QVERIFY(config.restaurantMode);
        // 100 and '50' are whole currency units and become 10000 and 5000 cents. The unreadable
        // 'x' keeps its place as zero, so the list stays as long as the one sent.
        QCOMPARE(config.cashDenominations, (QList<Money>{cents(10000), cents(5000), cents(0)}));
        QCOMPARE(config.paymentMethods.size(), 2);

        answer(QStringLiteral("/pointofsale/config"), ScriptedReply::json(200, js("{'config':null}")));
        const pos::PosConfig empty = testkit::await(client::loadConfig());
        // With no denominations given, the standard set is used rather than an empty list.
        QCOMPARE(empty.cashDenominations, pos::PosConfig::standardDenominations());
        QVERIFY(empty.enableDenominations && empty.requireAuthPriceChange && !empty.autoPrintReceipt);
        answer(QStringLiteral("/pointofsale/config"), ScriptedReply::json(200, js("{'config':'on'}")));
        QCOMPARE(testkit::failureText(client::loadConfig()), QStringLiteral("Exception: Unexpected reply from the server"));
        // A reply without the configuration is no configuration of defaults.
        answer(QStringLiteral("/pointofsale/config"), ScriptedReply::json(200, js("{'message':'Server busy'}")));
        QCOMPARE(testkit::failureText(client::loadConfig()), QStringLiteral("Exception: Unexpected reply from the server"));
    }

    void configurationUpdate()
    {
        // The discount threshold and the price change authorisation are set here but do not appear
        // in the expected body, so the update leaves them out.
        pos::PosConfig config = pos::PosConfig::fromJson(
            js("{'discount_auth_threshold':25,'require_auth_price_change':false,'payment_methods':[1,'4'],"
               "'default_warehouse':{'id':'W1','name':'Main'},'default_location':2}"));
        // The spaces and the line break must reach the host untrimmed, as the expected body shows.
        config.receiptHeader = QStringLiteral(" Shop \n");
        config.cashDenominations = {cents(50), cents(1000)};
        answer(QStringLiteral("/pointofsale/config"), ScriptedReply::json(200, js("{'fields_saved':14}")));
        QCOMPARE(testkit::sent(client::configSaveWrite(config)), 14);
        // Amounts leave as decimal numbers, so 50 cents is 0.5 and 1000 cents is 10.0. The
        // warehouse given as a record shrinks to its id, ids keep the form they came in, and
        // defaults that were not set go as null.
        QCOMPARE(m_host.requests().first().body,
                 qb("{'action':'config','type':'update','org_id':'9','restaurant_mode':false,'allow_pay_later':false,"
                    "'allow_discount':true,'allow_price_change':false,'receipt_header':' Shop \\n','receipt_footer':'',"
                    "'auto_print_receipt':false,'payment_methods':[1,'4'],'cash_denominations':[0.5,10.0],"
                    "'enable_denominations':true,'default_warehouse':'W1','default_location':2,"
                    "'default_sales_journal':null,'default_coa_account':null}"));

        answer(QStringLiteral("/pointofsale/config"), ScriptedReply::json(200, js("{'message':'ok'}")));
        // A success that does not say how many fields were saved counts as 0, not as a failure.
        QCOMPARE(testkit::sent(client::configSaveWrite(config)), 0);
        answer(QStringLiteral("/pointofsale/config"), ScriptedReply::json(400, js("{}")));
        QCOMPARE(testkit::sendWrite(client::configSaveWrite(config)), QStringLiteral("Exception: Failed to save configuration"));
    }

    void orderList()
    {
        answer(QStringLiteral("/pointofsale/order"), ScriptedReply::json(200, js(
            "{'orders':[{'id':812,'pos_status':'draft','created_at':'2024-03-05T14:07:00','total':'12.5','subtotal':10.87,"
            "'line_items':[{'description':'Tea','quantity':2,'price':'6.25','total':12.5},'x']},"
            "{'id':'813','total':'lots'}]}")));
        const QList<pos::PosOrder> orders = testkit::await(client::listOrders());
        // No session was given, so the session_id key is absent rather than null; the filtered
        // call further down adds it at the end.
        QCOMPARE(m_host.requests().last().body, qb("{'action':'order','type':'list','org_id':'9'}"));
        QCOMPARE(orders.size(), 2);
        QVERIFY(orders.first().isDraft());
        QCOMPARE(orders.first().total, cents(1250));
        // The 'x' among the line items is dropped and the order is kept.
        QCOMPARE(orders.first().lines.size(), 1);
        QCOMPARE(orders.first().lines.first().price, cents(625));
        // A missing status reads as "unknown", and a total that is no number reads as zero.
        QCOMPARE(orders.at(1).status, QStringLiteral("unknown"));
        QCOMPARE(orders.at(1).total, Money());

        answer(QStringLiteral("/pointofsale/order"), ScriptedReply::json(200, js("{'orders':null}")));
        // A null list is accepted as no orders, unlike the missing key tested next.
        QVERIFY(testkit::await(client::listOrders(12)).isEmpty());
        QCOMPARE(m_host.requests().last().body, qb("{'action':'order','type':'list','org_id':'9','session_id':12}"));
        // A reply without the list was not read: it is no "no orders".
        answer(QStringLiteral("/pointofsale/order"), ScriptedReply::json(200, js("{}")));
        QCOMPARE(testkit::failureText(client::listOrders()), QStringLiteral("Exception: Unexpected reply from the server"));
        answer(QStringLiteral("/pointofsale/order"), ScriptedReply::json(200, js("{'orders':{}}")));
        QCOMPARE(testkit::failureText(client::listOrders()), QStringLiteral("Exception: Unexpected reply from the server"));
    }

    // The demo host's shop reads through the clients: what a cashier sees when trying the
    // program by hand.
    void demoHostServesAShop()
    {
        QString errors;
        QTextStream err(&errors);
        QVERIFY2(testkit::seedDemoData(m_host, testkit::demoDataFolder(), err), qPrintable(errors));
        const pos::PosData data = testkit::await(client::load());
        // These counts belong to the demo data, so adding or removing a record there means
        // changing them here.
        QCOMPARE(data.products.size(), 20);
        QCOMPARE(data.categories.size(), 4);
        int withPin = 0;
        for (const pos::PosUser &user : data.users)
            withPin += user.pin().isEmpty() ? 0 : 1;
        QCOMPARE(withPin, 2);
        QVERIFY(data.defaults().complete());
        QVERIFY(!data.taxes.isEmpty());

        const pos::PosConfig config = testkit::await(client::loadConfig());
        // The configuration comes once inside the load and once on its own; comparing the raw text
        // shows that both replies carry the same one.
        QCOMPARE(json::dump(config.raw), json::dump(data.config.raw));
        QVERIFY(testkit::sent(client::configSaveWrite(config)) > 0);
        const QList<pos::PosOrder> orders = testkit::await(client::listOrders());
        QCOMPARE(orders.size(), 5);
        // The sum has to match to the cent, with no tolerance for rounding.
        for (const pos::PosOrder &order : orders)
            QCOMPARE(order.subtotal + order.taxTotal, order.total);
    }
};

// The moc file is included below because a Q_OBJECT class declared in a source file needs its
// generated code in the same translation unit.
TARVEL_TEST(PosClientTest)
#include "tst_pos_client.moc"
