// A bank transaction's reconciliation driven as a user would, against the fake host: the partner
// a detail names alone is chosen, invoices are found and added once, a counterpart is attached
// through its dialog, the checks before sending, a new partner, a reconciled transaction, and a
// validation whose connection drops, which reaches the host once.
#include "BankingHost.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/RowClick.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "screens/accounting/CounterpartDialog.h"
#include "screens/accounting/ReconciliationParts.h"
#include "screens/accounting/TransactionDetailsPage.h"
#include "screens/partials/MessageBar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using testkit::js;
using testkit::ScriptedReply;

// Declared by hand for init(), which passes it to the harness as the routes to register.
void registerAccountingRoutes(RouteTable &table);

namespace {
// The amounts are chosen to fit together: INV-0057 covers the transaction's 1150.0 exactly, while
// INV-0058 with 460.0 leaves part of it open. There is a single partner, which the page therefore
// chooses by itself.
const char *kDetail = "{'data': {'transaction': {'id': 102, 'description': 'Card payment', 'amount': 1150.0, 'trans_status': 'new',"
                      " 'reference': 'FNB-1'},"
                      " 'partners': [{'id': 12, 'partnername': 'Harbour Cafe', 'partner_type': 'customer'}],"
                      " 'invoices': [{'id': 57, 'invoicenumber': 'INV-0057', 'invoicetotal': 1150.0, 'tax_amount': 150.0,"
                      "   'invoicetype': 'invoiceout', 'invoicestatus': 'open', 'invoicedue': '2026-12-28'},"
                      "  {'id': 58, 'invoicenumber': 'INV-0058', 'invoicetotal': 460.0, 'tax_amount': 60.0,"
                      "   'invoicetype': 'invoiceout', 'invoicestatus': 'open'}]}}";
// Counts the times a widget was shown.
struct ShowCount : QObject {
    // Watches without owning the widget. Qt drops the filter when this object is destroyed, so it
    // can live on a test's stack.
    explicit ShowCount(QWidget *watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 for a show event and 0 for others; returning false lets the widget
        // receive the event as usual.
        count += event->type() == QEvent::Show;
        return false;
    }
    int count = 0;
};
} // namespace

// The tests work on the real page and its dialogs and check two ends: what the page shows and
// keeps in its reconciliation, and what reached the host as recorded actions. Replies are kept by
// action name in m_host and can be exchanged during a test.
class TransactionDetailsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // Replies put into its actions after install() still take effect, which lets a test change an
    // answer between two steps.
    bankingtest::BankingHost m_host;

    testkit::FakeApiHost &api() { return m_harness->api(); }
    // The recorded requests of one action, used for their bodies as well as their count, since an
    // action sent twice or not at all is part of what is tested.
    QList<Json> sent(const char *action) { return bankingtest::sent(api(), QString::fromLatin1(action)); }

    // Sets the detail reply first, because the page asks for it when it loads, and returns once
    // loading has ended, or null after ten seconds. In the counterpart dialog the three accounts
    // take indexes 1 to 3, as index 0 stands for no choice.
    TransactionDetailsPage *open(const char *detail = kDetail)
    {
        m_host.actions[QStringLiteral("detailed_transaction")] = ScriptedReply::json(200, js(detail));
        // Two accounts of one name, told apart by their codes only.
        auto *page = new TransactionDetailsPage(js("{'id': 102}"),
                                                {js("{'id': 10, 'code': '6100', 'name': 'Bank charges'}"),
                                                 js("{'id': 11, 'code': '6110', 'name': 'Bank charges'}"),
                                                 js("{'id': 12, 'name': 'Sales'}")},
                                                {js("{'id': 1, 'name': 'VAT', 'amount': 15}")});
        // The page leaves the stack by itself after a reconciliation, so it needs another one
        // beneath it to return to.
        m_harness->push(new QWidget);  // the page it was opened from
        m_harness->push(page);
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 10000))
            return nullptr;
        return page;
    }
    // Sends key events, which make the field emit textEdited() as real typing does; setText()
    // would not. The field is cleared first so that the text does not join an earlier search.
    static void typeSearch(QLineEdit *field, const QString &text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerAccountingRoutes};
        options.language = QStringLiteral("en");
        options.size = QSize(1000, 900);
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        // Both ids are part of the invoice search that goes to the host, whose body one test
        // compares as a whole.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
        MessageBar::clearHistory();
        // The test object is shared by the test functions, so replies left by the one before are
        // dropped here before the host is installed in the new harness.
        m_host = {};
        m_host.install(api());
        // The usual answer to a validation; the test of a dropped connection replaces it before
        // pressing the button.
        m_host.actions[QStringLiteral("validate_transaction")] = ScriptedReply::json(200, js("{'message': 'ok'}"));
    }
    void cleanup() { m_harness.reset(); }

    // The plain path from search to closed page: one invoice of the full amount, a second try to
    // add it, then the validation and what it sends.
    void anInvoiceOfTheOnlyPartnerSettlesTheTransaction()
    {
        TransactionDetailsPage *page = open();
        QVERIFY(page);
        QCOMPARE(page->partnerChip()->text(), QStringLiteral("Harbour Cafe"));  // the only partner is chosen
        QVERIFY(page->summary()->accessibleName().contains(QStringLiteral("Amount: 1,150.00")));
        // Part of the number is enough to find the invoice, and it comes from the detail already
        // loaded.
        typeSearch(page->invoiceSearch(), QStringLiteral("0057"));
        QCOMPARE(page->invoiceResults()->model()->rowCount(), 1);
        // The invoice's state is a badge, as in the other lists, not a word at the end of the text;
        // a screen reader still hears it.
        const QModelIndex found = page->invoiceResults()->model()->index(0, 0);
        QVERIFY(!found.data().toString().contains(QStringLiteral("open")));
        QCOMPARE(found.data(reconciliation::badgeRole).toString(), QStringLiteral("open"));
        QVERIFY(found.data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral(", open")));
        QVERIFY(testkit::clickRow(page->invoiceResults(), 0));
        QCOMPARE(page->reconciliation().invoices().size(), 1);
        // 1150.00 less the invoice's 1150.00 leaves nothing, and with nothing left to allocate the
        // counterpart button is disabled.
        QCOMPARE(page->remainingLabel()->text(), QStringLiteral("0.00"));
        QVERIFY(!page->counterpartButton()->isEnabled());
        QVERIFY(page->invoiceSearch()->text().isEmpty());

        // An invoice already added is still found by the search. Clicking it again must give a
        // message and leave the list at one, or its amount would be counted twice.
        typeSearch(page->invoiceSearch(), QStringLiteral("0057"));
        QVERIFY(testkit::clickRow(page->invoiceResults(), 0));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Invoice #INV-0057 is already selected"));
        QCOMPARE(page->reconciliation().invoices().size(), 1);

        page->reconcileButton()->click();
        QVERIFY(QTest::qWaitFor([this] { return sent("validate_transaction").size() == 1; }, 5000));
        const Json body = sent("validate_transaction").first();
        QCOMPARE(body["partner"], Json(12));
        // An "invoiceout" goes into the Debit column, with its total and the tax taken from the
        // detail.
        QCOMPARE(json::dump(body["transactions"]),
                 QByteArray(R"([{"type":"invoice","id":57,"amount":1150.0,"tax_amount":150.0,"transaction_column":"Debit"}])"));
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == QStringLiteral("Transaction reconciled"); }, 5000));
        // The page may already be deleted at this point, so the pointer is compared and not
        // followed.
        QVERIFY(QTest::qWaitFor([this, page] { return m_harness->currentPage() != page; }, 5000));
    }

    // Shows how the sign of the amount sets the column, the tax and what is left, and what the
    // dialog does with missing or unreadable input.
    void aCounterpartIsAttachedThroughItsDialog()
    {
        TransactionDetailsPage *page = open();
        page->counterpartButton()->click();
        auto *dialog = testkit::openDialog<CounterpartDialog>();
        // The dialog starts with the transaction's description and the amount still open, here the
        // whole 1150.0.
        QCOMPARE(dialog->memoField()->text(), QStringLiteral("Card payment"));
        QCOMPARE(dialog->amountField()->text(), QStringLiteral("1150.0"));
        // The missing account must be reported without closing the dialog, so that the user can go
        // on from there.
        dialog->attachButton()->click();  // no account yet
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Choose an account first"));
        QVERIFY(dialog->isVisible());
        dialog->accountBox()->setCurrentIndex(dialog->accountBox()->findText(QStringLiteral("6100 Bank charges")));
        dialog->taxBox()->setCurrentIndex(1);
        // A negative amount goes to Credit and raises what is left. With the 15 percent tax chosen
        // above, -20.00 gives a tax of -3.00, or -300 cents, and 1150.00 - (-20.00) leaves
        // 1,170.00.
        dialog->amountField()->setText(QStringLiteral("-20"));
        dialog->attachButton()->click();
        // Retried with the event loop running, since the counterpart may reach the page only after
        // the dialog has closed.
        QTRY_COMPARE(page->reconciliation().counterparts().size(), 1);
        const accounting::CounterpartMatch &fee = page->reconciliation().counterparts().first();
        QCOMPARE(fee.column, QStringLiteral("Credit"));
        QCOMPARE(fee.tax.cents(), -300);
        QCOMPARE(page->remainingLabel()->text(), QStringLiteral("1,170.00"));

        // Unreadable amount text: what was left to allocate.
        page->counterpartButton()->click();
        dialog = testkit::openDialog<CounterpartDialog>();
        dialog->accountBox()->setCurrentIndex(3);
        dialog->amountField()->setText(QStringLiteral("abc"));
        // In cents: the 1,170.00 left after the first counterpart, not the transaction's 1150.00.
        QCOMPARE(dialog->amount().cents(), 117000);
        dialog->reject();
    }

    // The second of two accounts named alike is the one posted to, chosen from the drop-down's
    // list as a user picks it.
    void theChosenAccountIsPostedNotTheFirstOfItsName()
    {
        TransactionDetailsPage *page = open();
        page->counterpartButton()->click();
        auto *dialog = testkit::openDialog<CounterpartDialog>();
        QComboBox *accounts = dialog->accountBox();
        // The code is put before the name, which is what makes the two entries distinguishable;
        // index 0 is the entry without an account.
        QCOMPARE(accounts->itemText(1), QStringLiteral("6100 Bank charges"));
        QCOMPARE(accounts->itemText(2), QStringLiteral("6110 Bank charges"));
        accounts->showPopup();
        QAbstractItemView *list = accounts->view();
        // The popup must be on screen before its rows have usable positions, so the rectangle is
        // read after this wait.
        QTRY_VERIFY(list->isVisible());
        const QRect second = list->visualRect(list->model()->index(2, 0));
        // Item views take mouse events on their viewport, and visualRect() is given in the
        // viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(dialog->accountId(), QStringLiteral("11"));
        // The proposed amount is left as it is, so this one counterpart takes the whole 1150.0.
        dialog->attachButton()->click();
        QTRY_COMPARE(page->reconciliation().counterparts().size(), 1);
        page->reconcileButton()->click();
        QVERIFY(QTest::qWaitFor([this] { return sent("validate_transaction").size() == 1; }, 5000));
        // The account's id travels as journal_id. With the first account of that name it would be
        // 10.
        QCOMPARE(json::str(sent("validate_transaction").first()["counterparts"][0], "journal_id"), QStringLiteral("11"));
    }

    // Goes through the partner's part in one sitting: removing it, searching for another at the
    // host, taking the detail's own again, and looking for invoices without one. The counterpart
    // of 20 attached at the start stays in place.
    void invoicesNeedAPartnerAndANewPartnerAsksTheHost()
    {
        TransactionDetailsPage *page = open();
        typeSearch(page->invoiceSearch(), QStringLiteral("0058"));
        QVERIFY(testkit::clickRow(page->invoiceResults(), 0));
        page->counterpartButton()->click();
        auto *dialog = testkit::openDialog<CounterpartDialog>();
        dialog->accountBox()->setCurrentIndex(1);
        dialog->amountField()->setText(QStringLiteral("20"));
        dialog->attachButton()->click();
        QTRY_COMPARE(page->reconciliation().counterparts().size(), 1);

        // Removing the partner drops the invoices and keeps the counterparts.
        for (QPushButton *b : page->findChildren<QPushButton *>())
            if (b->text() == u"Remove partner")
                b->click();
        QCOMPARE(page->reconciliation().invoices().size(), 0);  // a partner change drops the invoices
        QCOMPARE(page->reconciliation().counterparts().size(), 1);
        // Before the removal 1150 - 460 - 20 left 670; without the invoice's 460 it is 1150 - 20 =
        // 1,130.00.
        QCOMPARE(page->remainingLabel()->text(), QStringLiteral("1,130.00"));

        // A partner the host is asked for shows a progress row while it answers, and is chosen
        // with a click on its row.
        api().handle(QStringLiteral("/crm/partners"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js("{'partners': [{'id': 31, 'partnername': 'Dune Traders'}]}"));
        });
        auto *searching = page->findChild<QWidget *>(QStringLiteral("partnerSearching"));
        // Must exist before the typing starts, or the first showing of the progress row would be
        // missed.
        ShowCount shown(searching);
        typeSearch(page->partnerSearch(), QStringLiteral("dune"));
        QTRY_COMPARE(page->partnerResults()->model()->rowCount(), 1);
        QTRY_VERIFY(!searching->isVisible());
        // The row can appear and vanish between two looks at isVisible(), so the count of show
        // events is what proves that it was there.
        QVERIFY(shown.count > 0);
        typeSearch(page->partnerSearch(), QStringLiteral("harb"));  // the detail's own partner, found here
        QTRY_COMPARE(page->partnerResults()->model()->rowCount(), 1);
        QVERIFY(testkit::clickRow(page->partnerResults(), 0));
        // The host's handler answers with Dune Traders whatever is asked, so this name can only
        // come from the detail.
        QCOMPARE(page->partnerChip()->text(), QStringLiteral("Harbour Cafe"));
        for (QPushButton *b : page->findChildren<QPushButton *>())
            if (b->text() == u"Remove partner")
                b->click();
        m_host.actions[QStringLiteral("detailed_transaction")] = ScriptedReply::json(200, js(kDetail));
        api().handle(QStringLiteral("/invoicing/listinvoices/"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js("{'invoices': [{'id': 70, 'invoicenumber': 'INV-0070', 'invoicetotal': 50,"
                                               " 'invoicetype': 'invoiceout', 'invoicestatus': 'open'}]}"));
        });
        typeSearch(page->invoiceSearch(), QStringLiteral("0070"));
        // Looks through the recorded searches for one with exactly this body, as others may have
        // gone out while the number was being typed. A partner key in the body would make the
        // comparison fail.
        const auto askedFor = [this] {
            for (const testkit::RecordedRequest &r : api().requests(QStringLiteral("/invoicing/listinvoices/")))
                if (r.body == R"({"org_id":"9","userid":"4","search_key":"0070"})")
                    return true;
            return false;
        };
        QVERIFY(QTest::qWaitFor(askedFor, 5000));  // no local match left: the host is asked, without a partner
        // The request is recorded before its reply is shown, so the row needs a wait of its own.
        QVERIFY(QTest::qWaitFor([page] { return page->invoiceResults()->model()->rowCount() == 1; }, 5000));
        QVERIFY(testkit::clickRow(page->invoiceResults(), 0));
        // Two checks fail here: no partner is chosen, and even with the invoice counted 1150 - 20
        // - 50 leaves 1080 open. Either message will do, as long as nothing is sent.
        page->reconcileButton()->click();
        QVERIFY(MessageBar::lastText() == QStringLiteral("The transaction must be fully allocated, or a partner chosen")
                || MessageBar::lastText() == QStringLiteral("Choose the partner of these invoices"));
        QVERIFY(sent("validate_transaction").isEmpty());
    }

    // The detail has neither partners nor invoices and must still load. With the form hidden and
    // the button disabled, a reconciled transaction cannot be validated a second time.
    void aReconciledTransactionShowsItsSummaryOnly()
    {
        TransactionDetailsPage *page = open("{'data': {'transaction': {'id': 102, 'amount': 5, 'trans_status': 'reconciled'}}}");
        QVERIFY(page->summary()->isVisible());
        QVERIFY(!page->form()->isVisible());
        QVERIFY(!page->reconcileButton()->isEnabled());
    }

    // A dropped connection does not tell whether the host booked the transaction. The page must
    // read the detail again to find out, because sending the validation twice could book it twice.
    void aDroppedValidationIsCheckedNotSentAgain()
    {
        TransactionDetailsPage *page = open();
        typeSearch(page->invoiceSearch(), QStringLiteral("0057"));
        QVERIFY(testkit::clickRow(page->invoiceResults(), 0));
        // On a connection kept open and used before, an HTTP client may repeat a request by itself
        // when the connection drops. The count of one below covers that case as well.
        api().setKeepAlive(true);
        m_host.actions[QStringLiteral("validate_transaction")] = ScriptedReply::dropped();
        page->reconcileButton()->click();
        page->reconcileButton()->click();  // a second press while it runs sends nothing
        // The host booked it before the connection dropped: the re-read shows it reconciled.
        m_host.actions[QStringLiteral("detailed_transaction")] =
            ScriptedReply::json(200, js("{'data': {'transaction': {'id': 102, 'amount': 1150, 'trans_status': 'reconciled'}}}"));
        // Found reconciled: told done, never as an error, and the page closes as after an answer.
        QPointer<TransactionDetailsPage> alive(page);
        // Searched in the whole history, since another message may have followed by the time this
        // looks.
        QVERIFY(QTest::qWaitFor([] { return MessageBar::history().contains(QStringLiteral("The connection dropped, but it was done.")); }, 10000));
        // The pointer turns null if the page is deleted; a page that is merely hidden counts as
        // closed too.
        QTRY_VERIFY(!alive || !alive->isVisible());
        api().setKeepAlive(false);
        QCOMPARE(sent("validate_transaction").size(), 1);
        // One reading when the page opened and one after the drop.
        QCOMPARE(sent("detailed_transaction").size(), 2);
        for (const QString &shown : MessageBar::history())
            QVERIFY2(!shown.startsWith(QLatin1String("Error")), qPrintable(shown));
    }
};

TARVEL_TEST(TransactionDetailsPageTest)
#include "tst_transaction_details_page.moc"
