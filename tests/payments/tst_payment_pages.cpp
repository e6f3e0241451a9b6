// The payment screens against the fake host, driven as a user would: registering for an invoice
// and for a supplier, the form's checks, a refused and a dropped registration, the history's
// allocation and unreconcile, the invoice action that opens the screen, and the payments list
// with its details sheet.
#include "PaymentsHost.h"
#include "testkit/Wait.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "core/Dates.h"
#include "core/Preferences.h"
#include "core/list/RecordTableModel.h"
#include "screens/accounting/PaymentDetailsSheet.h"
#include "screens/accounting/PaymentHistoryPanel.h"
#include "screens/accounting/PaymentsPage.h"
#include "screens/accounting/RegisterPaymentScreen.h"
#include "screens/crm/PartnerFormPage.h"
#include "screens/invoicing/InvoiceStatusActions.h"
#include "screens/partials/LoadFailedView.h"
#include "api/WriteCatalog.h"
#include "api/Writes.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"
#include "screens/partials/list/CardDelegate.h"

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using testkit::js;
using testkit::ScriptedReply;

// Declared by hand and passed to the harness in init(), so that a test can open the payments lists
// by their routes.
void registerAccountingRoutes(RouteTable &table);

namespace {
// One path takes history reads, payments, allocations and unreconciliations, so the helpers below
// tell requests apart by their body.
const QString kRegister = QStringLiteral("/accounting/registerpayment");

// The due amount is given as JSON text and parsed, so "0" becomes the number 0 and not a string.
// The invoice id 12 and the partner id 5 come back in the bodies the tests expect.
Json invoice(const char *due = "150.5")
{
    Json doc = js("{'id': 12, 'invoicenumber': 'INV-12', 'invoicetype': 'invoiceout', 'partner': {'id': 5, 'display_name': 'Karoo'}}");
    doc["due_amount"] = Json::parse(due);
    return doc;
}

// Returns each body that is not a history read, in the order received. Allocations and
// unreconciliations count here along with payments, so a size of 1 means one write of any kind
// went out.
QList<Json> registrations(testkit::FakeApiHost &api)
{
    QList<Json> sent;
    for (const testkit::RecordedRequest &r : api.requests(kRegister))
        if (r.json && !r.json->contains("get_history"))
            sent << *r.json;
    return sent;
}

// Counts the history reads since the harness was made. Tests use it to tell a reload from the
// reading done on opening, as isLoading() alone can be false before the reload has begun.
int historyLoads(testkit::FakeApiHost &api)
{
    int n = 0;
    for (const testkit::RecordedRequest &r : api.requests(kRegister))
        n += r.json && r.json->contains("get_history");
    return n;
}

// Finds the error by its wording, so a message that does not start with "Please" goes unseen.
// Returns null when the field shows no error.
QLabel *errorUnder(QWidget *field)
{
    // The error line sits in the field's labelled box, after the input.
    QLabel *found = nullptr;
    for (QLabel *label : field->parentWidget()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (!label->isHidden() && label->text().startsWith(u"Please"))
            found = label;
    return found;
}
} // namespace

// Each test runs on a harness and a host of its own, made in init() and dropped in cleanup(). Most
// tests open a screen, change the host's replies where needed, act on the widgets, and then
// compare both what the user is told and the requests the host recorded.
class PaymentPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // The installed handlers point at this member. init() assigns over it rather than making a new
    // one, so its address stays the same.
    paymentstest::PaymentsHost m_host;

    // Valid only between init() and cleanup(), as it reads through the harness pointer.
    testkit::FakeApiHost &api() { return m_harness->api(); }

    // An empty partner or state leaves it to the screen to settle the direction. The returned
    // pointer is plain, and a registered payment deletes the screen, so a test that looks at it
    // after that holds it in a QPointer.
    RegisterPaymentScreen *openScreen(std::optional<Json> doc, std::optional<Json> partner, std::optional<QString> state)
    {
        // The page that opened it lies below, so that a registered payment can close it.
        m_harness->push(new QWidget, QStringLiteral("opener"));
        auto *screen = new RegisterPaymentScreen(std::move(doc), std::move(partner), std::move(state));
        m_harness->push(screen, QStringLiteral("payment"));
        testkit::waitFor([screen] { return !screen->isLoading(); }, "the screen never finished loading", 10000);
        return screen;
    }
    // An unknown name gives index -1, which clears the choice, so a misspelt journal shows up as a
    // form that sends nothing.
    static void chooseJournal(RegisterPaymentScreen *screen, const QString &name)
    {
        screen->journalBox()->setCurrentIndex(screen->journalBox()->findText(name));
    }
    // Returns null when the route does not lead to a payments page, so callers check the result
    // before using it.
    PaymentsPage *openList(const QString &route)
    {
        auto *page = qobject_cast<PaymentsPage *>(m_harness->open(route));
        if (page)
            testkit::waitFor([page] { return !page->isLoading(); }, "the page never finished loading", 10000);
        return page;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerAccountingRoutes};
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        // These two values come back as "org_id" and "userid" in the request bodies the tests
        // compare, as text.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
        // The message history is shared by the whole program, so without this a message from an
        // earlier test could satisfy a check in the next one.
        MessageBar::clearHistory();
        // Drops the replies the last test put in before the defaults are installed. The harness
        // must exist by now, since api() reads through it.
        m_host = {};
        m_host.install(api());
    }
    void cleanup() { m_harness.reset(); }

    void registersForAnInvoice()
    {
        RegisterPaymentScreen *screen = openScreen(invoice(), std::nullopt, QStringLiteral("inbound"));
        // The amount is filled in from the invoice's due amount and the memo from its number, so a
        // user can register by choosing a journal alone.
        QCOMPARE(screen->amountField()->text(), QStringLiteral("150.5"));
        QCOMPARE(screen->memoField()->text(), QStringLiteral("INV-12"));
        QCOMPARE(m_harness->find<QLabel>(QStringLiteral("balanceDue"))->text(), QStringLiteral("150.5"));
        // Only the bank and cash journals take payments.
        QStringList journals;
        for (int i = 0; i < screen->journalBox()->count(); ++i)
            journals << screen->journalBox()->itemText(i);
        // The kinds are matched whatever their case: "Bank", "CASH" and "bank" pass and "Sale"
        // does not. Journal 7 has only a code, and it is listed as unnamed rather than left out.
        QCOMPARE(journals, QStringList({"FNB Cheque", "Petty cash", "Unnamed Journal"}));
        // No journal is chosen beforehand, even with one in the list that would do, so the user
        // has to pick where the money goes.
        QCOMPARE(screen->journalBox()->currentIndex(), -1);
        chooseJournal(screen, QStringLiteral("FNB Cheque"));
        // The spy has to be in place before the click, or a signal sent early would be missed.
        QSignalSpy registered(screen, &RegisterPaymentScreen::paymentRegistered);
        screen->registerButton()->click();
        screen->registerButton()->click();  // a second press sends nothing
        QVERIFY(registered.wait(10000));
        const QList<Json> sent = registrations(api());
        QCOMPARE(sent.size(), 1);
        Json body = sent[0];
        // The time differs on each run, so it is only checked to be readable and then taken out,
        // which lets the rest be compared as a whole.
        QVERIFY(dates::parseIso(json::str(body, "paymentdatetime")));
        body.erase("paymentdatetime");
        // The comparison is by text, so it fixes the order and the types of the members too: the
        // journal id stays the text "4" as the chart gave it, while the invoice and partner ids
        // stay numbers.
        QCOMPARE(json::dump(body),
                 QByteArray("{\"org_id\":\"9\",\"userid\":\"4\",\"pay_invoice\":true,\"pay_partner\":false,\"invoiceid\":12,"
                            "\"journalid\":\"4\",\"paymentamount\":150.5,\"paymentstate\":\"inbound\",\"partner_id\":5,"
                            "\"paymentmemo\":\"INV-12\",\"paytradeaccount\":null}"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Payment registered successfully"));
        // The screen closes some time after the signal, so its leaving is waited for.
        QVERIFY(QTest::qWaitFor([this, screen] { return m_harness->currentPage() != screen; }, 5000));
    }

    void theFormChecksBeforeSending_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("errors");
        // The journal is left unchosen in each row, so its error comes first in each list. An
        // empty amount has a message of its own, different from that for an amount that cannot be
        // used. "NaN" can be read as a floating-point value and still has to be refused.
        QTest::newRow("all three") << "" << "" << QStringList{"Please select a journal", "Please enter an amount", "Please enter a memo"};
        QTest::newRow("letters") << "abc" << "x" << QStringList{"Please select a journal", "Please enter a valid number"};
        QTest::newRow("NaN") << "NaN" << "x" << QStringList{"Please select a journal", "Please enter a valid number"};
        QTest::newRow("zero") << "0" << "x" << QStringList{"Please select a journal", "Please enter a valid number"};
    }
    void theFormChecksBeforeSending()
    {
        QFETCH(QString, amount);
        QFETCH(QString, memo);
        QFETCH(QStringList, errors);
        RegisterPaymentScreen *screen = openScreen(invoice(), std::nullopt, QStringLiteral("inbound"));
        screen->amountField()->setText(amount);
        screen->memoField()->setText(memo);
        screen->registerButton()->click();
        QStringList shown;
        // The fields are visited in the order of the expected errors, so the comparison also ties
        // each message to its field. The casts give the three widget types one common type to loop
        // over.
        for (QWidget *field : {static_cast<QWidget *>(screen->journalBox()), static_cast<QWidget *>(screen->amountField()),
                               static_cast<QWidget *>(screen->memoField())})
            if (QLabel *error = errorUnder(field))
                shown << error->text();
        QCOMPARE(shown, errors);
        QVERIFY(registrations(api()).isEmpty());
    }

    void aRefusalKeepsWhatWasTypedAndReadsThePaymentsAgain()
    {
        // The handler looks the reply up on each request, so setting it here is enough to have the
        // next payment refused.
        m_host.register_[QStringLiteral("pay")] = ScriptedReply::json(500, js("{'message': 'Journal locked'}"));
        RegisterPaymentScreen *screen = openScreen(invoice(), std::nullopt, QStringLiteral("inbound"));
        chooseJournal(screen, QStringLiteral("Petty cash"));
        screen->amountField()->setText(QStringLiteral("100"));
        screen->memoField()->setText(QStringLiteral("Part payment"));
        screen->registerButton()->click();
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText().startsWith(u"Error"); }, 10000));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error registering payment: Exception: Journal locked"));
        // Read on opening, before the payment went out (what it would join), and again after.
        QVERIFY(QTest::qWaitFor([this, screen] { return historyLoads(api()) == 3 && !screen->isLoading(); }, 10000));
        // 100 and "Part payment" differ from the values the form starts with, 150.5 and INV-12, so
        // a reading that filled the form in again would show here.
        QCOMPARE(screen->amountField()->text(), QStringLiteral("100"));
        QCOMPARE(screen->memoField()->text(), QStringLiteral("Part payment"));
        QCOMPARE(screen->journalBox()->currentText(), QStringLiteral("Petty cash"));
        QCOMPARE(m_harness->currentPage(), screen);
    }

    void aSupplierPaysOutbound()
    {
        const Json partner = js("{'id': 77, 'display_name': 'Bolt Supplies', 'partner_type': 'supplier', 'email': 'a@b.test'}");
        RegisterPaymentScreen *screen = openScreen(std::nullopt, partner, std::nullopt);
        // No direction was passed in: it follows from the partner being a supplier. The memo is
        // likewise made from the kind of partner and the id, 77.
        QCOMPARE(screen->paymentDirection(), QStringLiteral("outbound"));
        QCOMPARE(screen->memoField()->text(), QStringLiteral("SUPP.PAY.77"));
        QCOMPARE(m_harness->find<QLabel>(QStringLiteral("partnerName"))->text(), QStringLiteral("Bolt Supplies"));
        QVERIFY(m_harness->find<QLabel>(QStringLiteral("partnerDetails"))->text().startsWith(u"SUPPLIER"));
        // The first request on this path is the history read made on opening. Without an invoice
        // it names the partner and sends the invoice id as an empty string, not as null.
        QCOMPARE(json::dump(*api().requests(kRegister).first().json),
                 QByteArray("{\"org_id\":\"9\",\"get_history\":true,\"partner_id\":77,\"invoiceid\":\"\"}"));
        chooseJournal(screen, QStringLiteral("FNB Cheque"));
        screen->amountField()->setText(QStringLiteral("20"));
        QSignalSpy registered(screen, &RegisterPaymentScreen::paymentRegistered);
        screen->registerButton()->click();
        QVERIFY(registered.wait(10000));
        const Json sent = registrations(api()).first();
        // Without an invoice the payment is marked as the partner's own. The amount typed as "20"
        // goes out as a number.
        QCOMPARE(sent["pay_partner"], Json(true));
        QCOMPARE(sent["pay_invoice"], Json(false));
        QCOMPARE(sent["partner_id"], Json(77));
        QCOMPARE(sent["paymentstate"], Json("outbound"));
        QCOMPARE(sent["paymentamount"], Json(20.0));
        QCOMPARE(sent["invoiceid"], Json(""));
    }

    void fromThePaymentsListThePartnerIsPickedByKind()
    {
        RegisterPaymentScreen *screen = openScreen(std::nullopt, std::nullopt, QStringLiteral("outbound"));
        // With neither an invoice nor a partner the kind starts as customer, while the direction
        // is the one passed in. The memo has its prefix but no id yet.
        QCOMPARE(screen->partnerType(), QStringLiteral("customer"));
        QCOMPARE(screen->paymentDirection(), QStringLiteral("outbound"));
        QCOMPARE(screen->memoField()->text(), QStringLiteral("CUST.PAY."));
        // The record has no kind of its own, so the screen's current one, customer, applies. That
        // turns the direction from outbound to inbound, and the memo gets the id 8.
        screen->choosePartner(js("{'id': 8, 'partnername': 'Dune Co'}"));
        QCOMPARE(screen->memoField()->text(), QStringLiteral("CUST.PAY.8"));
        QCOMPARE(screen->paymentDirection(), QStringLiteral("inbound"));
        qobject_cast<QAbstractButton *>(m_harness->find<QWidget>(QStringLiteral("clearPartnerButton")))->click();
        // Clearing the partner empties the memo altogether. It does not go back to the bare prefix
        // the screen opened with.
        QVERIFY(screen->memoField()->text().isEmpty());
        QVERIFY(!screen->selectedPartner());
    }

    void aSettledInvoiceShowsOnlyItsHistory()
    {
        RegisterPaymentScreen *screen = openScreen(invoice("0"), std::nullopt, QStringLiteral("inbound"));
        // The field may be hidden itself or lie in a hidden box. isHidden() sees the first case
        // and isVisibleTo() the second.
        QVERIFY(screen->amountField()->isHidden() || !screen->amountField()->isVisibleTo(screen));
        QVERIFY(screen->historyPanel()->unattachedList()->isHidden());
        // Both attached payments are listed, including the one without a journal entry.
        QCOMPARE(screen->historyPanel()->historyList()->model()->rowCount(), 2);
        // click() works on a hidden button too, so this checks that nothing is sent even when the
        // press gets through.
        screen->registerButton()->click();
        // There is no signal for a request that was not made, so a short wait gives a wrong one
        // time to arrive.
        QTest::qWait(50);
        QVERIFY(registrations(api()).isEmpty());
    }

    void allocatesAndUnreconcilesFromTheHistory()
    {
        RegisterPaymentScreen *screen = openScreen(invoice(), std::nullopt, QStringLiteral("inbound"));
        PaymentHistoryPanel *panel = screen->historyPanel();
        QCOMPARE(panel->unattachedList()->model()->rowCount(), 1);
        // The click counts where it was made, wherever the pointer is when it is handled: on the
        // card's text nothing, on the button drawn at its end the allocation.
        QListView *offered = panel->unattachedList();
        // A row outside the viewport has no place to click, so it is brought into view before its
        // rectangle is read.
        offered->scrollTo(offered->model()->index(0, 0));
        // The delegate's padding is taken off the right side, so that a point measured from the
        // right edge falls on the button drawn inside the card.
        const QRect card = offered->visualRect(offered->model()->index(0, 0)).adjusted(0, 0, -CardDelegate::padding, 0);
        // The pointer is put 500 pixels up and left of the card, so code that asked for its
        // current position instead of the event's would miss both targets.
        QCursor::setPos(offered->viewport()->mapToGlobal(card.topLeft()) - QPoint(500, 500));
        QTest::mouseClick(offered->viewport(), Qt::LeftButton, {}, card.center());
        QTest::qWait(100);
        QVERIFY(registrations(api()).isEmpty());
        QTest::mouseClick(offered->viewport(), Qt::LeftButton, {}, QPoint(card.right() - 20, card.center().y()));
        QVERIFY(QTest::qWaitFor([this] { return registrations(api()).size() == 1; }, 10000));
        // The payment goes out under its own id, 30, as "paymentjournalid". The journal id is
        // null, as no journal was chosen in the form.
        QCOMPARE(json::dump(registrations(api()).first()),
                 QByteArray("{\"org_id\":\"9\",\"userid\":\"4\",\"allocate_payment\":true,\"invoiceid\":12,\"journalid\":null,"
                            "\"paymentjournalid\":30,\"paymentstate\":\"inbound\"}"));
        // Two history reads: one on opening and one after the allocation went through.
        QVERIFY(QTest::qWaitFor([this, screen] { return historyLoads(api()) == 2 && !screen->isLoading(); }, 10000));

        // Cancel sends nothing; Unreconcile sends the entry's integer id. An entry without one
        // offers nothing.
        panel->trigger(panel->historyList(), 1);
        // Row 1 is payment 32, which has no journal entry, so not even the confirmation opens.
        QVERIFY(QApplication::activeModalWidget() == nullptr || !qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        panel->trigger(panel->historyList(), 0);
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Cancel")));
        QTest::qWait(50);
        // The one request so far is the allocation made above.
        QCOMPARE(registrations(api()).size(), 1);
        panel->trigger(panel->historyList(), 0);
        auto *confirm = testkit::openDialog<QMessageBox>();
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Confirm Unreconciliation"));
        QVERIFY(testkit::pressButton(confirm, QStringLiteral("Unreconcile")));
        QVERIFY(QTest::qWaitFor([this] { return registrations(api()).size() == 2; }, 10000));
        // The entry 55 is sent, not the payment's id 31: what is undone is the journal entry.
        QCOMPARE(json::dump(registrations(api()).last()),
                 QByteArray("{\"org_id\":\"9\",\"userid\":\"4\",\"unreconcile\":true,\"journalentry\":55}"));
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == u"Payment unreconciled successfully"; }, 10000));
    }

    // An allocation whose answer never came is not sent again: the history read again shows the
    // payment attached, which is told done, and it is no longer offered.
    void anUnansweredAllocationIsReadAgainNotSentTwice()
    {
        RegisterPaymentScreen *screen = openScreen(invoice(), std::nullopt, QStringLiteral("inbound"));
        PaymentHistoryPanel *panel = screen->historyPanel();
        api().setKeepAlive(true);
        m_host.register_[QStringLiteral("allocate_payment")] = ScriptedReply::dropped();
        // Set before the allocation is started, because the check after the lost answer already
        // reads it. Payment 30 has moved from the unattached to the attached list, which is the
        // proof that it was done.
        m_host.register_[QStringLiteral("get_history")] = ScriptedReply::json(200, js(
            "{'unattachedpayments': [], 'attachedpayments': [{'id': 30, 'journalentry': 56, 'journalname': 'FNB Cheque',"
            " 'journaldate': '2024-03-01', 'journalcredit': 0, 'journaldebit': 40}]}"));
        panel->trigger(panel->unattachedList(), 0);
        // The whole history is searched rather than the last message, since another message may
        // have followed by the time this looks.
        QVERIFY(QTest::qWaitFor([] { return MessageBar::history().contains(QStringLiteral("The connection dropped, but it was done.")); }, 10000));
        // Three reads: the one on opening and two after the allocation, where an answered
        // allocation has one.
        QVERIFY(QTest::qWaitFor([this, screen] { return historyLoads(api()) == 3 && !screen->isLoading(); }, 10000));
        api().setKeepAlive(false);
        QCOMPARE(registrations(api()).size(), 1);
        QCOMPARE(panel->unattachedList()->model()->rowCount(), 0);
        QCOMPARE(panel->historyList()->model()->rowCount(), 1);
    }

    // An unattached payment listed without an id (or with a null or 0 one) is never allocated: its
    // card offers nothing, and its card's action says why; no allocation goes out naming null.
    void aPaymentListedWithoutAnIdIsNeverAllocated()
    {
        // Each variant brings its own trailing comma, so that all three give valid JSON when
        // placed before the journal entry. The journal entry is there each time, so it alone must
        // not make the payment allocatable.
        for (const char *id : {"", "'id': null,", "'id': 0,"}) {
            const QByteArray history = QByteArray("{'unattachedpayments': [{") + id
                + " 'journalentry': 56, 'journalname': 'FNB Cheque', 'journallabel': 'Deposit', 'journaldate': '2024-03-01',"
                  " 'journalcredit': 0, 'journaldebit': 40}], 'attachedpayments': []}";
            // The history is read on opening, so the reply has to be in place before the screen is
            // made.
            m_host.register_[QStringLiteral("get_history")] = ScriptedReply::json(200, js(history.constData()));
            RegisterPaymentScreen *screen = openScreen(invoice(), std::nullopt, QStringLiteral("inbound"));
            PaymentHistoryPanel *panel = screen->historyPanel();
            QCOMPARE(panel->unattachedList()->model()->rowCount(), 1);
            // Cleared on each pass, or the message from the pass before would end the wait below
            // at once.
            MessageBar::clearHistory();
            panel->trigger(panel->unattachedList(), 0);
            QVERIFY(QTest::qWaitFor([] { return MessageBar::history().join(u'|').contains(QLatin1String("listed without its id")); }, 10000));
            QVERIFY(!screen->isLoading());
            QCOMPARE(registrations(api()).size(), 0);
        }
    }

    // The history lists attached payments by their journal entry, without an "id" (as the host
    // does). An allocation booked whose answer was lost is recognised there by its journal entry:
    // told done, the lists read again, and the payment never offered for a second allocation.
    void anUnansweredAllocationIsFoundByItsJournalEntry()
    {
        // The payment is listed with both its id, 30, and its journal entry, 56. The entry is what
        // links it to the attached payment that is listed later without an id.
        m_host.register_[QStringLiteral("get_history")] = ScriptedReply::json(200, js(
            "{'unattachedpayments': [{'id': 30, 'journalentry': 56, 'journalname': 'FNB Cheque', 'journallabel': 'Deposit',"
            " 'journaldate': '2024-03-01', 'journalcredit': 0, 'journaldebit': 40}], 'attachedpayments': []}"));
        RegisterPaymentScreen *screen = openScreen(invoice(), std::nullopt, QStringLiteral("inbound"));
        PaymentHistoryPanel *panel = screen->historyPanel();
        QCOMPARE(panel->unattachedList()->model()->rowCount(), 1);
        api().setKeepAlive(true);
        m_host.register_[QStringLiteral("allocate_payment")] = ScriptedReply::dropped();
        // Nothing here mentions 30. Only the journal entry 56 says that this is the payment just
        // allocated.
        m_host.register_[QStringLiteral("get_history")] = ScriptedReply::json(200, js(
            "{'unattachedpayments': [], 'attachedpayments': [{'journalentry': 56, 'journalname': 'FNB Cheque',"
            " 'journalreference': 'INV-12', 'journaldate': '2024-03-01', 'journalcredit': 0, 'journaldebit': 40}]}"));
        panel->trigger(panel->unattachedList(), 0);
        QVERIFY(QTest::qWaitFor([] { return MessageBar::history().contains(QStringLiteral("The connection dropped, but it was done.")); }, 10000));
        QVERIFY(QTest::qWaitFor([screen] { return !screen->isLoading(); }, 10000));
        api().setKeepAlive(false);
        // The messages are joined so that one search covers them all, and the text is printed if
        // the check fails.
        QVERIFY2(!MessageBar::history().join(u'|').contains(QLatin1String("not done")), qPrintable(MessageBar::history().join(u'|')));
        QCOMPARE(panel->unattachedList()->model()->rowCount(), 0);
        QCOMPARE(panel->historyList()->model()->rowCount(), 1);
        QCOMPARE(registrations(api()).size(), 1);
    }

    // An allocation whose check could not be made, the screen left: opened again while the
    // history lists the payment attached without an "id" (by its journal entry), the allocation is
    // shown there and settled by its check, never sent again.
    void anAllocationWhoseCheckFailedIsSettledWhenTheScreenOpensAgain()
    {
        m_host.register_[QStringLiteral("get_history")] = ScriptedReply::json(200, js(
            "{'unattachedpayments': [{'id': 30, 'journalentry': 56, 'journalname': 'FNB Cheque', 'journallabel': 'Deposit',"
            " 'journaldate': '2024-03-01', 'journalcredit': 0, 'journaldebit': 40}], 'attachedpayments': []}"));
        RegisterPaymentScreen *screen = openScreen(invoice(), std::nullopt, QStringLiteral("inbound"));
        api().setKeepAlive(true);
        // With the allocation's answer lost and the history failing as well, the screen cannot
        // tell whether it was done. It has to keep the question open instead of reporting success
        // or failure.
        m_host.register_[QStringLiteral("allocate_payment")] = ScriptedReply::dropped();
        m_host.register_[QStringLiteral("get_history")] = ScriptedReply::json(500, js("{'message': 'Try later'}"));
        screen->historyPanel()->trigger(screen->historyPanel()->unattachedList(), 0);
        WriteCheckView *view = nullptr;
        // The view is looked up again on each try, because it may not exist yet when the waiting
        // starts. The lookup comes first, so the other conditions run only on a view that was
        // found.
        QTRY_VERIFY((view = screen->findChild<WriteCheckView *>()) && view->isVisible() && view->shows() == WriteCheckView::Shows::CheckAgain);
        // Leaving the screen must not lose the open allocation, which the new screen below takes
        // up again.
        m_harness->navigator().popPage(screen);
        m_harness->settle();
        m_host.register_[QStringLiteral("get_history")] = ScriptedReply::json(200, js(
            "{'unattachedpayments': [], 'attachedpayments': [{'journalentry': 56, 'journalname': 'FNB Cheque',"
            " 'journalreference': 'INV-12', 'journaldate': '2024-03-01', 'journalcredit': 0, 'journaldebit': 40}]}"));
        screen = openScreen(invoice(), std::nullopt, QStringLiteral("inbound"));
        QTRY_VERIFY((view = screen->findChild<WriteCheckView *>()) && view->isVisible());
        // The new screen may make the check itself on opening or wait for the button. The test
        // accepts both and presses only when asked to.
        if (view->shows() == WriteCheckView::Shows::CheckAgain)
            QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("checkAgain")), Qt::LeftButton);
        QTRY_VERIFY(!view->isVisible());
        api().setKeepAlive(false);
        QVERIFY2(!MessageBar::history().join(u'|').contains(QLatin1String("not done")), qPrintable(MessageBar::history().join(u'|')));
        // The open write is kept under the payment's id, 30, although the history that settled it
        // named only the entry 56.
        QVERIFY(!api::PendingWrites::instance().isUnresolved(api::declared::allocatePayment, QStringLiteral("payment:30")));
        QCOMPARE(registrations(api()).size(), 1);
    }

    // The history could not be read when the screen opened, and it lists payments by their
    // journal entry, without an "id". A registration booked whose answer was lost is found among
    // the payments listed since it went out by what it sent (a colleague's payment of another
    // amount for the same partner is not it), told as registered, and never sent again.
    void aPaymentListedWithoutAnIdIsFoundByWhatItSent()
    {
        // The list and the counter are shared pointers, because the handler keeps its own copies
        // of what it captures and has to see the same values on each call.
        auto booked = std::make_shared<Json>(Json::array());
        auto reads = std::make_shared<int>(0);
        m_host.register_.clear();
        // Takes over the path from the installed handler, whose table was emptied above. A payment
        // books two entries and then drops the answer, so the history read after it has both to
        // choose from.
        api().handle(QStringLiteral("/accounting/registerpayment"), [booked, reads](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            // The counter goes up before it is compared, so the read on opening fails and the
            // later ones list whatever has been booked by then.
            if (body.contains("get_history"))
                return ++*reads == 1 ? ScriptedReply::json(500, js("{}"))
                                     : ScriptedReply::json(200, Json{{"unattachedpayments", Json::array()}, {"attachedpayments", *booked}});
            // The colleague's payment has the same journal, reference and time as ours and differs
            // only in its entry and in the amount, 40 against 100. It is listed first, so a match
            // that left out the amount would pick it.
            Json colleague = js("{'journalentry': 76, 'journalname': 'FNB Cheque', 'journalreference': 'INV-12', 'journalcredit': 40}");
            // The time is taken from the request, so that both entries fall after the payment went
            // out. A space between date and time becomes a "T".
            colleague["journaldate"] = json::str(body, "paymentdatetime").replace(u' ', u'T').toStdString();
            Json ours = colleague;
            ours["journalentry"] = 77;
            ours["journalcredit"] = body["paymentamount"];
            booked->push_back(colleague);
            booked->push_back(ours);
            return ScriptedReply::dropped();
        });
        api().setKeepAlive(true);
        // Held in a QPointer because the screen is deleted once the payment is found, and the wait
        // below ends when the pointer turns null.
        QPointer<RegisterPaymentScreen> screen = openScreen(invoice(), std::nullopt, QStringLiteral("inbound"));
        // A history that could not be read is said so, never shown as none.
        QVERIFY(MessageBar::history().contains(QStringLiteral("Error loading payments: Exception: Failed to load payments")));
        chooseJournal(screen, QStringLiteral("FNB Cheque"));
        screen->amountField()->setText(QStringLiteral("100"));
        screen->registerButton()->click();
        // The screen closes although no answer came, which means that the payment was taken as
        // registered.
        QTRY_VERIFY(!screen);
        api().setKeepAlive(false);
        const QString told = MessageBar::history().join(u'|');
        // The amount in the message shows that our payment was recognised and not the colleague's
        // 40.
        QVERIFY2(told.contains(QLatin1String("The connection dropped, but it was done: A payment of ")) && told.contains(QLatin1String("100.00")),
                 qPrintable(told));
        QVERIFY2(!told.contains(QLatin1String("No payment")) && !told.contains(QLatin1String("Error registering")), qPrintable(told));
        QCOMPARE(registrations(api()).size(), 1);
    }

    // A payment whose outcome is not known belongs to its invoice: the screen left, a new one for
    // the invoice (and one after the program started again) shows it and sends no second payment,
    // while another invoice of the same partner is paid as usual and never takes the first one's.
    void aPaymentNotFoundYetBelongsToItsInvoice()
    {
        api().setKeepAlive(true);
        // The history still gives its default payments, of 40, 20 and 5. None is of 100, so the
        // check finds nothing and the outcome stays open.
        m_host.register_[QStringLiteral("pay")] = ScriptedReply::dropped();
        RegisterPaymentScreen *screen = openScreen(invoice(), std::nullopt, QStringLiteral("inbound"));
        chooseJournal(screen, QStringLiteral("FNB Cheque"));
        screen->amountField()->setText(QStringLiteral("100"));
        screen->registerButton()->click();
        // A view that is missing and one that is hidden both count as showing nothing, so one
        // comparison covers either case.
        const auto shownCheck = [](QWidget *page) {
            auto *view = page->findChild<WriteCheckView *>();
            return view && view->isVisible() ? view->shows() : WriteCheckView::Shows::Nothing;
        };
        QTRY_COMPARE(shownCheck(screen), WriteCheckView::Shows::NotFoundYet);
        // While the outcome is open the button stays disabled, which keeps a second payment for
        // the same invoice from going out.
        QVERIFY(!screen->registerButton()->isEnabled());
        m_harness->navigator().popPage(screen);
        QTRY_VERIFY(m_harness->currentPage() != screen);

        // Another invoice of the same partner: nothing of the first payment, and its own goes out.
        m_host.register_[QStringLiteral("pay")] = ScriptedReply::json(200, js("{'message': 'Payment registered'}"));
        // Invoice 13 has the same partner, 5, as invoice 12. An open payment that was looked up by
        // partner alone would wrongly show here.
        Json other = invoice("80");
        other["id"] = 13;
        other["invoicenumber"] = "INV-13";
        QPointer<RegisterPaymentScreen> second = openScreen(other, std::nullopt, QStringLiteral("inbound"));
        QCOMPARE(shownCheck(second), WriteCheckView::Shows::Nothing);
        QVERIFY(second->registerButton()->isEnabled());
        chooseJournal(second, QStringLiteral("FNB Cheque"));
        second->registerButton()->click();
        QTRY_VERIFY(!second);
        QVERIFY(MessageBar::history().contains(QStringLiteral("Payment registered")));
        // One payment for each invoice: the dropped one and this one.
        QCOMPARE(registrations(api()).size(), 2);
        QCOMPARE(json::str(registrations(api()).last(), "invoiceid"), QStringLiteral("13"));

        // The first pass uses the open payments as held in memory. The second loads them again
        // first, as a new start of the program would.
        for (bool restarted : {false, true}) {
            if (restarted)
                api::PendingWrites::instance().reload();
            QPointer<RegisterPaymentScreen> again = openScreen(invoice(), std::nullopt, QStringLiteral("inbound"));
            QTRY_COMPARE(shownCheck(again), WriteCheckView::Shows::NotFoundYet);
            QVERIFY(!again->registerButton()->isEnabled());
            // The screen has to be really deleted before the next pass, not just off the stack.
            m_harness->navigator().popPage(again);
            // Gone, it no longer holds the payment: the next screen of the invoice takes it up.
            QTRY_VERIFY(!again);
        }
        api().setKeepAlive(false);
        // Opening the invoice twice more has sent no payment: the two are still those counted
        // above.
        QCOMPARE(registrations(api()).size(), 2);
    }

    void aSessionRefreshThatGivesNothingOffersARetry()
    {
        m_host.link = ScriptedReply::json(500, js("{}"));
        RegisterPaymentScreen *screen = openScreen(invoice(), std::nullopt, QStringLiteral("inbound"));
        auto *failed = m_harness->find<LoadFailedView>(QStringLiteral("sessionFailed"));
        QVERIFY(QTest::qWaitFor([failed] { return failed->isVisibleTo(failed->window()); }, 10000));
        // The prefix is 20 characters long, so a longer text means that a reason follows it.
        QVERIFY2(failed->errorText().startsWith(u"Error initializing: ") && failed->errorText().size() > 20,
                 qPrintable(failed->errorText()));
        // A screen reader hears the reason too.
        QCOMPARE(failed->errorLabel()->accessibleName(), failed->errorText());
        // Without a session the payments are not asked for at all.
        QCOMPARE(historyLoads(api()), 0);
        // Empty user and organisation objects are enough for the retry to go on to the form, so
        // only the failed reply held it back.
        m_host.link = ScriptedReply::json(200, js("{'user': {}, 'organisation': {}}"));
        m_harness->find<QPushButton>(QStringLiteral("retryButton"))->click();
        QVERIFY(QTest::qWaitFor([this, screen] { return historyLoads(api()) == 1 && !screen->isLoading(); }, 10000));
        QVERIFY(screen->amountField()->isVisibleTo(screen));
    }

    // The invoice's "Payment" action opens the screen in a dialog; a registered payment closes it
    // and the invoice is loaded again.
    void theInvoicePaymentActionOpensTheScreen()
    {
        auto *page = m_harness->push(new QWidget, QStringLiteral("invoice"));
        int reloads = 0;
        // The last callback stands for the invoice's reload and is counted. The one that takes a
        // bool has nothing to do in this test.
        invoicing::ActionScreen actionScreen = invoicing::listScreen(page, [](bool) {}, [&reloads] { ++reloads; });
        actionScreen.isEditor = true;
        // The task starts at once and is not awaited, so the test can work the dialog while the
        // action waits for it to close.
        QCoro::Task<void> running = invoicing::runStatusAction(actionScreen, invoicing::StatusAction::Payment, invoice());
        // The dialog deletes itself once the payment is registered.
        QPointer<QDialog> dialog(testkit::openDialog<QDialog>());
        QVERIFY(dialog);
        auto *screen = dialog->findChild<RegisterPaymentScreen *>();
        QVERIFY(screen);
        QVERIFY(QTest::qWaitFor([screen] { return !screen->isLoading(); }, 10000));
        QCOMPARE(screen->paymentDirection(), QStringLiteral("inbound"));
        chooseJournal(screen, QStringLiteral("FNB Cheque"));
        screen->registerButton()->click();
        QVERIFY(QTest::qWaitFor([&reloads] { return reloads == 1; }, 10000));
        QCOMPARE(registrations(api()).size(), 1);
        // Whether the dialog is already deleted or only closed depends on the timing, so both are
        // accepted.
        QVERIFY(!dialog || !dialog->isVisible());
    }

    void thePartnerPageOpensTheScreen()
    {
        QVERIFY(PartnerFormPage::paymentScreenFactory());
        // The widget is given no parent, so the test deletes it itself.
        QWidget *made = PartnerFormPage::paymentScreenFactory()(js("{'id': 3, 'display_name': 'Dune', 'partner_type': 'customer'}"));
        QVERIFY(qobject_cast<RegisterPaymentScreen *>(made));
        delete made;
    }

    void theSuppliersListLoadsSupplierPayments()
    {
        PaymentsPage *page = openList(QStringLiteral("/payments/suppliers"));
        QVERIFY(page);
        // The route decides the payment type that is sent.
        QCOMPARE(json::dump(*api().requests(QStringLiteral("/accounting/journals/entries")).last().json),
                 QByteArray("{\"org_id\":\"9\",\"search_key\":\"\",\"userid\":\"4\",\"paymenttype\":\"supplier\"}"));
        QCOMPARE(page->list()->model()->rowCount(), 2);
        // The entry has no partner of its own, and "Karoo" comes from its first line. The amount
        // is the credit, 80, as the debit is 0.
        QCOMPARE(page->list()->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("PAY-1, Karoo, Bank, 80.00, Mar 5, 2024"));
        // Section 3 is the fourth part between commas, the amount. This entry has its amount as a
        // debit, 25.5, and it is shown without a sign.
        QCOMPARE(page->list()->model()->index(1, 0).data(Qt::AccessibleTextRole).toString().section(u',', 3, 3).trimmed(),
                 QStringLiteral("25.50"));

        // The register button opens the form for outgoing payments.
        page->registerButton()->click();
        auto *screen = qobject_cast<RegisterPaymentScreen *>(m_harness->currentPage());
        QVERIFY(screen);
        QCOMPARE(screen->paymentDirection(), QStringLiteral("outbound"));
    }

    void theDetailsSheetUnreconcilesOnlyAnAttachedPayment()
    {
        PaymentsPage *page = openList(QStringLiteral("/payments/customers"));
        QVERIFY(page);
        // Taken after the list has loaded, so the checks below count only the loads that the sheet
        // causes.
        const int loads = api().requests(QStringLiteral("/accounting/journals/entries")).size();
        // Row 1 is entry 902, whose attached invoice is empty, so there is nothing to unreconcile
        // and the sheet has no button for it.
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, page->list()->visualRect(page->list()->model()->index(1, 0)).center());
        auto *sheet = page->findChild<PaymentDetailsSheet *>();
        QVERIFY(sheet);
        QVERIFY(!sheet->findChild<QPushButton *>(QStringLiteral("unreconcileButton")));
        sheet->dismiss();
        // The first sheet has to be gone before the next one opens, or the lookup below could
        // return the old one.
        QTRY_VERIFY(!page->findChild<PaymentDetailsSheet *>());

        page->_showPaymentDetails(page->state().payment(0));
        sheet = page->findChild<PaymentDetailsSheet *>();
        QStringList texts;
        for (QLabel *label : sheet->findChildren<QLabel *>())
            texts << label->text();
        // The payment's own amount is shown with one decimal here, while its lines have two and
        // are marked Dr or Cr. A side with no amount is still shown, as 0.00.
        QVERIFY(texts.contains(QStringLiteral("80.0")));
        QVERIFY(texts.contains(QStringLiteral("Dr 12.50")));
        QVERIFY(texts.contains(QStringLiteral("Cr 0.00")));
        QVERIFY(texts.contains(QStringLiteral("Invoice Number: INV-12")));
        sheet->findChild<QPushButton *>(QStringLiteral("unreconcileButton"))->click();
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Unreconcile")));
        QVERIFY(QTest::qWaitFor([this, loads] { return api().requests(QStringLiteral("/accounting/journals/entries")).size() == loads + 1; }, 10000));
        // In this list the row's own id, 901, is the journal entry. The history panel reads it
        // from a separate member instead.
        QCOMPARE(json::dump(*api().requests(kRegister).last().json),
                 QByteArray("{\"org_id\":\"9\",\"userid\":\"4\",\"unreconcile\":true,\"journalentry\":901}"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Payment unreconciled successfully"));
        QTest::qWait(100);
        // Looks again after a pause, so that a second reload following the first would be caught.
        QCOMPARE(api().requests(QStringLiteral("/accounting/journals/entries")).size(), loads + 1);
    }

    void chipsNarrowAndAllReloads()
    {
        PaymentsPage *page = openList(QStringLiteral("/payments/customers"));
        QVERIFY(page);
        // The chips have no object names, so they are found by their label, which keeps the
        // journal's own spelling.
        QPushButton *cash = nullptr;
        for (QPushButton *chip : page->findChildren<QPushButton *>())
            if (chip->text() == u"Petty Cash")
                cash = chip;
        QVERIFY(cash);
        const int loads = api().requests(QStringLiteral("/accounting/journals/entries")).size();
        cash->click();
        QTRY_COMPARE(page->list()->model()->rowCount(), 1);
        // The state itself holds just the one payment now, so the others can only come back by a
        // new load. That is why pressing All below costs a request.
        QCOMPARE(page->state().payments.size(), 1);
        for (QPushButton *chip : page->findChildren<QPushButton *>())
            if (chip->text() == u"All")
                chip->click();
        QTRY_COMPARE(api().requests(QStringLiteral("/accounting/journals/entries")).size(), loads + 1);
    }

    void aFailedLoadKeepsTheList()
    {
        PaymentsPage *page = openList(QStringLiteral("/payments/customers"));
        QVERIFY(page);
        // Changed only after the page has opened with its two payments, so that there is a list to
        // keep when the next load fails.
        m_host.entries = ScriptedReply::json(500, js("{}"));
        page->_loadPayments();
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 10000));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Error loading payments"));
        // The failed load reports its error and leaves both payments in the state instead of
        // emptying it.
        QCOMPARE(page->state().payments.size(), 2);
    }
};

TARVEL_TEST(PaymentPagesTest)
#include "tst_payment_pages.moc"
