// The receipt print test dialog as a user drives it: the status, the basic and the advanced
// test with their result lines and colours, and clearing them. The channel is a fake.
#include "testkit/TestRegistry.h"
#include "testkit/FakePrinterChannel.h"
#include "testkit/PageHarness.h"
#include "core/Preferences.h"
#include "screens/partials/Theme.h"
#include "screens/printing/ReceiptTestDialog.h"
#include "services/ReceiptPrinter.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {
QPushButton *testDialogButton(QWidget *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}
} // namespace

// Runs the real dialog over the real ReceiptPrinter instance, with only the channel replaced. A
// click starts a test that goes on in the event loop, so the checks right after a click see the
// running state, and the QTRY macros wait for the end before the result lines, their colours and
// the channel's calls are compared.
class ReceiptTestDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // Not owned here. It is fetched anew in init() for each test, so a test must not keep it
    // beyond its own run.
    testkit::FakePrinterChannel *m_channel = nullptr;

private slots:
    void init()
    {
        m_harness = std::make_unique<testkit::PageHarness>();
        m_channel = &testkit::installFakePrinterChannel();
        // The pauses are shared by all dialogs and not held by one, so they can be shortened
        // before a dialog exists; the tests then need milliseconds between steps.
        ReceiptTestDialog::pauses() = {20ms, 10ms};
    }

    void cleanup()
    {
        // The shortened pauses would outlast this test, so a default value is put back.
        ReceiptTestDialog::pauses() = {};
        m_harness.reset();
    }

    void basicTest()
    {
        ReceiptTestDialog dialog(ReceiptPrinter::instance());
        dialog.show();
        QTRY_COMPARE(dialog.statusText(), QStringLiteral("Cloud printing service"));

        // The late answer keeps the test running long enough for the checks straight after the
        // click; with an immediate one it might already be over.
        m_channel->delay = 50ms;
        testDialogButton(&dialog, "Basic Test")->click();
        QVERIFY(dialog.isRunning());
        QVERIFY(!testDialogButton(&dialog, "Basic Test")->isEnabled());
        QVERIFY(!testDialogButton(&dialog, "Advanced Test")->isEnabled());
        QTRY_VERIFY(!dialog.isRunning());
        QCOMPARE(dialog.results(), (QStringList{"Starting basic receipt test...", "✅ Basic test PASSED"}));
        QCOMPARE(m_channel->calls.size(), 1);
        auto *list = dialog.findChild<QListWidget *>();
        QCOMPARE(list->item(1)->foreground().color(), Theme::color(Theme::Role::Success));

        m_channel->printAnswer = false;
        testDialogButton(&dialog, "Basic Test")->click();
        QTRY_VERIFY(!dialog.isRunning());
        // Again two lines and not four: a new run starts with an empty list. The item is fetched
        // again as well, since the one from the first run is gone.
        QCOMPARE(dialog.results(), (QStringList{"Starting basic receipt test...", "❌ Basic test FAILED"}));
        QCOMPARE(list->item(1)->foreground().color(), Theme::color(Theme::Role::Error));

        testDialogButton(&dialog, "Clear Results")->click();
        QVERIFY(dialog.results().isEmpty());
    }

    // On the channel path there is no drawer: the advanced test ends with a warning.
    void advancedTest()
    {
        ReceiptTestDialog dialog(ReceiptPrinter::instance());
        dialog.show();
        testDialogButton(&dialog, "Advanced Test")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isRunning(), 10000);
        QCOMPARE(dialog.results(),
                 (QStringList{"Starting advanced receipt test...", "✅ Simple receipt test PASSED", "✅ Complex receipt test PASSED",
                              "Testing cash drawer...", "⚠️ Cash drawer not available or failed",
                              "🎉 Advanced testing completed!"}));
        // One call for the simple and one for the complex receipt; the drawer step adds none.
        QCOMPARE(m_channel->calls.size(), 2);
        // Counted from 0, the lines are start, simple, complex, drawer step, warning and end, so
        // item 4 is the warning.
        QCOMPARE(dialog.findChild<QListWidget *>()->item(4)->foreground().color(), Theme::color(Theme::Role::Warning));
        QVERIFY(testDialogButton(&dialog, "Advanced Test")->isEnabled());
    }

    // On the network path without a selected printer both receipts fail, and the status says so.
    void networkPathWithoutAPrinter()
    {
        // Set before the dialog is built, so the first status it fetches already belongs to the
        // network path.
        printing::useNativePrinters.set(true);
        ReceiptTestDialog dialog(ReceiptPrinter::instance());
        dialog.show();
        QTRY_COMPARE(dialog.statusText(), QStringLiteral("Native printers enabled, no printer selected"));
        testDialogButton(&dialog, "Basic Test")->click();
        QTRY_VERIFY(!dialog.isRunning());
        QCOMPARE(dialog.results().last(), QStringLiteral("❌ Basic test FAILED"));
        QVERIFY(m_channel->calls.isEmpty());
    }

    // Closing the dialog while a test runs drops its remaining steps.
    void closingDuringATest()
    {
        // On the heap, because the test destroys it halfway through a run; the pointer must not be
        // used after the delete.
        auto *dialog = new ReceiptTestDialog(ReceiptPrinter::instance());
        dialog->show();
        testDialogButton(dialog, "Advanced Test")->click();
        delete dialog;
        // 100 ms is well beyond the pauses of 20 and 10 ms set in init(), so a step that survived
        // the dialog would have had time to print.
        QTest::qWait(100);
        // The first receipt may or may not have gone out before the delete, so one call is
        // allowed; a second would mean that the run went on.
        QVERIFY(m_channel->calls.size() <= 1);
    }
};

TARVEL_TEST(ReceiptTestDialogTest)
#include "tst_receipt_test_dialog.moc"
