// The restaurant floor and its table editor as a cashier uses them: the floors and their
// fallbacks, tables marked by their open orders, design mode and the saved layout, a table's
// sales screen and the way back to the same floor, leaving with open orders, and the editor's
// checks, saves and delete.
#include "posinput/TillHarness.h"
#include "testkit/PosLoad.h"
#include "testkit/JsonText.h"
#include "testkit/RestaurantSamples.h"
#include "testkit/OpenDialog.h"
#include "testkit/TestRegistry.h"
#include "core/pos/PosPreferences.h"
#include "screens/partials/MessageBar.h"
#include "screens/restaurant/FloorPlanView.h"
#include "screens/partials/OfflineNote.h"
#include "screens/restaurant/PosRestaurantFloor.h"
#include "screens/pos/till/PosSalesScreen.h"
#include "screens/pos/PosScreens.h"
#include "screens/restaurant/PosTableManagement.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;
using testkit::js;

namespace {
// The ids come once as a number and once as text, so the floor has to treat both forms alike when
// it picks a floor and asks for its tables.
const Json kFloors = js("{'floors':[{'id':1,'name':'Main Dining'},{'id':'2','name':'Terrace'}]}");
// Table 1 is reserved and has no "original_status", while Table 2 has one. One of the positions is
// text, '250', to cover both forms here too.
const Json kMainTables = js("{'tables':[{'id':11,'table_name':'Table 1','floor_id':1,'capacity':4,'pos_status':'reserved',"
                            "'x_position':50,'y_position':50},"
                            "{'id':12,'table_name':'Table 2','floor_id':1,'capacity':2,'pos_status':'available',"
                            "'original_status':'available','x_position':'250','y_position':50}]}");
const Json kTerraceTables = js("{'tables':[{'id':21,'table_name':'Terrace 1','floor_id':2,'x_position':50,'y_position':50}]}");


// Reads the names from the plan, not from painted tiles, in the plan's own order. The comparisons
// therefore check order as well as content.
QStringList tableNames(const PosRestaurantFloor *floor)
{
    QStringList names;
    for (const Json &t : floor->plan().tables())
        names << json::str(t, "table_name");
    return names;
}

// Clicks the middle of a tile, with the position taken from the view itself, so the tests don't
// depend on the layout's measures.
void clickTile(FloorPlanView *view, int index)
{
    QTest::mouseClick(view, Qt::LeftButton, {}, view->tileRect(index).center().toPoint());
}
} // namespace

// Drives the real floor page inside a page harness whose scripted API plays the host. A test
// usually stores orders or cached lists first, then sets the answers with serve(), opens the
// floor, and waits for it to finish loading before it clicks. Orders and caches live in the shared
// preferences, which lets a test prepare them before the page exists and change them behind its
// back. Results are read from the plan, the widgets, the recorded requests and the last message.
class RestaurantFloorTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;

    // The host's floors and tables: the table list answers by the floor asked for.
    void serve(const Json &floors, int delayFloorOneMs = 0)
    {
        // The floors are captured by value because the handler runs long after serve() has
        // returned. Calling serve() again, or handle() for the same path, puts a new answer in
        // place, which the Retry and failure steps below rely on.
        m_harness->api().handle(QStringLiteral("/pointofsale/floor"),
                                [floors](const testkit::RecordedRequest &) { return ScriptedReply::json(200, floors); });
        m_harness->api().handle(QStringLiteral("/pointofsale/table"), [delayFloorOneMs](const testkit::RecordedRequest &r) {
            const QString type = json::str(*r.json, "type");
            // Every request other than a list, saving a layout among them, is simply accepted. A
            // test that needs a failure sets its own handler.
            if (type != QLatin1String("list"))
                return ScriptedReply::json(200, js("{'message':'ok'}"));
            if (json::str(*r.json, "floor_id") == QLatin1String("2"))
                return ScriptedReply::json(200, kTerraceTables);
            // Only the main floor's list can be held back; the terrace answers at once. That is
            // what lets two answers arrive in the reverse order of their requests.
            return ScriptedReply::json(200, kMainTables).after(delayFloorOneMs);
        });
    }

    PosRestaurantFloor *openFloor()
    {
        // The first screen, which leaving the till returns to.
        auto *home = new QLabel(QStringLiteral("home"));
        home->setObjectName(QStringLiteral("home"));
        m_harness->push(home);
        auto *floor = new PosRestaurantFloor(12);
        m_harness->push(floor);
        // The page may still be loading after this, so callers wait for isLoading() to turn false
        // or for the tables to appear.
        m_harness->settle();
        return floor;
    }

    // Gives the raw bodies of the table requests of one type, in the order the API returns them.
    // Tests use it to count requests, to prove that none was sent, and to read what was saved.
    QList<QByteArray> bodies(const char *type)
    {
        QList<QByteArray> found;
        for (const testkit::RecordedRequest &r : m_harness->api().requests(QStringLiteral("/pointofsale/table")))
            if (r.json && json::str(*r.json, "type") == QLatin1String(type))
                found << r.body;
        return found;
    }

private slots:
    void init()
    {
        m_harness = postest::tillHarness();
        QVERIFY(m_harness->started());
        // The preferences are one shared object that outlives the harness. An order or cached list
        // left by one test would make the next one show occupied tables or ask about open orders.
        for (const QString &key : Preferences::instance().keysWithPrefix(QStringLiteral("pos_")))
            Preferences::instance().remove(key);
        // The message history is shared in the same way, and an old "Layout saved successfully"
        // would satisfy a later check too early.
        MessageBar::clearHistory();
    }

    // Takes the pages and the scripted API down after each test, so no delayed answer can reach
    // the following one.
    void cleanup() { m_harness.reset(); }

    void anEmptyFloorListShowsTheMainFloor()
    {
        // The host answers properly here but has no floor at all, which is a different case from a
        // host that cannot be reached.
        serve(js("{'floors':[]}"));
        PosRestaurantFloor *floor = openFloor();
        QTRY_VERIFY(!floor->isLoading());
        QCOMPARE(floor->findChild<QLabel *>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Restaurant Floor - Main Floor"));
        // isVisibleTo() asks whether the chips would show if the floor did, so the result doesn't
        // depend on the window itself. With a single floor there is nothing to choose.
        QVERIFY(!floor->findChild<QScrollArea *>(QStringLiteral("floorChips"))->isVisibleTo(floor));
        // The fallback floor exists only on this side, so the host is not asked for its tables.
        QVERIFY(bodies("list").isEmpty());
        // The fallback also goes into the cache, so a later start without the host finds a floor
        // there.
        QVERIFY(prefs::posFloorsCache.get().contains(QStringLiteral("Main Floor")));
    }

    void offlineTheCachedFloorsAndTablesShow()
    {
        // The caches hold the bare arrays as JSON text, without the "floors" and "tables" wrappers
        // of the host's answers.
        prefs::posFloorsCache.set(QString::fromUtf8(json::dump(kFloors["floors"])));
        // Tables are cached per floor under its id as text. Only floor 1 gets an entry, which is
        // enough because the first floor is the one chosen at the start.
        prefs::posTablesCache.set(QStringLiteral("1"), QString::fromUtf8(json::dump(kMainTables["tables"])));
        // Drops every request that has no handler of its own. serve() has not been called yet, so
        // that means all of them.
        m_harness->api().setFallback([](const testkit::RecordedRequest &) { return ScriptedReply::dropped(); });
        PosRestaurantFloor *floor = openFloor();
        QTRY_VERIFY(!floor->isLoading());
        auto *chips = floor->findChild<QScrollArea *>(QStringLiteral("floorChips"));
        QVERIFY(chips->isVisibleTo(floor));
        auto *main = floor->findChild<QPushButton *>(QStringLiteral("floorChip0"));
        auto *terrace = floor->findChild<QPushButton *>(QStringLiteral("floorChip1"));
        QCOMPARE(main->text(), QStringLiteral("Main Dining"));
        QVERIFY(main->isChecked() && !terrace->isChecked());
        QCOMPARE(tableNames(floor), (QStringList{"Table 1", "Table 2"}));
        // What is shown is what this machine kept, and the floor says so.
        auto *note = floor->findChild<OfflineNote *>();
        // The note must be there as well as the tables; otherwise old data would look current.
        QVERIFY(note && note->isVisible());
        QVERIFY2(note->text().startsWith(QStringLiteral("Offline: the floors could not be read (")), qPrintable(note->text()));
        QVERIFY(note->text().endsWith(QStringLiteral("); showing what this machine kept")));

        // Lists in place of records are no floors either; once the host answers, Retry shows it.
        m_harness->api().setFallback({});
        serve(kFloors);
        // Replaces only the floor answer from serve(). Its single entry is an array instead of an
        // object, so the reply is valid JSON with status 200 and still holds no usable floor.
        m_harness->api().handle(QStringLiteral("/pointofsale/floor"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js("{'floors':[[1,'Main Dining']]}"));
        });
        QTest::mouseClick(note->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(note->text().contains(QStringLiteral("1 of the list's entries could not be read")));
        // An unreadable list must not wipe what is already shown: the cached tables stay until a
        // good list arrives.
        QCOMPARE(tableNames(floor), (QStringList{"Table 1", "Table 2"}));
        // Puts the good floor answer back in place of the broken one, so this Retry succeeds and
        // the note goes.
        serve(kFloors);
        QTest::mouseClick(note->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!note->isVisible());
    }

    // The cashier picks the terrace while the main floor's tables are still on their way.
    void aLateTableListForAnotherFloorIsDropped()
    {
        // The main floor's tables take 400 ms, long enough for the click on the terrace to come
        // first.
        serve(kFloors, 400);
        PosRestaurantFloor *floor = openFloor();
        QTRY_VERIFY(!floor->isLoading());
        floor->findChild<QPushButton *>(QStringLiteral("floorChip1"))->click();
        QTRY_COMPARE(tableNames(floor), QStringList{"Terrace 1"});
        // Waits beyond the 400 ms so that the late list has certainly arrived. Without this the
        // test would end before the moment it is about.
        QTest::qWait(500);
        m_harness->settle();
        // If the late list were applied, this would read Table 1 and Table 2 under the terrace's
        // title.
        QCOMPARE(tableNames(floor), QStringList{"Terrace 1"});
        QCOMPARE(floor->plan().title(), QStringLiteral("Restaurant Floor - Terrace"));
    }

    // Table 1 has an order: it shows occupied whatever the host says, and "Save Layout" sends the
    // host's status with the three tables added, which exist nowhere before it.
    void designModeAddsTablesAndSavesTheHostStatuses()
    {
        // The order is stored before the floor opens, because the floor marks its tables from the
        // stored orders while it loads.
        testkit::storeTableOrder(11);
        serve(js("{'floors':[{'id':1,'name':'Main Dining'}]}"));
        PosRestaurantFloor *floor = openFloor();
        QTRY_COMPARE(floor->plan().tables().size(), 2);
        // The host sent "reserved" for this table; the local order overrides it on the screen
        // only.
        QCOMPARE(floor->plan().tables()[0]["pos_status"], Json("occupied"));
        QVERIFY(floor->plan().hasOrder(floor->plan().tables()[0]));
        // Adding tables belongs to design mode, so the button stays hidden until the mode is
        // switched on.
        QVERIFY(!floor->findChild<QPushButton *>(QStringLiteral("addTable"))->isVisibleTo(floor));

        floor->findChild<QToolButton *>(QStringLiteral("designMode"))->click();
        QCOMPARE(floor->findChild<QToolButton *>(QStringLiteral("designMode"))->toolTip(), QStringLiteral("Exit Design Mode"));
        auto *add = floor->findChild<QPushButton *>(QStringLiteral("addTable"));
        add->click();
        add->click();
        // The floating button does the same as the two clicks before it. Numbering goes on from
        // the tables already there, giving 3, 4 and 5.
        floor->findChild<QToolButton *>(QStringLiteral("addTableFab"))->click();
        QCOMPARE(tableNames(floor), (QStringList{"Table 1", "Table 2", "Table 3", "Table 4", "Table 5"}));
        // New tables are kept on the page until the layout is saved, so leaving without saving
        // creates nothing at the host.
        QVERIFY(bodies("save_layout").isEmpty());

        floor->findChild<QPushButton *>(QStringLiteral("saveLayout"))->click();
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Layout saved successfully"));
        QCOMPARE(bodies("save_layout").size(), 1);
        const Json sent = *json::parse(bodies("save_layout").first());
        QCOMPARE(testkit::keysOf(sent), (QStringList{"action", "type", "floor_id", "tables", "org_id"}));
        QCOMPARE(sent["tables"].size(), size_t(5));
        // The host's own "reserved" goes back, not the "occupied" on display. Sending the
        // displayed status would store a passing state as the table's own.
        QCOMPARE(sent["tables"][0]["pos_status"], Json("reserved"));
        QCOMPARE(sent["tables"][4]["table_name"], Json("Table 5"));
        // Saving doesn't end design mode; the cashier can go on arranging.
        QVERIFY(floor->designMode());

        // From here every table request fails with status 500, so the next save has to report an
        // error instead of repeating the success message.
        m_harness->api().handle(QStringLiteral("/pointofsale/table"),
                                [](const testkit::RecordedRequest &) { return ScriptedReply::json(500, js("{}")); });
        floor->findChild<QPushButton *>(QStringLiteral("saveLayout"))->click();
        QTRY_VERIFY(MessageBar::lastText().startsWith(QStringLiteral("Failed to save layout: ")));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);

        // "Done" leaves design mode even though the last save failed.
        floor->findChild<QPushButton *>(QStringLiteral("designDone"))->click();
        QVERIFY(!floor->designMode());
    }

    // The table's sales screen opens with its order; "Back to Floor" comes back to this floor,
    // which reads the orders again (the checkout completed table 1's meanwhile).
    void aTableOpensItsSaleAndComesBackToTheSameFloor()
    {
        testkit::storeTableOrder(11);
        serve(js("{'floors':[{'id':1,'name':'Main Dining'}]}"));
        // The sales screen loads its own data when it opens. With restaurant_mode set in that
        // configuration, the button back to the floor is expected on it.
        m_harness->api().handle(QStringLiteral("/pointofsale/load"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, testkit::posLoad(js("{'config':{'restaurant_mode':true}}")));
        });
        PosRestaurantFloor *floor = openFloor();
        QTRY_COMPARE(floor->plan().tables().size(), 2);
        FloorPlanView *view = floor->view();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Right);  // the first table is chosen
        QTest::keyClick(view, Qt::Key_Right);  // then the one to its right
        QCOMPARE(view->current(), 1);
        QTest::keyClick(view, Qt::Key_Left);
        QCOMPARE(view->current(), 0);
        // Return opens the chosen table, so the floor works without a mouse. The click at the end
        // of the test covers the other way in.
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(m_harness->currentPage()->objectName(), QStringLiteral("PosSalesScreen"));
        auto *sale = qobject_cast<PosSalesScreen *>(m_harness->currentPage());
        QTRY_VERIFY(!sale->isLoading());
        // Counted while the sales screen is on top, so that going back can be checked as one page
        // less.
        const int depth = m_harness->navigator().pages().size();

        // Plays the finished checkout by removing the table's order, which is filed under its id
        // as text. This happens before going back, so the floor can only notice by reading the
        // orders again.
        prefs::posTableOrder.remove(QStringLiteral("11"));
        auto *back = sale->findChild<QToolButton *>(QStringLiteral("backToFloor"));
        QVERIFY(back->isVisibleTo(sale) && back->isEnabled());
        back->click();
        // Compares the page object itself: a freshly opened floor would look the same but lose the
        // chosen floor. The depth below confirms that the sales screen was taken off and no page
        // was added.
        QTRY_COMPARE(m_harness->currentPage(), floor);
        QCOMPARE(m_harness->navigator().pages().size(), depth - 1);
        // The host said "reserved" without an own status: without the order it reads available.
        QTRY_COMPARE(floor->plan().tables()[0]["pos_status"], Json("available"));
        QVERIFY(!floor->plan().hasOrder(floor->plan().tables()[0]));

        // A click outside design mode opens the table too.
        clickTile(view, 1);
        QTRY_COMPARE(m_harness->currentPage()->objectName(), QStringLiteral("PosSalesScreen"));
    }

    void leavingWithOpenOrders_data()
    {
        // An empty button text stands for closing the question without an answer.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("left");
        QTest::newRow("discard") << "Discard Orders & Exit" << false << true;
        QTest::newRow("keep") << "Save Orders & Exit" << true << true;
        // Dismissing is neither a yes nor a no: the orders remain and the cashier stays on the
        // floor.
        QTest::newRow("dismissed") << "" << true << false;
    }
    void leavingWithOpenOrders()
    {
        QFETCH(QString, button);
        QFETCH(bool, kept);
        QFETCH(bool, left);
        // Tables 3 and 9 are not on the floor shown, as the host has no floors here. The question
        // still counts 2, so it goes by the stored orders and not by the visible tables.
        testkit::storeTableOrder(3);
        testkit::storeTableOrder(9);
        serve(js("{'floors':[]}"));
        PosRestaurantFloor *floor = openFloor();
        QTRY_VERIFY(!floor->isLoading());
        floor->findChild<QToolButton *>(QStringLiteral("exitPos"))->click();
        auto *box = testkit::openDialog<QMessageBox>();
        QCOMPARE(box->text(), QStringLiteral("2 table(s) have orders in progress. Do you want to keep them saved for later?"));
        if (button.isEmpty())
            box->reject();
        else
            QVERIFY(testkit::pressButton(box, button));
        QTRY_VERIFY(!box->isVisible());
        // Lets the event loop run once more after the box has closed, so that the work following
        // the answer is done before its results are read.
        QTest::qWait(1);
        // Discarding must remove the orders of both tables, not just one; the two other answers
        // leave both.
        QCOMPARE(prefs::posTableOrder.ids().size(), kept ? 2 : 0);
        QCOMPARE(m_harness->currentPage() != floor, left);
    }

    void leavingWithoutOrdersAsksNothing()
    {
        // init() has cleared the stored orders, so there is nothing to ask about.
        serve(js("{'floors':[]}"));
        PosRestaurantFloor *floor = openFloor();
        QTRY_VERIFY(!floor->isLoading());
        floor->findChild<QToolButton *>(QStringLiteral("exitPos"))->click();
        // No button is pressed in between: a question box waiting for an answer would hold the
        // page here until the check times out.
        QTRY_VERIFY(m_harness->currentPage() != floor);
    }
};
TARVEL_TEST(RestaurantFloorTest)

#include "tst_restaurant_floor.moc"
