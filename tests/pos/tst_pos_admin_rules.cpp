// The point of sale's administration rules without a screen: the configuration's working copy
// (defaults, enabled methods, denominations, the warehouse and its location), the sales summary's
// figures and dates, and the acquirer templates with their form values.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "PosTestValues.h"

#include "core/pos/Acquirers.h"
#include "core/pos/ConfigDraft.h"
#include "core/pos/SalesReport.h"

#include <QTest>

using postest::cents;
using testkit::js;

namespace {
// Feeds small JSON records to the configuration draft, the sales report and the acquirer
// templates, and compares the values that come out, with no host involved. The configuration tests
// load a draft from a record plus one fixed set of lists, then change it through its own calls and
// read back what would be kept. The report tests go from a reply's text to a total, an order count
// and an optional average. Every test builds its own objects, so none depends on the order in
// which they run.
pos::PosData shopLists()
{
    // Ids are deliberately mixed between numbers and text: the depot is '2' while its location
    // refers to it as 2, and the third method is '3'. Tests below rely on the two forms matching,
    // so making them uniform would remove that coverage. EFT is the one method not allowed in the
    // point of sale.
    return pos::PosData{
        .paymentMethods = {pos::PaymentMethod::fromJson(js("{'id':1,'name':'Cash','type':'cash','allowed_in_pos':true}")),
                           pos::PaymentMethod::fromJson(js("{'id':2,'name':'Card','type':'bank','allowed_in_pos':true}")),
                           pos::PaymentMethod::fromJson(js("{'id':'3','name':'EFT','type':'bank','allowed_in_pos':false}"))},
        .warehouses = {js("{'id':1,'name':'Main'}"), js("{'id':'2','name':'Depot'}")},
        .locations = {js("{'id':1,'name':'Stock','code':'WH','wh':1}"), js("{'id':2,'name':'Shop','code':'SH','wh':1}"),
                      js("{'id':5,'name':'Depot stock','code':'DP','wh':2}")},
        .salesJournals = {js("{'id':4,'name':'Point of sale','code':'POS'}")},
        .coaFields = {js("{'id':10,'name':'Sales','code':'4000'}")},
    };
}

// Ids are compared as text, so 3 and '3' count as the same here. The order is kept, which lets the
// callers check sequence as well as membership.
QStringList ids(const QList<Id> &list)
{
    QStringList texts;
    for (const Id &id : list)
        texts << id.text();
    return texts;
}
} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for its namesake, so the two must be renamed together.
class PosAdminRulesTest : public QObject {
    Q_OBJECT

private slots:
    void emptyConfigurationShowsTheDefaults()
    {
        const pos::ConfigDraft draft = pos::ConfigDraft::fromLoad(pos::PosConfig::fromJson(js("{}")), shopLists());
        const pos::PosConfig &c = draft.config;
        QVERIFY(!c.restaurantMode && !c.allowPayLater && !c.allowPriceChange && !c.autoPrintReceipt);
        QVERIFY(c.allowDiscount && c.enableDenominations);
        QVERIFY(c.receiptHeader.isEmpty() && c.receiptFooter.isEmpty());
        QCOMPARE(c.cashDenominations, pos::PosConfig::standardDenominations());
        // Nothing is preselected, even though the lists offer exactly one sales journal and one
        // account.
        QVERIFY(!draft.warehouse() && !draft.location() && !draft.salesJournal() && !draft.coaAccount());
        // With none listed, the methods allowed in the point of sale are enabled.
        QCOMPARE(ids(c.paymentMethods), (QStringList{"1", "2"}));
    }

    void enabledMethods_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("enabled");
        // The stored 3 is a number and the listed id is the text '3'. An explicit listing wins
        // over allowed_in_pos being false.
        QTest::newRow("listed, even if not allowed") << "[3]" << QStringList{"3"};
        // The stored order is 2 then 1, but the result follows the loaded methods, 1 then 2.
        QTest::newRow("in the load's order, by text") << "['2',1]" << QStringList{"1", "2"};
        QTest::newRow("an unknown id is dropped") << "[2,99]" << QStringList{"2"};
        // An empty list acts like a missing one: the allowed methods are enabled, not none.
        QTest::newRow("empty list") << "[]" << QStringList{"1", "2"};
    }
    void enabledMethods()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, enabled);
        // The temporary std::string lives until the end of this full expression, so the pointer
        // stays valid while js reads it. Keeping the c_str() in a variable first would leave it
        // dangling.
        const Json record = js(("{'payment_methods':" + stored + "}").toStdString().c_str());
        pos::ConfigDraft draft = pos::ConfigDraft::fromLoad(pos::PosConfig::fromJson(record), shopLists());
        QCOMPARE(ids(draft.config.paymentMethods), enabled);
    }

    void tickingAppendsAndUntickingRemoves()
    {
        pos::ConfigDraft draft = pos::ConfigDraft::fromLoad(pos::PosConfig::fromJson(js("{'payment_methods':[2]}")), shopLists());
        draft.setEnabled(draft.methods[0], true);
        // Ticking the same method twice must not list it twice. Cash goes after the stored card
        // method, giving 2 then 1, so ticking does not restore the load's order.
        draft.setEnabled(draft.methods[0], true);
        QCOMPARE(ids(draft.config.paymentMethods), (QStringList{"2", "1"}));
        draft.setEnabled(draft.methods[1], false);
        QCOMPARE(ids(draft.config.paymentMethods), (QStringList{"1"}));
        QVERIFY(!draft.isEnabled(draft.methods[1]));
    }

    void denominations()
    {
        pos::ConfigDraft draft;
        // A fresh draft already holds the standard denominations, and 0.25 is placed by value
        // between 0.20 and 0.50.
        QVERIFY(draft.addDenomination(cents(25)));
        QCOMPARE(draft.config.cashDenominations,
                 (QList<Money>{cents(10), cents(20), cents(25), cents(50), cents(100), cents(200), cents(500), cents(1000),
                               cents(2000), cents(5000), cents(10000)}));
        const QList<Money> before = draft.config.cashDenominations;
        QVERIFY(!draft.addDenomination(cents(500)));  // 5 is listed as 5.0
        // Zero and negative amounts are refused, and a refused call leaves the list as it was.
        QVERIFY(!draft.addDenomination(cents(0)));
        QVERIFY(!draft.addDenomination(cents(-500)));
        QCOMPARE(draft.config.cashDenominations, before);

        // A list stored out of order keeps its order until something is added.
        draft.config.cashDenominations = {cents(10000), cents(5000), cents(0), cents(5000)};
        // Only the first 50.00 goes: 100, 50, 0, 50 becomes 100, 0, 50.
        draft.removeDenomination(cents(5000));
        QCOMPARE(draft.config.cashDenominations, (QList<Money>{cents(10000), cents(0), cents(5000)}));
        // Adding sorts the whole list, not just the new entry. The stored zero survives, since
        // only the amount being added is checked.
        QVERIFY(draft.addDenomination(cents(2000)));
        QCOMPARE(draft.config.cashDenominations, (QList<Money>{cents(0), cents(2000), cents(5000), cents(10000)}));
    }

    void warehouseAndLocation()
    {
        pos::ConfigDraft draft = pos::ConfigDraft::fromLoad(
            pos::PosConfig::fromJson(js("{'default_warehouse':'1','default_location':5,'default_sales_journal':4}")), shopLists());
        // The id goes back as the record carries it; a location of another warehouse stays chosen.
        QCOMPARE(draft.config.defaultWarehouse, Json(1));
        // Location 5 belongs to warehouse 2, so it is chosen without being among the two offered
        // for warehouse 1.
        QCOMPARE(json::str(*draft.location(), "name"), QStringLiteral("Depot stock"));
        QCOMPARE(draft.offeredLocations().size(), 2);

        // Choosing a warehouse clears the location, even though the one chosen until now belongs
        // to this very warehouse.
        draft.chooseWarehouse(draft.warehouses[1]);
        QVERIFY(draft.config.defaultLocation.is_null());
        QVERIFY(!draft.location());
        QCOMPARE(draft.offeredLocations(), (QList<Json>{js("{'id':5,'name':'Depot stock','code':'DP','wh':2}")}));
        // The record's own form is kept, here text, whereas the stored '1' above became the number
        // 1.
        QCOMPARE(draft.config.defaultWarehouse, Json("2"));

        // With no warehouse chosen there is nothing to filter by, so all three locations are
        // offered.
        draft.config.defaultWarehouse = nullptr;
        QCOMPARE(draft.offeredLocations().size(), 3);
    }

    // A default that names no listed record was not changed by the user: saving keeps it.
    void unmatchedStoredDefaultIsKept()
    {
        const pos::ConfigDraft draft = pos::ConfigDraft::fromLoad(
            pos::PosConfig::fromJson(js("{'default_warehouse':77,'default_coa_account':'X9'}")), shopLists());
        // The lookups find no record, yet the raw values stay in the configuration, so an empty
        // lookup does not mean that nothing is stored.
        QVERIFY(!draft.warehouse() && !draft.coaAccount());
        QCOMPARE(draft.config.defaultWarehouse, Json(77));
        QCOMPARE(draft.config.defaultCoaAccount, Json("X9"));
        QVERIFY(draft.config.defaultLocation.is_null());
    }

    void reportFigures_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<qint64>("totalCents");
        QTest::addColumn<QString>("orders");
        QTest::addColumn<qint64>("averageCents");  // -1: no average
        // The qint64 casts are needed because Qt Test requires streamed values to have exactly the
        // column's type. 150000 cents over 4 orders gives 37500.
        QTest::newRow("whole") << "{'total_sales':1500,'total_orders':4}" << qint64(150000) << "4" << qint64(37500);
        QTest::newRow("text total") << "{'total_sales':'100','total_orders':3}" << qint64(10000) << "3" << qint64(3333);
        // 5 cents over 2 orders is 2.5, rounded up to 3, while 10000 over 3 in the row above
        // rounds down to 3333.
        QTest::newRow("half cent up") << "{'total_sales':0.05,'total_orders':2}" << qint64(5) << "2" << qint64(3);
        QTest::newRow("no orders") << "{'total_sales':1500,'total_orders':0}" << qint64(150000) << "0" << qint64(-1);
        QTest::newRow("nothing") << "{}" << qint64(0) << "0" << qint64(-1);
        // An unreadable total counts as zero, but an unreadable order count is shown as it came
        // and yields no average.
        QTest::newRow("unreadable") << "{'total_sales':'lots','total_orders':'many'}" << qint64(0) << "many" << qint64(-1);
    }
    void reportFigures()
    {
        QFETCH(QString, reply);
        QFETCH(qint64, totalCents);
        QFETCH(QString, orders);
        QFETCH(qint64, averageCents);
        const pos::SalesReport report = pos::SalesReport::fromJson(js(reply.toStdString().c_str()));
        QCOMPARE(report.totalSales, cents(totalCents));
        QCOMPARE(report.ordersText(), orders);
        // Whether an average exists is checked before its value, so the -1 marker is never
        // compared as money and an empty optional is not dereferenced.
        QCOMPARE(report.average().has_value(), averageCents >= 0);
        if (averageCents >= 0)
            QCOMPARE(*report.average(), cents(averageCents));
    }

    void reportRangeCoversWholeDays()
    {
        const pos::ReportRange range = pos::ReportRange::days(QDate(2024, 3, 1), QDate(2024, 3, 31));
        QCOMPARE(pos::ReportRange::isoText(range.start), QStringLiteral("2024-03-01T00:00:00.000"));
        // The end is the last millisecond of the closing day, so orders made during 31 March fall
        // inside the range.
        QCOMPARE(pos::ReportRange::isoText(range.end), QStringLiteral("2024-03-31T23:59:59.999"));
    }

    void acquirerTemplates()
    {
        const pos::AcquirerTemplate t = pos::AcquirerTemplate::fromJson(
            js("{'name':'yoco','displayName':'Yoco','fields':[{'key':'api_key','label':'API Key','type':'password'},"
               "{'key':'live','label':'Live','type':'boolean'},{'key':'terminal','label':'Terminal'},'junk']}"));
        QCOMPARE(t.displayName, QStringLiteral("Yoco"));
        QCOMPARE(t.description, QString());
        // The bare string 'junk' is skipped, leaving three fields. The terminal field has no type
        // and is not treated as secret.
        QCOMPARE(t.fields.size(), 3);
        QVERIFY(t.fields[0].isSecret() && t.fields[1].isFlag() && !t.fields[2].isSecret());
        // The message uses the label in lower case, so "API Key" becomes "api key".
        QCOMPARE(t.fields[0].problem(Json("")), QStringLiteral("Please enter api key"));
        QCOMPARE(t.fields[0].problem(Json("k")), QString());
        // False is a valid answer for a flag and does not count as left empty.
        QCOMPARE(t.fields[1].problem(Json(false)), QString());

        // A new acquirer opens empty; a configured one with what the host keeps for it.
        QCOMPARE(json::dump(t.initialValues(Json::object())), QByteArray(R"({"api_key":"","live":false,"terminal":""})"));
        const QList<Json> configured{js("{'name':'yoco','config':{'terminal':'T-1','live':'true'}}")};
        QVERIFY(t.configuredIn(configured));
        // The stored text 'true' becomes a real boolean, and api_key, which the stored config
        // lacks, opens empty.
        QCOMPARE(json::dump(t.initialValues(t.storedValues(configured))), QByteArray(R"({"api_key":"","live":true,"terminal":"T-1"})"));
        QVERIFY(!pos::AcquirerTemplate::fromJson(js("{'name':'payfast','display_name':'PayFast'}")).configuredIn(configured));
    }
};

TARVEL_TEST(PosAdminRulesTest)
#include "tst_pos_admin_rules.moc"
