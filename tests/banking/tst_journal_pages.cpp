// The journal browser and one journal's entries against the fake host: the tabs' no-data and
// empty-list rules, the search that follows the tab and opens a row's details, a failed reload
// that keeps what was shown, the entries request with and without a date range, an entry's sheet
// with its amount on the side it was posted, and a reply without items.
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/RowClick.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "screens/accounting/journals/AccountingSearchPage.h"
#include "screens/accounting/journals/JournalDetailsPage.h"
#include "screens/accounting/journals/JournalEntriesPage.h"
#include "screens/accounting/journals/JournalEntrySheet.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using testkit::js;
using testkit::ScriptedReply;

// Declared by hand so that init() can hand it to the harness, which then opens the browser by its
// path, /accounting/journals.
void registerAccountingRoutes(RouteTable &table);

// Each test gets a new harness from init() and loses it in cleanup(), so pages and recorded
// requests do not carry over. A test steers a page by changing a scripted reply, causing a load
// through the page's own buttons, and waiting until the result shows or the request is recorded.
class JournalPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // The handlers set up in init() read these when a request arrives, not when they are
    // registered. A new reply must therefore be assigned before the click or push that starts the
    // load.
    ScriptedReply m_chart, m_entries;
    testkit::FakeApiHost &api() { return m_harness->api(); }
    // The bodies sent to the entries path, one for each recorded request. The tests wait for the
    // list to grow to learn that a page has asked, then read the newest with last().
    QList<Json> entryBodies()
    {
        QList<Json> bodies;
        // A request without a JSON body still adds an empty value, so the size stays equal to the
        // number of requests.
        for (const testkit::RecordedRequest &r : api().requests(QStringLiteral("/accounting/journals/entries")))
            bodies << r.json.value_or(Json());
        return bodies;
    }

private slots:
    // Qt Test runs this before each test function and skips the function if a check in here fails.
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerAccountingRoutes};
        options.language = QStringLiteral("en");
        options.size = QSize(1000, 800);
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        // Set before a page opens, because the entries request carries it: the body compared in
        // entriesForARangeAndAnEntrysSheet() starts with "org_id":"9".
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        // The message history is static and outlives the harness. Without this, a wait for a text
        // could be met by a message of an earlier test.
        MessageBar::clearHistory();
        // Rows are the members of each group's "tree", not the groups: "journals" gives tab 1 two
        // rows and "taxes" gives tab 2 one, while the empty "coa" leaves tab 0 without data.
        m_chart = ScriptedReply::json(200, js("{'coa': [], 'journals': [{'name': 'Journals', 'tree': [{'id': 4, 'name': 'FNB Cheque', 'code': 'BNK1', 'type': 'Bank'},"
                                              " {'id': 1, 'name': 'Customer invoices', 'code': 'INV', 'type': 'Sale'}]}],"
                                              " 'taxes': [{'name': 'Taxes', 'tree': [{'id': 'v15', 'name': 'VAT', 'code': 'S15', 'description': 'Standard', 'amount': 15}]}]}"));
        // The entry has debit 0 and credit 150.0, so it counts as a credit. Its line has an empty
        // journalaccountname, which makes the sheet fall back to taxaccountname.
        m_entries = ScriptedReply::json(200, js("{'entries': [{'journalreference': 'BNK1/0031', 'journalnarration': 'Rent', 'debit': 0,"
                                                " 'credit': 150.0, 'journaldate': '2026-12-01T08:00:00', 'journalstatus': 'posted',"
                                                " 'journalitems': [{'journalaccountname': '', 'taxaccountname': 'VAT output', 'journaldebit': 0,"
                                                " 'journalcredit': 150.0}], 'invoices': []}],"
                                                " 'items': [{'journalaccountname': 'Rent', 'journaldebit': 25, 'journalstatus': 'posted'}]}"));
        api().handle(QStringLiteral("/accounting/coa"), [this](const testkit::RecordedRequest &) { return m_chart; });
        api().handle(QStringLiteral("/accounting/journals/entries"), [this](const testkit::RecordedRequest &) { return m_entries; });
        // The details page refreshes the session through this path before it asks for entries, so
        // without a good answer here no entries request would go out.
        api().handle(QStringLiteral("/users/link/"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js("{'user': {'org_id': '9'}, 'organisation': {'name': 'Harbour Cafe'}}"));
        });
    }
    void cleanup() { m_harness.reset(); }

    // Walks one stack of pages from the tax tab through the search to the details and back, then
    // does the same for a journal straight from its row. The number of entries requests tells the
    // two visits apart.
    void theBrowserSearchesTheTabItShows()
    {
        auto *page = qobject_cast<JournalEntriesPage *>(m_harness->open(QStringLiteral("/accounting/journals")));
        QVERIFY(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 5000));
        QVERIFY(!page->showsRows(0));  // an empty "coa": no data
        QVERIFY(page->showsRows(1));
        QCOMPARE(page->list(1)->model()->rowCount(), 2);
        QCOMPARE(page->list(2)->model()->rowCount(), 1);
        QVERIFY(page->list(2)->model()->index(0, 0).data().toString().contains(QStringLiteral("Standard")));  // the tab shows the description

        // The search is opened from the taxes tab, so it has to look through the taxes and not the
        // journals.
        page->tabBar()->setCurrentIndex(2);
        page->searchButton()->click();
        auto *search = qobject_cast<AccountingSearchPage *>(m_harness->currentPage());
        QVERIFY(search);
        // Typed in lower case against the code "S15", so the match must ignore case. Neither the
        // id "v15" nor the name "VAT" contains the text.
        QTest::keyClicks(search->field(), QStringLiteral("s15"));  // the tax's code, not its description
        QCOMPARE(search->resultCount(), 1);
        QVERIFY(testkit::clickRow(search->results(), 0));
        auto *details = qobject_cast<JournalDetailsPage *>(m_harness->currentPage());
        QVERIFY(details);
        QVERIFY(QTest::qWaitFor([this] { return !entryBodies().isEmpty(); }, 5000));
        // A tax goes out under taxid with its id as the chart gave it, here a string; the journal
        // further down goes out under journal_id as the number 4.
        QCOMPARE(entryBodies().last()["taxid"], Json("v15"));

        // A failed reload keeps the lists.
        m_harness->navigator().pop();
        // The stack is browser, search, details, so it takes two pops to come back to the browser
        // that page points to.
        m_harness->navigator().pop();
        m_chart = ScriptedReply::json(500, js("{}"));
        page->refreshButton()->click();
        // Waiting for the message proves that the reload ran and failed. The row count alone would
        // also be 2 before any reply came.
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText().startsWith(QStringLiteral("The accounts could not be loaded: ")); }, 5000));
        QCOMPARE(page->list(1)->model()->rowCount(), 2);

        // A journal opens with a click on its row.
        page->tabBar()->setCurrentIndex(1);
        QVERIFY(testkit::clickRow(page->list(1), 0));
        QVERIFY(qobject_cast<JournalDetailsPage *>(m_harness->currentPage()));
        // The first request was the tax's, so the second one belongs to this journal.
        QVERIFY(QTest::qWaitFor([this] { return entryBodies().size() == 2; }, 5000));
        QCOMPARE(entryBodies().last()["journal_id"], Json(4));
    }

    // Before anything came, a failed load shows why and a button to try again, never "no data";
    // entries that are not records are named, not dropped without a word.
    void aFailedFirstLoadShowsWhyAndTriesAgain()
    {
        // Replaced before the page opens, so that its very first load fails and there are no
        // earlier lists to keep.
        m_chart = ScriptedReply::json(500, js("{}"));
        auto *page = qobject_cast<JournalEntriesPage *>(m_harness->open(QStringLiteral("/accounting/journals")));
        QVERIFY(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 5000));
        QVERIFY(page->loadFailedView()->isVisible());
        QVERIFY(page->loadFailedView()->errorText().startsWith(QStringLiteral("The accounts could not be loaded: ")));
        QVERIFY(!page->list(1)->isVisible());

        // The tree holds one array and one record: the array is counted as unreadable and the
        // record becomes the single row.
        m_chart = ScriptedReply::json(200, js("{'coa': [], 'journals': [{'name': 'Journals', 'tree': [[4, 'FNB Cheque'], {'id': 1, 'name': 'Sales'}]}], 'taxes': []}"));
        // The wait below needs list(1) to be visible, so its tab is made current before the retry.
        page->tabBar()->setCurrentIndex(1);
        page->loadFailedView()->retryButton()->click();
        QVERIFY(QTest::qWaitFor([page] { return page->list(1)->isVisible(); }, 5000));
        QCOMPARE(page->list(1)->model()->rowCount(), 1);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("1 entries could not be read"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);

        // Rows without their id and name (every plain key gone) are no rows: a tab of nothing
        // else says it could not be read, never "No data" nor blank rows.
        m_chart = ScriptedReply::json(200, js("{'coa': [{'name': 'Chart', 'tree': [{}, {'children': []}]}], "
                                              "'journals': [{'name': 'Journals', 'tree': [{'id': 1, 'name': 'Sales'}, {'code': 'X'}]}], 'taxes': []}"));
        // Cleared so that the text compared below can come from this reload alone.
        MessageBar::clearHistory();
        page->refreshButton()->click();
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 5000));
        // The message counts over the tabs together: two from "coa" and the journal with just a
        // code make 3. The failed view of tab 0 further down counts its own 2.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("3 entries could not be read"));
        QCOMPARE(page->list(1)->model()->rowCount(), 1);
        page->tabBar()->setCurrentIndex(0);
        QVERIFY(page->tabFailedView(0)->isVisible());
        QCOMPARE(page->tabFailedView(0)->errorText(), QStringLiteral("2 entries could not be read"));
        QVERIFY(!page->showsRows(0));

        // One journal's entries: the same, and its lists once they come.
        m_entries = ScriptedReply::json(200, js("{'entries': [['BNK1/0031', 150]], 'items': []}"));
        // Built from the journal's record and pushed directly, without a route or a row click.
        auto *details = new JournalDetailsPage(js("{'id': 4, 'name': 'FNB Cheque'}"));
        m_harness->push(details);
        QVERIFY(QTest::qWaitFor([details] { return !details->isLoading(); }, 5000));
        QVERIFY(details->loadFailedView()->isVisible());
        QVERIFY(!details->entryList()->isVisible());
        m_entries = ScriptedReply::json(200, js("{'entries': [], 'items': []}"));
        details->loadFailedView()->retryButton()->click();
        // Both empty lists are present in this reply, so it is a valid answer and must take the
        // failure view away, unlike the unreadable entry before it.
        QVERIFY(QTest::qWaitFor([details] { return !details->isLoading() && !details->loadFailedView()->isVisible(); }, 5000));

        // A session refresh that fails asks nothing for the entries, and says so rather than
        // blaming the connection.
        api().handle(QStringLiteral("/users/link/"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(500, js("{'message': 'Organisation store is down'}"));
        });
        // Taken before the push. An equal count at the end shows that the page stopped at the
        // failed refresh.
        const qsizetype asked = entryBodies().size();
        auto *refused = new JournalDetailsPage(js("{'id': 4, 'name': 'FNB Cheque'}"));
        m_harness->push(refused);
        QVERIFY(QTest::qWaitFor([refused] { return !refused->isLoading(); }, 5000));
        QVERIFY(refused->loadFailedView()->isVisible());
        // A fixed opening followed by the "message" of the host's reply; the message bar must
        // carry the same text as the page.
        QCOMPARE(refused->loadFailedView()->errorText(), QStringLiteral("The session could not be refreshed: Organisation store is down"));
        QCOMPARE(MessageBar::lastText(), refused->loadFailedView()->errorText());
        QCOMPARE(entryBodies().size(), asked);
    }

    // Follows one journal from its first unfiltered load through a date range and an entry's sheet
    // to a reply that is refused. The entry stays the same throughout, so the requests are what
    // show the range.
    void entriesForARangeAndAnEntrysSheet()
    {
        auto *page = new JournalDetailsPage(js("{'id': 4, 'name': 'FNB Cheque'}"));
        m_harness->push(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 5000));
        // Compared as text, so the order of the keys and the types count too. Filters not in use
        // are sent as empty strings, not left out.
        QCOMPARE(json::dump(entryBodies().first()),
                 QByteArray(R"({"org_id":"9","journal_id":4,"date_from":"","date_to":"","coa_id":"","taxid":"","partner_id":"",)"
                            R"("payment_type":"","filtered":true})"));
        QCOMPARE(int(page->entries().size()), 1);
        QVERIFY(page->entryList()->model()->index(0, 1).data().toString().startsWith(QStringLiteral("150.0")));
        // The cell's text can run over several lines, so just the first is compared; the 25 of the
        // reply is shown with two decimals.
        QCOMPARE(page->itemList()->model()->index(0, 1).data().toString().section(u'\n', 0, 0).trimmed(), QStringLiteral("25.00"));

        page->dateButton()->click();
        auto *picker = testkit::openDialog<DateRangePickerDialog>();
        QCOMPARE(picker->startCalendar()->selectedDate(), QDate::currentDate().addDays(-30));  // the last 30 days are proposed
        QCOMPARE(picker->endCalendar()->selectedDate(), QDate::currentDate());
        picker->startCalendar()->setSelectedDate(QDate(2024, 3, 5));
        picker->endCalendar()->setSelectedDate(QDate(2024, 4, 9));
        picker->buttons()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(QTest::qWaitFor([this] { return entryBodies().size() == 2; }, 5000));
        QCOMPARE(entryBodies().last()["date_from"], Json("2024-03-05"));
        QCOMPARE(entryBodies().last()["date_to"], Json("2024-04-09"));
        // A recorded request does not mean that its reply has been shown. The load must end before
        // a row of the list it fills is clicked.
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 5000));

        QVERIFY(testkit::clickRow(page->entryList(), 0));
        auto *sheet = testkit::openDialog<JournalEntrySheet>();
        QCOMPARE(sheet->amountText(), QStringLiteral("150.00 Credit"));  // the side it was posted
        QCOMPARE(sheet->lines()->model()->index(0, 0).data().toString(), QStringLiteral("VAT output"));
        sheet->close();

        // A reply without items: the network error, and the earlier lists stay.
        m_entries = ScriptedReply::json(200, js("{'entries': []}"));
        page->refreshButton()->click();
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QStringLiteral("The entries could not be loaded: check the connection"); }, 5000));
        // The refused reply had an empty "entries" list, so a count of 0 here would mean that it
        // had been taken over.
        QCOMPARE(int(page->entries().size()), 1);
    }
};

// The class uses Q_OBJECT inside a .cpp, so the moc output has to be included here, after the
// class it refers to.
TARVEL_TEST(JournalPagesTest)
#include "tst_journal_pages.moc"
