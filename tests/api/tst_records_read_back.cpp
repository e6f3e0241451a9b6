// How a write whose answer never came is judged from what is read back: a deletion by the
// record no longer listed, a change by the record holding what was sent, a stock adjustment by
// the bins holding their quantities.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"

#include "api/inventory/ProductEditing.h"
#include "core/Id.h"

#include <QTest>

using testkit::js;

class RecordsReadBackTest : public QObject {
    Q_OBJECT

private slots:
    void recordWithIdComparesByText()
    {
        const QList<Json> listed{js("{'id':7,'name':'a'}"), js("{'id':'8','name':'b'}"), js("{'name':'no id'}")};
        QCOMPARE(json::str(*recordWithId(listed, Id::fromText(QStringLiteral("7"))), "name"), QStringLiteral("a"));
        QCOMPARE(json::str(*recordWithId(listed, Id::fromJson(Json(8))), "name"), QStringLiteral("b"));
        QVERIFY(!recordWithId(listed, Id::fromText(QStringLiteral("9"))));
        QVERIFY(!recordWithId(listed, Id()));  // no id names no record, not the one without an id
    }

    void recordHolds_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("holds");
        QTest::newRow("same") << "{'name':'Acme','price':2.5}" << "{'name':'Acme','price':2.5}" << true;
        QTest::newRow("trimmed by the host") << "{'name':'Acme','price':2.5}" << "{'name':'Acme ','price':2.5}" << true;
        QTest::newRow("number as text") << "{'name':'Acme','price':'2.50'}" << "{'name':'Acme','price':2.5}" << true;
        QTest::newRow("null as empty") << "{'name':'Acme','price':2.5,'email':null}" << "{'name':'Acme','price':2.5,'email':''}" << true;
        QTest::newRow("other value") << "{'name':'Acme','price':2.5}" << "{'name':'Acme Ltd','price':2.5}" << false;
        QTest::newRow("other number") << "{'name':'Acme','price':2.51}" << "{'name':'Acme','price':2.5}" << false;
        QTest::newRow("not carried") << "{'name':'Acme'}" << "{'name':'Acme','price':2.5}" << false;
        QTest::newRow("case counts") << "{'name':'ACME','price':2.5}" << "{'name':'Acme','price':2.5}" << false;
    }
    void recordHolds()
    {
        QFETCH(QString, record);
        QFETCH(QString, sent);
        QFETCH(bool, holds);
        QCOMPARE(::recordHolds(js(qPrintable(record)), js(qPrintable(sent)), {"name", "price", "email"}), holds);
    }

    // Bins are told by their code; a location without bins by its total on hand.
    void heldAdjustments()
    {
        const inventory::StockSummary stock = inventory::StockSummary::fromJson(
            js("{'stockloc':[{'loc_name':'Main','bins':[{'bin_code':'A','on_hand':7},{'bin_code':'B','on_hand':'2'}]},"
               "{'loc_name':'Back','bins':[{'bin_code':'','on_hand':3},{'bin_code':'X','on_hand':1}]}]}"));
        inventory::StockLocation main;
        main.name = QStringLiteral("Main");
        main.bins = {{QStringLiteral("11"), QStringLiteral("A"), QStringLiteral("Shelf A")},
                     {QStringLiteral("12"), QStringLiteral("B"), QStringLiteral("Shelf B")}};
        QVERIFY(inventory::holdsAdjustment(stock, main, {{QStringLiteral("11"), 7}}));
        QVERIFY(inventory::holdsAdjustment(stock, main, {{QStringLiteral("11"), 7}, {QStringLiteral("12"), 2}}));
        QVERIFY(!inventory::holdsAdjustment(stock, main, {{QStringLiteral("11"), 7}, {QStringLiteral("12"), 3}}));
        QVERIFY(!inventory::holdsAdjustment(stock, main, {{QStringLiteral("13"), 0}}));  // a bin the stock does not list
        inventory::StockLocation back;
        back.name = QStringLiteral("Back");
        QVERIFY(inventory::holdsAdjustment(stock, back, {{QStringLiteral("2"), 4}}));
        QVERIFY(!inventory::holdsAdjustment(stock, back, {{QStringLiteral("2"), 3}}));
        inventory::StockLocation gone;
        gone.name = QStringLiteral("Gone");
        QVERIFY(!inventory::holdsAdjustment(stock, gone, {{QStringLiteral("5"), 0}}));
    }
};

TARVEL_TEST(RecordsReadBackTest)
#include "tst_records_read_back.moc"
