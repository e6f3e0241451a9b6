// The invoice list against the fake host: what a load sends, the periodic reload and its
// failure, paging, the row menu, selection across pages, bulk delete and the analytics card.
#include "testkit/JsonText.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"
#include "screens/invoicing/InvoiceAnalytics.h"
#include "screens/invoicing/InvoiceAnalyticsPage.h"
#include "screens/invoicing/InvoicePaginationBar.h"
#include "screens/invoicing/InvoiceRowDelegate.h"
#include "screens/invoicing/InvoicesPage.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"

#include <QAccessible>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <qcoro/qcorotimer.h>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>

using testkit::ScriptedReply;
using testkit::js;

// Declared by hand for init(), which passes it to the harness as a route installer. Its parameter
// type has to match the definition, or the test does not link.
void registerInvoicingRoutes(RouteTable &table);

namespace {
const QString kInvoiceList = QStringLiteral("/invoicing/listinvoices/");

// n customer invoices numbered INV-1 … INV-n, ids 1 … n.
Json invoiceRows(int n)
{
    // An explicit array, so that n = 0 still answers with an empty list under "invoices" and not
    // with null.
    Json rows = Json::array();
    for (int i = 1; i <= n; ++i) {
        Json row = Json::object();
        // The id goes out as text, the total below as a number: row 3 is id "3", INV-3, total 30.
        row["id"] = std::to_string(i);
        row["invoicenumber"] = "INV-" + std::to_string(i);
        // The type is the same whatever list is asked for. The test that opens the supplier bills
        // relies on this to get rows its filter hides.
        row["invoicetype"] = "invoiceout";
        row["invoicestatus"] = "open";
        row["invoicetotal"] = i * 10;
        rows.push_back(row);
    }
    Json reply = Json::object();
    reply["invoices"] = rows;
    return reply;
}

// Reads the value stored in each action, not its label, in menu order. An action without data
// would add an empty text and show as a doubled space once the values are joined.
QStringList menuValues(QMenu *menu)
{
    QStringList values;
    for (QAction *a : menu->actions())
        values << a->data().toString();
    return values;
}
} // namespace

// Each test queues the host's replies first, then opens the list and drives the page through its
// own methods or its named child widgets, and last compares the page, the message history and the
// recorded requests. The harness is new for each test and each data row, but the reload interval,
// the status action handler and the message history are static and outlive it, so a test that
// changes one of them has to put it back.
class InvoicesPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;

    // Valid between init() and cleanup(); outside them there is no harness to refer to.
    testkit::PageHarness &h() { return *m_harness; }
    // Null when the current page is of another type, so the result doubles as a check that the
    // route led to the invoice list.
    InvoicesPage *page() { return qobject_cast<InvoicesPage *>(h().currentPage()); }
    // Opens the route and waits for the first load to end, whether it succeeded or failed. Replies
    // have to be queued before the call, because the load starts with the page. Null means either
    // that another page came up or that loading took longer than ten seconds, so callers check it
    // with QVERIFY.
    InvoicesPage *openList(const QString &route = QStringLiteral("/invoicing/invoices/out"))
    {
        h().open(route);
        InvoicesPage *p = page();
        if (p && !QTest::qWaitFor([p] { return !p->isLoading(); }, 10000))
            return nullptr;
        return p;
    }

private slots:
    // Qt Test runs this before every test function and again before every data row, so no row sees
    // the page of the row before it.
    void init()
    {
        // An hour is longer than any test takes, so no periodic reload adds a request behind a
        // test's back. The bulk cancel test counts list requests exactly and would fail on an
        // extra one.
        InvoicesPage::reloadInterval() = std::chrono::hours(1);
        testkit::HarnessOptions o;
        o.window = testkit::WindowKind::Navigator;
        o.routes = {registerInvoicingRoutes};
        o.standIns = {QStringLiteral("/home")};
        o.size = QSize(1000, 800);
        m_harness = std::make_unique<testkit::PageHarness>(o);
        QVERIFY(h().started());
        // Answers paths a test has not scripted with an empty object, so that side requests of the
        // page do not fail and leave messages in the history.
        h().api().setFallback([](const testkit::RecordedRequest &) { return ScriptedReply::json(200, Json::object()); });
        h().open(QStringLiteral("/home"));
        MessageBar::clearHistory();
    }
    void cleanup()
    {
        // The page goes first, while the long interval is still set; then the static interval
        // returns to 60 seconds for whatever runs next in this process.
        m_harness.reset();
        InvoicesPage::reloadInterval() = std::chrono::seconds(60);
    }

    void loadsTheTypeThenReloadsOnTheTickAndKeepsRowsOnFailure()
    {
        // Replies to one path are used in the order they were queued: the first load gets the
        // rows, the tick after it gets the failure.
        h().api().reply(kInvoiceList, ScriptedReply::json(200, invoiceRows(3)));
        h().api().reply(kInvoiceList, ScriptedReply::json(500, js("{'message':'down'}")));
        InvoicesPage *p = openList(QStringLiteral("/invoicing/invoices/in"));
        QVERIFY(p);
        // A copy of the first request, since the ticks below add more to the record. The "in" at
        // the end of the route has to arrive at the host as "invoicein".
        const auto first = h().api().requests(kInvoiceList).first();
        QCOMPARE(json::str(*first.json, "invoicetype"), QStringLiteral("invoicein"));
        QVERIFY(json::at(*first.json, "id").is_null());
        // The rows are customer invoices: a supplier bill list shows none of them.
        QCOMPARE(p->invoices().size(), size_t(3));
        QCOMPARE(p->bodyState(), QStringLiteral("nomatch"));

        // The tick reloads; its failure keeps the rows and says so once, however often it fails.
        // (The tick is shortened only now: a tick while the first load is out would supersede it.)
        auto *tick = p->findChild<QTimer *>(QStringLiteral("reloadTimer"));
        QVERIFY(tick);
        // Setting the interval of a running QTimer restarts it with the new one, so the next tick
        // comes 200 ms from here and not after the hour set in init().
        tick->setInterval(200);
        // Four requests are the first load and three ticks, enough for a repeated error message to
        // show up.
        QTRY_VERIFY(h().api().requests(kInvoiceList).size() >= 4);
        QCOMPARE(p->invoices().size(), size_t(3));
        // The whole history is compared, so a second message from a later tick would make the list
        // longer and fail. The host's own text, "down", is not part of it.
        QCOMPARE(MessageBar::history(), QStringList{"Error loading invoices"});
        // Ticks go on while this is checked: a reload in the background must not put the page back
        // into its loading state.
        QVERIFY(!p->isLoading());
    }

    // Records without what a row needs (its id, its type) are named by their number, never left
    // out of the list without a word; when no record is left, the load failed.
    void recordsWithoutTheirKeysAreCounted_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("told");
        Json some = invoiceRows(3);
        // Row 2 loses its type and row 3 its id, so one of the three rows stays and two are
        // counted.
        some["invoices"][1].erase("invoicetype");
        some["invoices"][2].erase("id");
        QTest::newRow("some") << some << "rows" << "2 invoice(s) could not be read";
        // The first record has neither key and the second has an id but no type. Both drop out,
        // which leaves no row and turns a reply with status 200 into a failed load.
        QTest::newRow("all") << js("{'invoices':[{},{'id':4}]}") << "failed"
                             << "Error loading invoices: 2 invoice(s) could not be read";
    }
    void recordsWithoutTheirKeysAreCounted()
    {
        QFETCH(Json, reply);
        QFETCH(QString, state);
        QFETCH(QString, told);
        h().api().reply(kInvoiceList, ScriptedReply::json(200, reply));
        InvoicesPage *p = openList();
        QVERIFY(p);
        QCOMPARE(p->bodyState(), state);
        // The count is told in two places: on the message bar when there are rows to show beside
        // it, and in the failure view, after the general error text, when there are none.
        if (state == u"rows") {
            QCOMPARE(p->invoices().size(), size_t(1));
            QCOMPARE(MessageBar::lastText(), told);
        } else {
            QCOMPARE(p->loadFailedView()->errorText(), told);
        }
    }

    void pagesAndSorts()
    {
        // With ten rows to a page, 23 rows make three pages. Descending, they hold INV-23 to
        // INV-14, INV-13 to INV-4 and INV-3 to INV-1, which is where the expected front rows below
        // come from.
        h().api().reply(kInvoiceList, ScriptedReply::json(200, invoiceRows(23)));
        InvoicesPage *p = openList();
        QVERIFY(p);
        InvoicePaginationBar *bar = p->pagination();
        QCOMPARE(bar->indicatorText(), QStringLiteral("1/3"));
        QVERIFY(!bar->firstButton()->isEnabled());
        QVERIFY(!bar->previousButton()->isEnabled());
        QVERIFY(bar->nextButton()->isEnabled());
        QVERIFY(bar->lastButton()->isEnabled());
        // Opens on the number, descending: INV-23 first, INV-9 after INV-10.
        QCOMPARE(json::str(p->shownRows().front(), "invoicenumber"), QStringLiteral("INV-23"));
        // The last page is a short one: 23 - 2 × 10 = 3 rows.
        bar->lastButton()->click();
        QCOMPARE(bar->indicatorText(), QStringLiteral("3/3"));
        QCOMPARE(p->shownRows().size(), size_t(3));
        QCOMPARE(json::str(p->shownRows().front(), "invoicenumber"), QStringLiteral("INV-3"));
        QVERIFY(!bar->nextButton()->isEnabled());

        p->chooseSort(invoicing::InvoiceSort::Number);  // the same key flips to ascending
        // Index 8 exists only on a full page, so the new order has also led back from page three
        // to page one. Sorted as text, INV-10 would follow INV-1; here it follows INV-9.
        QCOMPARE(json::str(p->shownRows().at(8), "invoicenumber"), QStringLiteral("INV-9"));
        QCOMPARE(json::str(p->shownRows().at(9), "invoicenumber"), QStringLiteral("INV-10"));

        // All rows are "open", so this filter leaves none. The page number stays at 1 while the
        // page count drops to 0, hence "1/0".
        p->setStatusFilter(QStringLiteral("paid"));
        QCOMPARE(bar->indicatorText(), QStringLiteral("1/0"));
        QCOMPARE(p->bodyState(), QStringLiteral("nomatch"));
        QVERIFY(!bar->nextButton()->isEnabled());
    }

    void rowMenuFollowsStatusAndType_data()
    {
        QTest::addColumn<QString>("row");
        // The expected values are joined by spaces in menu order, so a changed order fails as well
        // as a changed entry.
        QTest::addColumn<QString>("values");
        // The status is in capitals here and in lower case in the other rows; both spellings have
        // to be recognised. An open customer invoice offers a refund and no delete.
        QTest::newRow("open invoice") << "{'id':'1','invoicestatus':'OPEN','invoicetype':'invoiceout'}"
                                      << "edit duplicate email share pdf register_payment refund";
        // On a bill the entry after the payment is "credit", not "refund", and a paid one can be
        // deleted.
        QTest::newRow("paid bill") << "{'id':'1','invoicestatus':'paid','invoicetype':'invoicein'}"
                                   << "edit duplicate email share pdf register_payment credit delete";
        // A draft offers no payment. It has proforma, validate and cancel in its place.
        QTest::newRow("draft") << "{'id':'1','invoicestatus':'draft','invoicetype':'creditout'}"
                               << "edit duplicate email proforma share pdf validate cancel delete";
        // This row has no type at all and still gets a menu, cut down to the two entries shared by
        // all the rows here.
        QTest::newRow("sent") << "{'id':'1','invoicestatus':'sent'}" << "edit duplicate";
    }
    void rowMenuFollowsStatusAndType()
    {
        QFETCH(QString, row);
        QFETCH(QString, values);
        // The loaded row just brings the page up. The row under test is passed in by hand below
        // and is not taken from the list.
        h().api().reply(kInvoiceList, ScriptedReply::json(200, invoiceRows(1)));
        InvoicesPage *p = openList();
        QVERIFY(p);
        // Built without a parent, so the test owns the menu and has to delete it.
        std::unique_ptr<QMenu> menu(p->buildRowMenu(js(row.toUtf8().constData()), nullptr));
        QCOMPARE(menuValues(menu.get()).join(' '), values);

        // A chosen action reaches the handler with the row; none set, nothing happens.
        QStringList seen;
        // The handler is static and the lambda holds "seen" by reference, so it has to be taken
        // out again before this function ends.
        InvoicesPage::statusActionHandler() = [&](InvoicesPage *, invoicing::StatusAction a, const Json &r) -> QCoro::Task<void> {
            seen << QString::fromLatin1(invoicing::statusActionEntry(a).value) + QStringLiteral(":") + json::str(r, "id");
            // Makes the lambda a coroutine, which is what lets it return a QCoro task although it
            // waits for nothing.
            co_return;
        };
        p->handleMenuAction(QStringLiteral("duplicate"), js(row.toUtf8().constData()));
        p->handleMenuAction(QStringLiteral("whatsapp"), js(row.toUtf8().constData()));
        // Taking the handler out also sets up the last call, which has to pass quietly with none
        // set.
        InvoicesPage::statusActionHandler() = nullptr;
        p->handleMenuAction(QStringLiteral("duplicate"), js(row.toUtf8().constData()));
        // Three calls, one entry: "whatsapp" is not handed to the handler, and the last
        // "duplicate" finds no handler to go to.
        QCOMPARE(seen, QStringList{"duplicate:1"});
    }

    // Bulk cancel runs one action after the other, each answered before the next starts, and the
    // list reloads once they have all ended.
    void bulkCancelAwaitsEachActionThenReloads()
    {
        h().api().reply(kInvoiceList, ScriptedReply::json(200, invoiceRows(3)));
        InvoicesPage *p = openList();
        QVERIFY(p);
        QStringList steps;
        // Holds each action open for a moment. Were the page to start the next one without
        // waiting, two "start" entries would stand side by side in the steps.
        InvoicesPage::statusActionHandler() = [&](InvoicesPage *, invoicing::StatusAction, const Json &r) -> QCoro::Task<void> {
            // The id is copied before the wait, so the row, which is passed by reference, is not
            // needed after the coroutine resumes.
            const QString id = json::str(r, "id");
            steps << QStringLiteral("start ") + id;
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(30);
            // Returns to the event loop until the 30 ms timer fires. The timer lives in the
            // coroutine's frame and so outlasts the wait.
            co_await timer;
            steps << QStringLiteral("end ") + id;
        };
        QTRY_VERIFY(p->isSelectionMode());
        p->findChild<QToolButton *>(QStringLiteral("selectAllButton"))->click();
        // Taken just before the action, so that the comparison at the end sees the reload that
        // follows it and not the first load.
        const int loadsBefore = int(h().api().requests(kInvoiceList).size());
        p->handleBulkAction(QStringLiteral("cancel"));
        QMessageBox *ask = nullptr;
        QTRY_VERIFY((ask = p->findChild<QMessageBox *>(QStringLiteral("bulkActionQuestion"))) && ask->isVisible());
        ask->findChild<QPushButton *>(QStringLiteral("bulkYesButton"))->click();
        // Three selected rows with a start and an end each.
        QTRY_COMPARE(steps.size(), 6);
        // Checks pairs and leaves the order of the rows open. mid(6) cuts off "start ", so "start
        // 2" must be followed by "end 2".
        for (int i = 0; i < 6; i += 2) {
            QVERIFY(steps.at(i).startsWith(QLatin1String("start ")));
            QCOMPARE(steps.at(i + 1), QStringLiteral("end ") + steps.at(i).mid(6));
        }
        QTRY_COMPARE(int(h().api().requests(kInvoiceList).size()), loadsBefore + 1);
        // The handler refers to the local "steps" and must not outlive it.
        InvoicesPage::statusActionHandler() = nullptr;
    }

    void selectAllTakesEveryFilteredRow()
    {
        h().api().reply(kInvoiceList, ScriptedReply::json(200, invoiceRows(23)));
        InvoicesPage *p = openList();
        QVERIFY(p);
        QTRY_VERIFY(p->isSelectionMode());  // a wide window opens in selection mode
        auto *selectAll = p->findChild<QToolButton *>(QStringLiteral("selectAllButton"));
        QCOMPARE(selectAll->toolTip(), QStringLiteral("Select all"));
        selectAll->click();
        // All 23 rows count although one page shows ten of them.
        QCOMPARE(p->selectedIds().size(), 23);
        QCOMPARE(selectAll->toolTip(), QStringLiteral("Deselect all"));
        // The same button now clears, and with nothing selected the page leaves selection mode,
        // which the long press below then has to enter again.
        selectAll->click();
        QVERIFY(p->selectedIds().isEmpty());
        QVERIFY(!p->isSelectionMode());

        // A long press on a selected row keeps it once; unticking the last one leaves selection mode.
        const Json row = p->shownRows().front();
        p->longPressRow(row);
        p->longPressRow(row);
        QCOMPARE(p->selectedIds().size(), 1);
        p->setRowSelected(row, false);
        QVERIFY(!p->isSelectionMode());
    }

    void bulkDeleteCountsRowsThatAreGone()
    {
        // The first load gets two rows and the reload gets one, so INV-2 stays selected after its
        // row is gone.
        h().api().reply(kInvoiceList, ScriptedReply::json(200, invoiceRows(2)));
        h().api().reply(kInvoiceList, ScriptedReply::json(200, invoiceRows(1)));
        // The delete goes out through this path, which is why its requests are counted below.
        h().api().reply(QStringLiteral("/invoicing/getinvoice"), ScriptedReply::json(200, js("{'message':'Deleted'}")));
        InvoicesPage *p = openList();
        QVERIFY(p);
        for (const Json &row : p->shownRows())
            p->setRowSelected(row, true);
        QCOMPARE(p->selectedIds().size(), 2);
        p->reload();  // row 2 is gone from the host
        QTRY_COMPARE(p->invoices().size(), size_t(1));
        QCOMPARE(p->selectedIds().size(), 2);  // a reload keeps the selection

        p->findChild<QToolButton *>(QStringLiteral("deleteSelectedButton"))->click();
        // Looked up without waiting: the question has to exist by the time the click returns.
        QMessageBox *ask = p->findChild<QMessageBox *>(QStringLiteral("bulkActionQuestion"));
        QVERIFY(ask);
        QCOMPARE(ask->windowTitle(), QStringLiteral("Confirm Delete"));
        QCOMPARE(ask->text(), QStringLiteral("Are you sure you want to delete selected invoices?"));
        ask->findChild<QPushButton *>(QStringLiteral("bulkYesButton"))->click();
        // Two ids are selected and one row is left, so the id without a row counts as one failure.
        QTRY_VERIFY(MessageBar::history().contains(QStringLiteral("Failed to process 1 invoice(s)")));
        // The wait above ends the moment the message appears; the exact counts below are taken
        // after things have come to rest.
        QVERIFY(h().settle());
        // One request for two selected ids: the missing row is counted without asking the host
        // about it.
        QCOMPARE(h().api().requests(QStringLiteral("/invoicing/getinvoice")).size(), 1);
        QCOMPARE(json::str(*h().api().requests(QStringLiteral("/invoicing/getinvoice")).first().json, "id"), QStringLiteral("1"));
        QVERIFY(MessageBar::history().contains(QStringLiteral("Deleted")));
        // The id that failed is cleared too, so the selection does not hang on to a row that
        // cannot be ticked off any more.
        QVERIFY(p->selectedIds().isEmpty());
        QVERIFY(!p->isSelectionMode());
        QVERIFY(!p->isLoading());
    }

    // A row says everything its card shows, and a partner's picture is fetched for its avatar.
    void rowsReadInFullAndFetchTheirAvatars()
    {
        Json reply = invoiceRows(1);
        // Refers into the reply, so the lines below change the body itself. They have to come
        // before the reply is handed to the fake host.
        Json &row = reply["invoices"][0];
        row["invoicedatetime"] = "2026-03-05T09:30:00";
        row["due_amount"] = 4;
        row["partner"] = Json{{"display_name", "Acme Ltd"}};
        // The picture's address lies on the fake host, so that the fetch is recorded there.
        row["imageUrl"] = (h().api().baseUrl() + QStringLiteral("/media/acme.png")).toStdString();
        h().api().reply(kInvoiceList, ScriptedReply::json(200, reply));
        // An empty body is enough, because the test asks whether the picture is requested and not
        // how it is drawn.
        h().api().reply(QStringLiteral("/media/acme.png"), ScriptedReply::raw(200, QByteArray(), "image/png"));
        InvoicesPage *p = openList();
        QVERIFY(p);
        auto *view = p->findChild<QListView *>(QStringLiteral("invoiceRows"));
        QVERIFY(view);
        // Lays out and paints the view once before its rows are asked for.
        view->grab();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QVERIFY(list && list->childCount() >= 1);
        QAccessibleInterface *first = nullptr;
        // The accessible children of an item view can include headers, so the first child that is
        // neither kind of header is taken as the first row.
        for (int i = 0; i < list->childCount() && !first; ++i)
            if (list->child(i)->role() != QAccessible::ColumnHeader && list->child(i)->role() != QAccessible::RowHeader)
                first = list->child(i);
        QVERIFY(first);
        const QString spoken = first->text(QAccessible::Name);
        // Each part is looked for by itself, which leaves their order open. Of the date just the
        // year is checked, so its format is free to change.
        for (const char *part : {"#INV-1", "Acme Ltd", "open", "10.00", "4.00", "2026"})
            QVERIFY2(spoken.contains(QLatin1String(part)), qPrintable(spoken));
        QVERIFY(h().api().waitForRequest(QStringLiteral("/media/acme.png"), 5000));
    }

    // A row with a sharing link has a copy-link button on its tile and its card; a row without one
    // has none, and its menu button keeps its place.
    void copyLinkButtonOnlyWithAShareLink()
    {
        Json reply = invoiceRows(2);
        reply["invoices"][0]["share_link"] = "https://s.test/inv-1";
        h().api().reply(kInvoiceList, ScriptedReply::json(200, reply));
        InvoicesPage *p = openList();
        QVERIFY(p);
        auto *view = p->findChild<QListView *>(QStringLiteral("invoiceRows"));
        auto *delegate = dynamic_cast<InvoiceRowDelegate *>(view->itemDelegate());
        QVERIFY(view && delegate);
        QTRY_COMPARE(view->model()->rowCount(), 2);
        // Finds the linked row by its text, so the test does not depend on the sort order. With
        // two rows, "#INV-1" cannot also match an INV-10.
        const bool firstLinked = view->model()->index(0, 0).data(Qt::AccessibleTextRole).toString().contains(QLatin1String("#INV-1"));
        const QModelIndex linked = view->model()->index(firstLinked ? 0 : 1, 0), bare = view->model()->index(firstLinked ? 1 : 0, 0);
        for (bool tiles : {true, false}) {
            delegate->setTiles(tiles);
            // Tiles and cards differ in geometry, so the view is laid out again before a row's
            // rectangle is read.
            view->doItemsLayout();
            const QRect item = view->visualRect(bare);
            QVERIFY(delegate->partRect(item, InvoiceRowDelegate::Part::CopyLink, false).isEmpty());
            const QRect menu = delegate->partRect(item, InvoiceRowDelegate::Part::Menu, false);
            // An empty link counts as no link: a hit in the middle of the menu button must find
            // the menu and no copy button in its way.
            QCOMPARE(delegate->hitPart(item, menu.center(), Json{{"share_link", ""}}), InvoiceRowDelegate::Part::Menu);
        }
        // The loop ended on cards, so the view goes back to tiles before the click position is
        // worked out.
        delegate->setTiles(true);
        view->doItemsLayout();
        const QRect copy = delegate->partRect(view->visualRect(linked), InvoiceRowDelegate::Part::CopyLink, true);
        QVERIFY(!copy.isEmpty());
        // Emptied first, so that the text found later can only come from the click.
        QGuiApplication::clipboard()->clear();
        // visualRect() gives viewport coordinates, so the click goes to the viewport and not to
        // the view around it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, copy.center());
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://s.test/inv-1"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Link copied to clipboard"));
        QCOMPARE(h().currentPage(), p);  // the tap copied; it opened no editor
    }

    void analyticsCardWithoutRows()
    {
        InvoiceAnalytics card({}, {});
        // The card is not shown in a window, so it gets its size by hand for the grab below.
        card.resize(800, 320);
        QCOMPARE(card.totalText(), QStringLiteral("Total\n0"));
        const auto axes = card.monthChart()->chart()->axes(Qt::Vertical);
        QCOMPARE(axes.size(), 1);
        // Without any amounts the axis still runs up to 100, so its range does not collapse to
        // zero.
        QCOMPARE(qobject_cast<QValueAxis *>(axes.first())->max(), 100.0);
        // The charts draw offscreen.
        QVERIFY(!card.grab().isNull());
    }

    void analyticsPageSummaryAndRange()
    {
        // The third text is the total divided by the count; with no invoices it has to read 0.00
        // and not come from a division by zero.
        InvoiceAnalyticsPage empty({}, {});
        QCOMPARE(empty.summaryTexts(), (QStringList{"0.00", "0", "0.00"}));

        // Dated today, so that the opening frame (the last 90 days) holds both rows.
        const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
        // One total is given as text and the other row has none. The second still counts as an
        // invoice worth 0, so the average is 10.50 / 2 = 5.25.
        std::vector<Json> invoices{js("{'invoicetotal':'10.5','invoicestatus':'Paid'}"), js("{'invoicestatus':'paid'}")};
        for (Json &row : invoices)
            row["invoicedatetime"] = today;
        InvoiceAnalyticsPage page(invoices, {});
        QCOMPARE(page.summaryTexts(), (QStringList{"10.50", "2", "5.25"}));
        // The boxes show what the chart uses from the start: both sources, by month.
        QCOMPARE(page.box(QStringLiteral("dataSource"))->currentText(), QStringLiteral("BOTH"));
        QCOMPARE(page.box(QStringLiteral("timeFrame"))->currentText(), QStringLiteral("MONTH"));

        // A custom frame shows the range picker; leaving it clears the range.
        invoicing::analytics::Settings s = page.settings();
        s.timeFrame = invoicing::analytics::TimeFrame::Custom;
        // A range of one day long before today, so both rows fall outside it and the count drops
        // to 0.
        s.rangeStart = s.rangeEnd = QDate(2024, 1, 1);
        page.setSettings(s);
        QCOMPARE(page.rangeButton()->text(), QStringLiteral("Jan 1, 2024 - Jan 1, 2024"));
        QCOMPARE(page.summaryTexts().at(1), QStringLiteral("0"));
        QComboBox *frame = page.box(QStringLiteral("timeFrame"));
        // Emits the signal a user's choice sends, which setting the index from code would not do.
        // The entry is found by its stored value, not by its label.
        frame->activated(frame->findData(QStringLiteral("week")));
        // Coming back to the custom frame must not bring back the January range, so the button
        // asks for one again.
        frame->activated(frame->findData(QStringLiteral("custom")));
        QCOMPARE(page.rangeButton()->text(), QStringLiteral("Select Date Range"));
        QVERIFY(!page.grab().isNull());
    }
};
TARVEL_TEST(InvoicesPageTest)

#include "tst_invoices_page.moc"
