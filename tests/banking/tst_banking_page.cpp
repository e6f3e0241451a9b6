// The banking overview against the fake host: the order of its loads and what a failed one
// keeps, the three lists, a statement's dialog, the add-account dialog as a user fills it, and
// a transaction that opens nothing until the reconciliation page is installed.
#include "BankingHost.h"
#include "testkit/Wait.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/RowClick.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "core/list/RecordTableModel.h"
#include "screens/accounting/AddBankAccountDialog.h"
#include "screens/accounting/BankDetailsPage.h"
#include "screens/accounting/BankingCards.h"
#include "screens/accounting/BankingPage.h"
#include "screens/accounting/StatementDetailsDialog.h"
#include "screens/accounting/TransactionDetailsPage.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"

#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using testkit::js;
using testkit::ScriptedReply;

// Handed to the harness in init, so that the path open() asks for leads to a page.
void registerAccountingRoutes(RouteTable &table);

// Each test gets its own harness and host from init, drives the page through its accessors, and
// then compares what the fake host recorded. A test changes what the host answers by replacing an
// entry of m_host.actions: before open() for the first load, after it for a later request.
class BankingPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // Holds the replies by action name. An entry replaced after install() still counts for the
    // next request, which the tests of a failing refresh and of a retry rely on. cleanup drops the
    // harness while this is still alive.
    bankingtest::BankingHost m_host;

    testkit::FakeApiHost &api() { return m_harness->api(); }
    // Gives null when the path leads to something other than a BankingPage. Otherwise the wait
    // lasts until the first load has ended, well or badly, so a caller can look at the lists or at
    // the failure view straight away.
    BankingPage *open()
    {
        auto *page = qobject_cast<BankingPage *>(m_harness->open(QStringLiteral("/accounting/banking")));
        if (page)
            testkit::waitFor([page] { return !page->isLoading(); }, "the page never finished loading", 10000);
        return page;
    }
    // Null when the view's model is of another type; the callers use the result without asking.
    static RecordTableModel *model(QListView *view) { return qobject_cast<RecordTableModel *>(view->model()); }

private slots:
    // Runs before every test function and every data row. The harness has to exist before m_host
    // is installed, because api() goes through it.
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerAccountingRoutes};
        options.language = QStringLiteral("en");
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        // These two values come back in the request bodies: "9" as org_id, "4" as the userid of a
        // created account.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
        // The message history is shared by the whole program, so without this a test would find
        // messages of the one before it.
        MessageBar::clearHistory();
        // Back to the default replies before installing, or an error reply set by one test would
        // answer the next.
        m_host = {};
        m_host.install(api());
    }

    void cleanup()
    {
        // The factory is global and would outlive the harness. The tests that open a
        // reconciliation count on it being set again after this point.
        banking::transactionPageFactory() = nullptr;
        m_harness.reset();
    }

    // Loads twice: once with good replies, once with the account list refused. The second must
    // change the message and leave the rows as they were.
    void loadsInOrderAndKeepsItsListsWhenALoadFails()
    {
        BankingPage *page = open();
        QVERIFY(page);
        QStringList paths;
        for (const testkit::RecordedRequest &r : api().requests())
            paths << r.path;
        // The whole list is compared, so one request too many fails as surely as a wrong order.
        QCOMPARE(paths, QStringList({"/users/link/", "/accounting/coa", "/accounting/banking"}));
        // Compared as text, so the order of the keys counts: org_id comes before action.
        QCOMPARE(json::dump(*api().requests().last().json), QByteArray("{\"org_id\":\"9\",\"action\":\"list_accounts\"}"));
        QCOMPARE(model(page->accountList())->rowCount(), 2);
        QCOMPARE(model(page->transactionList())->rowCount(), 2);
        QCOMPARE(model(page->statementList())->rowCount(), 1);
        QCOMPARE(page->taxes().size(), 1);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Loaded"));
        QCOMPARE(page->menuBar()->selectedIndex(), 4);

        m_host.actions[QStringLiteral("list_accounts")] = ScriptedReply::json(500, js("{'message': 'down'}"));
        page->refreshButton()->click();
        // The click has to put the page into its loading state at once. If it did not, this wait
        // would pass early and the last message would still be "Loaded".
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 10000));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Could not load banking data"));
        QCOMPARE(model(page->accountList())->rowCount(), 2);
        // One request from opening and one from the refresh: the refused load is not repeated by
        // itself.
        QCOMPARE(bankingtest::sent(api(), QStringLiteral("list_accounts")).size(), 2);
    }

    // The empty reply is set before open(), since it is the first load that has to find no rows.
    void emptyListsShowTheirStatesAndTheAddButtonFollowsTheTab()
    {
        m_host.actions[QStringLiteral("list_accounts")] = ScriptedReply::json(200, js("{'data': {'accounts': [], 'transactions': [], 'statements': []}}"));
        BankingPage *page = open();
        QVERIFY(page->emptyAddButton()->isVisible());
        QVERIFY(page->addButton()->isVisible());
        // Tab 0 holds the accounts, 1 the transactions and 2 the statements. Adding belongs to the
        // accounts, so its button goes away here and returns with tab 0.
        page->tabBar()->setCurrentIndex(1);
        QVERIFY(!page->addButton()->isVisible());
        QVERIFY(!page->transactionList()->isVisible());
        page->tabBar()->setCurrentIndex(0);
        QVERIFY(page->addButton()->isVisible());
    }

    // Follows one chain: row, dialog, reconciliation page, back to the dialog, and out. The dialog
    // pointer is used again after the pop, so stepping aside must hide the dialog and not delete
    // it.
    void aStatementOpensItsDialog()
    {
        BankingPage *page = open();
        page->tabBar()->setCurrentIndex(2);
        QVERIFY(testkit::clickRow(page->statementList(), 0));
        auto *dialog = testkit::openDialog<StatementDetailsDialog>();
        // The statement's id goes out as the text "12", whereas the transaction's id further down
        // is the number 201.
        QCOMPARE(bankingtest::sent(api(), QStringLiteral("detailed_statement")).last()["statement_id"], Json("12"));
        QCOMPARE(dialog->model()->rowCount(), 1);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("statementPeriod"))->text(), QStringLiteral("Mar 1, 2024 - Mar 31, 2024"));
        // The page counts as loading for as long as the dialog is open; the last wait of this test
        // sees that end after reject().
        QVERIFY(page->isLoading());

        // A transaction clicked in the dialog opens its reconciliation where the user can see it:
        // the dialog steps aside, and comes back when that page closes.
        QVERIFY(testkit::clickRow(dialog->transactionList(), 0));
        // Read without a wait: the page must already have been pushed when the click returns. Only
        // its request, awaited below, comes later.
        auto *reconciliation = qobject_cast<TransactionDetailsPage *>(m_harness->currentPage());
        QVERIFY(reconciliation);
        QVERIFY(!dialog->isVisible());
        QVERIFY(QTest::qWaitFor([this] { return !bankingtest::sent(api(), QStringLiteral("detailed_transaction")).isEmpty(); }, 5000));
        QCOMPARE(bankingtest::sent(api(), QStringLiteral("detailed_transaction")).last()["transaction_id"], Json(201));
        m_harness->navigator().pop();
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(m_harness->currentPage(), page);
        dialog->reject();
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 5000));
    }

    // The reply has status 200 but its "transactions" is the number 5 where a list belongs, so the
    // failure comes from reading the reply and not from the status.
    void aFailedStatementShowsWhy()
    {
        BankingPage *page = open();
        m_host.actions[QStringLiteral("detailed_statement")] = ScriptedReply::json(200, js("{'data': {'transactions': 5}}"));
        // Called directly with id 12, so no row or tab is needed to reach the error path.
        page->_loadStatementDetails(Id::fromJson(Json(12)));
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 5000));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error loading statement details: Exception: Unexpected reply from the server"));
    }

    // Goes from the country the dialog chose itself, through a bank picked by name, to the exact
    // body sent. Picking the bank fills the SWIFT and branch codes, which the user may still
    // change.
    void addingAnAccountSendsWhatTheDialogShows()
    {
        BankingPage *page = open();
        page->addButton()->click();
        auto *dialog = testkit::openDialog<AddBankAccountDialog>();
        // The organisation's country, written in lower case, chose the country.
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isBusy(); }, 5000));
        QCOMPARE(bankingtest::sent(api(), QStringLiteral("get_banks")).last()["country_codes"], js("['ZA']"));
        QCOMPARE(dialog->countryName()->text(), QStringLiteral("South Africa"));
        QCOMPARE(dialog->journalBox()->count(), 2);  // "Bank" journals only

        // Focus comes first because a line edit works with its completer while it has the focus.
        dialog->bankField()->setFocus();
        QTest::keyClicks(dialog->bankField(), QStringLiteral("national"));
        QCOMPARE(dialog->bankCompleter()->completionCount(), 1);
        // Stands in for picking the entry in the popup: this signal is what makes the dialog fill
        // in the bank's codes.
        emit dialog->bankCompleter()->activated(QStringLiteral("First National Bank"));
        QCOMPARE(dialog->swift()->text(), QStringLiteral("FIRNZAJJ"));
        QCOMPARE(dialog->branchCode()->text(), QStringLiteral("250655"));
        dialog->swift()->setText(QStringLiteral("FIRNZAJJXXX"));  // the field is what is sent
        QTest::keyClicks(dialog->accountName(), QStringLiteral("Main"));
        QTest::keyClicks(dialog->accountNumber(), QStringLiteral("628"));
        dialog->saveButton()->click();
        QVERIFY(QTest::qWaitFor([this] { return bankingtest::sent(api(), QStringLiteral("create_account")).size() == 1; }, 5000));
        const Json body = bankingtest::sent(api(), QStringLiteral("create_account")).last();
        // The whole body is compared, so a field added or lost fails too. The asset_id "fnb_za"
        // comes from the chosen bank, the SWIFT code is the edited one, and branch_name is empty
        // because nothing filled it.
        QCOMPARE(body, js("{'org_id': '9', 'action': 'create_account', 'name': 'Main', 'bank_journal': 4, 'asset_id': 'fnb_za',"
                          " 'account_number': '628', 'bank_name': 'First National Bank', 'swift': 'FIRNZAJJXXX', 'branch_name': '',"
                          " 'branch_code': '250655', 'currency': 'ZAR', 'account_country': 'ZA', 'account_countrycode': 'ZA',"
                          " 'type': 'savings', 'userid': '4'}"));
        // The page lets go of its dialog once the account is created; a refusal keeps it open, as
        // the next test shows.
        QVERIFY(QTest::qWaitFor([page] { return !page->addAccountDialog(); }, 5000));
    }

    // Chooses a bank, then another country. What the bank brought along must go, its code and its
    // asset_id, while the text typed for its name stays.
    void changingTheCountryForgetsTheBank()
    {
        BankingPage *page = open();
        page->addButton()->click();
        auto *dialog = testkit::openDialog<AddBankAccountDialog>();
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isBusy(); }, 5000));
        emit dialog->bankCompleter()->activated(QStringLiteral("Absa Bank"));
        QTest::keyClicks(dialog->countrySearch(), QStringLiteral("na"));
        QVERIFY(dialog->countryCompleter()->completionCount() > 1);  // names and codes holding "na"
        // An entry is written as the name with the code in brackets. Choosing it loads the banks
        // of that country, hence the second wait for the dialog to be idle.
        emit dialog->countryCompleter()->activated(QStringLiteral("Namibia (NA)"));
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isBusy(); }, 5000));
        QCOMPARE(bankingtest::sent(api(), QStringLiteral("get_banks")).last()["country_codes"], js("['NA']"));
        QVERIFY(dialog->swift()->text().isEmpty());
        // The refusal carries no message of its own, so the user must see the dialog's general
        // wording.
        m_host.actions[QStringLiteral("create_account")] = ScriptedReply::json(400, js("{}"));
        dialog->saveButton()->click();
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QLatin1String("Could not create it; please try again"); }, 5000));
        const Json body = bankingtest::sent(api(), QStringLiteral("create_account")).last();
        // A bank that was forgotten is sent as null, not as an empty string or the old id.
        QCOMPARE(body["asset_id"], Json(nullptr));
        QCOMPARE(body["account_countrycode"], Json("NA"));
        QVERIFY(dialog->isVisible());  // kept open with what was entered
        QCOMPARE(dialog->bankField()->text(), QStringLiteral("Absa Bank"));
    }

    // Installing again replaces the organisation from init with one whose country matches no known
    // one. With no country there is no currency to derive, so the dialog has to show a field for
    // it.
    void withoutACurrencyTheDialogAsksForOne()
    {
        m_host.install(api(), "{'country': 'Narnia'}");
        BankingPage *page = open();
        page->addButton()->click();
        auto *dialog = testkit::openDialog<AddBankAccountDialog>();
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isBusy(); }, 5000));
        // The unknown country still leads to one request, with a single empty code.
        QCOMPARE(bankingtest::sent(api(), QStringLiteral("get_banks")).last()["country_codes"], js("['']"));
        QVERIFY(dialog->countryName()->text().isEmpty());
        QVERIFY(dialog->currencyField());
        dialog->saveButton()->click();
        // That nothing is sent cannot be waited for, so the event loop gets 100 ms in which a
        // wrong request would show up.
        QTest::qWait(100);
        QVERIFY(bankingtest::sent(api(), QStringLiteral("create_account")).isEmpty());
        // Typed in lower case and sent as "NAD".
        QTest::keyClicks(dialog->currencyField(), QStringLiteral("nad"));
        dialog->saveButton()->click();
        QVERIFY(QTest::qWaitFor([this] { return !bankingtest::sent(api(), QStringLiteral("create_account")).isEmpty(); }, 5000));
        QCOMPARE(bankingtest::sent(api(), QStringLiteral("create_account")).last()["currency"], Json("NAD"));
    }

    // Opens a reconciliation with the page factory in place, then clicks the same row without it.
    void aTransactionOpensItsReconciliation()
    {
        BankingPage *page = open();
        page->tabBar()->setCurrentIndex(1);
        QVERIFY(testkit::clickRow(page->transactionList(), 0));
        auto *reconciliation = qobject_cast<TransactionDetailsPage *>(m_harness->currentPage());
        QVERIFY(reconciliation);
        QVERIFY(QTest::qWaitFor([this] { return !bankingtest::sent(api(), QStringLiteral("detailed_transaction")).isEmpty(); }, 5000));
        QCOMPARE(bankingtest::sent(api(), QStringLiteral("detailed_transaction")).last()["transaction_id"], Json(101));

        // Without the reconciliation installed, a transaction opens nothing.
        m_harness->navigator().pop();
        banking::transactionPageFactory() = nullptr;
        // The click itself succeeds; it is the page that must do nothing with it and stay the
        // current one.
        QVERIFY(testkit::clickRow(page->transactionList(), 0));
        QCOMPARE(m_harness->currentPage(), page);
    }

    void anAccountOpensItsPage()
    {
        BankingPage *page = open();
        // Row 1 is the second account, whose id 2 is what the details page must ask for.
        QVERIFY(testkit::pressEnterOnRow(page->accountList(), 1));  // the keyboard's way in
        auto *details = qobject_cast<BankDetailsPage *>(m_harness->currentPage());
        QVERIFY(details);
        QVERIFY(QTest::qWaitFor([this] { return !bankingtest::sent(api(), QStringLiteral("detailed_bank")).isEmpty(); }, 5000));
        QCOMPARE(bankingtest::sent(api(), QStringLiteral("detailed_bank")).last()["account_id"], Json(2));
    }

    // A first load that fails, or whose lists cannot be read, shows why and a way to try again,
    // never the empty lists and their "add" invitation.
    void aFirstLoadThatFailsShowsWhyAndTriesAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("refused") << 500 << QByteArray("{'message': 'down'}");
        QTest::newRow("a list for the data") << 200 << QByteArray("{'data': [{'id': 1}]}");
        QTest::newRow("a list for an account") << 200 << QByteArray("{'data': {'accounts': [[1, 'FNB']]}}");
    }
    void aFirstLoadThatFailsShowsWhyAndTriesAgain()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        // A copy, taken before the entry is overwritten on the next line; the retry needs it to
        // succeed.
        const testkit::ScriptedReply good = m_host.actions[QStringLiteral("list_accounts")];
        m_host.actions[QStringLiteral("list_accounts")] = ScriptedReply::json(status, js(reply.constData()));
        BankingPage *page = open();
        QVERIFY(page);
        QCOMPARE(page->bodyState(), QStringLiteral("failed"));
        QVERIFY(page->loadFailedView()->isVisible());
        // Only the start is compared, because the reason after it differs from row to row.
        QVERIFY(page->loadFailedView()->errorText().startsWith(QStringLiteral("Could not load banking data: ")));
        QVERIFY(!page->emptyAddButton()->isVisible());
        QVERIFY(!page->addButton()->isVisible());
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);

        // Put back before the click, so that the retry is the first request to get the good reply.
        m_host.actions[QStringLiteral("list_accounts")] = good;
        page->loadFailedView()->retryButton()->click();
        QVERIFY(QTest::qWaitFor([page] { return page->bodyState() == QLatin1String("tabs"); }, 10000));
        QCOMPARE(model(page->accountList())->rowCount(), 2);
    }

    // A new account whose creation went unanswered is never sent again by itself: the accounts
    // listed before it went out are told apart from those listed after, by everything it sent.
    // Not found yet: the dialog closes, the page says so and withholds a new account until
    // "Check again" finds it (another user's account of other content is never taken for it).
    void anUnansweredAccountIsCheckedNotCreatedTwice()
    {
        BankingPage *page = open();
        page->addButton()->click();
        auto *dialog = testkit::openDialog<AddBankAccountDialog>();
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isBusy(); }, 5000));
        QTest::keyClicks(dialog->accountName(), QStringLiteral("Main"));
        QTest::keyClicks(dialog->accountNumber(), QStringLiteral("628"));
        api().setKeepAlive(true);
        // The request gets no answer, so the page cannot know whether the account exists and has
        // to look for it.
        m_host.actions[QStringLiteral("create_account")] = ScriptedReply::dropped();
        // Meanwhile a colleague creates an account of their own.
        m_host.actions[QStringLiteral("list_accounts")] = ScriptedReply::json(
            200, js("{'data': {'accounts': [{'id': 2, 'account_name': 'Card'}], 'transactions': [], 'statements': []}}"));
        // Turns null when the dialog is destroyed, which the plain pointer would not show; the
        // test waits for that below.
        QPointer<AddBankAccountDialog> open(dialog);
        dialog->saveButton()->click();
        WriteCheckView *view = nullptr;
        // The view is looked up inside the condition because it appears only after the check, and
        // the macro evaluates the condition again on each try. The order of the && keeps a null
        // view from being used.
        QTRY_VERIFY((view = page->findChild<WriteCheckView *>()) && view->isVisible() && view->shows() == WriteCheckView::Shows::NotFoundYet);
        QTRY_VERIFY(!open);
        // The account is its dialog's own: a second new account may be added meanwhile.
        QVERIFY(page->addButton()->isEnabled());
        // Id 7 is new since the creation went out, but "Other" and "999" differ from "Main" and
        // "628", so it must not be offered.
        m_host.actions[QStringLiteral("list_accounts")] = ScriptedReply::json(
            200, js("{'data': {'accounts': [{'id': 2, 'account_name': 'Card'}, {'id': 7, 'account_name': 'Other', 'account_number': '999'}], 'transactions': [], 'statements': []}}"));
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("checkAgain")), Qt::LeftButton);
        QTRY_VERIFY(view->shows() == WriteCheckView::Shows::NotFoundYet && view->isVisible());
        QCOMPARE(bankingtest::sent(api(), QStringLiteral("create_account")).size(), 1);

        // Booked late: listed after a look found nothing, it may be a colleague's of the same
        // content, so it is offered; the user says it is theirs, and it is told as created.
        m_host.actions[QStringLiteral("list_accounts")] = ScriptedReply::json(
            200, js("{'data': {'accounts': [{'id': 2, 'account_name': 'Card'}, {'id': 7, 'account_name': 'Other', 'account_number': '999'},"
                    " {'id': 8, 'account_name': 'Main', 'account_number': '628', 'currency': 'ZAR'}], 'transactions': [], 'statements': []}}"));
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("checkAgain")), Qt::LeftButton);
        QTRY_VERIFY(view->shows() == WriteCheckView::Shows::Candidates);
        // Only id 8 matches what was sent. Id 7 is still in the list and is still left out.
        QCOMPARE(view->candidates().size(), size_t(1));
        // The current row decides which candidate the "thisIsIt" button confirms.
        view->candidateList()->setCurrentRow(0);
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("thisIsIt")), Qt::LeftButton);
        QTRY_VERIFY(!view->isVisible());
        api().setKeepAlive(false);
        QVERIFY(MessageBar::history().contains(QStringLiteral("The account was created")));
        QVERIFY(page->addButton()->isEnabled());
        QCOMPARE(bankingtest::sent(api(), QStringLiteral("create_account")).size(), 1);
        // Looks through the whole history, since an error shown in passing would be hidden by the
        // success message after it.
        for (const QString &shown : MessageBar::history())
            QVERIFY2(!shown.startsWith(QLatin1String("Could not")), qPrintable(shown));
    }
};

TARVEL_TEST(BankingPageTest)
#include "tst_banking_page.moc"
