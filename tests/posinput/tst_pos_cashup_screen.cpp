// The cash-up screen as a cashier and a manager use it: the views each session state opens on,
// the start after a confirmation, counting with the variance and its colours, the forced close of
// a significant variance, a refused completion that keeps the counts, the calculator, and the
// printed summary read back from the PDF.
#include "testkit/FakeDocumentPrinter.h"
#include "testkit/JsonText.h"
#include "testkit/MoneyText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PdfText.h"
#include "testkit/PageHarness.h"
#include "TillHarness.h"
#include "testkit/TestRegistry.h"

#include "api/WriteCatalog.h"
#include "app/AppRoot.h"
#include "app/RouteRegistration.h"
#include "core/WriteOutcome.h"
#include "core/Preferences.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"
#include "screens/partials/Theme.h"
#include "screens/pos/cashup/CashUpCounting.h"
#include "screens/pos/cashup/CashUpDialogs.h"
#include "screens/pos/cashup/DenominationCalculatorDialog.h"
#include "screens/pos/cashup/PosCashupScreen.h"
#include "screens/pos/PosScreens.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using testkit::ScriptedReply;
using testkit::js;

namespace {
// The start, the completion and the restart all go to this one path, so a single handler answers
// them and cashUpBodies() collects them together; the body's "type" tells a start ("initiate")
// from a restart ("force_restart").
const QString kCashUpPath = QStringLiteral("/pointofsale/cashup");

QString summaryText(const QByteArray &pdf) { return testkit::pdfPageText(pdf); }

// Clicks a button found by its object name, after checking that it can be seen and used, since a
// click sent to a hidden or disabled button would do nothing and the test would fail later for a
// less obvious reason. QVERIFY2 returns from this helper only: the calling test is marked failed
// but runs on.
void cashUpPress(QWidget *page, const char *name)
{
    auto *b = page->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(b, name);
    QVERIFY2(b->isVisible() && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}
} // namespace

// One object runs every test, so its members carry over from one to the next unless init() sets
// them back. The fake host's handlers read these members at the moment a request arrives, which
// lets a test change an answer while a page is already open.
class PosCashupScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;
    // Read when the page asks who the user is, so a change shows only on a page opened afterwards.
    bool m_manager = true;
    QString m_status = QStringLiteral("in_progress");
    // Answers every write to the cash-up path until a test puts another reply here, so a refusal
    // has to be replaced before the second try can succeed.
    ScriptedReply m_cashUpReply = ScriptedReply::json(200, js("{}"));
    // While set, this stands in for the whole session reply and m_status has no effect.
    std::optional<ScriptedReply> m_sessionReply;  // set: the session read answers this

    // Registers the handlers on the current harness's host, so it has to run after init() has made
    // that harness. The handlers capture this and not copies of the values, which is what lets a
    // later assignment change the next answer.
    void serve()
    {
        testkit::FakeApiHost &api = m_harness->api();
        api.handle(QStringLiteral("/pointofsale/manager"), [this](const testkit::RecordedRequest &) {
            // For a cashier the key is missing, not false, so the screen has to take an absent
            // is_manager as no manager.
            return ScriptedReply::json(200, m_manager ? js("{'is_manager':true}") : js("{}"));
        });
        api.handle(QStringLiteral("/pointofsale/session"), [this](const testkit::RecordedRequest &) {
            if (m_sessionReply)
                return *m_sessionReply;
            // The amounts come as strings. total_cash is the expected cash that every variance
            // here is measured against: a count of 201.50 gives 1.50, and one of 199.99 gives
            // -0.01.
            Json session = js("{'session':{'id':12,'pos_id':'Till 1','cash_float':'150','total_sales':'1250.5',"
                              "'order_count':3,'total_cash':'200.00'}}");
            // Written in on each request, so a session that moves on at the host is seen by the
            // next read without registering the handler again.
            session["session"]["cashup_pos_status"] = m_status.toStdString();
            return ScriptedReply::json(200, session);
        });
        api.handle(QStringLiteral("/pointofsale/config"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js("{'config':{}}"));
        });
        api.handle(QStringLiteral("/pointofsale/order"), [](const testkit::RecordedRequest &) {
            // Each order tries one case of the printed summary: 7 names no payment method and is
            // printed as Cash, 8 is a draft and is left out, and 9 has a method but no time, so
            // its line ends after "Card -".
            return ScriptedReply::json(200, js("{'orders':[{'id':7,'total':'95.5','pos_status':'completed','created_at':'2024-03-05T10:00:00'},"
                                               "{'id':8,'total':12,'pos_status':'draft'},"
                                               "{'id':9,'total':'40','pos_status':'completed','payment_method':'Card'}]}"));
        });
        api.handle(kCashUpPath, [this](const testkit::RecordedRequest &) { return m_cashUpReply; });
    }

    // Builds the page through the same factory the application's routes can use, for session 12,
    // and shows it. Settling covers the first reads, yet callers still wait with QTRY_VERIFY for
    // the view or stage they need before touching it.
    PosCashupScreen *open()
    {
        QWidget *page = PosScreens::cashUpFactory()(12, js("{'id':12,'pos_id':'Till 1'}"));
        auto *screen = qobject_cast<PosCashupScreen *>(page);
        m_harness->push(page);
        m_harness->settle();
        return screen;
    }

    // Counts typed into the table: R100 × 2 and 50c × 3, 201.50 against 200 expected.
    static void count(PosCashupScreen *screen)
    {
        // Rows are addressed by position, highest value first: row 0 is R100 and row 7 is 50c. A
        // denomination added above 50c would shift row 7 and change the 201.50 that the tests
        // expect.
        DenominationCountModel *model = screen->counting()->countModel();
        QVERIFY(model->setData(model->index(0, DenominationCountModel::Count), QStringLiteral("2"), Qt::EditRole));
        QVERIFY(model->setData(model->index(7, DenominationCountModel::Count), QStringLiteral("3"), Qt::EditRole));
    }

    // Gives the JSON body of each write sent to the cash-up path so far. The body is dereferenced
    // unchecked, so every request to this path must carry JSON. The size of the list is how the
    // tests prove that a write went out once, or not at all.
    QList<Json> cashUpBodies() const
    {
        QList<Json> bodies;
        for (const testkit::RecordedRequest &r : m_harness->api().requests(kCashUpPath))
            bodies << *r.json;
        return bodies;
    }

private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one. The
    // harness comes first because serve() registers on its host, and the members go back to a
    // manager with a cash-up in progress.
    void init()
    {
        m_harness = postest::tillHarness();
        QVERIFY(m_harness->started());
        m_manager = true;
        m_status = QStringLiteral("in_progress");
        m_cashUpReply = ScriptedReply::json(200, js("{}"));
        m_sessionReply.reset();
        serve();
        // The message history is shared by all tests; a text left from an earlier one could
        // satisfy a check on lastText() before this test's own message had appeared.
        MessageBar::clearHistory();
    }
    // The harness goes before the fixture does, so no handler is left holding a pointer to members
    // that are gone.
    void cleanup() { m_harness.reset(); }

    // A count typed in its cell moves the counted cash, the variance and "Complete Cash Up" with
    // each key, before the cell is left; only digits go in.
    void countsFollowEachKeystroke()
    {
        // Only a cashier shows the button being switched off: a manager may complete with a
        // significant variance by forcing the close.
        m_manager = false;
        PosCashupScreen *screen = open();
        CashUpCounting *counting = screen->counting();
        QTRY_VERIFY(counting->isVisible());
        QTableView *table = counting->countTable();
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("R 100.00  ×"));
        table->setCurrentIndex(table->model()->index(0, DenominationCountModel::Count));
        // Opens the cell's editor, a line edit that exists as a child of the table only while the
        // cell is being edited, which is why it is looked up after this call.
        table->edit(table->currentIndex());
        auto *cell = table->findChild<QLineEdit *>();
        QVERIFY(cell);
        QCOMPARE(cell->placeholderText(), QStringLiteral("0"));
        // The editor stays open through all the checks below. 2 × 100 = 200 equals the expected
        // cash, so the variance is zero and a cashier may complete.
        QTest::keyClicks(cell, QStringLiteral("2"));
        QCOMPARE(counting->findChild<QLabel *>(QStringLiteral("countedCash"))->text(), QStringLiteral("R 200.00"));
        QCOMPARE(counting->varianceLabel()->text(), QStringLiteral("R 0.00"));
        QVERIFY(counting->completeButton()->isEnabled());
        // The "x" is dropped and the "1" lands after the "2": 21 × 100 = 2100, which is 1900 over
        // the expected 200.
        QTest::keyClicks(cell, QStringLiteral("x1"));
        QCOMPARE(cell->text(), QStringLiteral("21"));
        QCOMPARE(counting->findChild<QLabel *>(QStringLiteral("countedCash"))->text(), QStringLiteral("R 2100.00"));
        QVERIFY(!counting->completeButton()->isEnabled());  // a significant variance needs a manager
        QVERIFY(counting->approvalNote()->isVisible());
        // Back to "2", so the button must come on again and the row's own total must follow, still
        // without leaving the cell.
        QTest::keyClick(cell, Qt::Key_Backspace);
        QVERIFY(counting->completeButton()->isEnabled());
        QCOMPARE(table->model()->index(0, DenominationCountModel::Total).data().toString(), QStringLiteral("=  R 200.00"));
    }

    // A session whose cash-up was completed elsewhere: nothing was counted here, and the printed
    // summary says what the screen says, with no shortage of the whole expected cash.
    void completedElsewherePrintsWhatItShows()
    {
        m_status = QStringLiteral("completed");
        // Installed before the print button is pressed. The fake keeps each document it is given,
        // and the second part of an entry holds the PDF bytes that the summary is read from.
        testkit::FakeDocumentPrinter &printer = testkit::installFakeDocumentPrinter();
        PosCashupScreen *screen = open();
        QTRY_VERIFY(screen->stage() == pos::CashUpStage::Completed);
        cashUpPress(screen, "printSummary");
        QTRY_COMPARE(printer.printed.size(), 1);
        const QString text = summaryText(printer.printed.first().second);
        // Plain subtraction would give 0 - 200 = -200 and a shortage. With nothing counted on this
        // till, both figures have to stay at zero.
        QVERIFY2(text.contains(QLatin1String("Counted Cash: R 0.00")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Variance: R 0.00")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("SHORTAGE")), qPrintable(text));
        // The installed printer is shared beyond this test, so the fake is taken out once the
        // summary has been read.
        DocumentPrinters::install(nullptr);
    }

    // A session that could not be read is never counted nor completed: the load's error and
    // "Retry", which reads it again.
    void aSessionThatCouldNotBeReadOffersNoCounting_data()
    {
        // Each row pairs a session reply with the exact text the page must show, from a refused
        // request down to a record in which only one amount is unusable.
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << ScriptedReply::json(500, js("{'message':'Database down'}"))
                                 << QStringLiteral("Error loading session data: Exception: Database down");
        QTest::newRow("a list for the session") << ScriptedReply::json(200, js("{'session':[12,'Till 1']}"))
                                                << QStringLiteral("Error loading session data: Exception: Unexpected reply from the server");
        // The request itself succeeded here, so a 200 status alone must not let the page go on to
        // counting.
        QTest::newRow("no session in the reply") << ScriptedReply::json(200, js("{'status':'ok'}"))
                                                 << QStringLiteral("Error loading session data: The session's figures could not be read");
        // Every plain key gone: no session of this till, nor figures, only what it nests.
        QTest::newRow("a session without its keys") << ScriptedReply::json(200, js("{'session':{'orders':[]}}"))
                                                     << QStringLiteral("Error loading session data: Exception: The session's record could not be read");
        // The id and the status are sound, so the record reads as a session and only total_cash,
        // an object in place of an amount, is unusable. The message therefore differs from the
        // load errors above.
        QTest::newRow("figures that are no amounts")
            << ScriptedReply::json(200, js("{'session':{'id':12,'cashup_pos_status':'in_progress','total_cash':{'x':1}}}"))
            << QStringLiteral("The session's figures could not be read: the cash cannot be counted against them");
    }
    void aSessionThatCouldNotBeReadOffersNoCounting()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, shown);
        // Has to be set before the page is opened, because it is the first read that must go
        // wrong.
        m_sessionReply = reply;
        PosCashupScreen *screen = open();
        auto *error = screen->findChild<QLabel *>(QStringLiteral("loadError"));
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), shown);
        // Neither way forward may be offered: no counting against unknown figures, no start and no
        // completion.
        QVERIFY(!screen->counting()->isVisible());
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("startCashUp"))->isVisible());
        QVERIFY(!screen->counting()->completeButton()->isVisible());
        // Cleared before "Retry" is pressed, so that the new read gets the normal session in
        // progress. Counting can appear only if the button really asks the host again.
        m_sessionReply.reset();
        cashUpPress(screen, "retryButton");
        QTRY_VERIFY(screen->counting()->isVisible());
        QVERIFY(screen->counting()->completeButton()->isVisible());
    }

    // Follows one cash-up through two tries: a count 1.50 over, a forced close that the host
    // refuses, the same count sent again and accepted, then the printed summary. The counts are
    // typed once, so the second try and the PDF both depend on the refusal leaving them alone.
    void managerForcesCloseAfterARefusalThatKeptTheCounts()
    {
        testkit::FakeDocumentPrinter &printer = testkit::installFakeDocumentPrinter();
        PosCashupScreen *screen = open();
        QVERIFY(screen->isManager());
        CashUpCounting *counting = screen->counting();
        QTRY_VERIFY(counting->isVisible());
        count(screen);
        // 201.50 counted less 200.00 expected. The warning colour goes with this size of variance;
        // one cent off is shown in the success colour in the cashier's test.
        QCOMPARE(counting->varianceLabel()->text(), QStringLiteral("R 1.50"));
        QVERIFY(counting->varianceLabel()->styleSheet().contains(Theme::css(Theme::Role::Warning)));
        QCOMPARE(counting->findChild<QLabel *>(QStringLiteral("varianceBox"))->text(), QStringLiteral("Cash Overage Detected: R 1.50"));

        // The refusal is in place before the click, but nothing is sent yet: for a significant
        // variance the button first opens the dialog, and the write goes out from its force-close
        // button.
        m_cashUpReply = ScriptedReply::json(400, js("{'message':'Session is locked'}"));
        cashUpPress(counting, "completeCashUp");
        auto *dialog = testkit::openDialog<VarianceDialog>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Cash Overage Detected"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("varianceText"))->text(), QStringLiteral("The cash count is over by R 1.50. "));
        QTest::mouseClick(dialog->forceCloseButton(), Qt::LeftButton);
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Session is locked"));
        // A refused write must leave the stage and the counted 201.50 as they were, or the cashier
        // would have to count the drawer again.
        QVERIFY(screen->stage() == pos::CashUpStage::InProgress);
        QCOMPARE(counting->findChild<QLabel *>(QStringLiteral("countedCash"))->text(), QStringLiteral("R 201.50"));
        // Waited for, as the button may come back a moment after the message does.
        QTRY_VERIFY(counting->completeButton()->isEnabled());

        m_cashUpReply = ScriptedReply::json(200, js("{}"));
        cashUpPress(counting, "completeCashUp");
        QTest::mouseClick(testkit::openDialog<VarianceDialog>()->forceCloseButton(), Qt::LeftButton);
        // The session handler still says "in_progress", so this stage can only come from the
        // answer to the write.
        QTRY_VERIFY(screen->stage() == pos::CashUpStage::Completed);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Cash up completed successfully"));
        const QList<Json> bodies = cashUpBodies();
        // One refused and one accepted. A third body would mean that a try had been sent twice.
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(bodies.last()["force_close"], Json(true));
        // Compared as text, so the variance has to be the bare number 1.5, with no quotes and no
        // tail of binary fractions.
        QCOMPARE(json::dump(bodies.last()["variance"]), QByteArray("1.5"));
        // The id is sent as a string; a numeric 17 would not compare equal.
        QCOMPARE(bodies.last()["org_id"], Json("17"));

        cashUpPress(screen, "printSummary");
        QTRY_COMPARE(printer.printed.size(), 1);
        const QString text = summaryText(printer.printed.first().second);
        // Only denominations that were counted get a line, each with its product, such as 3 × 0.50
        // = 1.50.
        for (const char *expected : {"CASH UP SUMMARY", "Session: 12", "Opening Float: R 150.00", "Expected Cash: R 200.00",
                                     "R 100.00 x 2 = R 200.00", "R 0.50 x 3 = R 1.50", "Variance: R 1.50", "OVERAGE DETECTED",
                                     "Order #7", "R 95.50", "Cash - 2024-03-05T10:00:00", "Order #9", "Card -"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
        // Left out in turn: a denomination with no count, the draft order, and the adjustments
        // section, as no money was put in or taken out.
        for (const char *absent : {"R 50.00 x", "Order #8", "ADJUSTMENTS"})
            QVERIFY2(!text.contains(QLatin1String(absent)), qPrintable(text));
        DocumentPrinters::install(nullptr);
    }

    // Money put in is held in a box tinted green as money taken out is tinted red, in the light
    // theme and the dark one alike, never on the card's white.
    void moneyPutInIsTintedInEitherTheme()
    {
        m_harness->navigator();  // the root window, whose theme the screen is built in
        for (const bool dark : {false, true}) {
            QVERIFY(m_harness->root());
            // The theme is changed before open(), so that the screen is built in it.
            m_harness->root()->updateThemeMode(dark);
            PosCashupScreen *screen = open();
            CashUpCounting *counting = screen->counting();
            QTRY_VERIFY(counting->isVisible());
            cashUpPress(counting, "putMoneyIn");
            auto *dialog = testkit::openDialog<MoneyAdjustmentDialog>();
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("amount")), QStringLiteral("20"));
            QTest::keyClicks(dialog->findChild<QPlainTextEdit *>(QStringLiteral("memo")), QStringLiteral("Change from the safe"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("add")), Qt::LeftButton);
            auto *box = counting->findChild<QLabel *>(QStringLiteral("moneyInBox"));
            QTRY_VERIFY(box->isVisible());
            QCOMPARE(box->text(), QStringLiteral("Money In: R 20.00\nReason: Change from the safe"));
            // Takes the pixels as painted, so a style that is set but never drawn would not pass.
            const QImage shown = box->grab().toImage();
            // Inside the border, above the text: the box's own fill.
            QCOMPARE(shown.pixelColor(shown.width() / 2, 4), Theme::color(Theme::Role::SuccessSurface, dark));
            // Guards the check above: were the two colours equal, a box left in the card's colour
            // would pass it too.
            QVERIFY(Theme::color(Theme::Role::SuccessSurface, dark) != Theme::color(Theme::Role::Card, dark));
            // Each round starts without the previous page, whose box was painted in the other
            // theme.
            m_harness->navigator().pop();
            m_harness->settle();
        }
        // The loop ends in the dark theme, so the light one is put back.
        m_harness->root()->updateThemeMode(false);
    }

    // A cashier who is not a manager completes only a count without a variance.
    void cashierNeedsAManagerForAVariance()
    {
        m_manager = false;
        PosCashupScreen *screen = open();
        CashUpCounting *counting = screen->counting();
        QTRY_VERIFY(counting->isVisible());
        QVERIFY(!counting->findChild<QPushButton *>(QStringLiteral("putMoneyIn"))->isVisible());
        counting->findChild<QRadioButton *>(QStringLiteral("enterTotalAmount"))->click();
        // 203.20 - 200 = 3.20, enough to need a manager.
        QTest::keyClicks(counting->manualField(), QStringLiteral("203.20"));
        QVERIFY(!counting->completeButton()->isEnabled());
        QVERIFY(counting->approvalNote()->isVisible());
        // Typed keys are added to what the field holds, so it has to be emptied first.
        counting->manualField()->clear();
        // 199.99 - 200 = -0.01. A difference this small counts as no significant variance, so a
        // cashier may complete with it.
        QTest::keyClicks(counting->manualField(), QStringLiteral("199.99"));  // a cent short: green
        QVERIFY(counting->varianceLabel()->styleSheet().contains(Theme::css(Theme::Role::Success)));
        QCOMPARE(counting->varianceLabel()->text(), QStringLiteral("R -0.01"));
        QVERIFY(counting->completeButton()->isEnabled());
        QVERIFY(!counting->approvalNote()->isVisible());
        // No dialog is answered here: without a significant variance the completion goes straight
        // out, with force_close false.
        cashUpPress(counting, "completeCashUp");
        QTRY_VERIFY(screen->stage() == pos::CashUpStage::Completed);
        const Json body = cashUpBodies().first();
        QCOMPARE(body["force_close"], Json(false));
        QCOMPARE(body["use_manual_amount"], Json(true));
        QCOMPARE(json::dump(body["counted_cash"]), QByteArray("199.99"));
        // All ten denominations are sent even when the total was typed and none of them was
        // counted.
        QCOMPARE(body["denominations"].size(), size_t(10));
    }

    // A typed total below zero or written as an exponent is refused, even for a manager, who
    // could otherwise force the close with negative cash.
    void aTypedTotalThatIsNoAmountCompletesForNobody()
    {
        PosCashupScreen *screen = open();
        QVERIFY(screen->isManager());
        CashUpCounting *counting = screen->counting();
        QTRY_VERIFY(counting->isVisible());
        counting->findChild<QRadioButton *>(QStringLiteral("enterTotalAmount"))->click();
        // The field takes these characters, so the refusal rests on the disabled button and the
        // note. For a manager the note speaks of the number, not of an approval.
        for (const char *typed : {"-450.25", "1e3"}) {
            counting->manualField()->clear();
            QTest::keyClicks(counting->manualField(), QLatin1String(typed));
            QVERIFY2(!counting->completeButton()->isEnabled(), typed);
            QVERIFY(counting->approvalNote()->isVisible());
            QCOMPARE(counting->approvalNote()->text(), QStringLiteral("Please enter a valid number"));
        }
        counting->manualField()->clear();
        // A proper amount lifts the refusal at once, so nothing of the earlier bad text lingers.
        QTest::keyClicks(counting->manualField(), QStringLiteral("200"));
        QVERIFY(counting->completeButton()->isEnabled());
        QVERIFY(cashUpBodies().isEmpty());
    }

    // Not started: a cashier sees why not; a manager starts after confirming.
    void startNeedsAManagerAndAConfirmation()
    {
        m_status = QStringLiteral("open");
        m_manager = false;
        PosCashupScreen *screen = open();
        QTRY_VERIFY(screen->findChild<QLabel *>(QStringLiteral("managerNotice"))->isVisible());
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("startCashUp"))->isVisible());
        // The first page has already read the user as a cashier, so a new one is opened for the
        // manager.
        m_harness->navigator().pop();

        m_manager = true;
        // The host may answer a start with success although a cash-up is already running. The
        // screen tells this apart by the message and says that it continues.
        m_cashUpReply = ScriptedReply::json(200, js("{'message':'Cash up already in progress'}"));
        screen = open();
        QTRY_VERIFY(screen->findChild<QPushButton *>(QStringLiteral("startCashUp"))->isVisible());
        cashUpPress(screen, "startCashUp");
        auto *box = testkit::openDialog<QMessageBox>();
        QCOMPARE(box->windowTitle(), QStringLiteral("Start Cash Up"));
        QVERIFY(testkit::pressButton(box, QStringLiteral("Cancel")));
        // Gives a request wrongly sent on Cancel time to reach the host; checked at once, the
        // empty list would prove nothing.
        QTest::qWait(50);
        QVERIFY(cashUpBodies().isEmpty());
        cashUpPress(screen, "startCashUp");
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Confirm")));
        // The session handler still answers "open", so the move to counting follows from the
        // write's own answer.
        QTRY_VERIFY(screen->stage() == pos::CashUpStage::InProgress);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Continuing existing cash up"));
        QCOMPARE(cashUpBodies().size(), 1);
        QCOMPARE(cashUpBodies().first()["type"], Json("initiate"));
        QTRY_VERIFY(screen->counting()->isVisible());
    }

    // The calculator counts from zero and writes its total into the typed amount.
    void calculatorFillsTheTypedAmount()
    {
        PosCashupScreen *screen = open();
        CashUpCounting *counting = screen->counting();
        QTRY_VERIFY(counting->isVisible());
        counting->findChild<QRadioButton *>(QStringLiteral("enterTotalAmount"))->click();
        cashUpPress(counting, "calc");
        auto *dialog = testkit::openDialog<DenominationCalculatorDialog>();
        // Its content keeps its size, 400 by 500; the rows scroll inside it.
        QCOMPARE(dialog->useButton()->parentWidget()->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly)->size(),
                 QSize(400, 500));
        // With nothing counted there is no total to use, and a count at zero cannot be lowered.
        QVERIFY(!dialog->useButton()->isEnabled());
        QVERIFY(!dialog->lessButton(0)->isEnabled());
        // The calculator's row 0 is the smallest coin, the reverse of the counting table, where
        // row 0 is R100.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(dialog->moreButton(0), Qt::LeftButton);  // three 10c coins
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("calculatorTotal"))->text(), QStringLiteral("R 0.30"));
        QVERIFY(dialog->clearButton()->isVisible());
        QTest::mouseClick(dialog->useButton(), Qt::LeftButton);
        // The total arrives as a plain "0.30" without the currency sign, as a user would type it,
        // and the counted cash follows just as it does for keys.
        QTRY_COMPARE(counting->manualField()->text(), QStringLiteral("0.30"));
        QCOMPARE(counting->findChild<QLabel *>(QStringLiteral("countedCash"))->text(), QStringLiteral("R 0.30"));
    }

    // A restart asks first, goes out once and counts again from nothing.
    void managerRestartsFromNothing()
    {
        PosCashupScreen *screen = open();
        QTRY_VERIFY(screen->counting()->isVisible());
        // Puts 201.50 in first, so that there is something for the restart to clear.
        count(screen);
        cashUpPress(screen, "restartCashUp");
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Confirm")));
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Cash up restarted successfully"));
        QCOMPARE(cashUpBodies().size(), 1);
        QCOMPARE(cashUpBodies().first()["type"], Json("force_restart"));
        // Both the cash-up's own figure and the label are checked, since either could keep the old
        // count while the other is reset.
        QCOMPARE(screen->cashUp().countedCash(), Money());
        QCOMPARE(screen->counting()->findChild<QLabel *>(QStringLiteral("countedCash"))->text(), QStringLiteral("R 0.00"));
    }

    // A completion whose answer never came is sent once; the session shows it was not taken, which
    // is told in the words of an unknown outcome, never as an error of the completion.
    void droppedCompletionIsCheckedBeforeAnotherTry()
    {
        m_harness->api().setKeepAlive(true);
        // No answer means that the page cannot know whether the host took the write, so it reads
        // the session to find out. m_status stays "in_progress", which shows that the write was
        // not taken.
        m_cashUpReply = ScriptedReply::dropped();
        PosCashupScreen *screen = open();
        QTRY_VERIFY(screen->counting()->isVisible());
        screen->counting()->findChild<QRadioButton *>(QStringLiteral("enterTotalAmount"))->click();
        QTest::keyClicks(screen->counting()->manualField(), QStringLiteral("200"));
        cashUpPress(screen->counting(), "completeCashUp");
        QTRY_COMPARE(MessageBar::lastText(), outcome::notDoneText());
        // Looks through every message shown since init(), so an error that was quickly replaced by
        // another text fails too.
        QVERIFY(MessageBar::history().filter(QStringLiteral("Error")).isEmpty());
        QCOMPARE(cashUpBodies().size(), 1);
        QVERIFY(screen->stage() == pos::CashUpStage::InProgress);
        m_harness->api().setKeepAlive(false);
    }

    // A completion whose look could not be made, and the cash-up opened again once the host shows
    // the session complete: the page settles it by its look, never showing "Cash Up Complete!"
    // beside "could not be read … Check again".
    void aCompletionNotKnownIsSettledWhenTheSessionShowsItComplete()
    {
        m_harness->api().setKeepAlive(true);
        m_cashUpReply = ScriptedReply::dropped();
        // A guarded pointer, which turns null if its page is destroyed; it is pointed at the
        // second page further down.
        QPointer<PosCashupScreen> screen = open();
        QTRY_VERIFY(screen->counting()->isVisible());
        screen->counting()->findChild<QRadioButton *>(QStringLiteral("enterTotalAmount"))->click();
        QTest::keyClicks(screen->counting()->manualField(), QStringLiteral("200"));
        // Set after the page has loaded and before the completion is sent, so that only the look
        // after the dropped write fails. Any earlier, the page would open on its load error.
        m_sessionReply = ScriptedReply::json(500, js("{}"));
        cashUpPress(screen->counting(), "completeCashUp");
        QTRY_COMPARE(MessageBar::lastText(), outcome::lookFailedText());
        // The open question is kept under the session's id, outside the page, which is how a
        // second page for session 12 can find it and settle it.
        QVERIFY(CheckedWrites::isUnresolved(api::declared::completeCashUp, QStringLiteral("session:12")));

        // The cash-up opened again (over the first, as from the sessions list).
        m_sessionReply.reset();
        m_status = QStringLiteral("completed");
        screen = open();
        QTRY_VERIFY(screen->stage() == pos::CashUpStage::Completed);
        // Waited for apart from the stage: the page has to clear the stored question as well as
        // show the session complete.
        QTRY_VERIFY(!CheckedWrites::isUnresolved(api::declared::completeCashUp, QStringLiteral("session:12")));
        // Such views may exist on the page, as long as none of them can be seen.
        for (WriteCheckView *view : screen->findChildren<WriteCheckView *>())
            QVERIFY(!view->isVisible());
        m_harness->api().setKeepAlive(false);
        // Still only the first write: the question was settled by reading the session, not by
        // sending the completion again.
        QCOMPARE(cashUpBodies().size(), 1);
    }
};

// The .moc file is included after this because a class with Q_OBJECT declared in a .cpp file needs
// its generated code in the same translation unit.
TARVEL_TEST(PosCashupScreenTest)
#include "tst_pos_cashup_screen.moc"
