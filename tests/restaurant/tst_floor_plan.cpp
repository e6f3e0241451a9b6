// The restaurant floor without its widgets: lenient numbers, the default floor, the caches and
// their offline fallbacks, the status rewrite from the table orders, late table lists, design
// changes and the layout sent, the tile looks, and the table editor's rules.
#include "testkit/JsonText.h"
#include "testkit/RestaurantSamples.h"
#include "testkit/TestRegistry.h"
#include "core/Preferences.h"
#include "core/restaurant/FloorPlan.h"
#include "core/pos/PosPreferences.h"

#include <QTest>

using testkit::js;

namespace {
// Runs the floor plan as the restaurant screen would, with the preferences standing in for the
// device's storage. Tests store orders and cached lists there first, since readCaches takes in
// what is stored at that moment. Floors come next, received or unavailable, and the optional id
// they return names the floor whose tables are wanted. Tables then arrive from the host or the
// cache, and the tests compare what is shown, what is cached and what the layout would send. The
// remaining tests cover plain functions for number reading, tile looks and editor checks.
const QDateTime kFloorNow(QDate(2024, 3, 5), QTime(19, 30, 15, 250));

QList<Json> listOf(const Json &array) { return QList<Json>(array.begin(), array.end()); }

// Text that does not parse becomes a null Json, so an empty optional is never dereferenced.
Json cachedList(const QString &text) { return json::parse(text.toUtf8()).value_or(Json()); }


// Gathers one text field of each record in list order, so a single comparison checks the values,
// their order and the number of records.
QStringList names(const QList<Json> &records, const char *key)
{
    QStringList found;
    for (const Json &r : records)
        found << json::str(r, key);
    return found;
}
} // namespace

class FloorPlanTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row. The preferences are one
    // shared instance, so without clearing them a stored order or cached list would reach the next
    // test.
    void init() { Preferences::instance().clear(); }

    void numbersAreReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("whole");   // "none" when unreadable
        QTest::addColumn<double>("position");
        QTest::newRow("whole") << QByteArray("12") << "12" << 12.0;
        // The whole number is cut towards zero, -7.9 to -7 and not -8, while the position keeps
        // its fraction.
        QTest::newRow("real") << QByteArray("-7.9") << "-7" << -7.9;
        QTest::newRow("whole text") << QByteArray("\"42\"") << "42" << 42.0;
        QTest::newRow("decimal text") << QByteArray("\"120.5\"") << "120" << 120.5;
        QTest::newRow("word") << QByteArray("\"abc\"") << "none" << 100.0;
        QTest::newRow("missing") << QByteArray("null") << "none" << 100.0;
        // A JSON true is not taken as 1: it is as unreadable as a word, giving no whole number and
        // the position 100.
        QTest::newRow("flag") << QByteArray("true") << "none" << 100.0;
    }
    void numbersAreReadLeniently()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, whole);
        QFETCH(double, position);
        const Json v = *json::parse(value);
        const std::optional<qint64> read = pos::floorInt(v);
        QCOMPARE(read ? QString::number(*read) : QStringLiteral("none"), whole);
        QCOMPARE(pos::floorPosition(v), position);
        // The second argument replaces only an unreadable value: "abc" gives 1, while 12 stays 12.
        QCOMPARE(pos::floorInt(v, 1), read.value_or(1));
    }

    // An empty list shows the default floor, asks for no tables and is cached as shown.
    void anEmptyFloorListShowsTheMainFloor()
    {
        pos::FloorPlan plan;
        QVERIFY(!plan.floorsReceived({}, kFloorNow));
        QCOMPARE(plan.floors().size(), 1);
        QCOMPARE(plan.title(), QStringLiteral("Restaurant Floor - Main Floor"));
        // Compared as text, so the order of the keys counts too. The creation time is the moment
        // passed in, down to its 250 milliseconds.
        QCOMPARE(json::dump(plan.floors()[0]),
                 testkit::qb("{'id':1,'name':'Main Floor','width':800,'height':600,'created_at':'2024-03-05T19:30:15.250'}"));
        QCOMPARE(cachedList(prefs::posFloorsCache.get())[0]["name"], Json("Main Floor"));
        // The cache expires 86400000 ms after the moment passed in, which is 24 hours.
        QCOMPARE(prefs::posCacheExpiry.get(), kFloorNow.toMSecsSinceEpoch() + 86400000);
    }

    void offlineTheCachedFloorsAndTablesShow()
    {
        prefs::posFloorsCache.set(QStringLiteral(R"([{"id":"3","name":"Main"},{"id":4,"name":"Terrace"}])"));
        prefs::posTablesCache.set(QStringLiteral("3"), QStringLiteral(R"([{"id":31,"table_name":"Table 1","pos_status":"occupied"}])"));
        pos::FloorPlan plan;
        plan.readCaches();
        QCOMPARE(names(plan.floors(), "name"), (QStringList{"Main", "Terrace"}));
        // The first cached floor is chosen, and its id, stored as the text "3", comes back as a
        // number.
        QCOMPARE(plan.floorsUnavailable(kFloorNow), std::optional<qint64>(3));
        QVERIFY(plan.showCachedTables(3));
        QCOMPARE(names(plan.tables(), "table_name"), QStringList{"Table 1"});
        // No order: the cached occupied mark is not kept.
        QCOMPARE(plan.tables()[0]["pos_status"], Json("available"));
        // Floor 4 is in the cached floor list, but no tables were ever cached for it, so there is
        // nothing to show.
        QVERIFY(!plan.showCachedTables(4));
    }

    void offlineWithoutCachesTheDefaultFloorIsNotCached()
    {
        prefs::posFloorsCache.set(QStringLiteral("{not json"));
        pos::FloorPlan plan;
        plan.readCaches();
        // A cache that cannot be read counts as none: no id comes back, so no tables are looked
        // up.
        QVERIFY(!plan.floorsUnavailable(kFloorNow));
        QCOMPARE(names(plan.floors(), "name"), QStringList{"Main Floor"});
        // The stored text must stay untouched. Only an empty list actually received writes the
        // default floor to the cache; being offline does not.
        QCOMPARE(prefs::posFloorsCache.get(), QStringLiteral("{not json"));
        QVERIFY(plan.tables().isEmpty());
    }

    // The open orders mark their tables whatever the host said; the rest show as they are without
    // an order; the cache written keeps the marks, the layout sent keeps the host's statuses.
    void ordersMarkTablesAndTheLayoutSendsTheHostStatus()
    {
        testkit::storeTableOrder(11);
        prefs::posTableOrder.set(QStringLiteral("x"), QStringLiteral("{}"));          // not a table id
        prefs::posTableOrder.set(QStringLiteral("12"), QStringLiteral("[broken"));    // unreadable
        pos::FloorPlan plan;
        plan.readCaches();
        // Only table 11 counts; the entry under "x" and the broken text for table 12 are skipped
        // without stopping the read.
        QCOMPARE(plan.orderCount(), 1);
        QVERIFY(plan.floorsReceived(listOf(js("[{'id':1,'name':'Main'}]")), kFloorNow));
        QVERIFY(plan.tablesReceived(1, listOf(js("[{'id':11,'pos_status':'available'},"
                                                 "{'id':'12','pos_status':'reserved'},"
                                                 "{'id':13,'pos_status':'reserved','original_status':'cleaning'}]"))));
        // Table 11 has an order, so it shows occupied although the host said available. Table 12
        // loses its reserved mark, as its order was unreadable. Table 13 shows its
        // original_status, cleaning, in place of reserved.
        QCOMPARE(names(plan.tables(), "pos_status"), (QStringList{"occupied", "available", "cleaning"}));
        QCOMPARE(plan.tables()[0]["has_items"], Json(true));
        QVERIFY(plan.hasOrder(plan.tables()[0]) && !plan.hasOrder(plan.tables()[1]));
        const Json cached = cachedList(prefs::posTablesCache.get(QStringLiteral("1")));
        QCOMPARE(cached[0]["pos_status"], Json("occupied"));
        QCOMPARE(cached[0]["has_items"], Json(true));

        plan.addTable(1700000000000);
        const Json sent = plan.layoutTables();
        // Three tables from the host and the one just added.
        QCOMPARE(sent.size(), size_t(4));
        QCOMPARE(sent[0]["pos_status"], Json("available"));
        QCOMPARE(sent[1]["pos_status"], Json("reserved"));
        // Table 13 is shown as cleaning but sent as reserved, the pos_status the host gave.
        QCOMPARE(sent[2]["pos_status"], Json("reserved"));
        QCOMPARE(sent[3]["pos_status"], Json("available"));

        // The checkout completed table 11 and the sales screen closed: the floor reads again.
        prefs::posTableOrder.remove(QStringLiteral("11"));
        // Reading the orders again also rewrites the tables already shown, with no new list from
        // the host.
        plan.readOrders();
        QCOMPARE(plan.tables()[0]["pos_status"], Json("available"));
        QCOMPARE(plan.tables()[0]["has_items"], Json(false));
    }

    void aCachedOccupiedTableIsSentWithoutItsMark()
    {
        // The order stays open throughout, so the table would show as occupied; the available
        // status below therefore comes from how the layout is built.
        testkit::storeTableOrder(5);
        prefs::posFloorsCache.set(QStringLiteral(R"([{"id":1,"name":"Main"}])"));
        prefs::posTablesCache.set(QStringLiteral("1"), QStringLiteral(R"([{"id":5,"pos_status":"occupied","has_items":true}])"));
        pos::FloorPlan plan;
        plan.readCaches();
        QVERIFY(plan.showCachedTables(*plan.floorsUnavailable(kFloorNow)));
        // The cache holds only the occupied mark and no status from the host, so the layout falls
        // back to available instead of sending the mark on.
        QCOMPARE(plan.layoutTables()[0]["pos_status"], Json("available"));
    }

    // The cashier chose the terrace while the main floor's tables were on their way.
    void aLateTableListForAnotherFloorIsDropped()
    {
        pos::FloorPlan plan;
        QCOMPARE(plan.floorsReceived(listOf(js("[{'id':1,'name':'Main'},{'id':'2','name':'Terrace'}]")), kFloorNow),
                 std::optional<qint64>(1));
        // Takes the position in the floor list, counted from 0, and returns that floor's id:
        // position 1 is the terrace, whose id "2" is read as 2.
        QCOMPARE(plan.selectFloor(1), 2);
        QCOMPARE(plan.title(), QStringLiteral("Restaurant Floor - Terrace"));
        // The refused list is neither shown nor cached, so the terrace does not fill with the main
        // floor's tables.
        QVERIFY(!plan.tablesReceived(1, listOf(js("[{'id':11}]"))));
        QVERIFY(plan.tables().isEmpty());
        QVERIFY(!prefs::posTablesCache.isSet(QStringLiteral("1")));
        QVERIFY(plan.tablesReceived(2, listOf(js("[{'id':21}]"))));
        QCOMPARE(plan.tables().size(), 1);
    }

    void designChangesStayLocal()
    {
        pos::FloorPlan plan;
        plan.floorsReceived(listOf(js("[{'id':'7','name':'Main'}]")), kFloorNow);
        plan.tablesReceived(7, listOf(js("[{'id':1,'table_name':'Table 1'},{'id':'2','table_name':'Table 2'}]")));
        // The number passed becomes the new table's id, so each call gets a different one.
        for (int i = 0; i < 3; ++i)
            plan.addTable(1700000000000 + i);
        QCOMPARE(names(plan.tables(), "table_name"), (QStringList{"Table 1", "Table 2", "Table 3", "Table 4", "Table 5"}));
        // The new table copies the floor's id as it stands, here the text '7', and starts with
        // four seats and available.
        QCOMPARE(json::dump(plan.tables()[2]),
                 testkit::qb("{'id':1700000000000,'table_name':'Table 3','floor_id':'7','capacity':4,'pos_status':'available',"
                             "'x_position':150,'y_position':150}"));
        // The first argument is a position in the list, not an id; position 2 is the first table
        // added.
        plan.moveTable(2, QPointF(200.5, 50));
        QCOMPARE(plan.tables()[2]["x_position"], Json(200.5));
        // Ids compare by text: both tables named by 2 go.
        plan.addTable(2);
        // Also a position: it holds the table with the text id '2'. The table just added has the
        // number 2 as its id, so six tables become four.
        plan.deleteTable(1);
        QCOMPARE(names(plan.tables(), "table_name"), (QStringList{"Table 1", "Table 3", "Table 4", "Table 5"}));
        // Nothing of it reaches the cache before it is saved and read back.
        QCOMPARE(cachedList(prefs::posTablesCache.get(QStringLiteral("7"))).size(), size_t(2));
    }

    void ordersAreKeptDroppedAndDiscarded()
    {
        testkit::storeTableOrder(3);
        testkit::storeTableOrder(9);
        pos::FloorPlan plan;
        plan.readCaches();
        // Keeping an order stores it in the preferences at once, under the table's id, as well as
        // in the plan.
        plan.keepOrder(4, js("{'cartItems':[{'product_id':1}]}"));
        // The ids come in ascending order, so table 4 stands between 3 and 9 although it was added
        // last.
        QCOMPARE(plan.orderedTables(), (QList<qint64>{3, 4, 9}));
        QCOMPARE(prefs::posTableOrder.get(QStringLiteral("4")), QStringLiteral(R"({"cartItems":[{"product_id":1}]})"));
        plan.dropOrder(3);
        QVERIFY(!prefs::posTableOrder.isSet(QStringLiteral("3")));
        // Clears the orders in the plan and in the preferences together; any left stored would
        // return with the next read.
        plan.discardOrders();
        QCOMPARE(plan.orderCount(), 0);
        QVERIFY(prefs::posTableOrder.ids().isEmpty());
    }

    void tilesLookByStatusOrderAndMode_data()
    {
        // The tone, icon and edge are passed as ints, which QtTest can store and print without
        // registering the enum types.
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<bool>("order");
        QTest::addColumn<bool>("design");
        QTest::addColumn<int>("tone");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("edge");
        QTest::addColumn<int>("width");
        using T = pos::TileTone;
        using I = pos::TileIcon;
        using E = pos::TileEdge;
        // The same status without an order, in the next row, is orange with a plain edge one wide;
        // the order turns it red and widens the edge to 2.
        QTest::newRow("occupied by an order") << QByteArray(R"({"pos_status":"occupied"})") << true << false << int(T::Red)
                                              << int(I::People) << int(E::Order) << 2;
        QTest::newRow("occupied") << QByteArray(R"({"pos_status":"occupied"})") << false << false << int(T::Orange)
                                  << int(I::People) << int(E::Plain) << 1;
        QTest::newRow("reserved") << QByteArray(R"({"pos_status":"reserved"})") << false << true << int(T::Orange)
                                  << int(I::Schedule) << int(E::Design) << 2;
        QTest::newRow("cleaning") << QByteArray(R"({"pos_status":"cleaning"})") << false << false << int(T::Blue)
                                  << int(I::Cleaning) << int(E::Plain) << 1;
        QTest::newRow("no status") << QByteArray("{}") << false << false << int(T::Green) << int(I::Table) << int(E::Plain) << 1;
        // Here the order changes only the edge and the dot; the yellow tone of maintenance stays.
        QTest::newRow("maintenance with order") << QByteArray(R"({"pos_status":"maintenance"})") << true << false
                                                << int(T::Yellow) << int(I::Menu) << int(E::Order) << 2;
    }
    void tilesLookByStatusOrderAndMode()
    {
        QFETCH(QByteArray, table);
        QFETCH(bool, order);
        QFETCH(bool, design);
        const pos::TileLook look = pos::tileLook(*json::parse(table), order, design);
        QTEST(int(look.tone), "tone");
        QTEST(int(look.icon), "icon");
        QTEST(int(look.edge), "edge");
        QTEST(look.edgeWidth, "width");
        // The dot needs no column, as it follows the order flag in each row.
        QCOMPARE(look.dot, order);
    }

    void tileTexts()
    {
        QCOMPARE(pos::tableLabel(js("{'id':7}")), QStringLiteral("T7"));
        QCOMPARE(pos::tableLabel(js("{'id':7,'table_name':'Bar 2'}")), QStringLiteral("Bar 2"));
        QCOMPARE(pos::seatsText(js("{'capacity':6}")), QStringLiteral("6p"));
        // Without a capacity the text is empty, not "0p".
        QCOMPARE(pos::seatsText(js("{'id':7}")), QString());
        // A floor without a name is numbered by its position, counted from 0: position 1 gives
        // "Floor 2", and the id 7 plays no part.
        QCOMPARE(pos::floorChipLabel(js("{'id':7}"), 1), QStringLiteral("Floor 2"));
    }

    void editorRules_data()
    {
        QTest::addColumn<QString>("capacity");
        QTest::addColumn<QString>("error");
        const QString range = QStringLiteral("Capacity must be between 1 and 20");
        QTest::newRow("1") << "1" << "";
        // Spaces around the number are ignored, and 20 itself is still allowed.
        QTest::newRow("20") << " 20 " << "";
        QTest::newRow("0") << "0" << range;
        QTest::newRow("21") << "21" << range;
        // A fraction is refused, not rounded, even though 4.5 lies between 1 and 20.
        QTest::newRow("4.5") << "4.5" << range;
        QTest::newRow("word") << "abc" << range;
        // Spaces alone count as nothing entered and get their own message, not the one about the
        // range.
        QTest::newRow("empty") << "  " << "Please enter table capacity";
    }
    void editorRules()
    {
        QFETCH(QString, capacity);
        QFETCH(QString, error);
        QCOMPARE(pos::tables::capacityError(capacity), error);
        QCOMPARE(pos::tables::nameError(QStringLiteral("   ")), QStringLiteral("Please enter a table name"));
        QCOMPARE(pos::tables::nameError(QStringLiteral(" VIP ")), QString());
        // The proposed number comes from the last digits of the value passed in: 1717171717042
        // ends in 42.
        QCOMPARE(pos::tables::proposedName(1717171717042), QStringLiteral("Table 42"));
        // A status that is not known falls back to the label of an available table.
        QCOMPARE(pos::tables::statusInfo(QStringLiteral("closed")).label, QStringLiteral("Available"));
        QCOMPARE(pos::tables::statusInfo(QStringLiteral("cleaning")).label, QStringLiteral("Being Cleaned"));
    }
};
TARVEL_TEST(FloorPlanTest)

#include "tst_floor_plan.moc"
