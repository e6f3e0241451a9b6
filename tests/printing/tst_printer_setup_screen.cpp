// The network printer set-up screen as a user drives it: what it shows with nothing stored and
// with a stored selection, the settings it stores, a scan on a loopback-only network, adding,
// testing and removing printers through its dialogs, and clearing everything.
#include "testkit/TestRegistry.h"
#include "testkit/FakePrinterNetwork.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TcpSink.h"
#include "testkit/EscPosDecoder.h"
#include "core/Preferences.h"
#include "core/printing/PrinterConfigStore.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/MessageBar.h"
#include "screens/printing/AddNativePrinterDialog.h"
#include "screens/printing/NativePrinterSetupScreen.h"
#include "screens/printing/PrinterRows.h"
#include "screens/printing/ScanProgress.h"
#include "services/NativePrinterService.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressBar>
#include <QTest>

using namespace std::chrono_literals;

namespace {
NativePrinterDevice setupPrinter(const QString &name, quint16 port)
{
    NativePrinterDevice p;
    p.id = QStringLiteral("127.0.0.1_%1").arg(port);
    p.name = name;
    p.address = QStringLiteral("127.0.0.1");
    p.port = port;
    p.status = NativePrinterStatus::available;
    p.model = QStringLiteral("ESC/POS Compatible");
    p.lastSeen = QDateTime::currentDateTime();
    return p;
}

// Chooses an entry as a user would. Setting the index from code does not send QComboBox's
// activated signal, so it is emitted by hand for whatever listens to it. A text that is not in the
// box gives index -1, and the compare that follows in the test then fails.
void chooseIn(ChoiceBox *box, const QString &text)
{
    const int index = box->findText(text);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Clicks the first button whose text matches exactly. A missing button is recorded as a failure,
// but QFAIL returns from this helper only, so the calling test goes on to its next line.
void clickDialogButton(QWidget *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == text) {
            // The return straight after matters: the click may close the dialog, and the loop must
            // not go on to its other buttons.
            button->click();
            return;
        }
    QFAIL(qPrintable("no button " + text));
}
} // namespace

// Each test gets its own page harness and fake network, opens the real screen on it, and checks
// the outcome in three places: the widgets, the last message shown and the stored preferences.
class PrinterSetupScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    std::unique_ptr<testkit::InstalledPrinterNetwork> m_network;

    // Puts a new screen on the harness. Tests that need stored printers or settings must write
    // them before this call, so that the screen finds them as it opens.
    NativePrinterSetupScreen *open()
    {
        return qobject_cast<NativePrinterSetupScreen *>(m_harness->push(new NativePrinterSetupScreen, "setup"));
    }
    // Reads the settings from the preference itself and not from the screen, so it proves that
    // they were written. An unset key or text that does not parse gives a null Json.
    Json stored() const
    {
        return json::parse(printing::configKey.get().toUtf8()).value_or(Json());
    }
    // Writes printers and selection through a store of its own, in the format the application
    // uses. It saves no configuration; a test that needs one sets configKey itself.
    void store(const QList<NativePrinterDevice> &printers, std::optional<NativePrinterDevice> selected)
    {
        PrinterConfigStore store;
        store.discovered = printers;
        store.selected = selected;
        store.saveDiscovered();
        store.saveSelected();
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.size = QSize(900, 800);
        m_harness = std::make_unique<testkit::PageHarness>(options);
        QVERIFY(m_harness->started());
        m_network = std::make_unique<testkit::InstalledPrinterNetwork>();
        // The message history outlives a test. Left in place, an old "Test print successful!"
        // could end a later wait before anything had happened.
        MessageBar::clearHistory();
    }

    void cleanup()
    {
        // The harness goes first, so that the screens are taken down while the fake network they
        // use is still in place. This is the reverse of the order in init().
        m_harness.reset();
        m_network.reset();
    }

    void nothingStored()
    {
        NativePrinterSetupScreen *screen = open();
        QCOMPARE(screen->statusTitle(), QStringLiteral("No Printer Selected"));
        QCOMPARE(screen->printerRows()->count(), 0);
        // With no printers the list is hidden altogether, and the label further down tells the
        // user how to find some.
        QVERIFY(!screen->printerRows()->isVisible());
        QCOMPARE(screen->paperSizeBox()->currentText(), QStringLiteral("80mm"));
        QVERIFY(screen->autoCutSwitch()->isChecked());
        QVERIFY(screen->partialCutRow()->isVisible());  // shown while auto cut is on
        QVERIFY(!screen->partialCutSwitch()->isChecked());
        QVERIFY(screen->drawerSwitch()->isChecked());
        QVERIFY(screen->drawerTestButton()->isVisible());
        QCOMPARE(screen->encodingBox()->currentText(), QStringLiteral("utf8"));
        // findChildren also returns hidden labels, so only visible ones are collected; otherwise a
        // text the user cannot see would satisfy the checks.
        QStringList texts;
        for (QLabel *label : screen->findChildren<QLabel *>())
            if (label->isVisible())
                texts << label->text();
        QVERIFY(texts.contains("Discovered Printers (0)"));
        QVERIFY(texts.contains("Use \"Scan Network\" or \"Add Manual\" to find printers"));

        // The drawer test needs a chosen printer and sends nothing without one.
        screen->drawerTestButton()->click();
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Please select a printer first"));
    }

    // No save button is involved: the preference is read back straight after every change.
    void settingsAreStoredAtOnce()
    {
        NativePrinterSetupScreen *screen = open();
        chooseIn(screen->paperSizeBox(), "58mm");
        QCOMPARE(json::str(stored(), "paper_size"), QStringLiteral("58mm"));
        // One choice writes two keys, because the width in characters follows the paper size: 58mm
        // gives 32 and 80mm gives 48.
        QCOMPARE(json::at(stored(), "paper_width"), Json(32));
        chooseIn(screen->paperSizeBox(), "80mm");
        QCOMPARE(json::at(stored(), "paper_width"), Json(48));

        // Partial cut is switched on before auto cut goes off, so that there is a true value to
        // lose when its row is hidden.
        screen->partialCutSwitch()->click();
        QCOMPARE(json::at(stored(), "partial_cut"), Json(true));
        screen->autoCutSwitch()->click();
        QVERIFY(!screen->partialCutRow()->isVisible());
        QCOMPARE(json::at(stored(), "auto_cut"), Json(false));
        QCOMPARE(json::at(stored(), "partial_cut"), Json(true));  // kept while hidden

        screen->drawerSwitch()->click();
        QVERIFY(!screen->drawerTestButton()->isVisible());
        chooseIn(screen->encodingBox(), "latin1");
        QCOMPARE(json::str(stored(), "character_encoding"), QStringLiteral("latin1"));
    }

    // A scan on a network where one host answers: the first printer found is chosen.
    void scanSelectsTheFirstPrinterFound()
    {
        testkit::TcpSink printer;
        m_network->ownAddresses = {"192.168.3.1"};
        m_network->addPrinter("192.168.3.20", 9100, printer.port());
        NativePrinterSetupScreen *screen = open();
        screen->scanButton()->click();
        // Checked before the event loop runs again: the button must be disabled within the click
        // itself, or a quick second click could start another scan.
        QVERIFY(!screen->scanButton()->isEnabled());
        QCOMPARE(screen->scanButton()->text(), QStringLiteral("Scanning..."));
        // The scan runs in the event loop, so the test has to keep it turning. The 30 seconds are
        // a limit, and the wait ends as soon as the scan does.
        QVERIFY(QTest::qWaitFor([screen] { return !screen->isScanning(); }, 30000));
        QVERIFY(screen->scanButton()->isEnabled());
        QCOMPARE(screen->scanStatus(), QStringLiteral("Scan complete. Found 1 printer(s)"));
        QCOMPARE(screen->printerRows()->count(), 1);
        QCOMPARE(screen->statusTitle(), QStringLiteral("Printer Ready"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Selected printer: Network Printer (192.168.3.20:9100)"));
        QCOMPARE(screen->printerRows()->selectedId(), QStringLiteral("192.168.3.20_9100"));
        // The selection has to reach the shared service as well as the screen, since other code
        // asks the service for the printer.
        QCOMPARE(NativePrinterService::instance().selectedPrinter()->id, QStringLiteral("192.168.3.20_9100"));
    }

    // A scan can take minutes on a busy subnet: the screen shows how many addresses were tried and
    // how many printers answered, and "Cancel Scan" ends it, keeping what it found.
    void aScanShowsItsProgressAndCancels()
    {
        testkit::TcpSink printer;
        testkit::SilentPort silent;
        m_network->ownAddresses = {"192.168.3.1"};
        m_network->addPrinter("192.168.3.2", 9100, printer.port());
        // The other addresses lead to the silent port, which keeps the scan running long enough to
        // be cancelled halfway. The service must have this network before the scan starts.
        NativePrinterService::instance().setDiscoveryNetwork(m_network->silentSubnet(silent.port()));
        NativePrinterSetupScreen *screen = open();
        QTest::mouseClick(screen->scanButton(), Qt::LeftButton);
        auto *progress = screen->findChild<ScanProgress *>();
        QVERIFY(progress->isVisible());
        // Waits until the scan is under way. The printer sits at .2, low in the range, so it is
        // already counted by the time ten addresses are done.
        QTRY_VERIFY(progress->bar()->value() >= 10);
        // A subnet of this size has 254 host addresses, and the machine's own, .1, is left out:
        // 254 - 1 = 253.
        QCOMPARE(progress->bar()->maximum(), 253);
        QVERIFY2(progress->countText()->text().contains(QStringLiteral(" of 253 addresses, 1 printer(s) found")),
                 qPrintable(progress->countText()->text()));
        QTest::mouseClick(progress->stopButton(), Qt::LeftButton);
        // Cancelling does not end the scan within the click; probes already under way may still
        // have to finish, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isScanning(), 30000);
        QVERIFY(!progress->isVisible());
        QCOMPARE(screen->scanStatus(), QStringLiteral("Scan cancelled. Found 1 printer(s)"));
        // Fewer than 253 probes show that the scan really stopped early and did not just change
        // its closing text.
        QVERIFY(m_network->probedAddresses().size() < 253);
        QCOMPARE(screen->printerRows()->count(), 1);
    }

    // With a stored selection the row is marked; a test page goes to the row's printer; removing
    // the selected printer asks first and leaves none selected.
    void rowsTestAndRemove()
    {
        testkit::TcpSink counter;
        // Bar's port refuses connections and Till's leads to the sink, so the result of each test
        // print tells which printer was contacted.
        const NativePrinterDevice bar = setupPrinter("Bar", testkit::refusingPort());
        const NativePrinterDevice till = setupPrinter("Till", counter.port());
        store({bar, till}, till);
        NativePrinterSetupScreen *screen = open();
        PrinterRows *rows = screen->printerRows();
        QCOMPARE(rows->count(), 2);
        // Rows keep the stored order, so Bar is row 0 and Till, the selected one, is row 1. The
        // row numbers below rely on this.
        QCOMPARE(rows->selectedId(), till.id);
        QCOMPARE(rows->lookAt(1).subtitle, QStringLiteral("NETWORK - 127.0.0.1:%1").arg(counter.port()));
        QCOMPARE(rows->lookAt(1).status, QStringLiteral("AVAILABLE"));

        // A row's actions are found by position: the first number is the row, the second the
        // action, 0 for the test page and 1 for removal. The click therefore goes to the viewport
        // at the centre of that area.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->actionArea(1, 0).center());
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == "Test print successful!"; }, 10000));
        // The page is complete only once the sender has closed the connection, so the bytes must
        // not be read before then.
        QVERIFY(counter.waitForClosed(1));
        QCOMPARE(testkit::printedLines(counter.received().first()).first(), QStringLiteral("PRINTER TEST"));
        // Till is still the selected printer here, so a failure proves that the test went to Bar's
        // own address and not to the selection.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->actionArea(0, 0).center());
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == "Test print failed"; }, 10000));

        // Removing asks first; Cancel keeps the printer.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->actionArea(1, 1).center());
        // The click returns while the question is still open, which lets the test find the dialog
        // and answer it.
        auto *question = testkit::openDialog<QMessageBox>();
        QCOMPARE(question->windowTitle(), QStringLiteral("Remove Printer"));
        QCOMPARE(question->text(), QStringLiteral("Are you sure you want to remove \"Till\"?"));
        clickDialogButton(question, "Cancel");
        QCOMPARE(rows->count(), 2);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->actionArea(1, 1).center());
        clickDialogButton(testkit::openDialog<QMessageBox>(), "Remove");
        QCOMPARE(rows->count(), 1);
        QCOMPARE(screen->statusTitle(), QStringLiteral("No Printer Selected"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Removed printer: Till"));
        // The key is removed, not stored empty, so the next start finds no selection. The
        // remaining printer is not chosen in its place.
        QVERIFY(!printing::selectedKey.isSet());

        // A click on the row chooses it.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center());
        QCOMPARE(screen->statusTitle(), QStringLiteral("Printer Ready"));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Selected printer: Bar"));
    }

    void addingByHand()
    {
        testkit::TcpSink printer;
        NativePrinterSetupScreen *screen = open();
        screen->addButton()->click();
        auto *dialog = testkit::openDialog<AddNativePrinterDialog>();
        QCOMPARE(dialog->addressLabel(), QStringLiteral("IP Address *"));
        // Submitting the empty form must report both missing fields at once and leave the dialog
        // open for the user to fill them in.
        clickDialogButton(dialog, "Add Printer");
        QVERIFY(dialog->isVisible());  // both fields are required
        QStringList errors;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->isVisible() && label->text().startsWith("Please"))
                errors << label->text();
        QCOMPARE(errors, (QStringList{"Please enter printer name", "Please enter address"}));

        QTest::keyClicks(dialog->nameField(), "Front till");
        QTest::keyClicks(dialog->addressField(), "127.0.0.1");
        // setText replaces whatever the field holds, where typed keys would be added to it.
        dialog->portField()->setText(QString::number(printer.port()));
        clickDialogButton(dialog, "Add Printer");
        // A network printer gets a test page as it is added.
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == "Added printer: Front till"; }, 10000));
        // The message tells that the printer was added; the closed connection tells that its test
        // page was sent in full.
        QVERIFY(printer.waitForClosed(1));
        QCOMPARE(screen->printerRows()->count(), 1);
        // The status comes from the test page: it got through, so the printer counts as available.
        QCOMPARE(screen->printers().first().status, NativePrinterStatus::available);
        QCOMPARE(screen->printers().first().model, QStringLiteral("Manual Entry"));

        // A USB printer: no port, no test page, and the address typed stays when the kind changes.
        screen->addButton()->click();
        dialog = testkit::openDialog<AddNativePrinterDialog>();
        QTest::keyClicks(dialog->nameField(), "Label printer");
        // The address is typed before the kind is changed, so that the check below can show that
        // it survives the change.
        QTest::keyClicks(dialog->addressField(), "/dev/usb/lp0");
        chooseIn(dialog->typeBox(), "USB");
        QCOMPARE(dialog->addressLabel(), QStringLiteral("Device Path *"));
        QVERIFY(!dialog->portField()->isVisible());
        QCOMPARE(dialog->addressField()->text(), QStringLiteral("/dev/usb/lp0"));
        clickDialogButton(dialog, "Add Printer");
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == "Added printer: Label printer"; }, 10000));
        const NativePrinterDevice usb = screen->printers().last();
        // The id is made of type, address and port, and 9100 fills the last place even though the
        // record itself holds no port.
        QCOMPARE(usb.id, QStringLiteral("usb_/dev/usb/lp0_9100"));
        QVERIFY(!usb.port);
        // Nothing was sent to this printer, so its state is not known; neither available nor error
        // would be true.
        QCOMPARE(usb.status, NativePrinterStatus::unknown);
    }

    // Works on the dialog directly, without a page or clicks. A port that cannot be read does not
    // block the form: "abc" gives 9100.
    void portTextThatIsNotANumber()
    {
        AddNativePrinterDialog dialog;
        dialog.nameField()->setText("  ");  // spaces count as filled
        dialog.addressField()->setText("10.0.0.9");
        dialog.portField()->setText("abc");
        dialog.submit();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.printer().port, std::optional<int>(9100));
        // The dialog leaves an empty model unset. The text "Manual Entry" is filled in later, when
        // the printer is added.
        QVERIFY(!dialog.printer().model);
    }

    void clearAllGivesTheDefaults()
    {
        const NativePrinterDevice till = setupPrinter("Till", testkit::refusingPort());
        store({till}, till);
        // Settings that differ from the defaults are stored first; otherwise finding 80mm after
        // clearing would prove nothing.
        printing::configKey.set(R"({"paper_size":"58mm","paper_width":32})");
        NativePrinterSetupScreen *screen = open();
        // Shows that the stored settings were really loaded before they are cleared.
        QCOMPARE(screen->paperSizeBox()->currentText(), QStringLiteral("58mm"));
        screen->clearButton()->click();
        auto *question = testkit::openDialog<QMessageBox>();
        QCOMPARE(question->windowTitle(), QStringLiteral("Clear Printer Settings"));
        clickDialogButton(question, "Clear All");
        QCOMPARE(screen->printerRows()->count(), 0);
        QCOMPARE(screen->statusTitle(), QStringLiteral("No Printer Selected"));
        QCOMPARE(screen->paperSizeBox()->currentText(), QStringLiteral("80mm"));
        QCOMPARE(screen->config(), printing::defaultConfig());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("All printer settings cleared"));
        // All three keys are removed rather than rewritten with defaults, so the next start is the
        // same as a first one.
        QVERIFY(!printing::discoveredKey.isSet() && !printing::selectedKey.isSet() && !printing::configKey.isSet());
    }

    // The old screen's place forwards to the set-up screen, so back skips it.
    void localPrinterManagerForwards()
    {
        // A plain page underneath gives the back step at the end somewhere to arrive.
        QWidget *below = m_harness->push(new QWidget, "below");
        m_harness->push(new LocalPrinterManagerScreen, "local");
        // Forwarding happens some time after the push, so the test waits for the set-up screen to
        // become the current page.
        QVERIFY(QTest::qWaitFor([this] { return qobject_cast<NativePrinterSetupScreen *>(m_harness->currentPage()); }, 5000));
        // A single step back must reach the page below. It would land on the forwarding screen
        // instead if that had stayed on the stack.
        m_harness->navigator().pop();
        QCOMPARE(m_harness->currentPage(), below);
    }
};

TARVEL_TEST(PrinterSetupScreenTest)
#include "tst_printer_setup_screen.moc"
