// Writes driven as a user drives them, against a host that books the write when it reads it and
// then drops the connection, holds it until its time runs out, or answers after a pause while the
// user presses again. Whatever the way: the write arrives once; the page shows what reading the
// outcome again found and offers the action only from that. (Every declared write is driven in
// every mode by tst_write_modes.cpp.)
#include "pages/OutcomeScenario.h"
#include "banking/BankingHost.h"
#include "payments/PaymentsHost.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

#include "app/Navigator.h"
#include "core/Http.h"
#include "core/Preferences.h"
#include "screens/accounting/AddBankAccountDialog.h"
#include "screens/accounting/BankDetailsPage.h"
#include "screens/accounting/BankingPage.h"
#include "screens/accounting/PaymentHistoryPanel.h"
#include "screens/accounting/RegisterPaymentScreen.h"
#include "screens/invoicing/ActionConfirmDialog.h"
#include "screens/invoicing/InvoicesPage.h"
#include "screens/invoicing/NewInvoicePage.h"
#include "screens/help/TicketsPage.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"
#include "screens/pos/admin/PaymentAcquirersScreen.h"
#include "screens/pos/rewards/LoyaltyManagerScreen.h"
#include "screens/pos/rewards/RewardDialogs.h"
#include "screens/pos/rewards/VoucherCreateForm.h"
#include "screens/pos/rewards/VoucherManagerScreen.h"
#include "screens/pos/till/PosSessionScreen.h"
#include "screens/sales/NewQuotationPage.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;
using testkit::js;

// Runs one user action per test, with a data row for each way the host's answer may be lost or
// delayed. A test keeps the host's state in shared JSON, has the handler change that state before
// afterBooking() makes the answer, then presses the button and counts how often the write arrived.
// The slow row presses again while the first write is out, lets the answer come and returns early.
// The other rows let the request end without an answer and check what the screen tells and offers
// once it has read the changed state. start() comes before the handlers are installed, and the
// route functions declared here are passed to it by the tests that open those screens.
void registerAccountingRoutes(RouteTable &table);
void registerInvoicingRoutes(RouteTable &table);
void registerSalesRoutes(RouteTable &table);
void registerHelpRoutes(RouteTable &table);

using outcomes::Way;
using outcomes::addWays;
using outcomes::afterBooking;
using outcomes::arrivals;
using outcomes::told;
using outcomes::neverTold;
using outcomes::toldAfterNoAnswer;

namespace {
// Taken from NoAnswerError itself, so that a check which joins it to an error's prefix follows the
// program's wording.
const QString kNoAnswer = NoAnswerError::text();
} // namespace

class UnknownOutcomesTest : public outcomes::Scenarios {
    Q_OBJECT

    // Hosts whose handlers outlive the test function until the harness goes in cleanup().
    paymentstest::PaymentsHost m_payments;
    bankingtest::BankingHost m_banking;

private slots:
    // Qt Test runs this after each data row, also after a row that failed, so no row meets the
    // harness or the screens of the one before.
    void cleanup() { m_harness.reset(); }

    // -- the point of sale's sessions screen -------------------------------------------------

    void startSession_data() { addWays(); }
    void startSession()
    {
        QFETCH(Way, way);
        start({[](RouteTable &table) {
            table.add(QStringLiteral("/pos/session"), [](const RouteSettings &s) -> QWidget * {
                // One route serves two pages: without an argument the sessions screen, with one a
                // plain label. The label's object name carries the argument, so "selling 31" as
                // the current page proves that selling opened for session 31 and not just that the
                // screen changed.
                if (!s.argument.isValid())
                    return new PosSessionScreen;
                auto *selling = new QLabel;
                selling->setObjectName(QStringLiteral("selling %1").arg(s.argument.toLongLong()));
                return selling;
            });
        }});
        auto sessions = std::make_shared<Json>(js("[{'id':9,'pos_id':'Teller 2','pos_status':'closed','closed_at':'2024-03-04T17:00:00'}]"));
        // The sessions are held by shared pointer because the handler lives as long as the
        // harness, which outlasts this function's locals. A body of type "create" books; whatever
        // else comes to the route is answered with the list as it stands at that moment.
        api().handle(QStringLiteral("/pointofsale/session"), [sessions, way](const testkit::RecordedRequest &r) {
            if (r.bodyText("type") != "create")
                return ScriptedReply::json(200, Json{{"sessions", *sessions}});
            // Booked as the host lists it: the till's name trimmed.
            Json opened = js("{'id':31,'pos_status':'open','opened_at':'2024-03-05T08:00:00','cash_float':75}");
            // The field is filled with "POS-1 " and the host lists "POS-1". A screen that compared
            // the two with the trailing space would not recognise its own session in the list and
            // would take the write for lost.
            opened["pos_id"] = QString::fromStdString(r.bodyText("pos_id")).trimmed().toStdString();
            // The session joins the list before the way of answering is applied, so the next read
            // shows session 31 whether or not the answer ever arrives.
            sessions->push_back(opened);
            return afterBooking(way, Json{{"session", opened}});
        });
        m_harness->navigator().push(new QWidget, QStringLiteral("/pos/dashboard"));
        auto *screen = qobject_cast<PosSessionScreen *>(m_harness->open(QStringLiteral("/pos/session")));
        QVERIFY(screen && m_harness->settle());
        screen->findChild<QLineEdit *>(QStringLiteral("posId"))->setText(QStringLiteral("POS-1 "));
        QTest::keyClicks(screen->findChild<QLineEdit *>(QStringLiteral("cashFloat")), QStringLiteral("75"));
        auto *startButton = screen->findChild<QPushButton *>(QStringLiteral("startSession"));
        QTest::mouseClick(startButton, Qt::LeftButton);
        // Reads of the sessions go to the same route, so the count looks at the body's type; a
        // plain count of requests would rise with every read.
        const auto creates = [this] { return arrivals(api(), QStringLiteral("/pointofsale/session"), "type", "create"); };
        if (way == Way::Slow) {
            // Calls the method and not the button, so the second attempt gets through even if the
            // button is disabled by now. That one create arrives then rests on the screen's own
            // guard.
            screen->createSession();  // the second press, while the first is out
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(creates(), 1);
            QCOMPARE(m_harness->currentPage()->objectName(), QStringLiteral("selling 31"));
            return;
        }
        letItEnd(way, [&] { return creates() == 1; });
        // The sessions were read again: the till's session is open, and selling goes on in it; it is
        // never opened twice.
        QVERIFY(told(QStringLiteral("The connection dropped, but it was done: session #31")));
        QCOMPARE(creates(), 1);
        QCOMPARE(m_harness->currentPage()->objectName(), QStringLiteral("selling 31"));
    }

    void closeSession_data() { addWays(); }
    void closeSession()
    {
        QFETCH(Way, way);
        start({[](RouteTable &table) {
            table.add(QStringLiteral("/pos/session"), [](const RouteSettings &) -> QWidget * { return new PosSessionScreen; });
        }});
        // The list holds one session, the one closed below, so the handler can change entry 0
        // without looking at the id that was sent.
        auto sessions = std::make_shared<Json>(js("[{'id':12,'pos_id':'POS-1','pos_status':'open','opened_at':'2024-03-05T08:00:00'}]"));
        api().handle(QStringLiteral("/pointofsale/session"), [sessions, way](const testkit::RecordedRequest &r) {
            if (r.bodyText("type") != "close")
                return ScriptedReply::json(200, Json{{"sessions", *sessions}});
            (*sessions)[0]["pos_status"] = "closed";
            (*sessions)[0]["closed_at"] = "2024-03-05T17:00:00";
            return afterBooking(way, Json::object());
        });
        auto *screen = qobject_cast<PosSessionScreen *>(m_harness->open(QStringLiteral("/pos/session")));
        QVERIFY(screen && m_harness->settle());
        auto *close = screen->findChild<QPushButton *>(QStringLiteral("closeSession"));
        QTest::mouseClick(close, Qt::LeftButton);
        // The button only asks; the write goes out once the question's own Close Session is
        // pressed.
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Close Session")));
        const auto closes = [this] { return arrivals(api(), QStringLiteral("/pointofsale/session"), "type", "close"); };
        if (way == Way::Slow) {
            // The first close must have reached the host before the second attempt, or the test
            // would not cover the time while a write is out.
            QVERIFY(QTest::qWaitFor([&] { return closes() == 1; }));
            screen->closeSession(12);  // pressed again while the first is out
            // The screen may refuse at once or ask again, and both are allowed. If it asks, the
            // question is confirmed as well, so a guard that stood only before the first question
            // would show up as a second arrival. With no dialog open, activeModalWidget() is null
            // and so is the cast.
            if (auto *again = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                testkit::pressButton(again, QStringLiteral("Close Session"));
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(closes(), 1);
            QVERIFY(told(QStringLiteral("Session closed successfully")));
            return;
        }
        letItEnd(way, [&] { return closes() == 1; });
        QVERIFY(told(QStringLiteral("Session closed successfully")));
        // Read again, the session is closed: closing it is no longer offered.
        QCOMPARE(screen->sessions().value(0).isOpen(), false);
        // Hidden and disabled both count as not offered; which of the two the screen uses is left
        // to it.
        QVERIFY(!close->isVisibleTo(screen) || !close->isEnabled());
        QCOMPARE(closes(), 1);
    }

    // -- payments ---------------------------------------------------------------------------

    void registerPayment_data() { addWays(); }
    void registerPayment()
    {
        QFETCH(Way, way);
        start({registerAccountingRoutes});
        // The host is a member and outlives the row, so it is assigned afresh before install().
        // Without that, replies changed by one row or test would carry over into the next.
        m_payments = {};
        m_payments.install(api());
        // The organisation shows its amounts as "R 1,234.50".
        m_payments.link = ScriptedReply::json(200, js("{'user':{'org_id':'9'},'organisation':{'name':'Acme','currency':'ZAR',"
                                                      "'currency_format':'R {0.00}'}}"));
        auto invoice = std::make_shared<Json>(js("{'id':12,'invoicenumber':'INV-12','invoicetype':'invoiceout','due_amount':'150.5',"
                                                 "'partner':{'id':5,'display_name':'Karoo'}}"));
        // The history starts empty, so a payment found in it later can only be the one this test
        // sent.
        auto attached = std::make_shared<Json>(Json::array());
        api().handle(QStringLiteral("/accounting/registerpayment"), [invoice, attached, way](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            if (body.contains("get_history"))
                return ScriptedReply::json(200, Json{{"unattachedpayments", Json::array()}, {"attachedpayments", *attached}});
            // Booked as the host lists it: the journal by name, the memo as its reference, the
            // amount as a credit, and the time as it was sent.
            Json booked = js("{'id':40,'journalname':'FNB Cheque','journalcredit':100}");
            booked["journalreference"] = body["paymentmemo"];
            // The history writes a time with a T where the request has a space: "2024-03-05 08:00"
            // is listed as "2024-03-05T08:00". Comparing the two as plain strings would miss the
            // payment.
            booked["journaldate"] = json::str(body, "paymentdatetime").replace(u' ', u'T').toStdString();
            // The history and the invoice change together, before the answer is made: the payment
            // of 100 is listed and the amount due falls from 150.5 to 50.5. A read after a dropped
            // connection therefore finds both.
            attached->push_back(booked);
            (*invoice)["due_amount"] = "50.5";
            return afterBooking(way, js("{'message':'Payment registered successfully'}"));
        });
        // Gives the payment screen a page to return to, as it closes itself once the payment is
        // known to be registered.
        m_harness->push(new QWidget, QStringLiteral("opener"));
        auto *screen = new RegisterPaymentScreen(*invoice, std::nullopt, QStringLiteral("inbound"));
        m_harness->push(screen, QStringLiteral("payment"));
        QVERIFY(QTest::qWaitFor([screen] { return !screen->isLoading(); }));
        // The journal has to be the one the host books under, as the payment is listed with the
        // journal's name. findText() gives -1 for a missing name, which would leave the box with
        // nothing chosen.
        screen->journalBox()->setCurrentIndex(screen->journalBox()->findText(QStringLiteral("FNB Cheque")));
        screen->amountField()->setText(QStringLiteral("100"));
        QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
        // Counts the bodies that hold paymentamount. The history is read through the same route
        // with get_history, and those requests must not count as payments.
        const auto payments = [this] { return arrivals(api(), QStringLiteral("/accounting/registerpayment"), "paymentamount"); };
        if (way == Way::Slow) {
            // If the button is disabled by now, Qt drops the click; if not, the screen has to hold
            // the second payment back. The count below is 1 in either case.
            QTest::mouseClick(screen->registerButton(), Qt::LeftButton);
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(payments(), 1);
            QVERIFY(told(QStringLiteral("Payment registered successfully")));
            return;
        }
        QPointer<RegisterPaymentScreen> alive(screen);
        // Read before the request ends, because the field goes with the screen when the payment is
        // found. mid(11, 5) skips a date of ten characters and the separator and takes hours and
        // minutes: "2024-03-05 08:15" gives "08:15".
        const QString typedTime = screen->dateField()->text().mid(11, 5);
        letItEnd(way, [&] { return payments() == 1; });
        // The payment the history lists now, and did not list before it went out, holds what was
        // sent: it is the one made, told as registered, and the screen closes as after an answer.
        QTRY_VERIFY(!alive);
        const QString found = QStringLiteral("A payment of R 100.00 was registered at ") + typedTime;
        // The wording holds a formatted amount and a time, so a miss prints the whole message
        // history to show what was told instead.
        QVERIFY2(outcomes::toldFailure({QStringLiteral("The connection dropped, but it was done: ") + found}), qPrintable(MessageBar::history().join(u'|')));
        QVERIFY(!outcomes::toldFailure({QStringLiteral("Error"), QStringLiteral("No payment")}));
        QCOMPARE(payments(), 1);
    }

    void unreconcilePayment_data() { addWays(); }
    void unreconcilePayment()
    {
        QFETCH(Way, way);
        start({registerAccountingRoutes});
        m_payments = {};
        m_payments.install(api());
        auto attached = std::make_shared<Json>(js("[{'id':31,'journalentry':55,'journalname':'FNB Cheque','journalreference':'INV-12',"
                                                  "'journaldate':'2024-03-02','journalcredit':20}]"));
        // The two lists are the two halves of the payment history. They start with one attached
        // and no unattached payment and must end the other way round, which the row counts at the
        // end of the test check.
        auto unattached = std::make_shared<Json>(Json::array());
        api().handle(QStringLiteral("/accounting/registerpayment"), [attached, unattached, way](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            if (body.contains("get_history"))
                return ScriptedReply::json(200, Json{{"unattachedpayments", *unattached}, {"attachedpayments", *attached}});
            // The payment is copied over before the attached list is emptied on the next line; in
            // the reverse order there would be no entry left to copy.
            unattached->push_back((*attached)[0]);
            *attached = Json::array();
            return afterBooking(way, js("{'message':'Payment unreconciled successfully'}"));
        });
        m_harness->push(new QWidget, QStringLiteral("opener"));
        auto *screen = new RegisterPaymentScreen(js("{'id':12,'invoicenumber':'INV-12','invoicetype':'invoiceout','due_amount':'130',"
                                                    "'partner':{'id':5,'display_name':'Karoo'}}"),
                                                 std::nullopt, QStringLiteral("inbound"));
        m_harness->push(screen, QStringLiteral("payment"));
        QVERIFY(QTest::qWaitFor([screen] { return !screen->isLoading(); }));
        PaymentHistoryPanel *panel = screen->historyPanel();
        // The history holds a single payment, so row 0 is the one with journal entry 55.
        // Triggering it opens the question that is confirmed next.
        panel->trigger(panel->historyList(), 0);
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Unreconcile")));
        const auto undone = [this] { return arrivals(api(), QStringLiteral("/accounting/registerpayment"), "unreconcile"); };
        if (way == Way::Slow) {
            QVERIFY(QTest::qWaitFor([&] { return undone() == 1; }));
            // Goes through the panel's row again, the way a user would, while the first request is
            // still unanswered and the row may still be listed.
            panel->trigger(panel->historyList(), 0);
            if (auto *again = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                testkit::pressButton(again, QStringLiteral("Unreconcile"));
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(undone(), 1);
            QVERIFY(told(QStringLiteral("Payment unreconciled successfully")));
            return;
        }
        letItEnd(way, [&] { return undone() == 1; });
        // Read again, the payment is no longer attached: told done, and nothing offers to
        // unreconcile it.
        QVERIFY(told(QStringLiteral("The connection dropped, but it was done.")));
        QVERIFY(!outcomes::toldFailure({QStringLiteral("Error")}));
        // The rows are counted only after the screen has finished loading again, as an earlier
        // count could still see the old ones.
        QVERIFY(QTest::qWaitFor([screen] { return !screen->isLoading(); }));
        QCOMPARE(panel->historyList()->model()->rowCount(), 0);
        QCOMPARE(panel->unattachedList()->model()->rowCount(), 1);
        QCOMPARE(undone(), 1);
    }

    // -- the card acquirers ------------------------------------------------------------------

    void saveAcquirer_data() { addWays(); }
    void saveAcquirer()
    {
        QFETCH(Way, way);
        start();
        auto configured = std::make_shared<Json>(js("[]"));
        // The body's type chooses the branch: the templates, the configured list, and for any
        // other type a save. A new kind of read on this route needs a branch of its own, or it
        // would be booked as a configuration.
        api().handle(QStringLiteral("/pointofsale"), [configured, way](const testkit::RecordedRequest &r) {
            const std::string type = r.bodyText("type");
            if (type == "get_acquirer_templates")
                return ScriptedReply::json(200, js("{'templates':[{'name':'yoco','displayName':'Yoco','description':'Card machines',"
                                                   "'fields':[{'key':'terminal_id','label':'Terminal ID'}]}]}"));
            if (type == "get_acquirers")
                return ScriptedReply::json(200, Json{{"acquirers", *configured}});
            // The config is stored as it was sent, so the read afterwards returns exactly what was
            // typed and can be compared with it. The name is fixed to that of the one template.
            // This branch needs a request with a JSON body.
            Json entry = Json::object();
            entry["name"] = "yoco";
            entry["config"] = json::at(*r.json, "config");
            *configured = Json::array({entry});
            return afterBooking(way, Json::object());
        });
        auto *screen = new PaymentAcquirersScreen;
        m_harness->push(screen);
        QVERIFY(m_harness->settle());
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("configureAcquirer")), Qt::LeftButton);
        auto *form = testkit::openDialog<AcquirerConfigDialog>();
        // The template has one field, so the first line edit in the form is the one for Terminal
        // ID. A second field in the template would make this choice unclear.
        QTest::keyClicks(form->findChild<QLineEdit *>(), QStringLiteral("T-9"));
        QPushButton *save = nullptr;
        // The button is found by its label. If the label changes, save stays null and the check
        // after the loop ends the test before the click.
        for (QPushButton *b : form->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Save"))
                save = b;
        QVERIFY(save);
        save->click();
        const auto saves = [this] { return arrivals(api(), QStringLiteral("/pointofsale"), "type", "configure_acquirer"); };
        // The form may close and be deleted as soon as events run again, so from here on it is
        // looked at through a guarded pointer. Gone and hidden both count as closed.
        QPointer<AcquirerConfigDialog> open(form);
        if (way == Way::Slow) {
            save->click();
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(saves(), 1);
            QVERIFY(told(QStringLiteral("yoco configuration saved")));
            QVERIFY(!open || !open->isVisible());
            return;
        }
        letItEnd(way, [&] { return saves() == 1; });
        // Read again, the host keeps what was typed: saved, never told as failed.
        QVERIFY(told(QStringLiteral("yoco configuration saved")));
        // Two messages are expected: the usual one for a saved configuration and this one, which
        // tells the user that the connection failed and the change was kept all the same.
        QVERIFY(told(QStringLiteral("The connection dropped, but the changes were saved.")));
        QVERIFY(!open || !open->isVisible());
        QCOMPARE(saves(), 1);
    }

    void deleteAcquirer_data() { addWays(); }
    void deleteAcquirer()
    {
        QFETCH(Way, way);
        start();
        auto configured = std::make_shared<Json>(js("[{'name':'yoco','config':{'terminal_id':'T-1'}}]"));
        // Whatever is neither of the two reads empties the list, which is enough as yoco is the
        // one acquirer configured. The name in the request is not looked at.
        api().handle(QStringLiteral("/pointofsale"), [configured, way](const testkit::RecordedRequest &r) {
            const std::string type = r.bodyText("type");
            if (type == "get_acquirer_templates")
                return ScriptedReply::json(200, js("{'templates':[{'name':'yoco','displayName':'Yoco','fields':[{'key':'terminal_id'}]}]}"));
            if (type == "get_acquirers")
                return ScriptedReply::json(200, Json{{"acquirers", *configured}});
            *configured = Json::array();
            return afterBooking(way, Json::object());
        });
        auto *screen = new PaymentAcquirersScreen;
        m_harness->push(screen);
        QVERIFY(m_harness->settle());
        auto *remove = screen->findChild<QPushButton *>(QStringLiteral("deleteAcquirer"));
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Delete")));
        const auto deletes = [this] { return arrivals(api(), QStringLiteral("/pointofsale"), "type", "delete_acquirer"); };
        if (way == Way::Slow) {
            QVERIFY(QTest::qWaitFor([&] { return deletes() == 1; }));
            // Asks for the deletion by name instead of through the button, so that a disabled or
            // hidden button is not what keeps the second write back. The question it may open is
            // confirmed as well.
            screen->deleteAcquirer(QStringLiteral("yoco"));
            if (auto *again = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                testkit::pressButton(again, QStringLiteral("Delete"));
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(deletes(), 1);
            return;
        }
        letItEnd(way, [&] { return deletes() == 1; });
        QVERIFY(told(QStringLiteral("yoco configuration deleted")));
        // Read again, nothing is configured: deleting is no longer offered.
        QVERIFY(!remove->isVisibleTo(screen));
        QCOMPARE(deletes(), 1);
    }

    // -- loyalty and vouchers ----------------------------------------------------------------

    void createVoucher_data() { addWays(); }
    void createVoucher()
    {
        QFETCH(Way, way);
        start();
        // One voucher is there from the start. The screen has to tell the new entry from the old
        // one; a check that merely found the list filled would also pass when nothing had been
        // made.
        auto vouchers = std::make_shared<Json>(js("[{'id':7,'code':'SAVE10','description':'Ten off','type':'percentage','value':10,"
                                                  "'pos_status':'active'}]"));
        api().handle(QStringLiteral("/pointofsale"), [vouchers, way](const testkit::RecordedRequest &r) {
            if (r.bodyText("type") != "create")
                return ScriptedReply::json(200, Json{{"vouchers", *vouchers}});
            // The voucher is listed with its code in capitals although "spring20" is typed below,
            // and the message at the end names it as SPRING20. Its other values equal what is
            // typed, as the match is made on what was sent.
            const Json made = js("{'id':13,'code':'SPRING20','description':'Spring special','type':'percentage','value':20,"
                                 "'pos_status':'active'}");
            vouchers->push_back(made);
            return afterBooking(way, Json{{"voucher", made}});
        });
        auto *page = new VoucherManagerScreen;
        m_harness->push(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }) && m_harness->settle());
        // Tab 1 holds the form. Once the voucher is found the screen has to be back on tab 0 with
        // an empty form, so the last checks would notice if it had stayed here.
        page->tabs()->setCurrentIndex(1);
        VoucherCreateForm *form = page->createForm();
        QTest::keyClicks(form->codeField(), QStringLiteral("spring20"));
        QTest::keyClicks(form->descriptionField(), QStringLiteral("Spring special"));
        QTest::keyClicks(form->valueField(), QStringLiteral("20"));
        form->createButton()->click();
        const auto creates = [this] { return arrivals(api(), QStringLiteral("/pointofsale"), "type", "create"); };
        if (way == Way::Slow) {
            form->createButton()->click();
            // A second way in: first the button, then the method called directly. A disabled
            // button stops just the first of them, so the method needs its own guard while a
            // request is out.
            page->_createVoucher();
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(creates(), 1);
            QVERIFY(told(QStringLiteral("Voucher created successfully")));
            return;
        }
        letItEnd(way, [&] { return creates() == 1; });
        // The voucher listed now and not before, with what was sent, was made: never told as failed.
        QVERIFY(told(QStringLiteral("The connection dropped, but it was done: SPRING20")));
        QVERIFY(told(QStringLiteral("Voucher created successfully")));
        QVERIFY(neverTold(QStringLiteral("Failed to create voucher")));
        QCOMPARE(page->tabs()->currentIndex(), 0);
        QVERIFY(form->codeField()->text().isEmpty());
        QCOMPARE(creates(), 1);
    }

    void addLoyaltyMember_data() { addWays(); }
    void addLoyaltyMember()
    {
        QFETCH(Way, way);
        start();
        // Lerato is listed beforehand, so the search for the new member has an entry it must pass
        // over.
        auto members = std::make_shared<Json>(js("[{'id':41,'name':'Lerato Mokoena','email':'lerato@example.com','points':20}]"));
        api().handle(QStringLiteral("/pointofsale"), [members, way](const testkit::RecordedRequest &r) {
            if (r.bodyText("type") != "create_member")
                return ScriptedReply::json(200, Json{{"members", *members}});
            const Json made = js("{'id':43,'name':'Thandi Nkosi','email':'Thandi@Example.com','points':0}");
            members->push_back(made);
            return afterBooking(way, Json{{"member", made}});
        });
        auto *page = new LoyaltyManagerScreen;
        m_harness->push(page);
        QVERIFY(m_harness->settle());
        page->addMemberButton()->click();
        // The dialog closes once the member is added and may be deleted then, so it is held by a
        // guarded pointer and tested for null before each later use that comes after events have
        // run.
        QPointer<AddMemberDialog> dialog(testkit::openDialog<AddMemberDialog>());
        QTest::keyClicks(dialog->nameField(), QStringLiteral("Thandi Nkosi"));
        QTest::keyClicks(dialog->emailField(), QStringLiteral("thandi@example.com"));
        dialog->addButton()->click();
        const auto adds = [this] { return arrivals(api(), QStringLiteral("/pointofsale"), "type", "create_member"); };
        if (way == Way::Slow) {
            if (dialog && dialog->addButton()->isEnabled())
                dialog->addButton()->click();
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(adds(), 1);
            QVERIFY(told(QStringLiteral("Loyalty member added successfully")));
            return;
        }
        letItEnd(way, [&] { return adds() == 1; });
        // The member listed now and not before, with the name and e-mail sent (the host keeps the
        // e-mail in its own case), was added: the dialog closes.
        QVERIFY(told(QStringLiteral("The connection dropped, but it was done: Thandi Nkosi")));
        QVERIFY(told(QStringLiteral("Loyalty member added successfully")));
        QVERIFY(QTest::qWaitFor([&dialog] { return !dialog || !dialog->isVisible(); }));
        // Two are Lerato and the member added. One would mean that the page still shows its old
        // list, three that the member was put in beside the copy read from the host.
        QCOMPARE(page->members().size(), 2);
        QCOMPARE(adds(), 1);
    }

    // -- support ---------------------------------------------------------------------------

    void openTicket_data() { addWays(); }
    void openTicket()
    {
        QFETCH(Way, way);
        start({registerHelpRoutes});
        auto tickets = std::make_shared<Json>(js("[{'id':1,'subject':'Login fails','ticket_status':'open'}]"));
        api().handle(QStringLiteral("/help/ticket"),
                     [tickets](const testkit::RecordedRequest &) { return ScriptedReply::json(200, Json{{"tickets", *tickets}}); });
        api().handle(QStringLiteral("/help/create"), [tickets, way](const testkit::RecordedRequest &r) {
            // The subject is taken from the request, so the ticket found in the list carries what
            // the user typed. The id and the status are the host's own and unknown to the form.
            Json made = js("{'id':2,'ticket_status':'open'}");
            made["subject"] = r.bodyText("subject");
            tickets->push_back(made);
            return afterBooking(way, js("{'message':'Ticket created successfully'}"));
        });
        auto *page = qobject_cast<TicketsPage *>(m_harness->open(QStringLiteral("/support-tickets")));
        QVERIFY(page && m_harness->settle());
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("newTicketTab")), Qt::LeftButton);
        page->findChild<QLineEdit *>(QStringLiteral("subjectField"))->setText(QStringLiteral("Printer jams"));
        page->findChild<QPlainTextEdit *>(QStringLiteral("descriptionField"))->setPlainText(QStringLiteral("Every morning"));
        auto *create = page->findChild<QPushButton *>(QStringLiteral("createTicketButton"));
        QTest::mouseClick(create, Qt::LeftButton);
        // Creating a ticket has a route of its own, apart from the one that lists them, so each
        // request there is a create and the bodies need no look.
        const auto creates = [this] { return int(api().requests(QStringLiteral("/help/create")).size()); };
        if (way == Way::Slow) {
            QTest::mouseClick(create, Qt::LeftButton);
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(creates(), 1);
            QVERIFY(told(QStringLiteral("Ticket created successfully")));
            return;
        }
        letItEnd(way, [&] { return creates() == 1; });
        // The ticket listed now and not before, with the subject sent, was made: the form is done.
        QVERIFY(told(QStringLiteral("The connection dropped, but it was done: Printer jams")));
        QVERIFY(told(QStringLiteral("Ticket created successfully")));
        // An empty subject is the sign that the form was reset as after an answer. Had the text
        // stayed, the same ticket could be sent again with one press.
        QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("subjectField"))->text(), QString());
        QCOMPARE(page->tickets().size(), 2);
        QCOMPARE(creates(), 1);
    }

    // -- banking ----------------------------------------------------------------------------

    void createBankAccount_data() { addWays(); }
    void createBankAccount()
    {
        QFETCH(Way, way);
        start({registerAccountingRoutes});
        m_banking = {};
        m_banking.install(api());
        auto accounts = std::make_shared<Json>(js("[{'id':1,'account_name':'FNB Cheque','account_number':'6284','currency':'ZAR'}]"));
        // The reply is copied out of the banking host because the handler below answers the whole
        // route. It hands back this reply for get_banks and decides the other actions itself.
        const testkit::ScriptedReply banks = m_banking.actions.value(QStringLiteral("get_banks"));
        const auto answer = [accounts, way, banks](const testkit::RecordedRequest &r) {
            const QString action = json::str(r.json.value_or(Json::object()), "action");
            if (action == u"get_banks")
                return banks;
            if (action == u"create_account") {
                // Listed as the host keeps it: the name trimmed, the number masked.
                accounts->push_back(js("{'id':7,'account_name':'Main','account_number':'****1234','currency':'ZAR'}"));
                return afterBooking(way, js("{'message':'Created'}"));
            }
            Json data = Json::object();
            data["accounts"] = *accounts;
            data["transactions"] = Json::array();
            data["statements"] = Json::array();
            return ScriptedReply::json(200, Json{{"data", data}});
        };
        // The same handler serves the route with and without the final slash, so both spellings
        // see one list of accounts.
        api().handle(QStringLiteral("/accounting/banking"), answer);
        api().handle(QStringLiteral("/accounting/banking/"), answer);
        auto *page = qobject_cast<BankingPage *>(m_harness->open(QStringLiteral("/accounting/banking")));
        QVERIFY(page && QTest::qWaitFor([page] { return !page->isLoading(); }));
        page->addButton()->click();
        auto *dialog = testkit::openDialog<AddBankAccountDialog>();
        // The dialog is busy until its first load has ended; typing waits for that, so that the
        // load cannot interfere with the fields.
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isBusy(); }));
        QTest::keyClicks(dialog->accountName(), QStringLiteral("Main "));
        QTest::keyClicks(dialog->accountNumber(), QStringLiteral("62801234"));
        dialog->saveButton()->click();
        // Adds the creates of both spellings of the route. Counting one alone could miss a second
        // write that went to the other.
        const auto creates = [this] {
            return arrivals(api(), QStringLiteral("/accounting/banking"), "action", "create_account")
                   + arrivals(api(), QStringLiteral("/accounting/banking/"), "action", "create_account");
        };
        QPointer<AddBankAccountDialog> open(dialog);
        if (way == Way::Slow) {
            dialog->saveButton()->click();
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(creates(), 1);
            // In this row the dialog must be deleted and not just hidden, once the answer has come
            // and the harness has settled.
            QVERIFY(!open);
            return;
        }
        letItEnd(way, [&] { return creates() == 1; });
        // The account the host lists now and did not list before it went out holds the name sent
        // (trimmed), but shows its number masked: only a likeness of the number typed, so it is
        // offered, never taken alone (only equality decides). The dialog closes meanwhile, and the
        // user says it is the one.
        QVERIFY(QTest::qWaitFor([&open] { return !open; }));
        // The view is looked for in the page, as the dialog that sent the write is gone by now. It
        // is fetched once and the next line waits only for it to show, so it has to exist already
        // at this point.
        WriteCheckView *check = page->findChild<WriteCheckView *>();
        QTRY_VERIFY(check && check->isVisible() && check->shows() == WriteCheckView::Shows::Candidates);
        QCOMPARE(check->candidates().size(), size_t(1));
        QVERIFY(neverTold(QStringLiteral("The account was created")));
        // The single candidate is row 0. It is made the current row before the button is pressed,
        // so that the press has a choice to act on.
        check->candidateList()->setCurrentRow(0);
        check->findChild<QPushButton *>(QStringLiteral("thisIsIt"))->click();
        QVERIFY(m_harness->settle());
        QVERIFY(told(QStringLiteral("The account was created")));
        QVERIFY(outcomes::toldFailure({QStringLiteral("The connection dropped, but the account was created: Main")}));
        QVERIFY(!outcomes::toldFailure({QStringLiteral("Could not")}));
        QCOMPARE(creates(), 1);
    }

    void deleteBankAccount_data() { addWays(); }
    void deleteBankAccount()
    {
        QFETCH(Way, way);
        start({registerAccountingRoutes});
        m_banking = {};
        m_banking.install(api());
        // The second account stays in the list after the deletion. The page must therefore notice
        // that account 1 is missing, and cannot go by an empty list, which might as well mean a
        // read that brought nothing.
        auto accounts = std::make_shared<Json>(js("[{'id':1,'account_name':'FNB Cheque'},{'id':2,'account_name':'Card'}]"));
        const testkit::ScriptedReply details = m_banking.actions.value(QStringLiteral("detailed_bank"));
        const auto answer = [accounts, way, details](const testkit::RecordedRequest &r) {
            const QString action = json::str(r.json.value_or(Json::object()), "action");
            if (action == u"detailed_bank")
                return details;
            if (action == u"delete_account") {
                // Erases by position: the first entry is account 1, the one the page shows. This
                // holds for one arrival; a second delete would take the other account.
                accounts->erase(accounts->begin());
                return afterBooking(way, js("{'message':'Account deleted'}"));
            }
            Json data = Json::object();
            data["accounts"] = *accounts;
            data["transactions"] = Json::array();
            data["statements"] = Json::array();
            return ScriptedReply::json(200, Json{{"data", data}});
        };
        api().handle(QStringLiteral("/accounting/banking"), answer);
        api().handle(QStringLiteral("/accounting/banking/"), answer);
        // The details page closes itself when its account is gone, so another page has to lie
        // below it.
        m_harness->push(new QLabel(QStringLiteral("below")));
        QPointer<BankDetailsPage> page = new BankDetailsPage(js("{'id': 1, 'account_name': 'FNB Cheque'}"));
        m_harness->push(page);
        QVERIFY(m_harness->settle());
        const auto deletes = [this] { return arrivals(api(), QStringLiteral("/accounting/banking/"), "action", "delete_account"); };
        // Presses the button and confirms the question in one go. It uses the page without a null
        // check and expects the question to open, so it suits the first press and not the repeated
        // one, which tests each step.
        const auto pressDelete = [&page] {
            page->findChild<QToolButton *>(QStringLiteral("deleteAccount"))->click();
            auto *box = testkit::openDialog<QMessageBox>();
            box->findChild<QPushButton *>(QStringLiteral("confirmDelete"))->click();
        };
        pressDelete();
        if (way == Way::Slow) {
            QVERIFY(QTest::qWaitFor([&] { return deletes() == 1; }));
            // By now the page may be gone, or may show its button disabled. The press is made only
            // where a user could still make it, and a question that opens is answered further
            // down.
            if (page && page->findChild<QToolButton *>(QStringLiteral("deleteAccount"))->isEnabled() && page->isVisible())
                page->findChild<QToolButton *>(QStringLiteral("deleteAccount"))->click();
            if (auto *again = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                again->findChild<QPushButton *>(QStringLiteral("confirmDelete"))->click();
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(deletes(), 1);
            QVERIFY(QTest::qWaitFor([&page] { return !page; }));
            return;
        }
        letItEnd(way, [&] { return deletes() == 1; });
        // The accounts read again no longer list it: it is gone, told so, and its page closes.
        QVERIFY(QTest::qWaitFor([&page] { return !page; }));
        QVERIFY(told(QStringLiteral("The connection dropped, but it was done.")));
        QVERIFY(QTest::qWaitFor([&page] { return !page; }));
        QVERIFY(told(QStringLiteral("Account deleted")));
        QCOMPARE(deletes(), 1);
    }

    // -- quotations -------------------------------------------------------------------------

private:
    // The quotation editor over quotation 42 of partner 5, with the host's quotations of the
    // partner in `listed`; the editor's actions answer through `act`.
    NewQuotationPage *openQuotation(std::shared_ptr<Json> record, std::shared_ptr<Json> listed,
                                    std::function<ScriptedReply(const Json &)> act)
    {
        // Starts the harness itself, so a test that uses this helper calls neither start() nor
        // api() before it. The record and the list must be filled beforehand, as the page loads
        // before this returns.
        start({registerSalesRoutes});
        api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js(
            "{'user':{'id':1,'org_id':9},'organisation':{'currency':'ZAR'},'paymentterms':[{'code':'COD','paylabel':'Cash'}]}")));
        api().reply(QStringLiteral("/accounting/coa"), ScriptedReply::json(
            200, js("{'coa':[{'name':'Chart','id':10}],'journals':[{'name':'Journals','id':1}],'taxes':[{'name':'Taxes','id':1,'name':'VAT','amount':15}]}")));
        api().handle(QStringLiteral("/users/listquote/"),
                     [listed](const testkit::RecordedRequest &) { return ScriptedReply::json(200, Json{{"quotes", *listed}}); });
        api().handle(QStringLiteral("/sales/orderdetail/"), [record, act](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            // Just the two action flags reach act(). Any other body, the page's own loads among
            // them, gets the record as it is at that moment, so a status changed by act() shows in
            // the next read.
            if (body.contains("converttoinvoice") || body.contains("duplicate_order"))
                return act(body);
            return ScriptedReply::json(200, Json{{"quotation", *record}});
        });
        Json argument = Json::object();
        // The argument names the quotation by id and number and leaves out its status and partner,
        // which the page gets from the host's record.
        argument["quotation"] = js("{'id':'42','quotenumber':'Q-42'}");
        auto *page = qobject_cast<NewQuotationPage *>(m_harness->open(QStringLiteral("/sales/quotations/new"), QVariant::fromValue(argument)));
        // Null tells the caller that the page did not open, load within 20 seconds or settle; the
        // caller's check then fails before a button is looked for.
        if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }, 20000) || !m_harness->settle())
            return nullptr;
        return page;
    }

private slots:
    void convertInQuotationEditor_data() { addWays(); }
    void convertInQuotationEditor()
    {
        QFETCH(Way, way);
        auto record = std::make_shared<Json>(js("{'id':42,'quotenumber':'Q-42','quotestatus':'sent','partner':{'id':5,'partnername':'Acme'},"
                                                "'items':[{'id':901,'product_id':41,'name':'Lamp','quantity':1,'price':'10'}]}"));
        auto listed = std::make_shared<Json>(Json::array());
        // Converting changes the quotation's own status and leaves the partner's list empty. The
        // outcome can thus be read from the quotation alone, with no new document to search for.
        NewQuotationPage *page = openQuotation(record, listed, [record, way](const Json &) {
            (*record)["quotestatus"] = "invoiced";
            return afterBooking(way, Json::object());
        });
        QVERIFY(page);
        page->setEditing(false);
        m_harness->find<QToolButton>(QStringLiteral("statusAction_invoice"))->click();
        testkit::openDialog<ActionConfirmDialog>()->confirmButton()->click();
        const auto converts = [this] { return arrivals(api(), QStringLiteral("/sales/orderdetail/"), "converttoinvoice"); };
        if (way == Way::Slow) {
            QVERIFY(QTest::qWaitFor([&] { return converts() == 1; }));
            // The button is looked up anew, as the status bar may have been rebuilt since the
            // first press; none at all is a valid result here.
            if (auto *button = m_harness->find<QToolButton>(QStringLiteral("statusAction_invoice")); button && button->isVisible())
                button->click();
            if (auto *again = qobject_cast<ActionConfirmDialog *>(QApplication::activeModalWidget()))
                again->confirmButton()->click();
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(converts(), 1);
            return;
        }
        letItEnd(way, [&] { return converts() == 1; });
        QVERIFY(toldAfterNoAnswer());
        QVERIFY(neverTold(QStringLiteral("Error creating invoice")));
        // Read again, the quotation is invoiced: told so, and never offered for converting again.
        QVERIFY(QTest::qWaitFor([] { return told(QStringLiteral("The connection dropped, but the quotation is invoiced: its invoice was created")); }));
        // After the quotation has been read as invoiced the button must be absent. One that was
        // merely disabled would fail this check.
        QVERIFY(!m_harness->find<QToolButton>(QStringLiteral("statusAction_invoice")));
        QCOMPARE(converts(), 1);
    }

    void duplicateInQuotationEditor_data() { addWays(); }
    void duplicateInQuotationEditor()
    {
        QFETCH(Way, way);
        auto record = std::make_shared<Json>(js("{'id':42,'quotenumber':'Q-42','quotestatus':'sent','partner':{'id':5,'partnername':'Acme'}}"));
        // The original is in the partner's list already, so the copy is recognised as the entry
        // that was not there before: 43 beside 42.
        auto listed = std::make_shared<Json>(js("[{'id':42,'quotenumber':'Q-42','quotestatus':'sent','partner':{'id':5}}]"));
        NewQuotationPage *page = openQuotation(record, listed, [listed, way](const Json &) {
            const Json copy = js("{'id':43,'quotenumber':'Q-43','quotestatus':'draft','partner':{'id':5}}");
            listed->push_back(copy);
            return afterBooking(way, Json{{"quotation", copy}});
        });
        QVERIFY(page);
        page->setEditing(false);
        // Duplicating a quotation asks no question, unlike converting one, so this click alone
        // sends the request.
        m_harness->find<QToolButton>(QStringLiteral("statusAction_duplicate"))->click();
        const auto copies = [this] { return arrivals(api(), QStringLiteral("/sales/orderdetail/"), "duplicate_order"); };
        if (way == Way::Slow) {
            QVERIFY(QTest::qWaitFor([&] { return copies() == 1; }));
            if (auto *button = page->findChild<QToolButton *>(QStringLiteral("statusAction_duplicate")); button && button->isVisible())
                button->click();
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(copies(), 1);
            return;
        }
        letItEnd(way, [&] { return copies() == 1; });
        QVERIFY(toldAfterNoAnswer());
        // The copy is the quotation the partner's list shows now and did not before: told, and opened.
        QVERIFY(told(QStringLiteral("The connection dropped, but a copy was made: #Q-43")));
        // The navigator must hold the editor's route twice, once for quotation 42 and once for the
        // copy opened above it.
        QVERIFY(QTest::qWaitFor([this] { return m_harness->navigator().routeNames().count(QStringLiteral("/sales/quotations/new")) == 2; }));
        QCOMPARE(copies(), 1);
    }

    // -- invoices ---------------------------------------------------------------------------

private:
    // The invoice host: invoice 70 of partner 5, the partner's documents as listed, and each
    // action flag's booking.
    struct InvoiceHost {
        // Copies of this struct share both values, since copying it copies the pointers. The
        // handlers and the test thus work on the same invoice and the same list.
        std::shared_ptr<Json> invoice = std::make_shared<Json>();
        std::shared_ptr<Json> listed = std::make_shared<Json>();
    };
    InvoiceHost installInvoices(Way way)
    {
        // The list gets a copy of the invoice, not a reference to it. An action that changes the
        // invoice's status has to write the list's entry too if the list is to show it, as the
        // refund does.
        InvoiceHost host;
        *host.invoice = js("{'id':70,'invoicenumber':'INV-70','invoicestatus':'open','invoicetype':'invoiceout','due_amount':'230',"
                           "'partner':{'id':5,'partnername':'Acme'},'items':[{'price':200,'quantity':1}]}");
        *host.listed = Json::array({*host.invoice});
        api().reply(QStringLiteral("/users/link/"), ScriptedReply::json(200, js(
            "{'user':{'id':1,'org_id':9},'organisation':{'name':'Tarvel Traders','currency':'ZAR'},'paymentterms':[]}")));
        api().reply(QStringLiteral("/accounting/coa"), ScriptedReply::json(200, js(
            "{'coa':[{'name':'Chart','tree':[{'id':10,'code':'4000','name':'Sales'}]}],'journals':[{'name':'Journals','tree':[{'id':1,'name':'Invoices','type':'Sale'}]}],"
            "'taxes':[{'name':'Taxes','tree':[{'id':1,'amount':15}]}]}")));
        api().handle(QStringLiteral("/invoicing/listinvoices/"), [host](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, Json{{"invoices", *host.listed}});
        });
        // The flag in the body decides what is booked. A body without one of the three is a plain
        // read and returns the invoice as the last booking left it.
        api().handle(QStringLiteral("/invoicing/getinvoice"), [host, way](const testkit::RecordedRequest &r) {
            const Json body = r.json.value_or(Json::object());
            if (body.contains("refund_invoice")) {
                (*host.invoice)["invoicestatus"] = "refunded";
                (*host.listed)[0] = *host.invoice;
                // A refund is a document of its own: a draft of type creditout for the same
                // partner. After it the list holds 70, now refunded, and 90, which is the new
                // entry to be found.
                const Json refund = js("{'id':90,'invoicenumber':'REF-90','invoicestatus':'draft','invoicetype':'creditout','partner':{'id':5}}");
                host.listed->push_back(refund);
                return afterBooking(way, Json{{"invoice", refund}});
            }
            if (body.contains("validate_invoice")) {
                (*host.invoice)["invoicestatus"] = "open";
                // Validating adds no document and the answer brings no status, just a message. The
                // page learns the new status by reading the invoice again, also when the answer
                // arrives.
                return afterBooking(way, js("{'message':'Invoice validated successfully'}"));
            }
            if (body.contains("duplicate_invoice")) {
                // The copy gets its own id and number and starts as a draft, while invoice 70
                // keeps its status. That is why duplicating can still be offered afterwards.
                const Json copy = js("{'id':71,'invoicenumber':'INV-71','invoicestatus':'draft','invoicetype':'invoiceout','partner':{'id':5}}");
                host.listed->push_back(copy);
                return afterBooking(way, Json{{"invoice", copy}});
            }
            return ScriptedReply::json(200, Json{{"invoice", *host.invoice}});
        });
        return host;
    }
    NewInvoicePage *openInvoice(const InvoiceHost &host)
    {
        // The page put in first lies below the editor. The invoice is then passed as a copy, so a
        // test that needs another status, such as the draft to be validated, has to set it in the
        // host before this call.
        m_harness->push(new QWidget, QStringLiteral("opener"));
        Json argument = Json::object();
        argument["invoice"] = *host.invoice;
        auto *page = qobject_cast<NewInvoicePage *>(m_harness->open(QStringLiteral("/invoicing/invoice/new"), QVariant::fromValue(argument)));
        if (!page || !QTest::qWaitFor([page] { return !page->isLoading(); }, 20000) || !m_harness->settle())
            return nullptr;
        return page;
    }
    static void confirmWith(const QString &reason)
    {
        auto *dialog = testkit::openDialog<ActionConfirmDialog>();
        // Some of these questions have no field for a reason; the text is then dropped, so callers
        // may pass an empty one. It is filled in before the confirming press, which ends the
        // question.
        if (dialog->reasonField())
            dialog->reasonField()->setPlainText(reason);
        dialog->confirmButton()->click();
    }
    int flagged(const char *flag) { return arrivals(api(), QStringLiteral("/invoicing/getinvoice"), flag); }
    // Counts the invoice editors on the navigator's stack. The test opens one, so 2 means that the
    // document made was opened as well.
    int editors() { return int(m_harness->navigator().routeNames().count(QStringLiteral("/invoicing/invoice/new"))); }

    // Presses the action again while the first is out; whatever the page offers then goes no further than its question.
    void pressAgainWhileOut(QWidget *page, const QString &button, const std::function<void()> &again)
    {
        // A button that is present, visible and enabled is pressed; failing that, the fallback
        // runs if one was given. It is tested first because calling an empty std::function throws.
        if (auto *b = page->findChild<QToolButton *>(button); b && b->isVisible() && b->isEnabled())
            b->click();
        else if (again)
            again();
        // A question that opens is answered in full, with a reason where it has a field for one.
        // Nothing but the page's own guard is then left to keep the second write from going out.
        if (auto *question = qobject_cast<ActionConfirmDialog *>(QApplication::activeModalWidget())) {
            if (question->reasonField())
                question->reasonField()->setPlainText(QStringLiteral("Damaged"));
            question->confirmButton()->click();
        }
    }

    // A refund or duplicate from the editor's status bar: one arrival; without an answer the
    // document made is told and opened, and the invoice read again offers what its status allows.
    void inEditor(Way way, const QString &button, const char *flag, const QString &reason, const QString &found, bool staysOffered)
    {
        // The button and the flag must belong together, such as statusAction_refund with
        // refund_invoice. The flag picks the host's branch and is also the key by which arrivals
        // are counted, so a wrong pair would leave the count at 0.
        start({registerInvoicingRoutes});
        const InvoiceHost host = installInvoices(way);
        NewInvoicePage *page = openInvoice(host);
        QVERIFY(page);
        m_harness->find<QToolButton>(button)->click();
        confirmWith(reason);
        const auto sent = [this, flag] { return flagged(flag); };
        if (way == Way::Slow) {
            QVERIFY(QTest::qWaitFor([&] { return sent() == 1; }));
            pressAgainWhileOut(page, button, {});
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(sent(), 1);
            // One editor is the invoice's own and one belongs to the document made. A third would
            // mean that the second press had led to another document.
            QCOMPARE(editors(), 2);
            return;
        }
        letItEnd(way, [&] { return sent() == 1; });
        QVERIFY(toldAfterNoAnswer());
        // The helper serves refunds and duplicates alike, so it rules out the failure messages of
        // both.
        QVERIFY(neverTold(QStringLiteral("Error refunding invoice")) && neverTold(QStringLiteral("Error duplicating invoice")));
        QVERIFY(told(found));
        QVERIFY(QTest::qWaitFor([this] { return editors() == 2; }));
        // A refunded invoice, read again, offers no refund; a duplicate may be made again.
        QVERIFY(m_harness->settle());
        // Looks in the first editor and not in the whole harness, because the new document's
        // editor is open by now and may have a button of the same name. The button's presence must
        // equal what the caller expects: false after a refund, true after a duplicate.
        QCOMPARE(page->findChild<QToolButton *>(button) != nullptr, staysOffered);
        QCOMPARE(sent(), 1);
    }

    // The same from the list's row menu, whose rows are read again.
    void fromList(Way way, const QString &value, const char *flag, const QString &reason, const QString &found)
    {
        start({registerInvoicingRoutes});
        const InvoiceHost host = installInvoices(way);
        auto *list = qobject_cast<InvoicesPage *>(m_harness->open(QStringLiteral("/invoicing/invoices")));
        QVERIFY(list && QTest::qWaitFor([list] { return !list->isLoading(); }) && m_harness->settle());
        // The row is copied before the action changes the host, so the second press works from the
        // row as the user first saw it, still with status "open".
        const Json row = *host.invoice;
        list->handleMenuAction(value, row);
        confirmWith(reason);
        const auto sent = [this, flag] { return flagged(flag); };
        if (way == Way::Slow) {
            QVERIFY(QTest::qWaitFor([&] { return sent() == 1; }));
            pressAgainWhileOut(list, QString(), [list, row, value] { list->handleMenuAction(value, row); });
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(sent(), 1);
            return;
        }
        // Counted before the request ends. The search for the new document accounts for one more
        // read, so the wait below asks for at least two more: from 3 reads, 4 would not do and 5
        // would. The second is the page refreshing its rows.
        const qsizetype listReads = api().requests(QStringLiteral("/invoicing/listinvoices/")).size();
        letItEnd(way, [&] { return sent() == 1; });
        QVERIFY(toldAfterNoAnswer());
        QVERIFY(told(found));
        // Besides the look for the document made, the list reads its rows again.
        QVERIFY(QTest::qWaitFor([&] { return api().requests(QStringLiteral("/invoicing/listinvoices/")).size() > listReads + 1; }));
        QCOMPARE(sent(), 1);
    }

private slots:
    void refundInEditor_data() { addWays(); }
    void refundInEditor()
    {
        QFETCH(Way, way);
        // The last argument is false because the host turns invoice 70 to refunded, after which
        // its editor must not offer a refund any more.
        inEditor(way, QStringLiteral("statusAction_refund"), "refund_invoice", QStringLiteral("Damaged"),
                 QStringLiteral("The connection dropped, but a refund was made: #REF-90"), false);
    }

    // A new invoice the host had given no id: its save is looked for among the invoices listed
    // afterwards, by the number sent.
    void saveNewInvoice_data() { addWays(); }
    void saveNewInvoice()
    {
        QFETCH(Way, way);
        start({registerInvoicingRoutes});
        // Called for the user and account replies that the editor needs. The returned host is not
        // kept, as this test sets handlers of its own for the invoice routes.
        installInvoices(way);
        auto listed = std::make_shared<Json>(Json::array());
        api().handle(QStringLiteral("/invoicing/listinvoices/"),
                     [listed](const testkit::RecordedRequest &) { return ScriptedReply::json(200, Json{{"invoices", *listed}}); });
        // A new invoice gets its number here but no id. The number is thus the one thing the page
        // can use to recognise its invoice in the list later.
        api().handle(QStringLiteral("/invoicing/getinvoice"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js("{'invoice':{'invoicenumber':'INV-0057','invoicetype':'invoiceout'}}"));
        });
        // The save goes to the route with the final slash and the request for a number to the one
        // without. Saves can therefore be counted by route, with no look at the bodies.
        api().handle(QStringLiteral("/invoicing/getinvoice/"), [listed, way](const testkit::RecordedRequest &) {
            const Json made = js("{'id':57,'invoicenumber':'INV-0057','invoicestatus':'draft','invoicetype':'invoiceout'}");
            listed->push_back(made);
            return afterBooking(way, Json{{"invoice", made}});
        });
        auto *page = qobject_cast<NewInvoicePage *>(m_harness->open(QStringLiteral("/invoicing/invoice/new")));
        QVERIFY(page && QTest::qWaitFor([page] { return !page->isLoading(); }, 20000) && m_harness->settle());
        auto *save = m_harness->find<QToolButton>(QStringLiteral("saveButton"));
        save->click();
        const auto saves = [this] { return int(api().requests(QStringLiteral("/invoicing/getinvoice/")).size()); };
        if (way == Way::Slow) {
            // Asks for the save directly, past the button, so the second attempt is made even if
            // the button is disabled while the first is out.
            page->requestSave();
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(saves(), 1);
            QVERIFY(told(QStringLiteral("Invoice saved successfully")));
            return;
        }
        letItEnd(way, [&] { return saves() == 1; });
        QVERIFY(toldAfterNoAnswer());
        QVERIFY(neverTold(QStringLiteral("Error saving invoice")));
        // The invoice listed now and not before, with the number sent, is this one: saved.
        QVERIFY(told(QStringLiteral("The connection dropped, but the invoice was saved: #INV-0057")));
        // The editor started without an id, so 57 shows that it has taken over the invoice found
        // in the list. Without it, a later save would have no id to name the invoice by.
        QCOMPARE(page->header().invoiceId.text(), QStringLiteral("57"));
        QVERIFY(!page->isEditing());
        QCOMPARE(saves(), 1);
    }

    // A status change: read again, the invoice's status decides what is offered.
    void validateInEditor_data() { addWays(); }
    void validateInEditor()
    {
        QFETCH(Way, way);
        start({registerInvoicingRoutes});
        const InvoiceHost host = installInvoices(way);
        // A draft whose stock has moved already: Validate asks, then sends.
        (*host.invoice)["invoicestatus"] = "draft";
        (*host.invoice)["movestock"] = true;
        NewInvoicePage *page = openInvoice(host);
        QVERIFY(page);
        m_harness->find<QToolButton>(QStringLiteral("statusAction_validate"))->click();
        confirmWith({});
        const auto sent = [this] { return flagged("validate_invoice"); };
        if (way == Way::Slow) {
            QVERIFY(QTest::qWaitFor([&] { return sent() == 1; }));
            // No fallback is given: if the button is gone or disabled, there is no second press
            // and the count stays at 1 on its own.
            pressAgainWhileOut(page, QStringLiteral("statusAction_validate"), {});
            answerLate();
            QVERIFY(m_harness->settle());
            QCOMPARE(sent(), 1);
            return;
        }
        letItEnd(way, [&] { return sent() == 1; });
        QVERIFY(toldAfterNoAnswer());
        QVERIFY(neverTold(QStringLiteral("Error validating invoice: ") + kNoAnswer));
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }));
        QVERIFY(m_harness->settle());
        // The page opened on a draft, so OPEN can only come from reading the host's "open" again.
        // The settling before this gives the status bar time to follow.
        QCOMPARE(m_harness->find<QLabel>(QStringLiteral("statusChip"))->text(), QStringLiteral("OPEN"));
        QVERIFY(!page->findChild<QToolButton *>(QStringLiteral("statusAction_validate")));
        QCOMPARE(sent(), 1);
    }

    void duplicateInEditor_data() { addWays(); }
    void duplicateInEditor()
    {
        QFETCH(Way, way);
        // No reason is given, as a copy needs none. The last argument is true because the original
        // keeps its status and so its button for another copy.
        inEditor(way, QStringLiteral("statusAction_duplicate"), "duplicate_invoice", QString(), QStringLiteral("The connection dropped, but a copy was made: #INV-71"),
                 true);
    }

    void refundFromList_data() { addWays(); }
    void refundFromList()
    {
        QFETCH(Way, way);
        fromList(way, QStringLiteral("refund"), "refund_invoice", QStringLiteral("Damaged"), QStringLiteral("The connection dropped, but a refund was made: #REF-90"));
    }

    void duplicateFromList_data() { addWays(); }
    void duplicateFromList()
    {
        QFETCH(Way, way);
        // Runs the same steps as the refund, with the other flag: the list must tell of INV-71,
        // the entry that the host adds beside invoice 70.
        fromList(way, QStringLiteral("duplicate"), "duplicate_invoice", QString(), QStringLiteral("The connection dropped, but a copy was made: #INV-71"));
    }
};

TARVEL_SCENARIOS(UnknownOutcomesTest)
#include "tst_unknown_outcomes.moc"
