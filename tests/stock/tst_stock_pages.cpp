// The product list, the product picker, the stock move dialog and the transfer page against the
// fake host: what they send, what they show, and how they end.
#include "testkit/JsonText.h"
#include "testkit/PageHarness.h"
#include "testkit/ScreenReaderActions.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "screens/inventory/ProductGrid.h"
#include "screens/inventory/ProductSelectionPage.h"
#include "screens/inventory/ProductsPage.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/inventory/StockMoveDialog.h"
#include "screens/inventory/StockTransferPage.h"
#include "screens/partials/MessageBar.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;

// Declared by hand at global scope because the definition lives in another translation unit. Moved
// inside the unnamed namespace below, it would declare a different function with internal linkage
// and the link would fail.
void registerInventoryRoutes(RouteTable &table);

namespace {
// The list page, the picker and the move dialog's stock lookup all post here, so a test that uses
// more than one of them has to serve a reply that suits the one now asking.
const QString kProducts = QStringLiteral("/inventory/getproducts");
// One path takes several kinds of post: the locations, the "get_moves" read and the
// "invoice_moves" booking. A key in the body tells the last two apart, so handlers on this path
// either branch on the body or are swapped between steps.
const QString kOps = QStringLiteral("/inventory/ops/getdata");

// The stock figures 12, 3 and 0 put one product in each class: plenty, low and out. The counts,
// filters and row positions tested below rest on these values and on this order.
const char *const kThree = "{'products':[{'id':1,'productname':'Lamp','sellingPrice':1234.5,'stockQuantity':12,'category':2},"
                           "{'id':2,'productname':'Chair','sellingPrice':5,'stockQuantity':3},"
                           "{'id':3,'productname':'Desk','sellingPrice':9,'stockQuantity':0}]}";
// Two stock locations, one customer and one virtual one, so that each document type can find its
// ends: an outgoing invoice runs from WH1 to CUS, a stock count starts at VADJ. Just WH2 has bins,
// which is why the other ends post null bins.
const char *const kPagesLocations = "{'locations':["
                               "{'id':1,'code':'WH1','name':'Main','type':'stock'},"
                               "{'id':2,'code':'WH2','name':'Back','type':'stock','bins':[{'id':21,'code':'B1','name':'Shelf'},{'id':22,'code':'B2','name':'Floor'}]},"
                               "{'id':3,'code':'CUS','name':'Customers','type':'customer'},"
                               "{'id':6,'code':'VADJ','name':'Adjust','type':'virtual'}]}";

// Gives the same canned reply to each request on the path, whatever its body. The reply is
// captured by value because callers pass temporaries. Serving a path again replaces what it
// answered before, which the retry and refresh steps depend on.
void serve(testkit::FakeApiHost &host, const QString &path, const ScriptedReply &reply)
{
    host.handle(path, [reply](const testkit::RecordedRequest &) { return reply; });
}

// The "invoice_moves" posts sent so far.
QList<Json> movements(testkit::FakeApiHost &host)
{
    QList<Json> out;
    // The body is tested for being JSON before it is searched, since a recorded request need not
    // carry any. Location requests and "get_moves" reads on the same path are skipped, so an empty
    // result means no booking was tried, not that the host was left alone.
    for (const auto &r : host.requests(kOps))
        if (r.json && r.json->contains("invoice_moves"))
            out << *r.json;
    return out;
}

// The host books a movement, and lists its moves (none) for the read that goes before one.
ScriptedReply movedOrNoMoves(const testkit::RecordedRequest &r)
{
    // Anything but a "get_moves" read gets the "moved" answer, even a request for locations. A
    // test must therefore install this handler after the dialog has finished loading, or the
    // dialog would have no locations to work with.
    if (r.json && r.json->contains("get_moves"))
        return ScriptedReply::json(200, js("{'data':[],'summary':{}}"));
    return ScriptedReply::json(200, js("{'message':'moved'}"));
}
} // namespace

// Qt Test runs each private slot as a test of its own, with init() before and cleanup() after it.
// The harness is thus new each time, but the preferences and the message history are process-wide
// and have to be set again in makeHarness().
class StockPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;

    // The size is a parameter because the dialog and the grid lay themselves out by window width.
    void makeHarness(QSize size = {1000, 800})
    {
        testkit::HarnessOptions options;
        options.size = size;
        options.routes = {registerInventoryRoutes};
        options.standIns = {QStringLiteral("/users"), QStringLiteral("/inventory/count"), QStringLiteral("/inventory/products/new")};
        m_harness = std::make_unique<testkit::PageHarness>(options);
        // These two values come back in the request bodies as 'org_id':'9' and 'userid':'u1', so
        // the bodies expected below change with them.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        // The history is static and would otherwise carry a message from the previous test into
        // lastText() or kindHistory().
        MessageBar::clearHistory();
    }

    // Opens the dialog and waits up to 20 seconds for its locations and stock. It returns null if
    // loading does not end, so callers check the pointer first.
    StockMoveDialog *openDialog(const Json &document, const QList<Json> &lines)
    {
        auto *dialog = new StockMoveDialog(document, lines, &m_harness->window());
        // The dialog deletes itself once closed. After a movement has gone through, a test may
        // look at the host or a signal spy, but no longer at this pointer.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once, where exec() would block here and the test could not drive the
        // dialog.
        dialog->open();
        return QTest::qWaitFor([dialog] { return !dialog->isLoading(); }, 20000) ? dialog : nullptr;
    }

private slots:
    void init() { makeHarness(); }
    void cleanup() { m_harness.reset(); }

    void productListLoadsShowsAndFilters()
    {
        serve(m_harness->api(), kProducts, ScriptedReply::json(200, js(kThree)));
        serve(m_harness->api(), QStringLiteral("/users/link/"),
              ScriptedReply::json(200, js("{'user':{'org_id':'9'},'categories':[{'id':1,'categoryname':'Lighting'},{'id':2,'categoryname':'Lamps','parent_id':1}]}")));
        auto *page = qobject_cast<ProductsPage *>(m_harness->open(QStringLiteral("/inventory/products")));
        QVERIFY(page);
        // Products and categories come from two requests that may finish in either order, so the
        // wait covers both. Without the second condition the category text below could be read too
        // early.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && !page->categories().isEmpty(), 20000);
        // The body is compared as a whole, so the filters nobody filled in must be sent as empty
        // strings, not left out.
        QCOMPARE(m_harness->api().requests(kProducts).first().body,
                 qb("{'org_id':'9','sku':'','barcode':'','search_key':'','userid':'u1'}"));
        QCOMPARE(page->model()->rowCount(), 3);
        QCOMPARE(page->model()->textsAt(0).price, QStringLiteral("1,234.50"));
        // The Lamp has category 2, Lamps, whose parent_id 1 is Lighting. The path is written from
        // the child up to the parent.
        QCOMPARE(page->model()->textsAt(0).category, QStringLiteral("Lamps > Lighting"));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("totalProducts"))->text(), QStringLiteral("3"));
        // Only the Chair, with 3, counts as low. The Desk, with 0, is counted as out of stock and
        // not as low too.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("lowStockCount"))->text(), QStringLiteral("1"));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("outOfStockCount"))->text(), QStringLiteral("1"));
        // The row count is checked straight after the call with no wait, so the filter has to work
        // at once on the products already loaded.
        page->setStockFilter(QStringLiteral("out_of_stock"));
        QCOMPARE(page->model()->rowCount(), 1);
        QCOMPARE(page->model()->productAt(0).productname, QStringLiteral("Desk"));

        page->setStockFilter(QStringLiteral("all"));
        page->setSort(QStringLiteral("name"));
        QCOMPARE(page->model()->productAt(0).productname, QStringLiteral("Chair"));

        // Typed filters go out trimmed when Search is pressed.
        page->setSearchPanelShown(true);
        page->findChild<QLineEdit *>(QStringLiteral("skuField"))->setText(QStringLiteral(" S-1 "));
        page->findChild<QLineEdit *>(QStringLiteral("searchField"))->setText(QStringLiteral(" lamp"));
        // Forgets the request of the first load, so that first() below is the one the Search
        // button sends.
        m_harness->api().clearRequests();
        page->findChild<QPushButton *>(QStringLiteral("searchButton"))->click();
        QVERIFY(m_harness->api().waitForRequest(kProducts));
        QCOMPARE(m_harness->api().requests(kProducts).first().body,
                 qb("{'org_id':'9','sku':'S-1','barcode':'','search_key':'lamp','userid':'u1'}"));
    }

    void aScreenReadersPressOpensTheProduct()
    {
        serve(m_harness->api(), kProducts, ScriptedReply::json(200, js(kThree)));
        serve(m_harness->api(), QStringLiteral("/users/link/"), ScriptedReply::json(200, js("{'categories':[]}")));
        auto *page = qobject_cast<ProductsPage *>(m_harness->open(QStringLiteral("/inventory/products")));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // Goes through the accessibility interface instead of a mouse click, so this fails if the
        // row offers no press action even when clicking works.
        QVERIFY(testkit::pressRowAccessibly(page->grid(), 0));
        QTRY_COMPARE(m_harness->navigator().currentRouteName(), QStringLiteral("/inventory/products/new"));
    }

    // A filter that leaves nothing says so, rather than showing an empty grid.
    void aFilterThatLeavesNothingSaysSo()
    {
        serve(m_harness->api(), kProducts, ScriptedReply::json(200, js("{'products':[{'id':1,'productname':'Lamp','stockQuantity':12}]}")));
        serve(m_harness->api(), QStringLiteral("/users/link/"), ScriptedReply::json(200, js("{'user':{'org_id':'9'},'categories':[]}")));
        auto *page = qobject_cast<ProductsPage *>(m_harness->open(QStringLiteral("/inventory/products")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // Establishes that the grid shows before the filter is set, so that its return at the end
        // proves the empty panel gave way again.
        QVERIFY(page->grid()->isVisible());
        // The one product has 12 in stock, so this filter matches nothing although the list itself
        // is not empty. The title must speak of matching products for that reason.
        page->setStockFilter(QStringLiteral("out_of_stock"));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("emptyPanel"))->isVisible());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("emptyTitle"))->text(), QStringLiteral("No matching products"));
        page->setStockFilter(QStringLiteral("all"));
        QVERIFY(page->grid()->isVisible());
    }

    // A list that failed, or held nothing but entries that are no product, shows the error with
    // Retry, never "No products yet"; good products beside bad entries show, the bad ones named.
    void aFailedListIsToldAndEntriesThatAreNoProductAreNamed()
    {
        // Neither the array nor the number is an object, so both entries are unreadable and the
        // count in the message is 2. With nothing left to show, the reply is treated as a failed
        // load even though its status is 200.
        serve(m_harness->api(), kProducts, ScriptedReply::json(200, js("{'products':[['x'],7]}")));
        serve(m_harness->api(), QStringLiteral("/users/link/"), ScriptedReply::json(200, js("{'user':{'org_id':'9'},'categories':[]}")));
        auto *page = qobject_cast<ProductsPage *>(m_harness->open(QStringLiteral("/inventory/products")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        auto *failed = page->findChild<LoadFailedView *>();
        QVERIFY(failed->isVisible());
        QCOMPARE(failed->errorText(), QStringLiteral("Error loading products: 2 product(s) could not be read"));
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("emptyPanel"))->isVisible());
        QCOMPARE(MessageBar::kindHistory().last(), MessageBar::Kind::Error);

        // One good entry beside a null: the Lamp shows and the null is counted in a message, so a
        // partly readable list is not a failure.
        serve(m_harness->api(), kProducts, ScriptedReply::json(200, js("{'products':[{'id':1,'productname':'Lamp'},null]}")));
        // Cleared so that the search through the history below can find only what the retry
        // reported.
        MessageBar::clearHistory();
        QTest::mouseClick(failed->retryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->grid()->isVisible(), 20000);
        QCOMPARE(page->model()->rowCount(), 1);
        QVERIFY(MessageBar::history().contains(QStringLiteral("1 product(s) could not be read")));

        serve(m_harness->api(), kProducts, ScriptedReply::raw(500, "<html>down</html>"));
        page->findChild<QToolButton *>(QStringLiteral("refreshButton"))->click();
        // The wait is for the message first, since isLoading() read right after the click might
        // not yet, or no longer, say anything about this refresh.
        QTRY_VERIFY_WITH_TIMEOUT(MessageBar::lastText().startsWith(QStringLiteral("Error loading products")), 20000);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->grid()->isVisible());  // the products shown stay
    }

    void gridColumnsFollowTheWindow()
    {
        serve(m_harness->api(), kProducts, ScriptedReply::json(200, js(kThree)));
        serve(m_harness->api(), QStringLiteral("/users/link/"), ScriptedReply::json(200, js("{'user':{'org_id':'9'},'categories':[]}")));
        auto *page = qobject_cast<ProductsPage *>(m_harness->open(QStringLiteral("/inventory/products")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        m_harness->resize({500, 700});
        // The column count follows the resize through later layout events, hence a retrying
        // comparison. At 500 wide there are 2 columns, at 1300 there are 6.
        QTRY_COMPARE(page->gridColumnCount(), 2);
        m_harness->resize({1300, 700});
        QTRY_COMPARE(page->gridColumnCount(), 6);
    }

    void refusedListGivesWayToTheUsersPage()
    {
        serve(m_harness->api(), kProducts, ScriptedReply::json(403, js("{'message':'Join an organisation first'}")));
        // The result is checked for null and not kept, because the refusal makes the navigator
        // leave this page.
        QVERIFY(m_harness->open(QStringLiteral("/inventory/products")));
        QTRY_COMPARE_WITH_TIMEOUT(m_harness->navigator().currentRouteName(), QStringLiteral("/users"), 20000);
        // A 403 shows the host's own words without the "Error loading products" prefix that a 500
        // gets.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Join an organisation first"));
    }

    void pickerKeepsTicksAcrossSearchesInTickOrder()
    {
        m_harness->api().handle(kProducts, [](const testkit::RecordedRequest &r) {
            // "la" finds only the lamp; anything else lists all three.
            return json::str(*r.json, "search_key") == QLatin1String("la")
                       ? ScriptedReply::json(200, js("{'products':[{'id':1,'productname':'Lamp','sellingPrice':1}]}"))
                       : ScriptedReply::json(200, js(kThree));
        });
        auto *picker = new ProductSelectionPage;
        m_harness->push(picker);
        QTRY_VERIFY_WITH_TIMEOUT(!picker->isLoading(), 20000);
        QVERIFY(!picker->confirmButton()->isEnabled());
        // toggleRow() takes a row of the list as it stands now, so the same number can mean
        // another product after a search.
        picker->toggleRow(2);  // Desk
        picker->toggleRow(0);  // Lamp
        QVERIFY(picker->confirmButton()->isEnabled());
        picker->searchField()->setText(QStringLiteral("la"));
        // The row count is part of the wait because the search may not have started yet, and
        // isLoading() alone could pass while the old three rows still show.
        QTRY_VERIFY_WITH_TIMEOUT(!picker->isLoading() && picker->model()->rowCount() == 1, 20000);
        QVERIFY(picker->model()->isChecked(0));
        // The Desk is not among the results but stays ticked, so the label counts 2 with one row
        // in view.
        QCOMPARE(picker->selectedLabel()->text(), QStringLiteral("Selected: 2"));
        picker->searchField()->clear();
        QTRY_VERIFY_WITH_TIMEOUT(!picker->isLoading() && picker->model()->rowCount() == 3, 20000);
        // Ticks belong to products and not to row positions: Lamp and Desk come back ticked in
        // rows 0 and 2, and the Chair stays clear.
        QVERIFY(picker->model()->isChecked(0) && picker->model()->isChecked(2) && !picker->model()->isChecked(1));
        QCOMPARE(picker->selectedLabel()->text(), QStringLiteral("Selected: 2"));
    }

    // A screen reader's "Press" on a row ticks its product, and a second unticks it, as clicks do
    // (Qt's own "Toggle" would only select the row: "Selected: 0", Confirm withheld).
    void aScreenReadersPressTicksAProductInThePicker()
    {
        serve(m_harness->api(), kProducts, ScriptedReply::json(200, js(kThree)));
        auto *picker = new ProductSelectionPage;
        m_harness->push(picker);
        QTRY_VERIFY_WITH_TIMEOUT(!picker->isLoading(), 20000);
        QVERIFY(testkit::pressRowAccessibly(picker->list(), 1));
        QCOMPARE(picker->selectedLabel()->text(), QStringLiteral("Selected: 1"));
        QVERIFY(picker->model()->isChecked(1));
        QVERIFY(picker->confirmButton()->isEnabled());
        // The tick must also be heard, so the row's accessible name ends with the state. Child 1
        // of the list's interface is the row just pressed.
        QVERIFY(QAccessible::queryAccessibleInterface(picker->list())->child(1)->text(QAccessible::Name).endsWith(QLatin1String(", selected")));
        QVERIFY(testkit::pressRowAccessibly(picker->list(), 1));
        QCOMPARE(picker->selectedLabel()->text(), QStringLiteral("Selected: 0"));
        QVERIFY(!picker->confirmButton()->isEnabled());
    }

    void pickerAnswersInTickOrder()
    {
        serve(m_harness->api(), kProducts, ScriptedReply::json(200, js(kThree)));
        QWidget *host = m_harness->open(QStringLiteral("/users"));
        QList<Json> chosen;
        bool done = false;
        // The lambda is kept in a named variable because a coroutine reaches its captures through
        // the lambda object after it resumes. A temporary would be gone by the time pick()
        // answers.
        auto run = [&]() -> QCoro::Task<void> {
            chosen = co_await ProductSelectionPage::pick(host);
            done = true;
        };
        // The task is not awaited. It runs up to the co_await and returns, which leaves the picker
        // as the current page while the test goes on to drive it.
        run();
        auto *picker = qobject_cast<ProductSelectionPage *>(m_harness->currentPage());
        QVERIFY(picker);
        QTRY_VERIFY_WITH_TIMEOUT(!picker->isLoading(), 20000);
        // The selection by id runs [2], [2,1], [1], [1,3] and ends as [1,3,2]. Unticking gives up
        // a product's place, and ticking it again puts it at the end.
        picker->toggleRow(1);
        picker->toggleRow(0);
        picker->toggleRow(1);  // unticked
        picker->toggleRow(2);
        picker->toggleRow(1);  // ticked again: now last
        picker->confirm();
        QTRY_VERIFY(done);
        QStringList ids;
        for (const Json &p : chosen)
            ids << json::str(p, "id");
        QCOMPARE(ids, (QStringList{"1", "3", "2"}));
        // The host's Lamp entry has five keys but the answer has 17, so callers receive the
        // picker's full product record and not the bare reply.
        QCOMPARE(testkit::keysOf(chosen.first()).size(), 17);
    }

    void pickerDropsAnOvertakenReply()
    {
        m_harness->api().handle(kProducts, [](const testkit::RecordedRequest &r) {
            // The first search answers late with a list that must not replace the newer one.
            return json::str(*r.json, "search_key") == QLatin1String("o")
                       ? ScriptedReply::json(200, js(kThree)).after(600)
                       : ScriptedReply::json(200, js("{'products':[{'id':2,'productname':'Chair','sellingPrice':5}]}"));
        });
        auto *picker = new ProductSelectionPage;
        m_harness->push(picker);
        QTRY_VERIFY_WITH_TIMEOUT(!picker->isLoading(), 20000);
        picker->searchField()->setText(QStringLiteral("o"));
        picker->searchField()->setText(QStringLiteral("ch"));
        // 700 outlasts the 600 delay of the slow reply. Had that reply been let in, the list would
        // hold three rows by now.
        QVERIFY(m_harness->settle(700));
        QCOMPARE(picker->model()->rowCount(), 1);
        QCOMPARE(picker->model()->productAt(0).productname, QStringLiteral("Chair"));
    }

    void dialogPostsEachLinesOwnQuantity()
    {
        serve(m_harness->api(), kOps, ScriptedReply::json(200, js(kPagesLocations)));
        serve(m_harness->api(), kProducts, ScriptedReply::json(200, js("{'products':[{'id':8,'stocks':{'on_hand':5}}]}")));
        // Both lines name product 8 but differ in quantity, 2 and 3, so a dialog that looked up
        // lines by product id would mix them up. The second has no unit, which brings the default
        // into play.
        StockMoveDialog *dialog = openDialog(js("{'invoicetype':'invoiceout','invoicenumber':'INV-7','invoiceid':3}"),
                                             {js("{'product_id':8,'quantity':2,'description':'Lamp','uom':'kg'}"),
                                              js("{'product_id':8,'quantity':3,'description':'Lamp'}")});
        QVERIFY(dialog);
        QCOMPARE(m_harness->api().requests(kProducts).size(), 2);  // one stock request per line
        QCOMPARE(dialog->source()->code, QStringLiteral("WH1"));
        QCOMPARE(dialog->destination()->code, QStringLiteral("CUS"));
        QCOMPARE(dialog->availableText(0), QStringLiteral("5"));
        // The total is 2 + 3, written with one decimal.
        QCOMPARE(dialog->totalText(), QStringLiteral("Total Quantity: 5.0"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("moveHeading"))->text(), QStringLiteral("Invoice #INV-7"));
        // isHidden() asks about the box itself, where isVisible() would also be false if some
        // parent were not shown. With 5 on hand for a quantity of 2 there is nothing to
        // back-order.
        QVERIFY(dialog->backorderBox(0)->isHidden());

        // The key is typed after the 3 already in the field, as a user would do it, which makes
        // 30.
        QTest::keyClicks(dialog->quantityField(1), QStringLiteral("0"));  // 30 exceeds the 5 available
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Quantity exceeds available stock"));
        dialog->quantityField(1)->clear();
        QTest::keyClicks(dialog->quantityField(1), QStringLiteral("3"));
        m_harness->api().handle(kOps, movedOrNoMoves);
        // Set up before the click, so that the signal cannot be missed, and it keeps its count
        // after the dialog is gone.
        QSignalSpy accepted(dialog, &QDialog::accepted);
        dialog->moveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 20000);
        // Both lines travel in one post and keep their own quantities, sent as 2.0 and 3.0. The
        // first keeps its 'kg', the second falls back to 'unit', and the descriptions are not
        // sent.
        const QList<Json> posted = movements(m_harness->api());
        QCOMPARE(posted.size(), 1);
        // Product and location ids go back as the host sent them (numbers here).
        QCOMPARE(json::dump(posted.first()),
                 qb("{'invoice_moves':{'invoice_number':'INV-7','origin':'WH1','destination':'CUS','backorder':false,'products':["
                    "{'id':8,'quantity':2.0,'origin_location':1,'origin_bin':null,'destination_location':3,'destination_bin':null,'uom':'kg'},"
                    "{'id':8,'quantity':3.0,'origin_location':1,'origin_bin':null,'destination_location':3,'destination_bin':null,'uom':'unit'}],"
                    "'invoicetype':'invoiceout'},'org_id':'9','userid':'u1'}"));
    }

    // Qt Test pairs this with the test of the same name by its _data suffix and runs that test
    // once for each row, with a new harness each time.
    void dialogSendsNothingItCannotBuild_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("clearQuantity");
        QTest::addColumn<QString>("message");
        QTest::newRow("cleared quantity") << "invoiceout" << true << "Error submitting movement: Exception: Invalid quantity: \"\"";
        QTest::newRow("unknown type") << "quotation" << false << "Error submitting movement: Exception: No source location";
    }
    void dialogSendsNothingItCannotBuild()
    {
        QFETCH(QString, type);
        QFETCH(bool, clearQuantity);
        QFETCH(QString, message);
        serve(m_harness->api(), kOps, ScriptedReply::json(200, js(kPagesLocations)));
        serve(m_harness->api(), kProducts, ScriptedReply::json(200, js("{'products':[{'id':8,'stocks':{'on_hand':0}}]}")));
        Json document = js("{'invoicenumber':'X1'}");
        document["invoicetype"] = type.toStdString();
        StockMoveDialog *dialog = openDialog(document, {js("{'product_id':8,'quantity':1}")});
        QVERIFY(dialog);
        if (clearQuantity) {
            // Selecting and pressing Backspace is an edit by keyboard, and leaves the field empty
            // instead of at zero. An empty quantity must be refused, not read as 0.
            dialog->quantityField(0)->selectAll();
            QTest::keyClick(dialog->quantityField(0), Qt::Key_Backspace);
            QVERIFY(!dialog->backorderBox(0)->isHidden());  // nothing on hand on an invoice
        }
        dialog->moveButton()->click();
        QTRY_COMPARE(MessageBar::lastText(), message);
        // The dialog stays open so that the input can be corrected, and the check below allows
        // other posts on the path but no booking.
        QVERIFY(dialog->isVisible());
        QVERIFY(movements(m_harness->api()).isEmpty());
    }

    void refusedMovementKeepsTheDialogOpen()
    {
        serve(m_harness->api(), kOps, ScriptedReply::json(200, js(kPagesLocations)));
        // The host does not know the product, so the dialog falls back to "0.0" on hand. In the
        // invoice test the host's figure of 5 is shown as "5".
        serve(m_harness->api(), kProducts, ScriptedReply::json(200, js("{'products':[]}")));
        StockMoveDialog *dialog = openDialog(js("{'invoicetype':'stockcount','invoicenumber':'SC1'}"), {js("{'product_id':8,'quantity':4}")});
        QVERIFY(dialog);
        // A stock count takes its goods from the virtual location, not from a warehouse.
        QCOMPARE(dialog->source()->code, QStringLiteral("VADJ"));
        QCOMPARE(dialog->availableText(0), QStringLiteral("0.0"));
        QVERIFY(dialog->backorderBox(0)->isHidden());  // counts never offer backorders
        // The moves are read before the movement goes out; the movement itself is refused.
        m_harness->api().handle(kOps, [](const testkit::RecordedRequest &r) {
            if (r.json && r.json->contains("invoice_moves"))
                return ScriptedReply::json(500, js("{'message':'no'}"));
            // The read before the booking has to succeed, or the error shown would be about the
            // read and the refusal of the movement would go untested.
            return ScriptedReply::json(200, js("{'data':[],'summary':{}}"));
        });
        dialog->moveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(MessageBar::lastText(), QStringLiteral("Error submitting movement: no"), 20000);
        // The button must be enabled again after the refusal, or the user could not try once more
        // with the quantities still in place.
        QVERIFY(dialog->isVisible() && dialog->moveButton()->isEnabled());
        QCOMPARE(dialog->quantityField(0)->text(), QStringLiteral("4"));
    }

    void narrowWindowFoldsTheTable()
    {
        // init() has already built a harness at the wide default size. It is dropped first because
        // the assignment in makeHarness() would build the second while the first still exists.
        m_harness.reset();
        makeHarness({500, 700});
        serve(m_harness->api(), kOps, ScriptedReply::json(200, js(kPagesLocations)));
        serve(m_harness->api(), kProducts, ScriptedReply::json(200, js("{'products':[]}")));
        StockMoveDialog *dialog = openDialog(js("{'invoicetype':'invoiceout','invoicenumber':'N1'}"), {js("{'product_id':8,'quantity':1}")});
        QVERIFY(dialog);
        QVERIFY(dialog->advancedToggle()->isVisible());
        // In a window 500 wide the table starts folded away and the toggle is the way to reach it.
        QVERIFY(!dialog->table()->isVisible());
        dialog->advancedToggle()->click();
        QVERIFY(dialog->table()->isVisible());
    }

    // Refused locations leave the page usable and say why, rather than loading without end.
    void refusedTransferLocationsAreShown()
    {
        serve(m_harness->api(), kOps, ScriptedReply::json(403, js("{'message':'No warehouse access'}")));
        auto *page = qobject_cast<StockTransferPage *>(m_harness->open(QStringLiteral("/inventory/transfers")));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // The message nests three layers: the page's prefix, the exception text and the host's own
        // reason at the end.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error loading locations: Exception: Failed to load locations: No warehouse access"));
        QCOMPARE(page->locationBox(true)->count(), 0);
    }

    void transferCarriesItsEndsAndOpensTheCounts()
    {
        serve(m_harness->api(), kOps, ScriptedReply::json(200, js(kPagesLocations)));
        serve(m_harness->api(), kProducts, ScriptedReply::json(200, js("{'products':[{'id':1,'stocks':{'on_hand':3}}]}")));
        auto *page = qobject_cast<StockTransferPage *>(m_harness->open(QStringLiteral("/inventory/transfers")));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // locationBox(true) is the "from" end and locationBox(false) the "to" end. Customers and
        // Adjust are left out, so index 0 is Main and index 1 is Back.
        QCOMPARE(page->locationBox(true)->count(), 2);  // stock locations only
        QCOMPARE(page->locationBox(true)->itemText(1), QStringLiteral("Back"));

        // Submitting the untouched form must mark its missing fields and stop before a dialog is
        // made.
        page->submitButton()->click();
        QCOMPARE(page->errorFor(QStringLiteral("memo"))->text(), QStringLiteral("Required"));
        QCOMPARE(page->errorFor(QStringLiteral("from"))->text(), QStringLiteral("Required"));
        QVERIFY(!page->findChild<StockMoveDialog *>());

        // Both entries have id '1', so the second is merged into the first and one item remains,
        // despite its different name.
        page->addItems({js("{'id':'1','productname':'Lamp','sku':'L1','stockQuantity':3,'costPrice':4.0,'uom':'unit'}"),
                        js("{'id':'1','productname':'Lamp again'}")});
        QCOMPARE(page->items().size(), 1);
        // Three steps up end at the stock of 3. The limit comes from the item's stockQuantity.
        page->changeQuantity(0, 1);
        page->changeQuantity(0, 1);
        page->changeQuantity(0, 1);  // no further than the 3 in stock
        QCOMPARE(json::toInt(page->items().first()["quantity"]), 3);

        page->memoField()->setText(QStringLiteral("Restock the back"));
        // Calling activated() emits the signal that a user's choice would send, but does not
        // itself move the box's current index. The page therefore has to take the choice from the
        // signal's argument.
        page->locationBox(true)->activated(0);
        page->locationBox(false)->activated(0);
        page->submitButton()->click();
        QVERIFY(!page->errorFor(QStringLiteral("to"))->text().isEmpty());  // never to the same location
        QVERIFY(!page->findChild<StockMoveDialog *>());

        // The destination becomes Back, which has bins, and index 1 of its bin box is Floor. It is
        // posted below by its code 'B2', while the location goes as its id 2.
        page->locationBox(false)->activated(1);
        page->binBox(false)->activated(1);
        page->submitButton()->click();
        StockMoveDialog *dialog = nullptr;
        // The pointer is assigned inside the retried condition, and the && keeps isLoading() from
        // being called while no dialog exists yet.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = page->findChild<StockMoveDialog *>()) && !dialog->isLoading(), 20000);
        m_harness->api().handle(kOps, movedOrNoMoves);
        dialog->moveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_harness->navigator().currentRouteName(), QStringLiteral("/inventory/count"), 20000);
        const QList<Json> posted = movements(m_harness->api());
        QCOMPARE(posted.size(), 1);
        const Json &move = posted.first()["invoice_moves"];
        QCOMPARE(json::str(move, "origin"), QStringLiteral("WH1"));
        QCOMPARE(json::str(move, "destination"), QStringLiteral("WH2"));
        QCOMPARE(json::str(move, "memo"), QStringLiteral("Restock the back"));
        QCOMPARE(json::str(move, "invoicetype"), QStringLiteral("internaltransfer"));
        // The document number is made up by the program for each transfer, so just its prefix is
        // checked.
        QVERIFY(json::str(move, "invoice_number").startsWith(QLatin1String("TR")));
        // The id was added as the string '1' and goes back as a string, where the invoice test
        // posts a number. No bin was chosen at the origin, so that one is null.
        QCOMPARE(json::dump(move["products"]),
                 qb("[{'id':'1','quantity':3.0,'origin_location':1,'origin_bin':null,'destination_location':2,'destination_bin':'B2','uom':'unit'}]"));
    }
};
// Because the class with Q_OBJECT is declared in a .cpp file, the moc output has to be included
// after it. Without that include the link would lack the class's meta-object.
TARVEL_TEST(StockPagesTest)

#include "tst_stock_pages.moc"
