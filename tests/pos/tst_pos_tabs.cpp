// The till's open sales and their cache: the first start, restoring, the tab operations, whose
// tabs a screen sees, and how and when the cache is written.
#include "testkit/JsonText.h"
#include "testkit/MoneyText.h"
#include "testkit/TestRegistry.h"
#include "core/AppLifecycle.h"
#include "core/Preferences.h"
#include "core/pos/SaleTabs.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using testkit::js;

namespace {
// The organisation is text, as in the org_id of a cached tab, and the two must be equal for a tab
// to be shown.
const QString kOrg = QStringLiteral("9");

// Goes through PosProduct::fromJson with the price as text. Equal ids give the same product, which
// writesAreCoalesced relies on to have lines merge.
pos::PosProduct product(int id, const char *price = "10")
{
    Json p = Json::object();
    p["id"] = id;
    p["productname"] = "Item " + std::to_string(id);
    p["sellingPrice"] = price;
    return pos::PosProduct::fromJson(p);
}

// Reads the stored preference and not the SaleTabs object, so a test sees what was really written.
// Text that does not parse gives a null Json.
Json cached()
{
    const std::optional<Json> list = json::parse(prefs::posTabsCache.get().toUtf8());
    return list ? *list : Json();
}

// A cached tab as an earlier run wrote it.
Json tabObject(qint64 id, const char *name, const std::string &org, std::optional<qint64> table = std::nullopt)
{
    // The keys user, orderAttempt and refusedOrder, which SaleTabs writes itself, are left out, so
    // restoring has to do without them. The totals fit the one cart line: 2 times 12.5 is 25.
    Json tab = Json::object();
    tab["id"] = id;
    tab["name"] = name;
    tab["tableId"] = table ? Json(*table) : Json(nullptr);
    tab["cartItems"] = js("[{'product_id':4,'product_name':'Tea','quantity':2,'price':12.5}]");
    tab["subtotal"] = 25.0;
    tab["taxTotal"] = 0.0;
    tab["total"] = 25.0;
    tab["tipAmount"] = 0.0;
    tab["selectedCustomer"] = nullptr;
    tab["selectedSalesperson"] = nullptr;
    tab["lastCheckoutState"] = nullptr;
    tab["timestamp"] = "2026-03-05T14:07:09.123456";
    tab["org_id"] = org;
    return tab;
}

// The list and the next id are separate preferences and belong together: nextId should lie above
// the ids in the list, or a new tab could take one already in use.
void storeCache(const Json &tabs, qint64 nextId)
{
    prefs::posTabsCache.set(QString::fromUtf8(json::dump(tabs)));
    prefs::posTabsNextId.set(nextId);
}
} // namespace

class PosTabsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and data row. The tabs are kept in the preferences, so
    // without this one test would restore the tabs of the one before.
    void init() { Preferences::instance().clear(); }

    void firstStartMakesOneTab()
    {
        pos::SaleTabs tabs(kOrg);
        // start() gives a notice when tabs came back from the cache; on a first start it gives
        // none and makes a tab itself.
        QVERIFY(!tabs.start());
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.tab(0).name, QStringLiteral("Order 1"));
        QVERIFY(tabs.flush());
        // The first tab took id 1, so 2 is stored as the next one.
        QCOMPARE(prefs::posTabsNextId.get(), 2);
        const Json list = cached();
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(json::str(list[0], "name"), QStringLiteral("Order 1"));
        QCOMPARE(list[0]["id"].get<qint64>(), 1);
        // The stored form is pinned key by key, order included; adding or renaming a key of a
        // cached tab has to be matched here.
        QCOMPARE(testkit::keysOf(list[0]),
                 (QStringList{"id", "name", "tableId", "cartItems", "subtotal", "taxTotal", "total", "tipAmount",
                              "selectedCustomer", "selectedSalesperson", "lastCheckoutState", "timestamp", "org_id", "user",
                              "orderAttempt", "refusedOrder"}));
    }

    void restartRestoresTheTabs()
    {
        storeCache(Json::array({tabObject(3, "Window", "9"), tabObject(5, "Counter", "9"), tabObject(6, "Later", "9")}), 7);
        pos::SaleTabs tabs(kOrg);
        const std::optional<pos::Notice> notice = tabs.start();
        QVERIFY(notice && !notice->error);
        // The three tabs are counted in the notice, and the first of them is shown.
        QCOMPARE(notice->text, QStringLiteral("Restored 3 tab(s) from cache"));
        QCOMPARE(tabs.current(), 0);
        QCOMPARE(tabs.cart().count(), 1);
        QCOMPARE(tabs.cart().lines().front().quantity, 2);
        // The total is that of the restored line, 2 times 12.50, or 2500 cents.
        QCOMPARE(tabs.cart().totals().total(), Money::fromCents(2500));
        tabs.createTab();
        // The id continues from the stored 7, while the name counts the open tabs: three restored
        // and one new make "Order 4".
        QCOMPARE(tabs.tab(3).id, 7);
        QCOMPARE(tabs.tab(3).name, QStringLiteral("Order 4"));
    }

    // One broken tab discards the whole list. In the first row tab "A" with id 1 is sound, but the
    // test still expects a single fresh "Order 1" with an empty cart.
    void anUnreadableCacheIsIgnored_data()
    {
        QTest::addColumn<QString>("cache");
        Json textId = tabObject(3, "A", "9");
        // The id has to be a JSON number; here the text "3" is not converted, unlike the ids of
        // members or users elsewhere on the till.
        textId["id"] = "3";
        Json badLine = tabObject(4, "B", "9");
        badLine["cartItems"] = js("[1]");
        QTest::newRow("an id of text") << QString::fromUtf8(json::dump(Json::array({tabObject(1, "A", "9"), textId})));
        QTest::newRow("a line that is no map") << QString::fromUtf8(json::dump(Json::array({badLine})));
        QTest::newRow("not a list") << QStringLiteral("{\"id\":1}");
        QTest::newRow("not JSON") << QStringLiteral("[{");
    }
    void anUnreadableCacheIsIgnored()
    {
        QFETCH(QString, cache);
        prefs::posTabsCache.set(cache);
        pos::SaleTabs tabs(kOrg);
        QVERIFY(!tabs.start());
        QCOMPARE(tabs.count(), 1);
        QVERIFY(tabs.cart().isEmpty());
        QCOMPARE(tabs.tab(0).name, QStringLiteral("Order 1"));
    }

    // Open sales belong to their organisation: another organisation's tabs are not shown, and
    // are written back as they were. A table's screen sees only that table's tabs.
    void whoseTabsAreShown()
    {
        // Three kinds of tab in one cache: one of organisation 9, one of organisation 44, and one
        // of organisation 9 that belongs to table 5.
        storeCache(Json::array({tabObject(1, "Ours", "9"), tabObject(2, "Theirs", "44"), tabObject(3, "Table 5", "9", 5)}), 4);
        {
            // The inner scope matters: nothing flushes the renamed tab, so it is the end of the
            // SaleTabs object that writes the cache read below.
            pos::SaleTabs tabs(kOrg);
            tabs.start();
            // A screen opened without a table sees every tab of its organisation, those of tables
            // included.
            QCOMPARE(tabs.count(), 2);
            QCOMPARE(tabs.tab(1).name, QStringLiteral("Table 5"));
            tabs.rename(0, QStringLiteral("Mine"));
        }
        Json list = cached();
        QCOMPARE(list.size(), size_t(3));
        // The other organisation's tab moved from the second to the last place, which proves the
        // list was rewritten. Its timestamp must stay as it was.
        QCOMPARE(json::str(list[2], "name"), QStringLiteral("Theirs"));
        QCOMPARE(json::str(list[2], "timestamp"), QStringLiteral("2026-03-05T14:07:09.123456"));

        pos::SaleTabs table(kOrg, 5);
        table.start();
        QCOMPARE(table.count(), 1);
        QCOMPARE(table.tab(0).name, QStringLiteral("Table 5"));
        // Table 8 has no cached tab, so a new one is made, named after the table and tied to it.
        pos::SaleTabs otherTable(kOrg, 8);
        QVERIFY(!otherTable.start());
        QCOMPARE(otherTable.tab(0).name, QStringLiteral("Table 8"));
        QCOMPARE(otherTable.tab(0).tableId, std::optional<qint64>(8));
        pos::SaleTabs stranger(QStringLiteral("44"));
        stranger.start();
        QCOMPARE(stranger.tab(0).name, QStringLiteral("Theirs"));
    }

    void cashierPinsNeverReachTheCache()
    {
        storeCache(Json::array({tabObject(1, "Old", "9")}), 2);
        Json old = cached();
        // Puts a PIN into the cache by hand, as if one had been stored there, to check that
        // restoring strips it and the next write removes it.
        old[0]["selectedSalesperson"] = js("{'id':2,'pos_pin':'735291'}");
        storeCache(old, 2);
        {
            pos::SaleTabs tabs(kOrg);
            tabs.start();
            QVERIFY(!tabs.cart().salesperson()->contains("pos_pin"));
            tabs.createTab();
            // The second way in: a cashier chosen during the sale, whose record carries a PIN when
            // it arrives.
            tabs.cart().setSalesperson(pos::PosUser::fromJson(js("{'id':3,'first_name':'Lerato','pos_pin':'918273'}")));
            tabs.cart().addProduct(product(4), {});
        }
        // The raw file is searched, not the parsed tabs, so a PIN under any key or preference
        // would be noticed. Finding "Lerato" first shows that the sale was written and the
        // absences mean something.
        QFile file(Preferences::instance().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        QVERIFY(stored.contains("Lerato"));
        QVERIFY(!stored.contains("918273"));
        QVERIFY(!stored.contains("735291"));
        QVERIFY(!stored.contains("pos_pin"));
    }

    void switchingKeepsEachSale()
    {
        pos::SaleTabs tabs(kOrg);
        tabs.start();
        tabs.cart().addProduct(product(4), {});
        tabs.cart().setSalesperson(pos::PosUser::fromJson(js("{'id':3,'first_name':'Lerato'}")));
        // A new tab begins with an empty cart but takes over the salesperson, so the cashier need
        // not be chosen again for each sale.
        tabs.createTab();
        QVERIFY(tabs.cart().isEmpty());
        QCOMPARE(json::str(*tabs.cart().salesperson(), "first_name"), QStringLiteral("Lerato"));
        tabs.cart().setSalesperson(std::nullopt);
        // Going away and back is the check: returning to the second tab must not copy the first
        // one's salesperson into it again.
        tabs.switchTo(0);
        QCOMPARE(tabs.cart().count(), 1);
        tabs.switchTo(1);
        QVERIFY(!tabs.cart().salesperson());  // the choice made on the tab stayed with it
    }

    void closingTabs()
    {
        pos::SaleTabs tabs(kOrg);
        tabs.start();
        // The till keeps at least one tab, so closing the last is answered with a notice and
        // changes nothing.
        QCOMPARE(tabs.closeTab(0)->text, QStringLiteral("Cannot close the last tab"));
        tabs.createTab();
        tabs.createTab();
        tabs.switchTo(0);
        // closeQuestion only gives the text to ask, and none for an empty tab. closeTab itself
        // does not ask, so a caller has to put the question first.
        QVERIFY(!tabs.closeQuestion(1));
        tabs.closeTab(1);  // the former third moves into its place and is shown
        QCOMPARE(tabs.count(), 2);
        QCOMPARE(tabs.current(), 1);
        QCOMPARE(tabs.tab(1).name, QStringLiteral("Order 3"));
        tabs.closeTab(1);  // the last: the new last is shown
        QCOMPARE(tabs.current(), 0);

        tabs.createTab();
        // For a single tab, a checkout in progress counts as unsaved data even with an empty cart.
        // The name is "Order 2" again because one tab was open when it was made.
        tabs.setCheckoutState(js("{'payments':[]}"));
        QCOMPARE(*tabs.closeQuestion(1),
                 QStringLiteral("Tab \"Order 2\" has unsaved data. Are you sure you want to close it?"));
        tabs.switchTo(0);
        QVERIFY(!tabs.closeOthersQuestion());  // a checkout state alone is not items
        tabs.createTab();
        tabs.cart().addProduct(product(4), {});
        tabs.switchTo(0);
        // Two other tabs are open, but just the one with a product is counted; the one holding a
        // checkout state is closed without mention.
        QCOMPARE(*tabs.closeOthersQuestion(),
                 QStringLiteral("1 other tab(s) have items in the cart. Are you sure you want to close them?"));
        tabs.closeOtherTabs();
        QCOMPARE(tabs.count(), 1);

        // A blank name is ignored and the old one stays; otherwise the blanks around a name are
        // trimmed.
        tabs.rename(0, QStringLiteral("   "));
        QCOMPARE(tabs.tab(0).name, QStringLiteral("Order 1"));
        tabs.rename(0, QStringLiteral(" Window "));
        QCOMPARE(tabs.tab(0).name, QStringLiteral("Window"));
    }

    void aCompletedSaleEmptiesItsTab()
    {
        pos::SaleTabs tabs(kOrg);
        tabs.start();
        tabs.cart().addProduct(product(4), {});
        tabs.cart().setTip(Money::fromCents(200));
        tabs.setCheckoutState(js("{'amount_cents':100}"));
        // The tab stays open and is emptied in place: lines, tip and checkout state all go, so
        // closing it afterwards raises no question.
        tabs.completeSale();
        QVERIFY(tabs.cart().isEmpty());
        QCOMPARE(tabs.cart().tip(), Money());
        QVERIFY(!tabs.checkoutState());
        QVERIFY(!tabs.tab(0).hasUnsavedData());
    }

    void aTablesOrderComesBack()
    {
        // The third argument names the table's first tab; without it the name would be built from
        // the number, as "Table 8" is in whoseTabsAreShown.
        pos::SaleTabs tabs(kOrg, 5, QStringLiteral("Patio 5"));
        tabs.start();
        QCOMPARE(tabs.tab(0).name, QStringLiteral("Patio 5"));
        // A kept order without lines is no order: no notice appears and the cart is left alone.
        QVERIFY(!tabs.restoreTableOrder(js("{'cartItems':[]}")));
        // The notice counts lines, not pieces: the first line alone has a quantity of 2. The
        // second has no quantity and no name and is accepted all the same.
        QCOMPARE(tabs.restoreTableOrder(js("{'cartItems':[{'product_id':4,'quantity':2,'price':5},{'product_id':6,'price':1}]}"))->text,
                 QStringLiteral("Restored 2 items from cache"));
        QCOMPARE(tabs.cart().count(), 2);
        // The entry 3 is no cart line, so the restore fails as a whole and the two lines already
        // in the cart survive.
        const std::optional<pos::Notice> failed = tabs.restoreTableOrder(js("{'cartItems':[3]}"));
        QCOMPARE(failed->text, QStringLiteral("Failed to restore cached order"));
        QCOMPARE(tabs.cart().count(), 2);
    }

    // A table whose two tabs come back from the cache, the second with its order unresolved: the
    // floor's kept order of the table is never copied into the first, where it would be booked a
    // second time.
    void aTablesOrderNeverCopiesItsTabs()
    {
        const Json kept = js("{'cartItems':[{'product_id':4,'product_name':'Lamp','quantity':1,'price':95}]}");
        {
            pos::SaleTabs tabs(kOrg, 5, QStringLiteral("Patio 5"));
            tabs.start();
            tabs.createTab(5);
            tabs.cart().load(pos::Sale{{pos::CartLine::fromJson(json::at(kept, "cartItems")[0])}, Money(), std::nullopt, std::nullopt});
            // The attempt is tied to the tab's id, not its position, so it stays with the right
            // sale when tabs move or close.
            tabs.setOrderAttempt(tabs.currentId(), pos::OrderAttempt::sending(js("{'total':95,'items':[]}"), QDateTime::currentDateTime()));
            tabs.flush();
        }
        pos::SaleTabs again(kOrg, 5, QStringLiteral("Patio 5"));
        QVERIFY(again.start());
        QCOMPARE(again.count(), 2);
        // The first tab is empty and would have room for the kept order, yet nothing is restored,
        // since the same line already stands in the second tab.
        QVERIFY(!again.restoreTableOrder(kept));
        QVERIFY(again.cart().isEmpty());
        QCOMPARE(again.tab(1).sale.lines.size(), size_t(1));
    }

    // Every change marks the cache; one write after a short pause carries them all, and leaving
    // the application writes at once.
    void writesAreCoalesced()
    {
        pos::SaleTabs tabs(kOrg);
        tabs.start();
        // Writes what start() changed before the spy is attached, so that the counts below come
        // from the cart alone.
        tabs.flush();
        QSignalSpy writes(&Preferences::instance(), &Preferences::changed);
        // i % 5 gives the ids 100 to 104, each added six times. Repeats raise a line's quantity,
        // so five lines are cached at the end.
        for (int i = 0; i < 30; ++i)
            tabs.cart().addProduct(product(100 + i % 5), {});
        // No event loop has run since the first change, so the delayed write cannot have happened
        // yet.
        QCOMPARE(writes.count(), 0);
        // The cache, the next id and the sessions' orders seen, in one write of the file.
        QTRY_COMPARE(writes.count(), 3);
        QCOMPARE(cached()[0]["cartItems"].size(), size_t(5));

        writes.clear();
        tabs.cart().addProduct(product(200), {});
        // Leaving must not wait for the pause, or a sale changed just before closing would be
        // lost. The counts are checked without returning to the event loop.
        AppLifecycle::instance().reportLeaving();
        QCOMPARE(writes.count(), 3);
        QCOMPARE(cached()[0]["cartItems"].size(), size_t(6));
        // Waits beyond the normal pause to show that the early write also cancelled the delayed
        // one.
        QTest::qWait(int(DeferredWrite::defaultPause.count()) + 100);
        QCOMPARE(writes.count(), 3);  // nothing was left to write
    }
};

TARVEL_TEST(PosTabsTest)
#include "tst_pos_tabs.moc"
