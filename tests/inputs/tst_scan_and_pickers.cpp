/*
 * Drives the barcode scan, the barcode field and the date and time pickers the way a user would,
 * with a scripted scanner or the real desktop dialogs. Each dialog test starts a coroutine, finds
 * the dialog it opened, acts on it with keys or clicks and then awaits the task for its result.
 * That order matters: awaiting first would leave nobody to answer the dialog. The installed
 * scanner is shared state, which cleanup() resets between tests.
 */
#include "testkit/OpenDialog.h"
#include "testkit/Await.h"
#include "testkit/FakeBarcodeScanner.h"
#include "testkit/TestRegistry.h"
#include "platform/BarcodeScanner.h"
#include "screens/partials/BarcodeInput.h"
#include "screens/partials/DateTimePickers.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

using testkit::openDialog;

namespace {
// A caller that puts a scanned code into its field unless the scan was cancelled.
QCoro::Task<void> scanInto(QLineEdit *field)
{
    // The field pointer is held across this wait, so the field must outlive the task. The tests
    // declare it before the task for that reason.
    const QString code = co_await scanBarcode(QStringLiteral("Stop"));
    if (code != ScanCancelled)
        field->setText(code);
}
} // namespace

class ScanAndPickersTest : public QObject {
    Q_OBJECT
private slots:
    // Without this a fake scanner installed by one test would still answer in the next, and the
    // tests that expect a BarcodeScanDialog would find none.
    void cleanup() { BarcodeScanners::install(nullptr); }

    void fakeScannerAnswersScriptedCodes()
    {
        auto &fake = testkit::installFakeBarcodeScanner();
        // Answers are used up in order. The third scan finds the script empty and gets "-1", the
        // same text the barcode input test scripts as a cancelled scan, while an empty code is
        // passed on as an ordinary answer.
        fake.answers = {QStringLiteral("4006381333931"), QString()};
        QCOMPARE(testkit::await(scanBarcode()), QStringLiteral("4006381333931"));
        QCOMPARE(testkit::await(scanBarcode()), QString());
        QCOMPARE(testkit::await(scanBarcode(QStringLiteral("Stop"))), QStringLiteral("-1"));
        // The label recorded for the first two scans is the default one, as scanBarcode() was
        // called without an argument.
        QCOMPARE(fake.asked, (QStringList{"Cancel", "Cancel", "Stop"}));
    }

    void desktopDialogAnswersTheTypedCode()
    {
        QLineEdit field;
        auto task = scanInto(&field);
        auto *dialog = openDialog<BarcodeScanDialog>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Scan barcode"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Stop"));
        QTest::keyClicks(dialog->field(), QStringLiteral("ABC-123"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);  // the scanner's Enter
        testkit::await(std::move(task));
        QCOMPARE(field.text(), QStringLiteral("ABC-123"));
    }

    void cancelledScanLeavesTheCallersFieldAlone_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("cancel button") << 0;
        QTest::newRow("escape") << 1;
        // Deleting the dialog from outside must also finish the waiting task, or the await below
        // would not return.
        QTest::newRow("dialog destroyed") << 2;
    }
    void cancelledScanLeavesTheCallersFieldAlone()
    {
        QFETCH(int, how);
        QLineEdit field(QStringLiteral("before"));
        auto task = scanInto(&field);
        auto *dialog = openDialog<BarcodeScanDialog>();
        // Typed but not confirmed: if any way of closing handed this text on, the field would read
        // "999" instead of "before".
        QTest::keyClicks(dialog->field(), QStringLiteral("999"));
        if (how == 0)
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(dialog->field(), Qt::Key_Escape);
        else
            delete dialog;
        testkit::await(std::move(task));
        QCOMPARE(field.text(), QStringLiteral("before"));
    }

    void barcodeInputHandsOnEachCodeOnce()
    {
        auto &fake = testkit::installFakeBarcodeScanner();
        fake.answers = {QStringLiteral("-1"), QStringLiteral("77")};
        BarcodeInput input;
        QSignalSpy scanned(&input, &BarcodeInput::scanned);

        // Return on an empty field must not emit, otherwise the count of 1 checked below would be
        // 2.
        QTest::keyClick(input.field(), Qt::Key_Return);  // empty: nothing
        QTest::keyClicks(input.field(), QStringLiteral("12345"));
        QTest::keyClick(input.field(), Qt::Key_Return);
        QCOMPARE(scanned.size(), 1);
        QCOMPARE(scanned.at(0).at(0).toString(), QStringLiteral("12345"));
        QCOMPARE(input.field()->text(), QString());

        // The first click takes the scripted "-1" and emits nothing, the second takes "77". So two
        // scans are asked for, but the signal count goes only from 1 to 2.
        QTest::mouseClick(input.scanButton(), Qt::LeftButton);  // cancelled
        QTest::mouseClick(input.scanButton(), Qt::LeftButton);
        QTRY_COMPARE(scanned.size(), 2);
        QCOMPARE(scanned.at(1).at(0).toString(), QStringLiteral("77"));
        QCOMPARE(fake.asked.size(), 2);
    }

    void datePickerOkCancelAndRange()
    {
        auto chosen = pickDate(nullptr, QDate(2024, 3, 10), QDate(2024, 3, 1), QDate(2024, 3, 31));
        auto *dialog = openDialog<DatePickerDialog>();
        QCOMPARE(dialog->calendar()->selectedDate(), QDate(2024, 3, 10));
        QCOMPARE(dialog->calendar()->maximumDate(), QDate(2024, 3, 31));
        // The key goes to the calendar's focus proxy, the child widget that handles the keyboard.
        // One step right moves March 10 to March 11, which is what OK then returns.
        QTest::keyClick(dialog->calendar()->focusProxy(), Qt::Key_Right);  // keyboard: the next day
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(testkit::await(std::move(chosen)), std::optional<QDate>(QDate(2024, 3, 11)));

        auto cancelled = pickDate(nullptr, QDate(2024, 3, 10));
        QTest::keyClick(openDialog<DatePickerDialog>(), Qt::Key_Escape);
        // A cancelled picker answers an empty optional, so a caller can tell it from a chosen
        // date.
        QVERIFY(!testkit::await(std::move(cancelled)));

        // A starting date outside the range is brought inside it.
        auto clamped = pickDate(nullptr, QDate(2025, 1, 1), QDate(2024, 3, 1), QDate(2024, 3, 31));
        dialog = openDialog<DatePickerDialog>();
        // January 1, 2025 lies after the maximum, so the dialog starts on March 31, 2024, and
        // accepting it unchanged returns that date.
        QCOMPARE(dialog->date(), QDate(2024, 3, 31));
        dialog->accept();
        QCOMPARE(testkit::await(std::move(clamped)), std::optional<QDate>(QDate(2024, 3, 31)));
    }

    void timePickerOkAndCancel()
    {
        auto chosen = pickTime(nullptr, QTime(9, 30));
        auto *dialog = openDialog<TimePickerDialog>();
        QCOMPARE(dialog->editor()->accessibleName(), QStringLiteral("Time"));
        dialog->editor()->setTime(QTime(14, 5));
        // Return inside the editor accepts the dialog with the new time, without a click on OK.
        QTest::keyClick(dialog->editor(), Qt::Key_Return);
        QCOMPARE(testkit::await(std::move(chosen)), std::optional<QTime>(QTime(14, 5)));

        auto cancelled = pickTime(nullptr, QTime(9, 30));
        QTest::mouseClick(openDialog<TimePickerDialog>()->buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY(!testkit::await(std::move(cancelled)));
    }
};
TARVEL_TEST(ScanAndPickersTest)

#include "tst_scan_and_pickers.moc"
