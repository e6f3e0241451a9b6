// The sales screen: opened by session id, tabs over the open sales, adding from the grid (an
// out-of-stock tile takes no press) and by scanner, the keypad edit, an empty cart refusing
// checkout, the tab menu and its questions, leaving the till, the cash-up, the restaurant
// hand-off and the width of the grid.
#include "testkit/PosLoad.h"
#include "testkit/PageHarness.h"
#include "TillHarness.h"
#include "testkit/TestRegistry.h"

#include "app/Navigator.h"
#include "app/RouteRegistration.h"
#include "core/Preferences.h"
#include "core/pos/SaleTabs.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/till/PosCartLines.h"
#include "screens/pos/till/PosCartPanel.h"
#include "screens/pos/till/PosProductPanel.h"
#include "screens/pos/till/PosSalesScreen.h"
#include "screens/pos/till/PosSalespersonSelector.h"
#include "testkit/DemoData.h"
#include "testkit/FakeBarcodeScanner.h"
#include "screens/pos/PosScreens.h"
#include "screens/pos/till/PosTabStrip.h"
#include "testkit/OpenDialog.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QAccessible>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;

namespace {
Json catalogue()
{
    return testkit::posLoad(Json::parse(R"({
        "products":[
          {"id":1,"productname":"Lamp","sellingPrice":"100","stockQuantity":5,"barcode":"6001","category":1},
          {"id":2,"productname":"Shade","sellingPrice":25.5,"stockQuantity":0,"barcode":"6002","category":1},
          {"id":3,"productname":"Bulb","sellingPrice":10,"stockQuantity":40,"sku":"BLB","category":2}],
        "categories":[{"id":1,"categoryname":"Lighting","parent_id":""},{"id":2,"categoryname":"Bulbs","parent_id":1}],
        "users":[{"id":7,"first_name":"Thandi","last_name":"Mokoena","email":"t@example.com","pos_pin":"1234"}],
        "taxes":[], "paymentMethods":[], "config":{}})"));
}

// A dozen products in stock, for counting the cards of a row.
Json shelf(bool restaurant = false)
{
    Json reply = catalogue();
    reply["products"] = Json::array();
    for (int i = 1; i <= 12; ++i)
        reply["products"].push_back({{"id", i}, {"productname", "Item " + std::to_string(i)}, {"sellingPrice", 10}, {"stockQuantity", 3}});
    reply["config"] = {{"restaurant_mode", restaurant}};
    return reply;
}

// The question box the screen opened; its named button pressed.
void answer(const QString &button)
{
    auto *box = testkit::openDialog<QMessageBox>();
    QVERIFY2(testkit::pressButton(box, button), qPrintable(button));
    QTRY_VERIFY(!box->isVisible());
    QTest::qWait(1);  // the answer reaches the screen
}

QString pageName(testkit::PageHarness &harness)
{
    QWidget *page = harness.currentPage();
    return page ? page->objectName() : QString();
}
} // namespace

class PosSalesScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;

    PosSalesScreen *open(qint64 session = 12)
    {
        auto *screen = qobject_cast<PosSalesScreen *>(m_harness->open(QStringLiteral("/pos/session"), QVariant::fromValue(session)));
        m_harness->settle();
        return screen;
    }

    // Replaces the catalogue the host answers with.
    void serveLoad(const Json &reply)
    {
        m_harness->api().handle(QStringLiteral("/pointofsale/load"), [reply = testkit::posLoad(reply)](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, reply);
        });
    }

private slots:
    void init()
    {
        m_harness = postest::tillHarness();
        QVERIFY(m_harness->started());
        Preferences::instance().remove(QStringLiteral("pos_multi_tabs_cache"));
        Preferences::instance().remove(QStringLiteral("pos_multi_tabs_next_id"));
        m_harness->api().reply(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, catalogue()));
        MessageBar::clearHistory();
    }

    void cleanup()
    {
        PosScreens::cashUpFactory() = {};
        PosScreens::restaurantFloorFactory() = {};
        m_harness.reset();
    }

    // "Refresh Data" that fails keeps what the last load brought: the catalogue, the users and
    // the configuration stay, and the cashier is told, in the host's words.
    void aFailedRefreshKeepsWhatWasLoaded()
    {
        PosSalesScreen *screen = open();
        QTRY_VERIFY(!screen->isLoading());
        auto *grid = screen->findChild<QListView *>(QStringLiteral("productGrid"));
        QCOMPARE(grid->model()->rowCount(), 3);
        m_harness->api().handle(QStringLiteral("/pointofsale/load"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(500, Json{{"message", "down"}});
        });
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("refreshData")), Qt::LeftButton);
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Cache load failed: down"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(screen->data().products.size(), 3);
        QCOMPARE(screen->data().users.size(), 1);
        QVERIFY(screen->findChild<PosSalespersonSelector *>()->isVisible());
    }

    // A screen reader presses a tile and the product is sold, as a click does; a row past the end
    // is answered with nothing.
    void aScreenReaderPressesATileToSellIt()
    {
        PosSalesScreen *screen = open();
        QTRY_VERIFY(!screen->isLoading());
        auto *grid = screen->findChild<QListView *>(QStringLiteral("productGrid"));
        QAccessibleInterface *tiles = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(tiles);
        QCOMPARE(tiles->childCount(), 3);
        QVERIFY(!tiles->child(3) && !tiles->child(tiles->childCount() + 3));
        // Shade, out of stock: refused and told, as a click is.
        QAccessibleInterface *shade = tiles->child(1);
        QVERIFY(shade && shade->actionInterface());
        QCOMPARE(shade->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        shade->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Shade is out of stock"));
        QCOMPARE(screen->tabs().cart().count(), 0);
        // Bulb: sold.
        QAccessibleInterface *bulb = tiles->child(2);
        QVERIFY2(bulb->text(QAccessible::Name).startsWith(QStringLiteral("Bulb")), qPrintable(bulb->text(QAccessible::Name)));
        bulb->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(screen->tabs().cart().count(), 1);
        QCOMPARE(screen->tabs().cart().lines().front().productName, QStringLiteral("Bulb"));
    }

    // A scanner typing into the search field: each code adds its product and empties the field,
    // so the next code is read on its own; a code no product has is said so. A tile pressed
    // after a search empties it too.
    void codesTypedIntoTheSearchFieldAddOneByOne()
    {
        PosSalesScreen *screen = open();
        QTRY_VERIFY(!screen->isLoading());
        auto *field = screen->findChild<QLineEdit *>(QStringLiteral("productSearch"));
        field->setFocus();
        for (const char *code : {"6001", "BLB"}) {
            QTest::keyClicks(field, QLatin1String(code));
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(field->text(), QString());
        }
        QCOMPARE(screen->tabs().cart().count(), 2);
        QCOMPARE(screen->tabs().cart().lines().back().productName, QStringLiteral("Bulb"));
        QTest::keyClicks(field, QStringLiteral("9999"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Product not found for barcode: 9999"));
        QCOMPARE(screen->tabs().cart().count(), 2);

        field->clear();
        QTest::keyClicks(field, QStringLiteral("lamp"));
        auto *grid = screen->findChild<QListView *>(QStringLiteral("productGrid"));
        QTRY_COMPARE(grid->model()->rowCount(), 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        QCOMPARE(screen->tabs().cart().lines().front().quantity, 2);
        QCOMPARE(field->text(), QString());
    }

    // "Scan barcode" asks the platform's scanner once; a cancelled scan changes nothing and a
    // failing scanner is named.
    void scanButtonUsesThePlatformScanner()
    {
        testkit::FakeBarcodeScanner &scanner = testkit::installFakeBarcodeScanner();
        PosSalesScreen *screen = open();
        QTRY_VERIFY(!screen->isLoading());
        auto *scan = screen->findChild<QToolButton *>(QStringLiteral("scanBarcode"));
        QVERIFY(scan && scan->isVisible());
        scanner.answers = {QStringLiteral(" 6001 "), ScanCancelled};
        QTest::mouseClick(scan, Qt::LeftButton);
        QTRY_COMPARE(screen->tabs().cart().count(), 1);
        QCOMPARE(scanner.asked, QStringList{QStringLiteral("Cancel")});
        QTest::mouseClick(scan, Qt::LeftButton);
        QTRY_COMPARE(scanner.asked.size(), 2);
        QCOMPARE(screen->tabs().cart().count(), 1);
        scanner.failure = QStringLiteral("No camera on this machine");
        QTest::mouseClick(scan, Qt::LeftButton);
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Scanner error: No camera on this machine"));
        BarcodeScanners::install(nullptr);
    }

    // The till's own tiles: the price with its currency, the category under its parent, the
    // stock as it is; an out-of-stock tile refuses a press and says why.
    void tilesAreTheTills()
    {
        Json reply = catalogue();
        reply["products"][2]["stockQuantity"] = 2.5;
        serveLoad(reply);
        PosSalesScreen *screen = open();
        QTRY_VERIFY(!screen->isLoading());
        auto *grid = screen->findChild<QListView *>(QStringLiteral("productGrid"));
        const auto tile = [grid](int row) { return grid->model()->index(row, 0).data(Qt::AccessibleTextRole).toString(); };
        QCOMPARE(tile(0), QStringLiteral("Lamp, R 100.00, Lighting, Stock: 5"));
        QCOMPARE(tile(1), QStringLiteral("Shade, R 25.50, Lighting, Out of stock"));
        QCOMPARE(tile(2), QStringLiteral("Bulb, R 10.00, Lighting / Bulbs, Stock: 2.5"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Shade is out of stock"));
        QVERIFY(screen->tabs().cart().isEmpty());
    }

    // Each cart line carries its own minus, plus and bin; a discounted line shows the price it
    // came at and the percent off.
    void cartLinesCarryTheirOwnButtons()
    {
        PosSalesScreen *screen = open();
        QTRY_VERIFY(!screen->isLoading());
        auto *grid = screen->findChild<QListView *>(QStringLiteral("productGrid"));
        for (int row : {0, 2})
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
        auto *lines = screen->findChild<PosCartLines *>(QStringLiteral("cartLines"));
        QVERIFY(lines);
        const auto click = [lines](int row, PosCartLines::Part part) {
            QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->partRect(row, part).center());
        };
        click(0, PosCartLines::Part::Plus);
        click(0, PosCartLines::Part::Plus);
        QCOMPARE(screen->tabs().cart().lines().front().quantity, 3);
        click(0, PosCartLines::Part::Minus);
        QCOMPARE(screen->tabs().cart().lines().front().quantity, 2);
        click(1, PosCartLines::Part::Remove);
        QCOMPARE(screen->tabs().cart().count(), 1);

        // A line without a discount is read without one.
        QCOMPARE(lines->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Product: Lamp, Qty: 2, Price: R 100.00, Amount: R 200.00"));
        // 10 % off the lamp, through the keypad edit as the cashier does it: the selected line's
        // percent icon opens its discount, as "Disc (F3)" does.
        click(0, PosCartLines::Part::Line);
        click(0, PosCartLines::Part::EditPrice);
        QCOMPARE(screen->tabs().cart().quickEdit().mode(), pos::EditMode::Price);
        QTest::keyClick(screen, Qt::Key_Escape);
        click(0, PosCartLines::Part::EditDiscount);
        QCOMPARE(screen->tabs().cart().quickEdit().mode(), pos::EditMode::Discount);
        for (const char *key : {"key1", "key0", "key0", "key0"})
            QTest::mouseClick(screen->findChild<QPushButton *>(QLatin1String(key)), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("applyEdit")), Qt::LeftButton);
        QTRY_COMPARE(screen->tabs().cart().lines().front().discount, Decimal::whole(10));
        QCOMPARE(lines->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Product: Lamp, Qty: 2, Price: R 100.00, Discount: R 100.00 (-10%), Amount: R 180.00"));
        click(0, PosCartLines::Part::Minus);
        click(0, PosCartLines::Part::Minus);
        QVERIFY(screen->tabs().cart().isEmpty());
    }

    void opensForTheSessionAndSells()
    {
        PosSalesScreen *screen = open();
        QVERIFY(screen);
        QTRY_VERIFY2(!screen->isLoading(), qPrintable(MessageBar::history().join(u'|')));
        const auto labels = screen->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](QLabel *l) { return l->text() == QStringLiteral("Multi-Tab POS - Session 12"); }));
        auto *grid = screen->findChild<QListView *>(QStringLiteral("productGrid"));
        QCOMPARE(grid->model()->rowCount(), 3);

        // An out-of-stock tile takes no press; an in-stock one adds, a second press counts one more.
        screen->addTile(1);
        QVERIFY(screen->tabs().cart().isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        screen->addTile(0);
        QCOMPARE(screen->tabs().cart().count(), 1);
        QCOMPARE(screen->tabs().cart().lines().front().quantity, 2);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("total"))->text(), QStringLiteral("R 200.00"));

        // The scanner adds even the out-of-stock product, by its barcode.
        grid->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6002"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(screen->tabs().cart().count(), 2);

        // The keypad edit: select the first line, open its quantity, type 5, apply.
        screen->tabs().cart().select(0);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("editQty")), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("key5")), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("applyEdit")), Qt::LeftButton);
        QCOMPARE(screen->tabs().cart().lines().front().quantity, 5);

        // A second tab starts empty; the first keeps its sale.
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("newTab")), Qt::LeftButton);
        auto *tabs = screen->findChild<QTabBar *>(QStringLiteral("saleTabs"));
        QCOMPARE(tabs->count(), 2);
        QVERIFY(screen->tabs().cart().isEmpty());
        QVERIFY(!screen->findChild<PosCartPanel *>()->checkoutButton()->isEnabled());
        screen->tabs().switchTo(0);
        QCOMPARE(screen->tabs().cart().count(), 2);
        QCOMPARE(tabs->currentIndex(), 0);
        // However the highlight moves (here the arrow keys), the sale on show moves with it.
        tabs->setFocus();
        QTest::keyClick(tabs, Qt::Key_Right);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(screen->tabs().current(), 1);
        QVERIFY(screen->tabs().cart().isEmpty());
        QTest::keyClick(tabs, Qt::Key_Left);
        QCOMPARE(screen->tabs().current(), 0);
        // The first tab's two lines show as a badge beside its name.
        QCOMPARE(tabs->tabText(0), QStringLiteral("Order 1"));
        auto *badge = tabs->tabButton(0, QTabBar::RightSide)->findChild<QLabel *>(QStringLiteral("lineCount"));
        QVERIFY(badge && badge->isVisible());
        QCOMPARE(badge->text(), QStringLiteral("2"));
    }

    void emptyCartRefusesCheckout()
    {
        PosSalesScreen *screen = open();
        QVERIFY(screen);
        QTRY_VERIFY(!screen->isLoading());
        screen->checkout();
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Cart is empty"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
    }

    void missingDefaultsAskForConfiguration()
    {
        PosSalesScreen *screen = open();
        QVERIFY(screen);
        QTRY_VERIFY(!screen->isLoading());
        screen->addTile(0);
        screen->checkout();
        QTRY_VERIFY(QApplication::activeModalWidget() || !screen->findChildren<QDialog *>().isEmpty());
        for (QDialog *d : screen->findChildren<QDialog *>())
            d->reject();
        m_harness->settle();
    }

    void tabMenuAsksBeforeDroppingASale()
    {
        PosSalesScreen *screen = open();
        QTRY_VERIFY(screen && !screen->isLoading());
        auto *strip = screen->findChild<PosTabStrip *>();
        // The only tab never closes.
        strip->closeTab(0);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Cannot close the last tab"));

        screen->addTile(0);  // "Order 1" holds a line
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("newTab")), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("newTab")), Qt::LeftButton);
        QCOMPARE(screen->tabs().count(), 3);

        // Closing the tab with a sale asks; "Cancel" keeps it, "Close" drops it and shows the next.
        strip->closeTab(0);
        auto *box = testkit::openDialog<QMessageBox>();
        QCOMPARE(box->text(), QStringLiteral("Tab \"Order 1\" has unsaved data. Are you sure you want to close it?"));
        testkit::pressButton(box, QStringLiteral("Cancel"));
        m_harness->settle();
        QCOMPARE(screen->tabs().count(), 3);
        strip->closeTab(0);
        answer(QStringLiteral("Close"));
        QTRY_COMPARE(screen->tabs().count(), 2);
        QCOMPARE(screen->tabs().tab(0).name, QStringLiteral("Order 2"));

        // Rename from the menu: spaces keep the name, a name replaces it.
        auto rename = [&](const QString &typed) {
            QMenu *menu = screen->findChild<QToolButton *>(QStringLiteral("tabMenu"))->menu();
            menu->actions().at(0)->trigger();
            auto *dialog = testkit::openDialog<QInputDialog>();
            QCOMPARE(dialog->labelText(), QStringLiteral("Tab Name"));
            dialog->setTextValue(typed);
            dialog->accept();
            m_harness->settle();
        };
        screen->tabs().switchTo(1);
        rename(QStringLiteral("   "));
        QCOMPARE(screen->tabs().tab(1).name, QStringLiteral("Order 3"));
        rename(QStringLiteral(" Walk-in "));
        QCOMPARE(screen->tabs().tab(1).name, QStringLiteral("Walk-in"));
        QVERIFY(screen->findChild<QTabBar *>(QStringLiteral("saleTabs"))->tabText(1).startsWith(QStringLiteral("Walk-in")));

        // Close Other Tabs counts the tabs with lines; without any it closes at once.
        screen->addTile(0);
        screen->tabs().switchTo(0);
        screen->addTile(2);
        QMenu *menu = screen->findChild<QToolButton *>(QStringLiteral("tabMenu"))->menu();
        menu->actions().at(1)->trigger();
        box = testkit::openDialog<QMessageBox>();
        QCOMPARE(box->text(), QStringLiteral("1 other tab(s) have items in the cart. Are you sure you want to close them?"));
        testkit::pressButton(box, QStringLiteral("Close All"));
        QTRY_COMPARE(screen->tabs().count(), 1);
        QCOMPARE(screen->tabs().cart().lines().front().productName, QStringLiteral("Bulb"));
    }

    void exitAsksOnlyWithASale()
    {
        // Leaving goes back to the first page.
        auto *home = new QLabel(QStringLiteral("home"));
        home->setObjectName(QStringLiteral("home"));
        m_harness->push(home, QStringLiteral("/home"));
        // Empty cart: leaves at once.
        QPointer<PosSalesScreen> screen = open();
        QTRY_VERIFY(screen && !screen->isLoading());
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("exitPos")), Qt::LeftButton);
        QTRY_VERIFY(!screen);
        QCOMPARE(pageName(*m_harness), QStringLiteral("home"));

        // A sale and a dismissed question: the cashier stays. "Save & Exit" keeps the sale in its tab.
        screen = open();
        QTRY_VERIFY(screen && !screen->isLoading());
        screen->addTile(0);
        screen->exitPos();
        QTest::keyClick(testkit::openDialog<QMessageBox>(), Qt::Key_Escape);
        m_harness->settle();
        QVERIFY(screen);
        QCOMPARE(screen->tabs().cart().count(), 1);
        screen->exitPos();
        answer(QStringLiteral("Save & Exit"));
        QTRY_VERIFY(!screen);
        QVERIFY(Preferences::instance().getString(QStringLiteral("pos_multi_tabs_cache")).value_or(QString()).contains(QStringLiteral("Lamp")));

        // "Discard & Exit" leaves with the sale dropped.
        screen = open();
        QTRY_VERIFY(screen && !screen->isLoading());
        QCOMPARE(screen->tabs().cart().count(), 1);
        screen->exitPos();
        answer(QStringLiteral("Discard & Exit"));
        QTRY_VERIFY(!screen);
        QVERIFY(!Preferences::instance().getString(QStringLiteral("pos_multi_tabs_cache")).value_or(QString()).contains(QStringLiteral("Lamp")));
    }

    void cashUpReadsTheSessionFirst()
    {
        QList<std::pair<qint64, Json>> opened;
        PosScreens::cashUpFactory() = [&opened](qint64 id, const Json &session) {
            opened.append(std::make_pair(id, session));
            auto *page = new QLabel(QStringLiteral("cash up"));
            page->setObjectName(QStringLiteral("cashUpScreen"));
            return page;
        };
        const QString path = QStringLiteral("/pointofsale/session");
        PosSalesScreen *screen = open();
        QTRY_VERIFY(screen && !screen->isLoading());
        auto *cashUp = screen->findChild<QToolButton *>(QStringLiteral("cashUp"));
        QVERIFY(cashUp->isEnabled());

        // A sale in the cart and "Cancel": nothing is asked of the host.
        screen->addTile(0);
        QTest::mouseClick(cashUp, Qt::LeftButton);
        answer(QStringLiteral("Cancel"));
        m_harness->settle();
        QVERIFY(m_harness->api().requests(path).isEmpty());

        // Failures of the read, each in red.
        const QList<std::pair<ScriptedReply, QString>> failures = {
            {ScriptedReply::json(200, Json::parse(R"({"message":"ok"})")), QStringLiteral("Session data not found")},
            {ScriptedReply::json(500, Json::parse(R"({"message":"down"})")), QStringLiteral("Failed to load session data")},
        };
        ScriptedReply session = failures.front().first;
        m_harness->api().handle(path, [&session](const testkit::RecordedRequest &) { return session; });
        for (const auto &[reply, text] : failures) {
            session = reply;
            screen->goToCashUp();
            answer(QStringLiteral("Save & Continue"));
            QTRY_COMPARE(MessageBar::lastText(), text);
            QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        }
        QCOMPARE(screen->tabs().cart().count(), 1);

        // The session record read opens the cash-up on top of the till.
        session = ScriptedReply::json(200, Json::parse(R"({"session":{"id":12,"pos_status":"open"}})"));
        screen->goToCashUp();
        answer(QStringLiteral("Save & Continue"));
        QTRY_COMPARE(pageName(*m_harness), QStringLiteral("cashUpScreen"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.front().first, 12);
        QCOMPARE(json::str(opened.front().second, "pos_status"), QStringLiteral("open"));
        const Json body = Json::parse(m_harness->api().requests(path).last().body.toStdString());
        QCOMPARE(QString::fromStdString(body.dump()), QStringLiteral(R"({"action":"session","type":"get","org_id":"17","session_id":12})"));
    }

    void cashUpAndFloorDisabledUntilInstalled()
    {
        serveLoad(shelf(true));
        PosScreens::cashUpFactory() = {};  // the routes install them: taken away again here
        PosScreens::restaurantFloorFactory() = {};
        PosSalesScreen *screen = new PosSalesScreen(12, 5, QStringLiteral("Patio"));
        m_harness->push(screen);
        m_harness->settle();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->findChild<QToolButton *>(QStringLiteral("cashUp"))->isEnabled());
        auto *floor = screen->findChild<QToolButton *>(QStringLiteral("backToFloor"));
        QVERIFY(floor->isVisibleTo(screen));
        QVERIFY(!floor->isEnabled());
        // A table's sale offers tips, charged by the restaurant checkout.
        screen->addTile(0);
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("tip10"))->isVisibleTo(screen));
    }

    void restaurantModeHandsOverToTheFloor()
    {
        serveLoad(shelf(true));
        // Without the floor installed the screen says so and makes no tab.
        PosScreens::restaurantFloorFactory() = {};
        QPointer<PosSalesScreen> screen = open();
        QVERIFY(screen);
        const auto labels = screen->findChildren<QLabel *>();
        QTRY_VERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return l->text().contains(QStringLiteral("restaurant floor")); }));
        QVERIFY(screen->isLoading());
        QCOMPARE(screen->tabs().count(), 0);

        qint64 floorSession = 0;
        PosScreens::restaurantFloorFactory() = [&floorSession](qint64 id) {
            floorSession = id;
            auto *page = new QLabel(QStringLiteral("floor"));
            page->setObjectName(QStringLiteral("floor"));
            return page;
        };
        screen = qobject_cast<PosSalesScreen *>(m_harness->open(QStringLiteral("/pos/session"), QVariant::fromValue(qint64(14))));
        QVERIFY(screen);
        QTRY_COMPARE(pageName(*m_harness), QStringLiteral("floor"));
        QCOMPARE(floorSession, 14);
        QTRY_VERIFY(!screen);
    }

    void retailSaleOffersNoTip()
    {
        PosSalesScreen *screen = open();
        QTRY_VERIFY(screen && !screen->isLoading());
        screen->addTile(0);
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("tip10"))->isVisibleTo(screen));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("total"))->text(), QStringLiteral("R 100.00"));
    }

    void fiveCardsARowAbove1200Pixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1300") << 1300 << 5;
        QTest::newRow("1201") << 1201 << 5;
        QTest::newRow("1200") << 1200 << 4;
        QTest::newRow("1000") << 1000 << 4;
        QTest::newRow("catalogue alone, 600") << 600 << 3;
        QTest::newRow("catalogue alone, 400") << 400 << 2;
    }

    void fiveCardsARowAbove1200Pixels()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        serveLoad(shelf());
        m_harness->resize(QSize(width, 800));
        PosSalesScreen *screen = open();
        QTRY_VERIFY(screen && !screen->isLoading());
        auto *grid = screen->findChild<QListView *>(QStringLiteral("productGrid"));
        QTRY_VERIFY(grid->isVisible());
        m_harness->settle();
        // The first card of the second row is the one after a full row.
        const int top = grid->visualRect(grid->model()->index(0, 0)).top();
        int inFirstRow = 0;
        for (int i = 0; i < grid->model()->rowCount(); ++i)
            inFirstRow += grid->visualRect(grid->model()->index(i, 0)).top() == top ? 1 : 0;
        QCOMPARE(inFirstRow, columns);
        QCOMPARE(PosProductPanel::columnsFor(width), columns);
    }

    // A narrow window shows the catalogue or the cart, switched by two buttons; the cart's
    // totals and Checkout stay in reach however short the window is.
    void narrowWindowSwitchesBetweenCatalogueAndCart()
    {
        serveLoad(shelf());
        m_harness->resize(QSize(400, 600));
        PosSalesScreen *screen = open();
        QTRY_VERIFY(screen && !screen->isLoading());
        QVERIFY(screen->width() <= 400);
        auto *products = screen->findChild<PosProductPanel *>();
        auto *cart = screen->findChild<PosCartPanel *>();
        auto *showCart = screen->findChild<QPushButton *>(QStringLiteral("showCart"));
        QTRY_VERIFY(showCart->isVisible());
        QVERIFY(products->isVisible());
        QVERIFY(!cart->isVisible());
        screen->addTile(0);
        QCOMPARE(showCart->text(), QStringLiteral("Cart (1)"));
        QTest::mouseClick(showCart, Qt::LeftButton);
        QTRY_VERIFY(cart->isVisible());
        QVERIFY(!products->isVisible());
        QPushButton *checkout = cart->checkoutButton();
        QVERIFY(checkout->isVisible() && checkout->isEnabled());
        QTRY_VERIFY(screen->rect().contains(checkout->mapTo(screen, checkout->rect().bottomRight())));
        m_harness->resize(QSize(1000, 800));
        QTRY_VERIFY(!showCart->isVisible());
        QVERIFY(products->isVisible() && cart->isVisible());
    }

    // What the demo host serves is enough to sell: its catalogue, its salespeople, its defaults.
    void sellsFromTheDemoHost()
    {
        m_harness->api().reset();
        QString error;
        QTextStream err(&error);
        QVERIFY2(testkit::seedDemoData(m_harness->api(), testkit::demoDataFolder(), err), qPrintable(error));
        PosSalesScreen *screen = open();
        QTRY_VERIFY(screen && !screen->isLoading());
        QVERIFY2(MessageBar::history().filter(QStringLiteral("Error")).isEmpty(), qPrintable(MessageBar::history().join(u'|')));
        QCOMPARE(screen->findChild<QListView *>(QStringLiteral("productGrid"))->model()->rowCount(), 20);
        QVERIFY(screen->findChild<PosSalespersonSelector *>()->isVisibleTo(screen));
        QVERIFY(screen->data().defaults().complete());
    }

    void refreshLoadsAgain()
    {
        PosSalesScreen *screen = open();
        QTRY_VERIFY(screen && !screen->isLoading());
        screen->addTile(0);
        const int loads = m_harness->api().requests(QStringLiteral("/pointofsale/load")).size();
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("refreshData")), Qt::LeftButton);
        QTRY_COMPARE(m_harness->api().requests(QStringLiteral("/pointofsale/load")).size(), loads + 1);
        m_harness->settle();
        QCOMPARE(screen->tabs().cart().count(), 1);  // the sale stays
        QCOMPARE(screen->tabs().count(), 1);
    }
};

TARVEL_TEST(PosSalesScreenTest)
#include "tst_pos_sales_screen.moc"
