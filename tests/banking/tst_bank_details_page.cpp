// The bank account page against the fake host: its load, the Details card (edits that survive,
// a save, settings that are refused), the feed link, the deletion, the two creation dialogs as a
// user fills them, and the statement import from a picked file.
#include "BankingHost.h"
#include "testkit/ScreenReaderActions.h"
#include "testkit/FakeAttachmentServices.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/RowClick.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "core/list/RecordTableModel.h"
#include "screens/accounting/BankAccountForm.h"
#include "screens/accounting/BankDetailsPage.h"
#include "screens/accounting/BankEntryDialogs.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using testkit::js;
using testkit::ScriptedReply;

// Each test starts with a new harness and freshly installed replies from init(), opens the page
// with open(), works its widgets, then compares the messages shown, the records the page holds and
// the bodies that went out. Requests are answered through the event loop, so a result is read only
// after settle(), waitForMessage() or a QTRY check. A function ending in _data supplies the rows
// for the test of the same name, which runs once for each row.
class BankDetailsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // The handlers point at this member, so init() assigns to it in place. It is declared after
    // m_harness and would be destroyed first; cleanup() has already taken the harness down by
    // then.
    bankingtest::BankingHost m_host;
    // Becomes null by itself when the page is destroyed, which settle() and the deletion test rely
    // on.
    QPointer<BankDetailsPage> m_page;

    testkit::FakeApiHost &api() { return m_harness->api(); }
    QList<Json> sent(const char *action) { return bankingtest::sent(api(), QString::fromLatin1(action)); }
    BankDetailsPage *open()
    {
        // The record has another name than the host's "FNB Cheque", so the title shows whether the
        // loaded account has replaced it.
        m_page = new BankDetailsPage(js("{'id': 1, 'account_name': 'Listed name'}"));
        // Gives the stack an entry beneath the page, so that the page can be popped or can close
        // itself and leave something to return to.
        m_harness->push(new QLabel(QStringLiteral("below")));
        m_harness->push(m_page);
        settle();
        return m_page;
    }
    void settle()
    {
        // Lets the event loop run first, so that a load the last click is about to start has
        // begun. Without it isLoading() could still be false and the wait below would end at once.
        QTest::qWait(50);
        // A page that no longer exists counts as settled, so this can follow a step that closes
        // it.
        QVERIFY(QTest::qWaitFor([this] { return !m_page || !m_page->isLoading(); }, 10000));
    }
    // A statement file of that name and content in the folder, picked by the next import.
    static testkit::FakeFilePicker &pickedFile(const QTemporaryDir &folder, const QString &name, const QByteArray &content)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        // QVERIFY fails with a plain return, which a function that returns a reference cannot use,
        // so a failed write ends the run instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("the statement file could not be written");
        testkit::FakeFilePicker &picker = testkit::installFakeFilePicker();
        // The caller gets the picker back to see afterwards which file types the page offered.
        picker.next = path;
        return picker;
    }
    // April's statement, opening at 10 and closing at 20, made on the Statements tab.
    static void createAprilStatement(BankDetailsPage *page)
    {
        page->tabBar()->setCurrentIndex(1);
        page->createStatementButton()->click();
        auto *dialog = testkit::openDialog<NewStatementDialog>();
        // These values have to agree with statement 13 in the unanswered creation test, where the
        // page must recognise this statement among the host's: the same two days, 10 against 10
        // and a typed "20" against "20.00".
        dialog->startDate()->setDate(QDate(2024, 4, 1));
        dialog->endDate()->setDate(QDate(2024, 4, 30));
        // Typed key by key, so the field handles the text as it does a user's input.
        QTest::keyClicks(dialog->openingBalance(), QStringLiteral("10"));
        QTest::keyClicks(dialog->closingBalance(), QStringLiteral("20"));
        dialog->createButton()->click();
    }
    void waitForMessage(const QString &text)
    {
        // Only the latest message is compared. A text left over from an earlier step ends the wait
        // at once, and one that is quickly followed by another can be missed. When time runs out,
        // the failure prints what was shown instead.
        QVERIFY2(QTest::qWaitFor([&text] { return MessageBar::lastText() == text; }, 5000), qPrintable(MessageBar::lastText()));
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        // The tests compare English texts and English dates, so the language is fixed rather than
        // taken from the machine.
        options.language = QStringLiteral("en");
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        // These two come back in the expected bodies as "org_id": "9" and "userid": "4", both as
        // text.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
        // The message history is reached through static functions and outlives a page, so a text
        // from the test before could otherwise satisfy a wait in this one.
        MessageBar::clearHistory();
        // Drops the replies and the arrived callback the last test set. It has to come before
        // install(), which would otherwise lose its defaults.
        m_host = {};
        m_host.install(api());
    }

    // Qt Test calls this after a failed test too, so the old page and fake host are gone before
    // init() makes new ones.
    void cleanup() { m_harness.reset(); }

    void loadsTheAccountWithItsListsAndChart()
    {
        BankDetailsPage *page = open();
        QStringList paths;
        for (const testkit::RecordedRequest &r : api().requests())
            paths << r.path;
        // The order is part of the check: the account is asked for before the chart, which is why
        // a chart that fails further down still leaves the new account's lists in place.
        QCOMPARE(paths, QStringList({"/users/link/", "/accounting/banking/", "/accounting/coa"}));
        // The whole body is compared, so an extra field or an account_id sent as text would fail
        // here.
        QCOMPARE(sent("detailed_bank").last(), js("{'org_id': '9', 'action': 'detailed_bank', 'account_id': 1}"));
        QCOMPARE(page->titleLabel()->text(), QStringLiteral("FNB Cheque"));
        QCOMPARE(page->accountCountry(), std::optional<QString>());  // the record it was opened with has none
        QVERIFY(page->form()->feedBanner()->isVisibleTo(page->form()));
        QCOMPARE(page->form()->journalBox()->count(), 2);
        QCOMPARE(page->form()->journalBox()->currentText(), QStringLiteral("FNB Cheque"));  // none stored: the first
        QCOMPARE(page->form()->statusBox()->currentText(), QStringLiteral("Active"));
        QVERIFY(!page->form()->accountName()->isEnabled());
        QCOMPARE(page->statements().size(), 2);

        // A chart without taxes is a failed load; what came before it stays.
        m_host.actions[QStringLiteral("detailed_bank")] = ScriptedReply::json(200, js("{'data': {'account': {'id': 1, 'plaid_linked': true}, 'transactions': [], 'statements': []}}"));
        m_host.chart = ScriptedReply::json(200, js("{'coa': [{'name': 'Chart', 'tree': []}], 'journals': [{'name': 'Journals', 'tree': []}], 'taxes': []}"));
        page->refreshButton()->click();
        settle();
        waitForMessage(QStringLiteral("Could not load banking data"));
        // The second reply has no account_name, so the title falls back to a general text. That it
        // changed at all shows that this account was taken although the load as a whole failed.
        QCOMPARE(page->titleLabel()->text(), QStringLiteral("Bank Account"));
        QVERIFY(page->form()->feedBanner()->isVisibleTo(page->form()));  // the flag was not taken
        QVERIFY(page->statements().isEmpty());
    }

    // One typed name goes through three writes: a switch saved on its own, a save that is refused
    // and a save that is accepted. It has to stay in its field through the first two and reaches
    // page->account() only with the third.
    void typedEditsSurviveAndASaveSendsThem()
    {
        BankDetailsPage *page = open();
        BankAccountForm *form = page->form();
        // The same button opens the card for editing and, while it is being edited, saves it.
        form->editButton()->click();
        QVERIFY(form->accountName()->isEnabled());
        form->accountName()->clear();
        QTest::keyClicks(form->accountName(), QStringLiteral("Operating account"));
        // A switch toggled meanwhile (here by a screen reader) is saved on its own, once, and the
        // typed name stays.
        QVERIFY(testkit::toggleAccessibly(form->showOnSales()));
        // The wait ends as soon as one request is out. The count is taken again after settling, so
        // that a second one sent a little later would be noticed.
        QVERIFY(QTest::qWaitFor([this] { return sent("update_bank").size() == 1; }, 5000));
        settle();
        QCOMPARE(sent("update_bank").size(), 1);
        // The body holds the switch and nothing of the name typed so far, which has not been saved
        // yet.
        QCOMPARE(sent("update_bank").last(), js("{'org_id': '9', 'action': 'update_bank', 'account_id': 1, 'userid': '4', 'show_on_sales': true}"));
        QCOMPARE(form->accountName()->text(), QStringLiteral("Operating account"));
        QCOMPARE(page->account()["show_on_sales"], Json(true));

        m_host.actions[QStringLiteral("update_bank")] = ScriptedReply::json(400, js("{'message': 'Name taken'}"));
        // Saves this time, as the card is still open. The refusal keeps it open with the typed
        // name, while the page's record keeps the host's name.
        form->editButton()->click();
        settle();
        waitForMessage(QStringLiteral("Name taken"));
        QVERIFY(form->isEditing());
        QCOMPARE(form->accountName()->text(), QStringLiteral("Operating account"));
        QCOMPARE(page->account()["account_name"], Json("FNB Cheque"));

        // The reply has neither a message nor a record. The text shown is therefore the page's
        // own, and the new name in its record is the one that was sent, since detailed_bank still
        // answers "FNB Cheque".
        m_host.actions[QStringLiteral("update_bank")] = ScriptedReply::json(200, js("{}"));
        form->editButton()->click();
        settle();
        waitForMessage(QStringLiteral("Account updated"));
        QVERIFY(!form->isEditing());
        const Json body = sent("update_bank").last();
        // The request calls these fields "name" and "type", while the account record has them as
        // account_name and account_type. The type was not edited and goes out as it was loaded.
        QCOMPARE(body["name"], Json("Operating account"));
        QCOMPARE(body["type"], Json("cheque"));
        QCOMPARE(body["show_on_invoices"], Json(true));
        QCOMPARE(page->account()["account_name"], Json("Operating account"));
        QCOMPARE(page->titleLabel()->text(), QStringLiteral("Operating account"));
    }

    void aRefusedSettingGoesBack()
    {
        BankDetailsPage *page = open();
        BankAccountForm *form = page->form();
        form->editButton()->click();
        // Set once the page has loaded, and it stays in force for both settings tried below.
        m_host.actions[QStringLiteral("update_bank")] = ScriptedReply::json(403, js("{}"));
        form->statusBox()->setCurrentIndex(2);
        // Qt's combo boxes emit activated for a user's choice and not for setCurrentIndex(), so
        // the signal is sent by hand. Without it the new index would not count as chosen.
        emit form->statusBox()->activated(2);
        settle();
        waitForMessage(QStringLiteral("Could not update the account"));
        // The request did carry the new status, so the "Active" on the next line is the box going
        // back and not a choice that was never taken.
        QCOMPARE(sent("update_bank").last()["account_status"], Json("paused"));
        QCOMPARE(form->statusBox()->currentText(), QStringLiteral("Active"));
        // Loaded as true, so the click switches it off. The 403 has to switch it on again.
        form->showOnInvoices()->click();
        settle();
        // The switch's own request is awaited before the final check. Read too early, the box
        // could be found checked or unchecked for the wrong reason.
        QVERIFY(QTest::qWaitFor([this] { return sent("update_bank").size() == 2; }, 5000));
        settle();
        QVERIFY(form->showOnInvoices()->isChecked());
    }

    void theFeedLinkSaysHowItWent_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("linked") << ScriptedReply::json(200, js("{}")) << "Bank feed linked successfully";
        QTest::newRow("refused") << ScriptedReply::json(500, js("{}")) << "Error linking bank feed";
        // A 200 that is not JSON says nothing of the link once it went out: the account is read
        // again, and its feed, still not linked, tells that it was not done.
        QTest::newRow("not JSON") << ScriptedReply::raw(200, "<html/>") << "The server did not answer, and it was not done: it can be done again.";
    }
    void theFeedLinkSaysHowItWent()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, shown);
        BankDetailsPage *page = open();
        m_host.actions[QStringLiteral("link_plaid")] = reply;
        page->form()->connectButton()->click();
        waitForMessage(shown);
        QCOMPARE(sent("link_plaid").last(), js("{'org_id': '9', 'action': 'link_plaid', 'account_id': 1}"));
        // Holds for each row, "linked" included: the account record the host answers with still
        // says plaid_linked is false, and a good answer to the link request alone does not hide
        // the banner.
        QVERIFY(page->form()->feedBanner()->isVisibleTo(page->form()));
    }

    void deletingAsksThenCloses()
    {
        BankDetailsPage *page = open();
        page->deleteButton()->click();
        auto *box = testkit::openDialog<QMessageBox>();
        // The first time round the question is declined, with the button found by its text.
        for (QAbstractButton *button : box->buttons())
            if (button->text() == QLatin1String("Cancel"))
                button->click();
        // Leaves time for a request that should not be sent to arrive, as otherwise the empty list
        // below would prove little.
        QTest::qWait(50);
        QVERIFY(sent("delete_account").isEmpty());
        page->deleteButton()->click();
        // Each press of the delete button asks anew, so the dialog has to be fetched again; the
        // first one has been answered.
        box = testkit::openDialog<QMessageBox>();
        box->findChild<QPushButton *>(QStringLiteral("confirmDelete"))->click();
        // The page destroys itself after a deletion. From here on the local page pointer must not
        // be used; only m_page knows that it is gone.
        QVERIFY(QTest::qWaitFor([this] { return !m_page; }, 5000));
        QCOMPARE(sent("delete_account").last(), js("{'org_id': '9', 'action': 'delete_account', 'account_id': 1, 'userid': '4'}"));
        // The host's own message, still shown after the page has closed.
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Done"));
    }

    void transactionsAreSignedByTheirType_data()
    {
        QTest::addColumn<QString>("typed");
        // The index in the type box: 0 is a debit, sent as a positive amount, and 1 is a credit,
        // sent as a negative one.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("amount");  // empty: refused, nothing sent
        QTest::newRow("debit of 100") << "100" << 0 << "100.0";
        QTest::newRow("credit of 12.5") << "12.5" << 1 << "-12.5";
        // The sign comes from the type, so a typed minus is not applied a second time: -12.5 as a
        // credit stays -12.5 and does not turn positive.
        QTest::newRow("credit typed with a minus") << "-12.5" << 1 << "-12.5";
        // A decimal comma is refused rather than read as 12.5 or 125.
        QTest::newRow("not a number") << "12,5" << 0 << "";
    }
    void transactionsAreSignedByTheirType()
    {
        QFETCH(QString, typed);
        QFETCH(int, type);
        QFETCH(QString, amount);
        BankDetailsPage *page = open();
        page->createTransactionButton()->click();
        auto *dialog = testkit::openDialog<NewTransactionDialog>();
        QCOMPARE(dialog->statementBox()->count(), 2);  // none, and the one open statement
        QTest::keyClicks(dialog->description(), QStringLiteral("Bank charges"));
        QTest::keyClicks(dialog->amount(), typed);
        dialog->typeBox()->setCurrentIndex(type);
        // Index 0 stands for no statement, so 1 is statement 12; the reconciled statement 11 is
        // not offered. The id goes out as the text "12" although the host gave it as a number.
        dialog->statementBox()->setCurrentIndex(1);
        dialog->date()->setDate(QDate(2024, 3, 5));
        dialog->createButton()->click();
        // A refused amount leaves the dialog open with its one error. The test ends here, as the
        // message awaited below would never come.
        if (amount.isEmpty()) {
            QCOMPARE(dialog->errors(), QStringList{QStringLiteral("Enter an amount such as 1250.00")});
            QVERIFY(dialog->isVisible());
            QVERIFY(sent("create_transaction").isEmpty());
            return;
        }
        waitForMessage(QStringLiteral("Transaction created"));
        const Json body = sent("create_transaction").last();
        // The amount is sent as text with a decimal part: "100" typed as a debit becomes "100.0".
        QCOMPARE(body["amount"], Json(amount.toStdString()));
        QCOMPARE(body["type"], Json(type ? "credit" : "debit"));
        QCOMPARE(body["date"], Json("2024-03-05"));
        QCOMPARE(body["statement_id"], Json("12"));
        QVERIFY(QTest::qWaitFor([this] { return sent("detailed_bank").size() == 2; }, 5000));  // reloaded
    }

    void aNewStatementChecksItsDates()
    {
        BankDetailsPage *page = open();
        page->tabBar()->setCurrentIndex(1);
        page->createStatementButton()->click();
        auto *dialog = testkit::openDialog<NewStatementDialog>();
        dialog->createButton()->click();
        // Nothing has been filled in yet, and there are as many errors as there are dates and
        // balances to enter below.
        QCOMPARE(dialog->errors().size(), 4);
        // Both dates are valid by themselves but in the wrong order, so that the order is the only
        // thing left to complain about.
        dialog->startDate()->setDate(QDate(2024, 3, 31));
        dialog->endDate()->setDate(QDate(2024, 3, 1));
        // The field drops keys that do not fit as they come: "x" is no part of a number, and the
        // last 5 would be a third decimal. What remains is -50.50.
        QTest::keyClicks(dialog->openingBalance(), QStringLiteral("-5x0.505"));
        QCOMPARE(dialog->openingBalance()->text(), QStringLiteral("-50.50"));
        QTest::keyClicks(dialog->closingBalance(), QStringLiteral("120"));
        dialog->createButton()->click();
        QCOMPARE(dialog->errors(), QStringList{QStringLiteral("The end date is before the start date")});
        // The dialog has stayed open with its other values, so correcting the one date is enough
        // to create the statement.
        dialog->endDate()->setDate(QDate(2024, 4, 30));
        dialog->createButton()->click();
        waitForMessage(QStringLiteral("Statement created"));
        const Json body = sent("create_statement").last();
        QCOMPARE(body["start_date"], Json("2024-03-31"));
        QCOMPARE(body["opening_balance"], Json("-50.50"));
        // Sent as it was typed, without decimals added.
        QCOMPARE(body["closing_balance"], Json("120"));
    }

    // A statement or transaction whose answer never came is not sent again: the account is read
    // again, its lists show what the host booked, and only then is a new one offered.
    void anUnansweredCreationIsReadAgainNotSentTwice_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("statement") << "create_statement";
        QTest::newRow("transaction") << "create_transaction";
    }
    void anUnansweredCreationIsReadAgainNotSentTwice()
    {
        QFETCH(QString, action);
        BankDetailsPage *page = open();
        api().setKeepAlive(true);
        // Set after the page has loaded and left in force, so a second attempt would be dropped as
        // well and would show in the count of requests.
        m_host.actions[action] = ScriptedReply::dropped();
        // The host books it, then drops the answer: the account read again holds it, and held
        // only the earlier ones before it went out.
        const Json booked = js("{'data': {'account': {'id': 1, 'account_name': 'FNB Cheque'},"
                               " 'transactions': [{'id': 101, 'description': 'Fee', 'amount': -85},"
                               "                  {'id': 300, 'description': 'Bank  charges', 'amount': 20}],"
                               " 'statements': [{'id': 12, 'name': 'March', 'start_date': '2024-03-01', 'end_date': '2024-03-31'},"
                               "                {'id': 13, 'name': 'April', 'start_date': '2024-04-01', 'end_date': '2024-04-30',"
                               "                 'opening_balance': 10, 'closing_balance': '20.00'}]}}");
        // The richer record is put in place when the write arrives and before its answer is
        // dropped. A read before that moment cannot see it, and the next read after it does.
        m_host.arrived = [this, action, booked](const QString &arrived) {
            if (arrived == action)
                m_host.actions[QStringLiteral("detailed_bank")] = ScriptedReply::json(200, booked);
        };
        const auto press = [page, action] {
            if (action == u"create_statement") {
                createAprilStatement(page);
            } else {
                // The description is typed with one space while the host's record has two, and the
                // amount is 20 in both. The page must still take transaction 300, which has no
                // date, for the one that was sent.
                page->tabBar()->setCurrentIndex(2);
                page->createTransactionButton()->click();
                auto *dialog = testkit::openDialog<NewTransactionDialog>();
                QTest::keyClicks(dialog->description(), QStringLiteral("Bank charges"));
                QTest::keyClicks(dialog->amount(), QStringLiteral("20"));
                dialog->createButton()->click();
            }
        };
        press();
        // The record the look found is told as booked, never as an error, and the lists show it:
        // its days in the organisation's format, never the host's raw text.
        const QString found = action == u"create_statement" ? QStringLiteral("Apr 1, 2024 – Apr 30, 2024") : QStringLiteral("Bank  charges");
        // Polls, because the message comes only after the page has read the account again. A
        // failure prints the whole history, as the text looked for may have been replaced by a
        // later one.
        QTRY_VERIFY2(MessageBar::lastText().startsWith(QLatin1String("The connection dropped, but it was booked: "))
                         && MessageBar::lastText().contains(found),
                     qPrintable(MessageBar::history().join(u'|')));
        settle();
        api().setKeepAlive(false);
        // The write went out once, although its answer never came.
        QCOMPARE(sent(action.toLatin1().constData()).size(), 1);
        for (const QString &shown : MessageBar::history())
            QVERIFY2(!shown.startsWith(QLatin1String("Error")) && !shown.startsWith(QLatin1String("Could not")), qPrintable(shown));
        // The lists now come from the booked record: statements 12 and 13, and transactions 101
        // and 300. The page began with two statements as well, 11 and 12, so the name "April" is
        // what tells the two loads apart.
        QCOMPARE(page->statements().size(), 2);
        QCOMPARE(json::str(page->statements().last(), "name"), QStringLiteral("April"));
        QCOMPARE(page->transactions().size(), 2);
        // With the record found nothing is left undecided, so each of the three actions is offered
        // again.
        QVERIFY(page->createStatementButton()->isEnabled());
        QVERIFY(page->createTransactionButton()->isEnabled());
        QVERIFY(page->importButton()->isEnabled());
    }

    // Dropped before the host booked it: not found yet, and while the look has found nothing the
    // action is withheld; "Send again" looks once more, then sends it as it went.
    void aCreationNotFoundYetIsSentAgainOnlyOnTheWord()
    {
        BankDetailsPage *page = open();
        api().setKeepAlive(true);
        // No arrived callback is set here, so detailed_bank goes on answering without the new
        // statement and the page's look finds nothing.
        m_host.actions[QStringLiteral("create_statement")] = ScriptedReply::dropped();
        createAprilStatement(page);
        // Looked up once, so the view must already be a child of the page; the next line waits
        // only for it to appear and to reach its state.
        auto *view = page->findChild<WriteCheckView *>();
        QTRY_VERIFY(view && view->isVisible() && view->shows() == WriteCheckView::Shows::NotFoundYet);
        QVERIFY(view->text().contains(QLatin1String("Not found yet")));
        QCOMPARE(sent("create_statement").size(), 1);
        // Left and opened again, it heads the statements, and opens again from there; a second new
        // statement meanwhile is a dialog of its own.
        m_harness->navigator().popPage(page);
        settle();
        // A new page object: the unresolved statement has to survive the old one, and the earlier
        // view pointer must not be used again.
        page = open();
        page->tabBar()->setCurrentIndex(1);
        QVERIFY(page->createStatementButton()->isEnabled());
        ClickableFrame *draft = nullptr;
        // Searched for again on each try, because the entry may be added to the list only after
        // the page has loaded.
        QTRY_VERIFY((draft = page->findChild<ClickableFrame *>(QStringLiteral("unresolvedDraft"))) && draft->isVisible());
        QVERIFY(draft->accessibleName().contains(QLatin1String("New statement")));
        QTest::mouseClick(draft, Qt::LeftButton);
        view = page->findChild<WriteCheckView *>();
        QTRY_VERIFY(view && view->isVisible() && view->shows() == WriteCheckView::Shows::NotFoundYet);
        // Changed only now, so nothing before "Send again" could have succeeded.
        m_host.actions[QStringLiteral("create_statement")] = ScriptedReply::json(200, js("{'message': 'Done'}"));
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("sendAgain")), Qt::LeftButton);
        QTRY_VERIFY(!view->isVisible());
        settle();
        api().setKeepAlive(false);
        // One request that was dropped and one sent on the user's word; opening the page and the
        // draft again added none.
        QCOMPARE(sent("create_statement").size(), 2);
        QVERIFY(!view->isVisible());
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Success);
    }

    // A first load that fails shows why in the lists, with a way to try again, never "No
    // statements yet"; an account whose lists hold something other than records is unreadable.
    void aFailedFirstLoadShowsWhyAndTriesAgain_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::newRow("refused") << ScriptedReply::json(500, js("{}"));
        QTest::newRow("a list for a statement") << ScriptedReply::json(200, js("{'data': {'account': {'id': 1}, 'statements': [[11, 'Feb']]}}"));
    }
    void aFailedFirstLoadShowsWhyAndTriesAgain()
    {
        QFETCH(ScriptedReply, reply);
        // A copy of the reply that works, kept before it is replaced, so that the retry can
        // succeed.
        const ScriptedReply good = m_host.actions[QStringLiteral("detailed_bank")];
        m_host.actions[QStringLiteral("detailed_bank")] = reply;
        BankDetailsPage *page = open();
        page->tabBar()->setCurrentIndex(1);
        auto *failed = page->findChild<LoadFailedView *>();
        QVERIFY(failed);
        // The page can hold several of these views, and one on a tab that is not shown is not
        // visible. Both ends of the list are tried, as the order of the children does not say
        // which is on show.
        QTRY_VERIFY(page->findChildren<LoadFailedView *>().first()->isVisible() || page->findChildren<LoadFailedView *>().last()->isVisible());
        QCOMPARE(failed->errorText(), QStringLiteral("Could not load banking data"));
        QVERIFY(!page->statementList()->isVisible());
        // The host recovers before the button is pressed, because the retry reads the reply as its
        // request arrives.
        m_host.actions[QStringLiteral("detailed_bank")] = good;
        for (LoadFailedView *view : page->findChildren<LoadFailedView *>())
            if (view->isVisible()) {
                view->retryButton()->click();
                // One press is enough: it starts a load, after which the visibility of the
                // remaining views may change.
                break;
            }
        settle();
        QTRY_VERIFY(page->statementList()->isVisible());
        QCOMPARE(page->statements().size(), 2);
    }

    void importingPostsTheStatementOnce_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("shown");
        // How often the account is read: opened, before the statement goes out (what it joins),
        // and once more after, to show what the host holds (imported) or to look for it (dropped).
        QTest::addColumn<int>("reads");
        QTest::newRow("imported") << ScriptedReply::json(200, js("{'message': 'Statement imported: 2 transactions'}"))
                                  << "Statement imported: 2 transactions" << 3;
        // A 500 is an answer, so there is nothing to look for afterwards: the account is read on
        // opening and before sending, 2 times in all.
        QTest::newRow("refused") << ScriptedReply::json(500, js("{}")) << "Error importing statement: Exception: Server returned 500" << 2;
        QTest::newRow("dropped, not booked") << ScriptedReply::dropped()
                                             << "The server did not answer. Not found yet: if the server is slow it may still arrive." << 3;
    }
    void importingPostsTheStatementOnce()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, shown);
        QFETCH(int, reads);
        QTemporaryDir folder;
        testkit::FakeFilePicker &picker =
            pickedFile(folder, QStringLiteral("March.QIF"), "!Type:Bank\nD31/12/2023\nT-50.00\nPCaf\xC3\xA9 M\xC3\xBCller\n^\nD02/01/2024\nT4,706.57\n^\n");
        BankDetailsPage *page = open();
        api().setKeepAlive(true);
        m_host.actions[QStringLiteral("batch_statement_create")] = reply;
        page->importButton()->click();
        waitForMessage(shown);
        api().setKeepAlive(false);
        // Both spellings have to be offered, since a file dialog that tells upper from lower case
        // would otherwise not list a file such as March.QIF.
        QVERIFY(picker.offered.contains(QStringLiteral("qif")) && picker.offered.contains(QStringLiteral("OFX")));
        const QList<Json> bodies = sent("batch_statement_create");
        QCOMPARE(bodies.size(), 1);
        QCOMPARE(bodies.first()["account_id"], Json(1));
        const Json &transfer = bodies.first()["transdata"];
        // Worked out from the two entries: the first and last day, and -50.00 + 4706.57 = 4656.57.
        // The date 31/12/2023 can only be read day first, and the comma in 4,706.57 separates
        // thousands.
        QCOMPARE(transfer["meta"], js("{'type': 'QIF', 'DTSTART': '2023-12-31', 'DTEND': '2024-01-02', 'BALAMT': 4656.57}"));
        // The file holds these letters as UTF-8 bytes, and they must arrive as the letters
        // themselves.
        QCOMPARE(json::str(transfer["transactions"][0], "NAME"), QStringLiteral(u"Café Müller"));
        // The last read follows the message, so the reads are counted only once the page is idle.
        settle();
        QCOMPARE(sent("detailed_bank").size(), reads);
    }

    // An import left "not found yet" stays resolvable once its page is left, when the file it
    // sent is no longer at hand: "Send again" asks for the file and sends it only when it is the
    // statement that went out, and the user may say it was not imported, which offers Import
    // again. Nothing of a statement that may be imported reads "Error".
    void anImportLeftUnresolvedIsAlwaysResolvable_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("the same file picked again") << QStringLiteral("same file");
        QTest::newRow("another file picked") << QStringLiteral("other file");
        QTest::newRow("it was not imported") << QStringLiteral("not imported");
    }
    void anImportLeftUnresolvedIsAlwaysResolvable()
    {
        QFETCH(QString, answer);
        QTemporaryDir folder;
        // Kept in a variable because one row writes the very same bytes again later.
        const QByteArray march = "!Type:Bank\nD31/12/2023\nT-50.00\nPCafe\n^\nD02/01/2024\nT4,706.57\n^\n";
        pickedFile(folder, QStringLiteral("March.qif"), march);
        // A QPointer, because leaving the page may destroy it while this test still refers to it.
        QPointer<BankDetailsPage> page = open();
        api().setKeepAlive(true);
        m_host.actions[QStringLiteral("batch_statement_create")] = ScriptedReply::dropped();
        page->importButton()->click();
        waitForMessage(QStringLiteral("The server did not answer. Not found yet: if the server is slow it may still arrive."));
        m_harness->navigator().popPage(page);
        // Either the old page is gone or another one is on top; only then is the account opened
        // again.
        QTRY_VERIFY(!page || m_harness->currentPage() != page.data());

        page = open();
        auto *view = page->findChild<WriteCheckView *>();
        // Unlike a statement typed into a dialog, an unresolved import shows its view as soon as
        // the page opens, without being clicked.
        QTRY_VERIFY(view && view->isVisible() && view->shows() == WriteCheckView::Shows::NotFoundYet);
        // Importing is withheld while it is unknown whether the last statement arrived, so that
        // the same one is not imported twice.
        QVERIFY(!page->importButton()->isEnabled());
        // From here on the host would accept an import, so the counts below depend on what the
        // page decides to send.
        m_host.actions[QStringLiteral("batch_statement_create")] = ScriptedReply::json(200, js("{'message': 'Statement imported: 2 transactions'}"));
        if (answer == u"not imported") {
            auto *notImported = view->findChild<QPushButton *>(QStringLiteral("saidNotDone"));
            QVERIFY(notImported && notImported->isVisible());
            QCOMPARE(notImported->text(), QStringLiteral("It was not imported"));
            notImported->click();
            QTRY_VERIFY(page->importButton()->isEnabled());
            QVERIFY(!view->isVisible());
            // Saying that it was not imported sends nothing; it only frees the import button.
            QCOMPARE(sent("batch_statement_create").size(), 1);
        } else {
            // The user picks the statement's file again, or another.
            if (answer == u"other file")
                pickedFile(folder, QStringLiteral("April.qif"), "!Type:Bank\nD01/04/2024\nT-20.00\nPShop\n^\n");
            else
                pickedFile(folder, QStringLiteral("March.qif"), march);
            // This press asks for a file, so the picker had to be given its answer beforehand.
            view->findChild<QPushButton *>(QStringLiteral("sendAgain"))->click();
            if (answer == u"same file") {
                waitForMessage(QStringLiteral("Statement imported: 2 transactions"));
                QCOMPARE(sent("batch_statement_create").size(), 2);
                // The statement read anew from the file has to equal the first one in every field,
                // and it goes out as a second request.
                QCOMPARE(sent("batch_statement_create").last()["transdata"], sent("batch_statement_create").first()["transdata"]);
            } else {
                waitForMessage(QStringLiteral("This file is not the statement that was sent: pick that statement's file, or say it was not imported."));
                settle();
                QCOMPARE(sent("batch_statement_create").size(), 1);
                // The wrong file settles nothing: the view stays, so the user can pick again or
                // say that it was not imported.
                QVERIFY(view->isVisible() && view->shows() == WriteCheckView::Shows::NotFoundYet);
            }
        }
        api().setKeepAlive(false);
        for (const QString &shown : MessageBar::history())
            QVERIFY2(!shown.startsWith(u"Error"), qPrintable(shown));
    }

    // A statement goes out as its file has it, to the cent, or is refused, saying why, before
    // anything is sent: the accounts of a file are never merged into the one on screen.
    void aStatementGoesOutExactlyOrNotAtAll_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("sent");  // in the request's body as it went out; empty: nothing went out
        const QString refused = QStringLiteral("Error importing statement: Exception: ");
        QTest::newRow("two QIF accounts")
            << "both.qif"
            << QByteArray("!Account\nNCheque 1111\nTBank\n^\n!Type:Bank\nD01/03/2024\nT-20.00\nPShop\n^\n"
                          "!Account\nNSavings 2222\nTBank\n^\n!Type:Bank\nD02/03/2024\nT500.00\nPTransfer\n^\n")
            << refused + "Line 14: the file holds the statements of 2 accounts (Cheque 1111, Savings 2222): import each account's "
                         "statement on its own"
            << QByteArray();
        QTest::newRow("a bank list and a card list")
            << "both.qif" << QByteArray("!Type:Bank\nD01/03/2024\nT-20.00\n^\n!Type:CCard\nD02/03/2024\nT-5.00\n^\n")
            << refused + "Line 5: the file holds the statements of 2 accounts (Bank, CCard): import each account's statement on its own"
            << QByteArray();
        // Near this amount a double moves in steps of 1/64, which is coarser than a cent, so this
        // row shows whether the cents survive in the text that goes out.
        QTest::newRow("the top of the range")
            << "top.qif" << QByteArray("!Type:Bank\nD01/03/2024\nT99,999,999,999,999.99\n^\n") << "Statement imported: 2 transactions"
            << QByteArray("\"TRNAMT\":99999999999999.99,");
        const QByteArray ofx = "OFXHEADER:100\n\n<OFX><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240301<TRNAMT>-20,00</STMTTRN>\n"
                               "<LEDGERBAL><BALAMT>%1<DTASOF>20240331</LEDGERBAL></OFX>\n";
        QTest::newRow("a balance with a decimal comma") << "march.ofx" << QByteArray(ofx).replace("%1", "-1234,56")
                                                        << "Statement imported: 2 transactions" << QByteArray("\"BALAMT\":\"-1234.56\"");
        QTest::newRow("a balance that is no number") << "march.ofx" << QByteArray(ofx).replace("%1", "abc")
                                                     << refused + "Line 4: \"abc\" is not an amount" << QByteArray();
        // A brokerage account's cash lines are never booked to the account on screen.
        QTest::newRow("a bank and an investment statement")
            << "both.ofx"
            << QByteArray("<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>555</BANKACCTFROM><BANKTRANLIST>"
                          "<STMTTRN><DTPOSTED>20240301<TRNAMT>-20.00</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>\n"
                          "<INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><DTASOF>20240331<INVACCTFROM><ACCTID>777</INVACCTFROM>"
                          "<INVTRANLIST><INVBANKTRAN><STMTTRN><DTPOSTED>20240303<TRNAMT>-40</STMTTRN></INVBANKTRAN></INVTRANLIST>"
                          "</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>")
            << refused + "Line 2: the file holds the statements of 2 accounts (555, investment 777): import each account's statement on its own"
            << QByteArray();
        // A file saved as UTF-16 by its bank's program is read, its amounts written from their cents.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
        // The replacements come before the encoding, because in UTF-16 the two characters of %1
        // are no longer neighbouring bytes. The amount keeps its last zero: +6.60 goes out as
        // "6.60", not 6.6.
        QTest::newRow("UTF-16 with its mark")
            << "march.ofx" << QByteArray(utf16.encode(QString::fromLatin1(QByteArray(ofx).replace("-20,00", "+6.60").replace("%1", ".5"))))
            << "Statement imported: 2 transactions" << QByteArray("\"TRNAMT\":\"6.60\"}");
    }
    void aStatementGoesOutExactlyOrNotAtAll()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, shown);
        // Hides the sent() method in this function; the bodies are gathered by hand below.
        QFETCH(QByteArray, sent);
        QTemporaryDir folder;
        pickedFile(folder, name, content);
        BankDetailsPage *page = open();
        page->importButton()->click();
        waitForMessage(shown);
        // The raw bytes are searched rather than parsed JSON, since parsing a number could round
        // it or change how it is written.
        const QList<testkit::RecordedRequest> imports = api().requests(QStringLiteral("/accounting/banking/"));
        QByteArrayList bodies;
        for (const testkit::RecordedRequest &r : imports)
            if (r.body.contains("batch_statement_create"))
                bodies << r.body;
        // A refused file must not have produced any request at all, and an accepted one exactly
        // one.
        QCOMPARE(bodies.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty())
            QVERIFY2(bodies.first().contains(sent), bodies.first().constData());
    }

    // A large file is read away from the window, which says what it is doing meanwhile, and all
    // of it goes out in one request.
    void aLargeStatementIsReadWithItsProgress()
    {
        QTemporaryDir folder;
        QByteArray year = "!Type:Bank\n";
        // The second arg() fills both places marked %2, and the day stays within 1 to 28. For i =
        // 29 the entry is dated 2/01/2024, with the amount -29.25 and the text "Card purchase 29".
        for (int i = 0; i < 20000; ++i)
            year += QStringLiteral("D%1/01/2024\nT-%2.25\nPCard purchase %2\n^\n").arg(1 + i % 28).arg(i).toLatin1();
        pickedFile(folder, QStringLiteral("year.qif"), year);
        BankDetailsPage *page = open();
        page->importButton()->click();
        // Checked right after the click, before the event loop runs again, so the page must
        // already count as loading when its click handler returns.
        QVERIFY(page->isLoading());
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("loadingCaption"))->text().startsWith(QStringLiteral("Reading the statement")));
        // The fake host reads the large request slowly in a test build: a generous bound.
        QVERIFY2(QTest::qWaitFor([] { return MessageBar::lastText() == u"Statement imported: 2 transactions"; }, 60000),
                 qPrintable(MessageBar::lastText()));
        QCOMPARE(sent("batch_statement_create").size(), 1);
        // All entries are in the one request; none was lost or split off into a second.
        QCOMPARE(sent("batch_statement_create").first()["transdata"]["transactions"].size(), size_t(20000));
        settle();
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("loadingCaption"))->text().isEmpty());
    }

    void aFileThatCannotBeReadSendsNothing()
    {
        QTemporaryDir folder;
        pickedFile(folder, QStringLiteral("march.csv"), "Date,Amount\n");
        BankDetailsPage *page = open();
        page->importButton()->click();
        waitForMessage(QStringLiteral("Error importing statement: Exception: CSV statements cannot be imported yet: export the statement "
                                      "from your bank as OFX or QIF"));
        QVERIFY(sent("batch_statement_create").isEmpty());
        // That refusal answers before the import button's handler has returned: the page is not
        // left reading a file that was never read.
        QVERIFY(!page->isLoading());
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("loadingCaption"))->text().isEmpty());
        QTest::qWait(250);  // past a tick of the reading's progress
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("loadingCaption"))->text().isEmpty());
        testkit::installFakeFilePicker().next = std::nullopt;  // cancelled: nothing at all
        // Clears the refusal above, so that an empty history means that cancelling showed nothing.
        MessageBar::clearHistory();
        page->importButton()->click();
        QTest::qWait(100);
        QVERIFY(MessageBar::history().isEmpty());
    }

    void aStatementShowsItsTransactionsInTheList()
    {
        BankDetailsPage *page = open();
        page->tabBar()->setCurrentIndex(1);
        // Row 1 is the second statement, the one with id 12, which is the id the request is then
        // expected to carry.
        QVERIFY(testkit::clickRow(page->statementList(), 1));
        auto *dialog = testkit::openDialog<StatementDetailsDialog>();
        QCOMPARE(sent("detailed_statement").last()["statement_id"], Json("12"));
        // Closing the dialog does not undo the selection: the page's list goes on showing the
        // statement's transactions.
        dialog->reject();
        settle();
        // The account's own list also holds a single transaction, "Fee", so the description is
        // what shows that the statement's list has taken its place.
        QCOMPARE(page->transactions().size(), 1);
        QCOMPARE(json::str(page->transactions().front(), "description"), QStringLiteral("Deposit"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates for it is included below,
// after the class is complete.
TARVEL_TEST(BankDetailsPageTest)
#include "tst_bank_details_page.moc"
