// The quotation list against the fake host: what a load sends and shows, the periodic reload and
// its failure, paging and sorting over every page, the menu's confirm, the conversion into an
// invoice with and without its stock movement, bulk delete of drafts only, the PDF link, and the
// sales analytics dialog.
#include "testkit/FakeUrlLauncher.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"
#include "core/Preferences.h"
#include "screens/assistant/AiRequests.h"
#include "screens/inventory/StockMoveDialog.h"
#include "screens/invoicing/ActionConfirmDialog.h"
#include "screens/invoicing/InvoiceInsightsDialog.h"
#include "screens/invoicing/InvoicePaginationBar.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"
#include "screens/sales/QuotationFilterBar.h"
#include "screens/sales/QuotationsPage.h"

#include <QAccessible>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;

// Drives the quotation list page through its widgets and menu actions, and checks it by what
// reached the fake host, what the message bar said and which page is on top. Replies are scripted
// per path before the step that needs them, and successive replies to one path are handed out in
// the order they were queued. A page reached through the router therefore needs its list reply in
// place before it opens. Most checks wait on a request count or a message first, because loads and
// writes finish in the event loop. Fixture values such as organisation 9, user u1 and quotation id
// 101 come back in the expected request bodies, so a change to one has to be followed through the
// tests.
void registerSalesRoutes(RouteTable &table);

namespace {
const QString kQuotationList = QStringLiteral("/users/listquote/");
// One path serves several purposes, told apart by the body: a confirmation carries "save", a
// deletion carries "delete", and a read of one quotation carries just its id with the organisation
// and user. Counting requests here without looking at the body mixes them up.
const QString kOrder = QStringLiteral("/sales/orderdetail/");
const QString kInvoice = QStringLiteral("/invoicing/getinvoice");

// n quotations numbered 1 … n, ids 100 + i, of the status given.
Json quoteRows(int n, const char *status = "draft")
{
    Json rows = Json::array();
    for (int i = 1; i <= n; ++i) {
        Json row = Json::object();
        row["id"] = 100 + i;
        // Kept as text on purpose for the sort check: compared as strings "9" would come after
        // "10", compared as numbers it comes before.
        row["quotenumber"] = std::to_string(i);
        row["quotestatus"] = status;
        // Totals run 10, 20 … n * 10, so 25 rows top out at 250, which the slider check works
        // from.
        row["quotetotal"] = i * 10;
        // The partner is a whole object here, while the confirmation is expected to send only its
        // id, 7.
        row["partner"] = Json{{"id", 7}, {"partnername", "Acme"}};
        rows.push_back(row);
    }
    return Json{{"quotes", rows}};
}

// Reads the first row the way a screen reader gets it: the accessible name of the first child that
// is not a header. Gives an empty string when the view has no accessible interface or no row, so a
// caller's text checks then fail.
QString spokenFirstRow(QListView *view)
{
    // Rendering the view makes it carry out its pending layout before its children are asked for.
    view->grab();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    for (int i = 0; list && i < list->childCount(); ++i)
        if (list->child(i)->role() != QAccessible::ColumnHeader && list->child(i)->role() != QAccessible::RowHeader)
            return list->child(i)->text(QAccessible::Name);
    return {};
}
} // namespace

// Qt Test runs init and cleanup around every test slot, and around every data row of a data-driven
// one, so no page, scripted reply or request count carries over from one run to the next.
class QuotationsPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;
    // Set afresh by init and replaced by null in cleanup, so it is for use within a test only.
    testkit::FakeUrlLauncher *m_urls = nullptr;

    // Valid only between init and cleanup, since it dereferences the harness without a check.
    testkit::PageHarness &h() { return *m_harness; }
    // Opens the list and runs the event loop until its first load ends, whether that load
    // succeeded or failed. Returns null when another page came up or the load took over 10
    // seconds, so each caller has to check the result before using it.
    QuotationsPage *openList()
    {
        h().open(QStringLiteral("/sales/quotes"));
        auto *p = qobject_cast<QuotationsPage *>(h().currentPage());
        if (p && !QTest::qWaitFor([p] { return !p->isLoading(); }, 10000))
            return nullptr;
        return p;
    }
    // Requests to a path that carry the key.
    QList<testkit::RecordedRequest> sentWith(const QString &path, const char *key)
    {
        // Keeps the order in which the requests were recorded; those without a JSON body are
        // passed over.
        QList<testkit::RecordedRequest> found;
        for (const auto &r : h().api().requests(path))
            if (r.json && r.json->contains(key))
                found << r;
        return found;
    }

private slots:
    void init()
    {
        // An hour keeps the periodic reload from ticking during a test, where it would use up a
        // queued reply or upset a request count. It has to be set before a page is opened; the one
        // test that wants ticks shortens the page's own timer.
        QuotationsPage::reloadInterval() = std::chrono::hours(1);
        testkit::HarnessOptions o;
        o.window = testkit::WindowKind::Navigator;
        o.routes = {registerSalesRoutes};
        // Destinations the tests only need to arrive at; arrival is checked by the current page's
        // object name, which equals the route.
        o.standIns = {QStringLiteral("/home"), QStringLiteral("/invoicing/invoice/new"), QStringLiteral("/sales/quotations/new")};
        // Wide enough for the list to open in selection mode, which the select-all and bulk delete
        // tests wait for.
        o.size = QSize(1000, 800);
        o.socketHost = true;  // the assistant's page connects when a question opens it
        m_harness = std::make_unique<testkit::PageHarness>(o);
        QVERIFY(h().started());
        m_urls = &testkit::installFakeUrlLauncher();
        // These two come back in the request bodies as 'org_id':'9' and 'userid':'u1'.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        // Any path without a scripted reply answers 200 with an empty object, so side requests
        // such as the session link, and the bulk deletes, succeed without being scripted.
        h().api().setFallback([](const testkit::RecordedRequest &) { return ScriptedReply::json(200, Json::object()); });
        // Gives the navigator a page beneath the list, so that popping the list lands on /home.
        h().open(QStringLiteral("/home"));
        // Comes last, so that nothing said while starting up counts in a test's message history.
        MessageBar::clearHistory();
    }
    void cleanup()
    {
        // The harness goes first, so its pages are destroyed while the fake launcher is still
        // installed.
        m_harness.reset();
        Urls::install(nullptr);
        // The interval is shared by the whole process, so it is put back for whatever test class
        // runs next.
        QuotationsPage::reloadInterval() = std::chrono::seconds(60);
    }

    void loadsShowsAndReloadsUntilClosed()
    {
        // The pattern makes 1234.5 read "R 1,234.50": the prefix is kept, thousands are grouped
        // and two decimals shown.
        Preferences::instance().setString(QStringLiteral("currencyfomart"), QStringLiteral("R {0.00}"));
        h().api().reply(kQuotationList, ScriptedReply::json(200, js("{'quotes':[{'id':1,'quotenumber':'Q-1','quotestatus':'Draft',"
                                                          "'quotetotal':1234.5,'quotedatetime':'2024-03-05'}]}")));
        h().api().reply(kQuotationList, ScriptedReply::json(500, js("{'message':'down'}")));
        QuotationsPage *p = openList();
        QVERIFY(p);
        const testkit::RecordedRequest first = h().api().requests(kQuotationList).first();
        QCOMPARE(first.body, qb("{'org_id':'9','search_key':'','userid':'u1'}"));
        QCOMPARE(first.header("Authorization"), QByteArray("Bearer test-token"));
        // The row was sent without a partner, hence "No Customer" among the expected parts.
        const QString spoken = spokenFirstRow(p->view());
        for (const char *part : {"#Q-1", "No Customer", "Draft", "R 1,234.50", "Mar 5, 2024"})
            QVERIFY2(spoken.contains(QLatin1String(part)), qPrintable(spoken));
        // The status arrived as "Draft" and is counted under the "draft" chip, so letter case does
        // not matter.
        QCOMPARE(p->filters()->chip(QStringLiteral("draft"))->accessibleName(), QStringLiteral("Draft 1"));

        // The tick reloads; a failure keeps the list and says so once.
        auto *tick = p->findChild<QTimer *>(QStringLiteral("reloadTimer"));
        // Setting the interval of a running QTimer restarts it with the new period, so the hour
        // from init no longer applies.
        tick->setInterval(100);
        // The first load plus two ticks. Waiting for the second tick matters: a message repeated
        // on each failure would have a chance to show up as a second history entry.
        QTRY_VERIFY(h().api().requests(kQuotationList).size() >= 3);
        QCOMPARE(p->quotations().size(), size_t(1));
        QCOMPARE(MessageBar::history(), QStringList{"Error loading quotations"});

        // Once the page is gone nothing more is asked.
        h().navigator().pop();
        QTRY_VERIFY(h().currentPage()->objectName() == QLatin1String("/home"));
        // Lets a request already on its way finish before the baseline is taken; otherwise it
        // could be counted as a new one.
        QVERIFY(h().settle());
        const qsizetype after = h().api().requests(kQuotationList).size();
        // Four times the 100 ms tick, long enough for a timer that outlived the page to ask again.
        QTest::qWait(400);
        QCOMPARE(h().api().requests(kQuotationList).size(), after);
    }

    void pagesSortAndSelectAcrossPages()
    {
        h().api().reply(kQuotationList, ScriptedReply::json(200, quoteRows(25)));
        QuotationsPage *p = openList();
        QVERIFY(p);
        InvoicePaginationBar *bar = p->pagination();
        // 25 rows at ten to a page make three pages.
        QCOMPARE(bar->indicatorText(), QStringLiteral("1/3"));
        // Number, descending, over all 25: page 2 holds 15 … 6, with 10 before 9.
        bar->nextButton()->click();
        const std::vector<Json> shown = p->shownRows();
        QCOMPARE(json::str(shown.front(), "quotenumber"), QStringLiteral("15"));
        QCOMPARE(json::str(shown.at(5), "quotenumber"), QStringLiteral("10"));
        QCOMPARE(json::str(shown.at(6), "quotenumber"), QStringLiteral("9"));
        bar->lastButton()->click();
        QCOMPARE(bar->indicatorText(), QStringLiteral("3/3"));
        QCOMPARE(bar->countText(), QStringLiteral("25 items"));
        QVERIFY(!bar->nextButton()->isEnabled());
        QVERIFY(!bar->lastButton()->isEnabled());
        // The last page holds what is left after two full ones: 25 - 20 = 5.
        QCOMPARE(p->shownRows().size(), size_t(5));

        // A narrower filter on page 3 shows its one page, never "3/1" over an empty list.
        p->setStatusFilter(QStringLiteral("sent"));
        QCOMPARE(p->bodyState(), QStringLiteral("nomatch"));
        p->setStatusFilter(QStringLiteral("all"));

        QTRY_VERIFY(p->isSelectionMode());  // a wide window opens in selection mode
        auto *selectAll = p->findChild<QToolButton *>(QStringLiteral("selectAllButton"));
        selectAll->click();
        // All 25 are selected although the view shows ten at most, so the selection covers the
        // filtered list and not the page.
        QCOMPARE(p->selectedIds().size(), 25);
        QCOMPARE(selectAll->toolTip(), QStringLiteral("Deselect all"));

        // An amount narrowed on the slider filters; the slider's ends are inclusive.
        p->setSearchShown(true);
        // 40 % of 250 is 100. Totals 10 to 100 pass, which is ten rows; leaving out the end itself
        // would give nine.
        p->filters()->highSlider()->setValue(40);  // 40 % of 250.00
        QCOMPARE(p->filteredCount(), 10);
    }

    void confirmPostsThenRefreshesOrSaysWhyNot()
    {
        h().api().reply(kQuotationList, ScriptedReply::json(200, quoteRows(1, "sent")));
        QuotationsPage *p = openList();
        QVERIFY(p);
        // Opening the page may already have asked for the session, so the later check looks for
        // growth over this count and not for a fixed number.
        const qsizetype links = h().api().requests(QStringLiteral("/users/link/")).size();
        // Two answers for two confirmations: the first succeeds, the second is refused with a
        // message that must turn up in the error text.
        h().api().reply(kOrder, ScriptedReply::json(200, js("{}")));
        h().api().reply(kOrder, ScriptedReply::json(400, js("{'message':'X'}")));
        p->handleMenuAction(QStringLiteral("confirm"), p->quotations().front());
        auto *ask = testkit::openDialog<ActionConfirmDialog>();
        QCOMPARE(ask->windowTitle(), QStringLiteral("Confirm this Quotation"));
        QCOMPARE(ask->confirmButton()->text(), QStringLiteral("CREATE"));
        ask->confirmButton()->click();
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Converted successfully"));
        const Json sent = *h().api().requests(kOrder).first().json;
        QCOMPARE(json::str(sent, "quotestatus"), QStringLiteral("confirmed"));
        QCOMPARE(json::at(sent, "converttoinvoice"), Json(true));
        QCOMPARE(json::at(sent, "partner"), Json(7));
        // The session and the list again.
        QTRY_VERIFY(h().api().requests(QStringLiteral("/users/link/")).size() > links);
        // The refresh has to be over before the quotation is taken from the list again for the
        // second attempt.
        QVERIFY(h().settle());

        p->handleMenuAction(QStringLiteral("confirm"), p->quotations().front());
        testkit::openDialog<ActionConfirmDialog>()->confirmButton()->click();
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Error creating converting: Exception: X"));
        // A refused confirmation must also end the loading state, or the page would stay busy.
        QVERIFY(!p->isLoading());
    }

    void conversionLaterOrNowWithTheStockMovement()
    {
        h().api().reply(kQuotationList, ScriptedReply::json(200, quoteRows(1, "confirmed")));
        QuotationsPage *p = openList();
        QVERIFY(p);
        // A copy, so the three rounds below work on the same quotation even if the list is
        // reloaded in between.
        const Json quotation = p->quotations().front();
        // The replies are used up over three rounds. LATER takes the first invoice reply; the
        // first NOW takes the lines and the second invoice reply; the second NOW takes the 500 and
        // must stop there.
        h().api().reply(kInvoice, ScriptedReply::json(200, js("{'message':'Made','invoice':{'id':900,'invoicetype':'invoiceout'}}")));
        h().api().reply(kInvoice, ScriptedReply::json(200, js("{'invoice':{'id':901}}")));
        h().api().reply(kOrder, ScriptedReply::json(200, js("{'quotation':{'id':101,'items':[{'product_id':3,'quantity':2,'uom':'pc'}]}}")));
        h().api().reply(kOrder, ScriptedReply::json(500, js("{'message':'no lines'}")));

        // LATER: no lines are fetched, the invoice is created at once and opens in its editor.
        p->handleMenuAction(QStringLiteral("invoice"), quotation);
        auto *question = testkit::openDialog<QMessageBox>();
        QCOMPARE(question->text(), QStringLiteral("Create stock movements for quotation #1?"));
        QVERIFY(testkit::pressButton(question, QStringLiteral("LATER")));
        QTRY_VERIFY(h().currentPage()->objectName() == QLatin1String("/invoicing/invoice/new"));
        QCOMPARE(h().api().requests(kInvoice).size(), 1);
        // The same id goes out twice in different types: as the number 101 in sourcenumber and as
        // the text '101' in quoteid.
        QCOMPARE(h().api().requests(kInvoice).first().body,
                 qb("{'validated_sales_order':true,'org_id':'9','userid':'u1','sourcenumber':101,'sourcetype':'quotation',"
                    "'quoteid':'101','movestock':false}"));
        QVERIFY(h().api().requests(kOrder).isEmpty());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Made"));
        h().navigator().pop();
        QVERIFY(h().settle());

        // NOW: the lines, the stock dialog, then the conversion says the stock moved.
        p->handleMenuAction(QStringLiteral("invoice"), quotation);
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("NOW")));
        auto *move = testkit::openDialog<StockMoveDialog>();
        QCOMPARE(h().api().requests(kOrder).first().body, qb("{'org_id':'9','userid':'u1','id':'101'}"));
        // Still one while the stock dialog is open: the conversion waits until the dialog is
        // accepted.
        QCOMPARE(h().api().requests(kInvoice).size(), 1);
        move->accept();
        QTRY_COMPARE(h().api().requests(kInvoice).size(), 2);
        QCOMPARE(json::at(*h().api().requests(kInvoice).last().json, "movestock"), Json(true));
        QTRY_VERIFY(h().currentPage()->objectName() == QLatin1String("/invoicing/invoice/new"));
        h().navigator().pop();
        QVERIFY(h().settle());

        // NOW whose lines cannot be fetched converts nothing and says so.
        p->handleMenuAction(QStringLiteral("invoice"), quotation);
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("NOW")));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Error loading products: Exception: no lines"));
        QVERIFY(h().settle());
        // The count stays at the two conversions made earlier, so failed lines stopped the third
        // before any invoice was asked for.
        QCOMPARE(h().api().requests(kInvoice).size(), 2);
    }

    // A confirmation or conversion whose answer never came is not sent again. The look that reads
    // the quotation fails at first: nothing is told as done or failed, and the quotation offers
    // nothing that changes it, also after the list's own reload brings it back unchanged; a press
    // looks instead of sending. "Check again" finds it invoiced.
    void anUnansweredChangeIsReadAgainNotSentTwice_data()
    {
        // Each row pairs an action with a status in which the menu offers it, and with the path
        // its write goes to. The confirmation shares its path with the reads that follow, which
        // the final count has to allow for.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("confirm") << "sent" << "confirm" << kOrder;
        QTest::newRow("create invoice") << "confirmed" << "invoice" << kInvoice;
    }
    void anUnansweredChangeIsReadAgainNotSentTwice()
    {
        QFETCH(QString, status);
        QFETCH(QString, action);
        QFETCH(QString, path);
        // Builds the row menu afresh from the quotation now in the list, so each call reflects the
        // page's current state and not that of an earlier menu.
        const auto offered = [this](QuotationsPage *p) {
            QStringList values;
            std::unique_ptr<QMenu> menu(p->buildRowMenu(p->quotations().front(), p));
            for (QAction *a : menu->actions())
                values << a->data().toString();
            return values;
        };
        // A handler instead of a queued reply, so that every load, however many there are, brings
        // the quotation back with its old status.
        h().api().handle(kQuotationList, [status](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, quoteRows(1, qPrintable(status)));
        });
        // The write's answer is lost; the quotation read by the look fails twice, then shows it invoiced.
        int reads = 0;
        bool written = false;
        h().api().handle(kOrder, [&](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            // Only the write carries "save"; anything else on this path counts as a read. Reads 1
            // and 2 fail, and read 3 reports the quotation as invoiced.
            if (body.contains("save")) {
                written = true;
                return ScriptedReply::dropped();
            }
            if (++reads <= 2)
                return ScriptedReply::json(500, js("{'message':'down'}"));
            return ScriptedReply::json(200, js("{'quotation':{'id':101,'quotestatus':'invoiced'}}"));
        });
        // In this row the lost write goes to the invoice path, so the order handler sees reads
        // only and written stays false.
        if (path == kInvoice)
            h().api().reply(kInvoice, ScriptedReply::dropped());
        QuotationsPage *p = openList();
        QVERIFY(p);
        QVERIFY(offered(p).contains(action));
        h().api().setKeepAlive(true);
        p->handleMenuAction(action, p->quotations().front());
        if (action == u"confirm")
            testkit::openDialog<ActionConfirmDialog>()->confirmButton()->click();
        else
            QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("LATER")));
        WriteCheckView *check = nullptr;
        // The view may not exist yet, so it is looked up again on each poll. It offers "Check
        // again" once the first read has failed.
        QTRY_VERIFY((check = p->findChild<WriteCheckView *>()) && check->shows() == WriteCheckView::Shows::CheckAgain);
        QVERIFY(h().settle());
        QVERIFY(!MessageBar::history().join(u'|').contains(QStringLiteral("Error creating")));
        // The list's own reload shows the quotation as it was: still nothing that changes it.
        p->reload();
        QVERIFY(h().settle());
        QVERIFY(!offered(p).contains(action));
        // Actions that change nothing stay on offer, which also shows that the menu was not simply
        // empty.
        QVERIFY(offered(p).contains(QStringLiteral("download")));
        // A press anyway looks (the second failed read), and sends nothing.
        p->handleMenuAction(action, p->quotations().front());
        QTRY_COMPARE(reads, 2);
        QVERIFY(h().settle());
        QCOMPARE(check->shows(), WriteCheckView::Shows::CheckAgain);
        check->findChild<QPushButton *>(QStringLiteral("checkAgain"))->click();
        QTRY_COMPARE(reads, 3);
        QVERIFY(h().settle());
        h().api().setKeepAlive(false);
        // Exactly one write may have gone out. For "confirm" the path holds the write and three
        // reads, 4 - 3 = 1; for "create invoice" it holds the write alone, 1 - 0 = 1.
        QCOMPARE(int(h().api().requests(path).size()) - (path == kOrder ? reads : 0), 1);
        QCOMPARE(check->shows(), WriteCheckView::Shows::Nothing);
        QVERIFY(MessageBar::history().join(u'|').contains(action == u"invoice" ? QStringLiteral("The connection dropped, but the quotation is invoiced: its invoice was created")
                                                                                : QStringLiteral("it was done")));
        // Confirms that the confirmation really reached the host before its answer was dropped;
        // the invoice row is covered by the count above.
        QVERIFY(written || path == kInvoice);
    }

    // Before any quotation came, a failed or unreadable load shows why with a way to try again,
    // never "no quotations" and its invitation to create one; entries that are not records are
    // named, not dropped.
    void aFailedFirstLoadShowsWhyAndTriesAgain()
    {
        // One reply for each attempt: a server error, a list whose only entry is an array and not
        // a record, and a list with one such entry beside a readable one.
        h().api().reply(kQuotationList, ScriptedReply::json(500, js("{'message':'down'}")));
        h().api().reply(kQuotationList, ScriptedReply::json(200, js("{'quotes':[[1,'Q-1']]}")));
        h().api().reply(kQuotationList, ScriptedReply::json(200, js("{'quotes':[[1,'Q-1'],{'id':2,'quotenumber':'Q-2','quotestatus':'draft'}]}")));
        QuotationsPage *p = openList();
        QVERIFY(p);
        QCOMPARE(p->bodyState(), QStringLiteral("failed"));
        QVERIFY(p->loadFailedView()->isVisible());
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        p->loadFailedView()->retryButton()->click();
        // Waits for the request before waiting for loading to end; checked alone, isLoading()
        // could still be false from before the click and pass too early.
        QTRY_COMPARE(h().api().requests(kQuotationList).size(), 2);
        QTRY_VERIFY(!p->isLoading());
        QCOMPARE(p->bodyState(), QStringLiteral("failed"));  // nothing but an unreadable entry
        QCOMPARE(p->loadFailedView()->errorText(), QStringLiteral("Error loading quotations: 1 quotation(s) could not be read"));
        p->loadFailedView()->retryButton()->click();
        QTRY_COMPARE(h().api().requests(kQuotationList).size(), 3);
        QTRY_VERIFY(!p->isLoading());
        // The readable quotation is shown and the other one is only reported, so a partly readable
        // answer is not treated as a failed load.
        QCOMPARE(p->quotations().size(), size_t(1));
        QVERIFY(p->bodyState() != QLatin1String("failed"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("1 quotation(s) could not be read"));
    }

    // A window made narrow while the editor covered the list: the list shows cards for the new
    // width once it is back, as it would had it been resized in view.
    void theListFollowsAWidthChangedWhileCovered()
    {
        h().api().reply(kQuotationList, ScriptedReply::json(200, quoteRows(3)));
        QuotationsPage *p = openList();
        QVERIFY(p);
        // The height of the first row stands for the layout, since cards and wide rows differ in
        // height.
        const auto rowHeight = [p] { return p->view()->visualRect(p->view()->model()->index(0, 0)).height(); };
        // Until the view has been laid out the rectangle is empty, and a height of 0 would make
        // the later comparison meaningless.
        QTRY_VERIFY(rowHeight() > 0);
        const int wide = rowHeight();
        p->editQuotation(p->quotations().front());
        QTRY_VERIFY(h().currentPage() != p);
        h().resize(QSize(400, 800));
        QVERIFY(h().settle());
        h().navigator().pop();
        // The same page object must come back, so the new height is reached by the covered list
        // adapting and not by a new page.
        QTRY_COMPARE(h().currentPage(), p);
        QTRY_VERIFY(rowHeight() != wide);
        const int narrow = rowHeight();
        // The same as a list opened narrow.
        h().navigator().pop();
        h().api().reply(kQuotationList, ScriptedReply::json(200, quoteRows(3)));
        QuotationsPage *fresh = openList();
        QVERIFY(fresh);
        QTRY_COMPARE(fresh->view()->visualRect(fresh->view()->model()->index(0, 0)).height(), narrow);
    }

    void bulkDeleteTakesDraftsOneAfterTheOther()
    {
        h().api().reply(kQuotationList, ScriptedReply::json(200, js("{'quotes':[{'id':1,'quotestatus':'draft'},{'id':2,'quotestatus':'sent'},"
                                                          "{'id':3,'quotestatus':'Draft'}]}")));
        QuotationsPage *p = openList();
        QVERIFY(p);
        QTRY_VERIFY(p->isSelectionMode());
        p->findChild<QToolButton *>(QStringLiteral("selectAllButton"))->click();
        // Taken just before the deletion, to show that the whole batch causes one reload and not
        // one per quotation.
        const qsizetype loads = h().api().requests(kQuotationList).size();
        p->findChild<QToolButton *>(QStringLiteral("deleteSelectedButton"))->click();
        auto *ask = p->findChild<QMessageBox *>(QStringLiteral("bulkActionQuestion"));
        QVERIFY(ask);
        QCOMPARE(ask->windowTitle(), QStringLiteral("Confirm Delete"));
        QCOMPARE(ask->text(), QStringLiteral("Are you sure you want to delete the selected quotations?"));
        ask->findChild<QPushButton *>(QStringLiteral("bulkYesButton"))->click();
        // Three are selected. Ids 1 and 3 are drafts, "Draft" counting as well as "draft", and id
        // 2 is sent, so it is the one reported.
        QTRY_VERIFY(MessageBar::history().contains(QStringLiteral("1 selected quotation(s) could not be deleted")));
        QVERIFY(h().settle());
        // Picks the deletions out from other requests on the same path; their order must follow
        // the list, 1 and then 3.
        const auto deletes = sentWith(kOrder, "delete");
        QCOMPARE(deletes.size(), 2);
        QCOMPARE(json::str(*deletes[0].json, "id"), QStringLiteral("1"));
        QCOMPARE(json::str(*deletes[1].json, "id"), QStringLiteral("3"));
        QCOMPARE(h().api().requests(kQuotationList).size(), loads + 1);
        QVERIFY(p->selectedIds().isEmpty());
    }

    void pdfOpensOnlyWebLinksAndCardsCopyTheirLink()
    {
        h().api().reply(kQuotationList, ScriptedReply::json(200, quoteRows(1)));
        QuotationsPage *p = openList();
        QVERIFY(p);
        // The first answer is a web link and the second a local file address; the page must open
        // only the first.
        h().api().reply(QStringLiteral("/documents/sales/"), ScriptedReply::json(200, js("{'url':'https://files.test/q.pdf'}")));
        h().api().reply(QStringLiteral("/documents/sales/"), ScriptedReply::json(200, js("{'url':'file:///etc/passwd'}")));
        p->handleMenuAction(QStringLiteral("download"), p->quotations().front());
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("PDF opened successfully"));
        const testkit::RecordedRequest asked = h().api().requests(QStringLiteral("/documents/sales/")).first();
        QCOMPARE(asked.method, QByteArray("GET"));
        QCOMPARE(asked.query, QStringLiteral("id=101&quote_number=1&orgid=9&language=en"));
        p->handleMenuAction(QStringLiteral("download"), p->quotations().front());
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Error downloading PDF"));
        // Still holds the one web link after both downloads, so the file address was never passed
        // to the launcher.
        QCOMPARE(m_urls->opened, (QList<QUrl>{QUrl(QStringLiteral("https://files.test/q.pdf"))}));

        // Without a sharing link there is nothing to share.
        p->handleMenuAction(QStringLiteral("share"), p->quotations().front());
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("No share link available for this quotation"));
    }

    void salesIntelligenceAsksAboutTheLoadedQuotations()
    {
        h().api().reply(kQuotationList, ScriptedReply::json(200, quoteRows(3)));
        QuotationsPage *p = openList();
        QVERIFY(p);
        p->showSalesAnalyticsDialog();
        auto *dialog = testkit::openDialog<InvoiceInsightsDialog>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Sales Intelligence"));
        QCOMPARE(dialog->questionField()->placeholderText(), QStringLiteral("Ask anything about your sales..."));
        QStringList asked;
        // Collects every question emitted, so the comparison below also shows that the click on
        // the empty field emitted none.
        connect(dialog, &InvoiceInsightsDialog::questionAsked, this, [&asked](const QString &q) { asked << q; });
        dialog->sendButton()->click();  // empty: stays open
        QVERIFY(dialog->isVisible());
        dialog->questionField()->setText(QStringLiteral("  "));
        dialog->sendButton()->click();  // blanks are a question, asked as typed
        QCOMPARE(asked, QStringList{"  "});
        // The assistant opens on the sales data of the list's search and user.
        AiRequests *assistant = nullptr;
        // The assistant opens asynchronously, so the current page is cast again on each poll until
        // it is the expected type.
        QTRY_VERIFY((assistant = qobject_cast<AiRequests *>(h().currentPage())));
        QCOMPARE(assistant->launchArguments().scope.value_or(QString()), QStringLiteral("sales"));
        QCOMPARE(assistant->launchArguments().text.value_or(QString()), QStringLiteral("  "));
        // The scope repeats the search text and user that the list request was sent with.
        QCOMPARE(assistant->launchArguments().dataScope.value_or(Json()), js("{'search_key':'','userid':'u1'}"));
        QCOMPARE(assistant->launchArguments().dataTable.value_or(QString()), QStringLiteral("tarvel_quotations,tarvel_quote_line_items,tarvel_org_partners"));
    }
};
TARVEL_TEST(QuotationsPageTest)

#include "tst_quotations_page.moc"
