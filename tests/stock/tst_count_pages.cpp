// Stock by location and stock counts against the fake host: what the pages send, show and post,
// and a count that is typed, left and resumed.
#include "testkit/Await.h"
#include "testkit/Wait.h"
#include "testkit/JsonText.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "core/inventory/SavedCounts.h"
#include "core/list/RecordTableModel.h"
#include "screens/inventory/CountingTabs.h"
#include "screens/inventory/StockCountsPage.h"
#include "screens/inventory/StockHistoryView.h"
#include "screens/inventory/StockManagementPage.h"
#include "screens/inventory/StockMoveDialog.h"
#include "screens/partials/BarcodeInput.h"
#include "screens/partials/MessageBar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using testkit::ScriptedReply;
using testkit::js;

// Drives the stock and stock count pages end to end against scripted HTTP replies, checking the
// request bodies, the widgets and the messages they lead to. The helpers at the top answer two
// endpoints: one picks its reply by the keys in the request body, the other by barcode or product
// query. Each test opens a page by route and waits for loading to end before it reads anything,
// since replies arrive asynchronously. Some tests then swap a handler for a failing one, and
// others follow a count through its dialogs to the posted movement or to the saved copy.
void registerInventoryRoutes(RouteTable &table);

namespace {
const QString kCountOps = QStringLiteral("/inventory/ops/getdata");
const QString kCountProducts = QStringLiteral("/inventory/getproducts");

// Ids come as text in some places and as numbers in others on purpose: warehouse '7' is text while
// 8 is a number, and the two locations of warehouse 7 write "wh" both ways. The bins of Stock are
// the only ones, which gives the bin total of 3. VADJ is the one virtual location, and the
// movement test expects it as the source.
const char *const kCountLocations =
    "{'warehouse':[{'id':'7','name':'Main','code':'WH7'},{'id':8,'name':'Depot','code':'DP'}],"
    " 'locations':[{'id':1,'name':'Stock','code':'ST','type':'stock','wh':7,'bins':[{'id':1,'code':'A'},{'id':2,'code':'B'},{'id':3,'code':'C'}]},"
    "              {'id':2,'name':'Shop','code':'SH','type':'stock','wh':'7'},"
    "              {'id':6,'name':'Adjust','code':'VADJ','type':'virtual','wh':8}]}";

// Cable has neither sku nor stockQuantity, so it covers a product without those fields; the full
// count test expects its count to read "0". Desk's sku matters too: "DS" occurs in "DSK" but not
// in "Desk", so a search for it succeeds only through the sku.
const char *const kCountProductList =
    "{'products':[{'id':1,'productname':'Lamp','sku':'LMP','stockQuantity':4,'costPrice':2.5,'orgid':9},"
    "{'id':2,'productname':'Desk','sku':'DSK','stockQuantity':1},{'id':3,'productname':'Cable'}]}";

// 45 stock rows "Item 01" … "Item 45", the last with nothing on hand.
Json fortyFiveRows()
{
    Json rows = Json::array();
    for (int i = 1; i <= 45; ++i) {
        Json row = Json::object();
        row["product_id"] = i;
        // Numbers are padded to two digits, so item 4 is "Item 04". A search for "item 4"
        // therefore finds Item 40 to Item 45 and not Item 04.
        row["product_name"] = QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
        row["quantity"] = {{"on_hand", i == 45 ? 0 : i}, {"forecasted", i}};
        // Cost per unit is stock_value over on_hand, so it falls as i rises: Item 01 gives 99 / 1
        // = 99 and Item 44 gives 56 / 44, about 1.27. Item 45 has a value of 55 but nothing on
        // hand, which is the division by zero the page has to handle.
        row["stock_details"] = {{"stock_value", 100 - i}, {"stock_sale_value", 200}};
        row["warehouse_id"] = "WH7";
        row["location_name"] = "Stock";
        rows.push_back(row);
    }
    Json reply = Json::object();
    reply["data"] = rows;
    // Holds no cost total on purpose. The rows' stock values add up to 3465, so a page showing
    // 0.00 is not summing the rows itself.
    reply["summary"] = {{"total_items", 45}};
    return reply;
}

// The stock pages' one endpoint: locations, stock, history or a movement, by what the body asks.
void serveCountOps(testkit::FakeApiHost &host)
{
    // Locations are the fallback: a body with none of the three keys, or one that is not JSON,
    // gets them. A new kind of request to this endpoint needs its own branch above the last
    // return, or it will be answered with locations.
    host.handle(kCountOps, [](const testkit::RecordedRequest &r) {
        const Json body = r.json.value_or(Json::object());
        if (body.contains("invoice_moves"))
            return ScriptedReply::json(200, js("{'message':'Moved'}"));
        if (body.contains("stock_management"))
            return ScriptedReply::json(200, fortyFiveRows());
        // The first move has five lines so that its card must shorten the list, and the second has
        // no lines or date at all. The statuses differ in case, and the summary leaves out the
        // total, so the page has to cope with both.
        if (body.contains("get_moves"))
            return ScriptedReply::json(200, js("{'data':[{'id':1,'status':'pending','created_at':'2025-01-02',"
                                               "'lines':[{},{},{},{},{}]},{'id':2,'status':'Completed'}],'summary':{'pending':1}}"));
        return ScriptedReply::json(200, js(kCountLocations));
    });
}

// Products by barcode ("404" is unknown), one product's stock, or every product.
void serveCountProducts(testkit::FakeApiHost &host)
{
    host.handle(kCountProducts, [](const testkit::RecordedRequest &r) {
        const Json body = r.json.value_or(Json::object());
        // An unknown barcode is a successful reply with an empty list, not an HTTP 404, so the
        // page must judge by the content.
        if (json::str(body, "barcode") == QLatin1String("404"))
            return ScriptedReply::json(200, js("{'products':[]}"));
        // Barcode "2" is Desk and any other code is Lamp, so repeated scans of "400" land on the
        // same product.
        if (body.contains("barcode"))
            return ScriptedReply::json(200, js(json::str(body, "barcode") == QLatin1String("2") ? "{'products':[{'id':2,'productname':'Desk'}]}"
                                                                                                  : "{'products':[{'id':1,'productname':'Lamp','costPrice':2.5}]}"));
        if (body.contains("get_more"))
            return ScriptedReply::json(200, js("{'products':[{'id':1,'stocks':{'on_hand':4}}]}"));
        return ScriptedReply::json(200, js(kCountProductList));
    });
}

// Movements share their endpoint with the location, stock and history requests, so they are picked
// out by the "invoice_moves" key. The result keeps the order of the host's record.
QList<Json> countMovements(testkit::FakeApiHost &host)
{
    QList<Json> out;
    for (const auto &r : host.requests(kCountOps))
        if (r.json && r.json->contains("invoice_moves"))
            out << *r.json;
    return out;
}

// The dialog of that name showing now, if any.
QDialog *visibleDialog(const QString &name)
{
    // Looks once and does not wait, which makes it fit for checking that a dialog is gone. Hidden
    // dialogs are skipped, because a closed one may still exist as a top-level widget.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name)
            return d;
    return nullptr;
}

// Waits for the dialog to show.
QDialog *dialogNamed(const QString &name)
{
    QDialog *found = nullptr;
    // Dialogs open some time after the click or tab change that causes them, so the search is
    // repeated until one is visible. Callers check the result for null before using it.
    testkit::waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name)
                found = d;
        return found != nullptr;
    }, "the dialog never opened", 20000);
    return found;
}

// The text must match the button's label exactly. It returns straight after the click, since that
// may close the dialog and the list of buttons should not be walked further. QFAIL leaves only
// this helper: the test is marked as failed, but the caller runs on.
void pressIn(QDialog *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b->click();
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
}

// Collects the text of every label, so a test can look for a sentence without knowing which label
// holds it. The match in a QStringList is on the whole text, line breaks included.
QStringList dialogTexts(QDialog *dialog)
{
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}
} // namespace

// Qt Test calls init() before and cleanup() after each test slot, so every test starts with a new
// harness, fresh handlers and no open page from the test before.
class CountPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerInventoryRoutes};
        options.standIns = {QStringLiteral("/inventory/products/new")};
        m_harness = std::make_unique<testkit::PageHarness>(options);
        // This id comes back as "org_id" in the stock request body that the first test compares.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        // The currency format here is what turns a zero total into "EUR 0.00" on the stock page.
        m_harness->api().handle(QStringLiteral("/users/link/"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js("{'user':{'org_id':'9'},'organisation':{'currency_format':'EUR {0.00}'}}"));
        });
        serveCountOps(m_harness->api());
        serveCountProducts(m_harness->api());
        // The message history is static and outlives the harness, so messages from an earlier test
        // would otherwise be counted in this one.
        MessageBar::clearHistory();
    }
    void cleanup() { m_harness.reset(); }

    // Walks from the warehouse tree into one warehouse's stock, then through paging, sorting,
    // searching and opening a product. The steps build on each other: the sort direction and page
    // left by one are the starting point of the next.
    void stockByLocationOverviewPagesAndSort()
    {
        auto *page = qobject_cast<StockManagementPage *>(m_harness->open(QStringLiteral("/inventory/stock")));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->warehouseTree()->topLevelItemCount() == 2, 20000);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("binCount"))->text(), QStringLiteral("3"));
        // Locations with "wh" 7 and "7" list under the warehouse whose id is "7".
        QCOMPARE(page->warehouseTree()->topLevelItem(0)->childCount(), 2);
        QCOMPARE(page->warehouseTree()->topLevelItem(0)->child(0)->text(1), QStringLiteral("Type: STOCK · Bins: 3"));

        // Drops the requests made while the page opened, so that first() below is the stock
        // request and not the one for locations.
        m_harness->api().clearRequests();
        // The argument is the position in the list, not the id: 0 is Main, whose id "7" then
        // appears in the request. Location and bin go out as empty text because the whole
        // warehouse is asked for.
        page->viewWarehouse(0);
        // 45 rows at 20 a page make 3 pages, the last with 5 rows, starting at Item 41.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->isShowingStock() && page->pageCount() == 3, 20000);
        QCOMPARE(m_harness->api().requests(kCountOps).first().body,
                 testkit::qb("{'org_id':'9','stock_management':true,'warehouse_id':'7','location_id':'','bin_id':''}"));
        QCOMPARE(page->shownRows().size(), size_t(20));
        QVERIFY(!page->previousButton()->isEnabled());
        page->nextButton()->click();
        page->nextButton()->click();
        QCOMPARE(page->pageLabel()->text(), QStringLiteral("3 of 3"));
        QCOMPARE(page->shownRows().size(), size_t(5));
        QCOMPARE(json::dump(page->shownRows().front()["product_name"]), json::dump(Json("Item 41")));
        QVERIFY(page->previousButton()->isEnabled() && !page->nextButton()->isEnabled());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("costTotal"))->text(), QStringLiteral("EUR 0.00"));

        // Cost per unit falls with the item number; nothing on hand (Item 45) is worth 0 a unit.
        page->chooseSort(QStringLiteral("cost"));
        // Pages count from 1. The page was left at 3, so it has to go back to the first to see the
        // cheapest row.
        page->goToPage(1);
        QCOMPARE(json::dump(page->shownRows().front()["product_name"]), json::dump(Json("Item 45")));
        // Choosing the same key again reverses the order, so Item 01 at 99 a unit now leads.
        page->chooseSort(QStringLiteral("cost"));
        QCOMPARE(json::dump(page->shownRows().front()["product_name"]), json::dump(Json("Item 01")));
        QVERIFY(page->stockList()->grab().width() > 0);  // painting a card of nothing on hand

        page->setSearching(true);
        // The odd capitals show that case is ignored. Six rows match, Item 40 to Item 45, and the
        // search goes back to page 1.
        page->searchField()->setText(QStringLiteral("iTEm 4"));
        QCOMPARE(page->pageNumber(), 1);
        QCOMPARE(page->shownRows().size(), size_t(6));
        page->chooseSort(QStringLiteral("cost"));  // back to cheapest first: nothing on hand leads
        // The index is taken after the last sort, because each sort puts a different row in first
        // place.
        const QModelIndex first = page->stockList()->model()->index(0, 0);
        emit page->stockList()->activated(first);
        QCOMPARE(m_harness->navigator().currentRouteName(), QStringLiteral("/inventory/products/new"));
        const Json map = m_harness->navigator().currentArgument().value<Json>();
        QCOMPARE(json::dump(map["productname"]), json::dump(Json("Item 45")));
        // Nothing on hand gives a cost price of 0.0 for the product form, not the result of 55 /
        // 0.
        QCOMPARE(json::dump(map["costPrice"]), json::dump(Json(0.0)));
    }

    void stockLoadFailureKeepsTheRows()
    {
        auto *page = qobject_cast<StockManagementPage *>(m_harness->open(QStringLiteral("/inventory/stock")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->warehouseTree()->topLevelItemCount() == 2, 20000);
        page->viewWarehouse(1);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->pageCount() == 3, 20000);
        // Replaced only after the first load succeeded, so the refresh has rows to lose. The
        // status is 200, so the failure comes from reading the body and not from the HTTP status.
        m_harness->api().handle(kCountOps, [](const testkit::RecordedRequest &) { return ScriptedReply::raw(200, "<html>"); });
        page->findChild<QToolButton *>(QStringLiteral("refreshButton"))->click();
        // The condition is tested at once, so this relies on the page already being in its loading
        // state when click() returns.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error loading products: Exception: The reply is not JSON"));
        // A failed refresh of the same warehouse leaves its 45 rows in place, unlike a failed
        // change of warehouse in the next test.
        QCOMPARE(page->pageCount(), 3);
    }

    // The stock of another warehouse refused: the rows shown were the first warehouse's and go,
    // the error says why; they never stand as the second one's stock.
    void refusedStockOfAnotherWarehouseClearsTheRows()
    {
        auto *page = qobject_cast<StockManagementPage *>(m_harness->open(QStringLiteral("/inventory/stock")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->warehouseTree()->topLevelItemCount() == 2, 20000);
        page->viewWarehouse(0);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->shownRows().size() == 20, 20000);
        m_harness->api().handle(kCountOps, [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(403, js("{'message':'No access to this warehouse'}"));
        });
        // Cleared so that the history compared below holds just what the change of warehouse
        // caused: one error and nothing else.
        MessageBar::clearHistory();
        page->findChild<QToolButton *>(QStringLiteral("backButton"))->click();
        page->viewWarehouse(1);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QVERIFY(page->shownRows().empty());
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("noProducts"))->isVisible());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("itemsTotal"))->text(), QStringLiteral("0"));
        QCOMPARE(MessageBar::kindHistory(), QList<MessageBar::Kind>{MessageBar::Kind::Error});
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error loading products: Exception: No access to this warehouse"));
    }

    void historyFiltersAndSummary()
    {
        auto *page = qobject_cast<StockCountsPage *>(m_harness->open(QStringLiteral("/inventory/count")));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->moves().size() == 2, 20000);
        // The choices show "pending" with a capital although the host sent it in lower case, and
        // "All" stands first.
        QCOMPARE(page->statusOptions(), (QStringList{"All", "Pending", "Completed"}));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("pendingMoves"))->text(), QStringLiteral("1"));
        // The total comes from the summary, which has none here, so it reads 0 even though two
        // moves are listed.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("totalMoves"))->text(), QStringLiteral("0"));
        QCOMPARE(page->history()->model()->rowCount(), 2);
        page->chooseStatus(QStringLiteral("Completed"));
        QCOMPARE(page->shownMoveCount(), 1);
        page->setSearching(true);
        // The search works on top of the chosen status, and with no match left the list shows its
        // own text for that case.
        page->historySearchField()->setText(QStringLiteral("nothing like it"));
        QCOMPARE(page->history()->emptyText(), QStringLiteral("No matching stock moves found"));
        // Ending the search must also drop its text. If it stayed in force, choosing "All" would
        // still show no moves instead of 2.
        page->setSearching(false);
        page->chooseStatus(QStringLiteral("All"));
        QCOMPARE(page->shownMoveCount(), 2);
        QVERIFY(page->history()->list()->grab().width() > 0);  // a card with "... and 3 more items"
    }

    void scannedCountIsPostedAsAStockCount()
    {
        // A fixed window size gives the width check further down a known limit: 80 percent of 1200
        // is 960.
        m_harness->resize({1200, 800});
        auto *page = qobject_cast<StockCountsPage *>(m_harness->open(QStringLiteral("/inventory/count")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->allProducts().size() == 3, 20000);
        page->tabBar()->setCurrentIndex(StockCountsPage::ScanTab);
        QLineEdit *field = page->scanTab()->barcodeInput()->field();
        // Lamp is scanned three times, with Desk in between, and the last code is unknown. The
        // tally ends with Lamp at 3 and Desk at 1, and Lamp keeps first place although it was
        // scanned again after Desk.
        for (const char *code : {"400", "400", "2", "400", "404"}) {
            field->setText(QLatin1String(code));
            QTest::keyClick(field, Qt::Key_Return);
            // The field is empty as soon as Return is handled, before the reply is in, so a
            // scanner can send the next code into a clean field.
            QCOMPARE(field->text(), QString());
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        }
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Product not found"));
        const QList<Json> &items = page->scanTab()->model()->tally().items();
        QCOMPARE(items.size(), 2);
        QCOMPARE(json::dump(items.at(0)["scanned_qty"]), json::dump(Json(3)));
        QCOMPARE(page->scanTab()->countLabel()->text(), QStringLiteral("Products: 2"));

        page->scanTab()->submitButton()->click();
        QDialog *confirm = dialogNamed(QStringLiteral("confirmDialog"));
        QVERIFY(confirm);
        QVERIFY(dialogTexts(confirm).contains(QStringLiteral("Submit count for 2 products?")));
        pressIn(confirm, QStringLiteral("Submit"));
        StockMoveDialog *move = nullptr;
        // The move dialog appears only after the confirmation and then loads its own data, so both
        // its existence and the end of its loading are awaited before the source is read.
        QTRY_VERIFY_WITH_TIMEOUT((move = page->findChild<StockMoveDialog *>()) && !move->isLoading(), 20000);
        QCOMPARE(move->source()->code, QStringLiteral("VADJ"));
        // The dialog is as wide as its table needs: every column, Move included, shows at once.
        QTRY_VERIFY(move->isVisible());
        QTableWidget *table = move->table();
        const int moveColumn = 5;
        QCOMPARE(table->horizontalHeaderItem(moveColumn)->text(), QStringLiteral("Move"));
        // The right edge of the last column must lie inside the visible part of the table, which
        // means no sideways scrolling. Column positions mean little before the dialog is laid out,
        // hence the wait for it to be visible.
        QVERIFY2(table->columnViewportPosition(moveColumn) + table->columnWidth(moveColumn) <= table->viewport()->width(),
                 qPrintable(QStringLiteral("dialog %1x%2").arg(move->width()).arg(move->height())));
        QVERIFY(move->width() <= m_harness->window().width() * 8 / 10);
        move->moveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(MessageBar::history().contains(QStringLiteral("Stock count submitted successfully")), true, 20000);
        const QList<Json> posted = countMovements(m_harness->api());
        QCOMPARE(posted.size(), 1);
        const Json &movement = posted.first()["invoice_moves"];
        QCOMPARE(json::dump(movement["invoicetype"]), json::dump(Json("stockcount")));
        QVERIFY(json::str(movement, "invoice_number").startsWith(QLatin1String("SC")));
        // The tally holds a whole number 3, while the movement carries the quantity as the
        // floating-point 3.0.
        QCOMPARE(json::dump(movement["products"][0]["quantity"]), json::dump(Json(3.0)));
        QCOMPARE(json::dump(movement["products"][1]["id"]), json::dump(Json(2)));  // as the host sent it
        // The tally is emptied once the count has been posted, so the same scans are not submitted
        // twice.
        QVERIFY(page->scanTab()->model()->tally().items().isEmpty());
    }

    void selectiveCountRefusesAFraction()
    {
        auto *page = qobject_cast<StockCountsPage *>(m_harness->open(QStringLiteral("/inventory/count")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->allProducts().size() == 3, 20000);
        inventory::CountSheet sheet;
        sheet.show({js("{'id':1,'productname':'Lamp'}")}, QStringLiteral("0"));
        page->selectTab()->model()->setSheet(sheet);
        page->selectTab()->refresh();
        // Typing a fraction is accepted and setCount returns true. The check for a whole number
        // comes at submission and stops the count before a move dialog is created.
        QVERIFY(page->selectTab()->model()->setCount(0, QStringLiteral("2.5")));
        page->selectTab()->submitButton()->click();
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Failed to submit count: Exception: The count of Lamp is not a whole number: \"2.5\""));
        QVERIFY(!page->findChild<StockMoveDialog *>());
        // What was typed was kept as it was typed, apart from the preferences.
        const std::optional<inventory::SavedCount> kept = testkit::await(inventory::SavedCounts::instance().read(inventory::SavedCounts::Selective));
        QVERIFY(kept);
        // Quantities are saved as text under the product id, also as text. That keeps "2.5"
        // exactly as typed, even though it could not be submitted.
        QCOMPARE(kept->quantities.value(QStringLiteral("1")), QStringLiteral("2.5"));
        QVERIFY(!Preferences::instance().containsKey(QStringLiteral("selective_count_state")));
    }

    void fullCountTypedLeftAndResumed()
    {
        auto *page = qobject_cast<StockCountsPage *>(m_harness->open(QStringLiteral("/inventory/count")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->allProducts().size() == 3, 20000);
        page->tabBar()->setCurrentIndex(StockCountsPage::FullTab);
        CountSheetModel *model = page->fullTab()->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->data(model->index(0, CountSheetModel::CountColumn)).toString(), QStringLiteral("4"));
        // Row 0 is Lamp here. After the search only Desk is left, so the second call with row 0
        // sets Desk's count: rows count within the filtered list, not within all products.
        model->setCount(0, QStringLiteral("11"));
        page->fullTab()->searchField()->setText(QStringLiteral("DS"));  // the typed count stays
        QCOMPARE(model->rowCount(), 1);
        model->setCount(0, QStringLiteral("7"));
        // Left for another page, and opened again.
        QVERIFY(m_harness->navigator().replaceNamed(QStringLiteral("/inventory/products/new")));
        // The page is looked up again after leaving, and the model with it, because the old
        // pointers belong to the page that was replaced.
        page = qobject_cast<StockCountsPage *>(m_harness->open(QStringLiteral("/inventory/count")));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->allProducts().size() == 3, 20000);
        model = page->fullTab()->model();
        // Until the offer is answered the sheet shows the stock quantity 4 and not the saved 11.
        // The offer itself comes only when the tab is chosen.
        QCOMPARE(model->data(model->index(0, CountSheetModel::CountColumn)).toString(), QStringLiteral("4"));
        page->tabBar()->setCurrentIndex(StockCountsPage::FullTab);
        QDialog *offer = dialogNamed(QStringLiteral("resumeDialog"));
        QVERIFY(offer);
        pressIn(offer, QStringLiteral("Resume"));
        // The search text is restored along with the counts, so just Desk shows at first, with 7.
        // Clearing the search brings back Lamp's 11, which was saved although it was filtered out
        // at the time.
        QTRY_COMPARE(page->fullTab()->searchField()->text(), QStringLiteral("DS"));
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->data(model->index(0, CountSheetModel::CountColumn)).toString(), QStringLiteral("7"));
        page->fullTab()->searchField()->clear();
        QCOMPARE(model->data(model->index(0, CountSheetModel::CountColumn)).toString(), QStringLiteral("11"));
        QCOMPARE(model->data(model->index(2, CountSheetModel::CountColumn)).toString(), QStringLiteral("0"));
    }

    // A count kept by the program's previous version, in the preferences, is still offered.
    void resumeOfferNamesTheSaveTimeAndStartNewForgetsIt()
    {
        // The product list is empty, yet the count is still offered. The saved time of 14:07 is
        // shown as 2:07 PM in the question.
        Preferences::instance().setString(QStringLiteral("selective_count_state"),
                                          QStringLiteral("{\"products\":[],\"quantities\":{},\"timestamp\":\"2025-03-05T14:07:00.000\"}"));
        auto *page = qobject_cast<StockCountsPage *>(m_harness->open(QStringLiteral("/inventory/count")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        page->tabBar()->setCurrentIndex(StockCountsPage::SelectTab);
        QDialog *offer = dialogNamed(QStringLiteral("resumeDialog"));
        QVERIFY(offer);
        QVERIFY(dialogTexts(offer).contains(
            QStringLiteral("There is a saved count from Mar 5, 2025 2:07 PM.\nWould you like to resume it or start a new count?")));
        // Escape normally closes a QDialog. This one has to stay open, so that the user decides
        // between resuming and starting anew.
        QTest::keyClick(offer, Qt::Key_Escape);  // must be answered
        QVERIFY(offer->isVisible());
        pressIn(offer, QStringLiteral("Start New"));
        QTRY_VERIFY(!Preferences::instance().containsKey(QStringLiteral("selective_count_state")));
        QTRY_VERIFY(!visibleDialog(QStringLiteral("resumeDialog")));
        // The detour through another tab is needed because choosing the tab that is already
        // current changes nothing. Coming back must not bring up the offer again.
        page->tabBar()->setCurrentIndex(StockCountsPage::HistoryTab);
        page->tabBar()->setCurrentIndex(StockCountsPage::SelectTab);
        QVERIFY(!visibleDialog(QStringLiteral("resumeDialog")));
    }
};
// The .moc file has to be included at the end because a class with Q_OBJECT is defined in this
// source file and not in a header.
TARVEL_TEST(CountPagesTest)

#include "tst_count_pages.moc"
