// The printer manager as a user drives it: the receipt template from the organisation, the
// printer list from the host channel (a fake) or from the network printers, the tests on a
// listed printer, adding by hand, the options, saving, the preview and the screens it opens.
#include "testkit/ScreenReaderActions.h"
#include "testkit/TestRegistry.h"
#include "testkit/FakePrinterChannel.h"
#include "testkit/FakePrinterNetwork.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "testkit/TcpSink.h"
#include "core/Preferences.h"
#include "core/printing/PrinterConfigStore.h"
#include "core/printing/ReceiptTemplate.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/admin/PosConfigEntries.h"
#include "screens/printing/NativePrinterSetupScreen.h"
#include "screens/printing/PrinterManagerDialogs.h"
#include "screens/printing/PrinterManagerScreen.h"
#include "screens/printing/PrinterRows.h"
#include "screens/printing/ReceiptTestDialog.h"
#include "screens/printing/ScanProgress.h"
#include "services/NativePrinterService.h"
#include "services/ReceiptPrinter.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using testkit::js;
using testkit::ScriptedReply;

void registerPrintingRoutes(RouteTable &table);

namespace {
// The organisation is set as a Json value beside a fixed user of organisation 1, not pasted into
// the text, so quotes and line breaks in it need no escaping.
Json organisationReply(const Json &organisation)
{
    Json reply = js("{'user': {'org_id': 1}}");
    reply["organisation"] = organisation;
    return reply;
}

// Compares the whole text and skips hidden buttons; the first match wins. Gives nullptr when there
// is none, and the tests click the result directly, so the button must already be showing when
// this is called.
QPushButton *visibleButton(QWidget *inside, const QString &text)
{
    for (QPushButton *button : inside->findChildren<QPushButton *>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

// Setting the index is a change made by code, so the activated signal is emitted by hand to stand
// for the user's pick. The text must be one of the box's entries exactly.
void chooseOption(QWidget *control, const QString &text)
{
    auto *box = qobject_cast<ChoiceBox *>(control);
    const int index = box->findText(text);
    box->setCurrentIndex(index);
    emit box->activated(index);
}
} // namespace

class PrinterManagerScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::PageHarness> m_harness;
    // Not owned: init() points it at the installed fake again before each test. Tests set its
    // answers and delay, then read the calls it recorded.
    testkit::FakePrinterChannel *m_channel = nullptr;
    // Outlives the harness in cleanup(), so a screen that is still scanning does not lose its
    // network first.
    std::unique_ptr<testkit::InstalledPrinterNetwork> m_network;

    // Gives nullptr both when the pushed page is not the manager and when it is still loading
    // after ten seconds. The default organisation has no street or phone, so its header is just
    // two lines: the name, then "Cape Town 8001".
    PrinterManagerScreen *open(const Json &organisation = js("{'name': 'Harbour Cafe', 'city': 'Cape Town', 'zip': '8001'}"))
    {
        // Scripted before the push because the screen asks for the organisation as it opens.
        m_harness->api().reply("/users/link/", ScriptedReply::json(200, organisationReply(organisation)));
        // As the point of sale's configuration opens it.
        auto *screen = qobject_cast<PrinterManagerScreen *>(m_harness->push(PosConfigEntries::printerManagerFactory()(), "manager"));
        if (screen && !QTest::qWaitFor([screen] { return !screen->isLoading(); }, 10000))
            return nullptr;
        return screen;
    }

private slots:
    void init()
    {
        testkit::HarnessOptions options;
        options.routes = {registerPrintingRoutes};
        options.size = QSize(1000, 900);
        m_harness = std::make_unique<testkit::PageHarness>(options);
        // A failed check in init() makes QtTest skip the test itself, so nothing runs on a harness
        // that did not start.
        QVERIFY(m_harness->started());
        m_channel = &testkit::installFakePrinterChannel();
        m_network = std::make_unique<testkit::InstalledPrinterNetwork>();
        // The waits below look at the last message, so one left by an earlier test could end them
        // too soon.
        MessageBar::clearHistory();
    }

    // QtTest runs this after a failed test too. The harness goes first, while the network is still
    // installed.
    void cleanup()
    {
        m_harness.reset();
        m_network.reset();
    }

    // Each row is an organisation in the single-quoted form js() reads, with the header and footer
    // expected from it. A doubled backslash before n reaches the JSON as an escaped line break.
    void templateFromTheOrganisation_data()
    {
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("footer");
        QTest::newRow("name only") << "{'name': 'Harbour Cafe'}" << "Harbour Cafe" << "Thank you for your purchase!";
        // Without a name the header starts with a fixed title; the other lines still follow.
        QTest::newRow("no name") << "{'phone': '021 555'}" << "Tarvel Accounting POS\nTel: 021 555"
                                 << "Thank you for your purchase!";
        // The zip is a number here and text in other rows; both must print alike. Of the three
        // lines in the sales notes only the first reaches the footer, after the website.
        QTest::newRow("everything")
            << "{'name': 'Cafe', 'street1': '1 Dock Rd', 'city': 'Cape Town', 'zip': 8001, 'phone': '021', 'email': 'a@b.c',"
               " 'taxnumber': '41', 'website': 'cafe.test', 'sales_notes': 'Goods stay ours\\nuntil paid\\nthird'}"
            << "Cafe\n1 Dock Rd\nCape Town 8001\nTel: 021\nEmail: a@b.c\nVAT: 41"
            << "Thank you for your purchase!\ncafe.test\nGoods stay ours";
        // A zip that is present but empty is still joined to the city with a space, so the line is
        // "Paarl " with a trailing blank.
        QTest::newRow("empty zip keeps its space") << "{'name': 'Cafe', 'city': 'Paarl', 'zip': ''}" << "Cafe\nPaarl " << "Thank you for your purchase!";
        // A zip alone makes no line, and neither does an empty street, so only the name is left.
        QTest::newRow("zip without a city") << "{'name': 'Cafe', 'zip': '7646', 'street1': ''}" << "Cafe" << "Thank you for your purchase!";
        // An empty first line adds nothing to the footer; the text does not move on to "second".
        QTest::newRow("notes whose first line is empty") << "{'name': 'Cafe', 'sales_notes': '\\nsecond'}" << "Cafe"
                                                         << "Thank you for your purchase!";
    }

    // Calls the two template functions directly, so no screen is opened for these rows.
    void templateFromTheOrganisation()
    {
        QFETCH(QString, organisation);
        QFETCH(QString, header);
        QFETCH(QString, footer);
        QCOMPARE(printing::templateHeader(js(qPrintable(organisation))), header);
        QCOMPARE(printing::templateFooter(js(qPrintable(organisation))), footer);
    }

    // Opened: the template from the organisation, no printers (nothing is invented), and the
    // options at their starting values.
    void opensWithTheOrganisationsTemplate()
    {
        PrinterManagerScreen *screen = open();
        QVERIFY(screen);
        QCOMPARE(screen->headerText(), QStringLiteral("Harbour Cafe\nCape Town 8001"));
        QCOMPARE(screen->footerText(), QStringLiteral("Thank you for your purchase!"));
        QVERIFY(screen->printers().isEmpty());
        QVERIFY(visibleButton(screen, "Add Manually"));
        QVERIFY(!screen->isNative());
        QVERIFY(!screen->nativeReadyBadge()->isVisible());
        // Nothing is saved before the opening, so the options must equal the initial
        // configuration.
        QCOMPARE(screen->config(), printing::managerInitialConfig());
        QCOMPARE(qobject_cast<ChoiceBox *>(screen->optionControl("character_encoding"))->currentText(), QStringLiteral("CP437"));
        // Hidden until the pole display is switched on, which optionsAndSaving() does.
        QVERIFY(!screen->optionControl("pole_display_type")->isVisible());
    }

    // Without the host the manager keeps what this machine has (a saved template, the network
    // printers found before) and says it is offline; "Retry" asks again.
    void offlineKeepsWhatThisMachineHas()
    {
        // A server error with an HTML body, so there is neither a good status nor JSON to read.
        m_harness->api().reply("/users/link/", ScriptedReply::raw(500, "<h1>Error</h1>"));
        // Pushed here and not through open(), which would script a good reply for the same path.
        auto *screen = qobject_cast<PrinterManagerScreen *>(m_harness->push(PosConfigEntries::printerManagerFactory()(), "manager"));
        QVERIFY(screen);
        // Loading has to end after a failure as well, or the offline text would never take its
        // place.
        QTRY_VERIFY(!screen->isLoading());
        auto *offline = screen->findChild<QLabel *>(QStringLiteral("offlineText"));
        QVERIFY(offline->isVisible());
        QVERIFY(offline->text().startsWith(QStringLiteral("Offline: ")));
        QVERIFY(visibleButton(screen, "Add Manually"));
        // From here on the path answers properly, so the header awaited below can only come from
        // the retry.
        m_harness->api().handle("/users/link/", [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, organisationReply(js("{'name': 'Harbour Cafe'}")));
        });
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("retryButton")), Qt::LeftButton);
        QTRY_COMPARE(screen->headerText(), QStringLiteral("Harbour Cafe"));
        QVERIFY(!offline->isVisible());
    }

    // The host's printers: tests only on a connected one, the drawer test only while the drawer
    // kick is on, and an empty answer lists nothing.
    void hostPrintersAndTheirTests()
    {
        // The first entry is complete and connected. The second has no name, no status and uses
        // "connection" and "host" in place of "type" and "address", to show what a row falls back
        // to.
        m_channel->scanAnswer = js("[{'id': 'receipts', 'name': 'Front counter', 'type': 'network', 'pos_status': 'Connected',"
                                   " 'address': '10.0.0.5:9100', 'model': 'TM-T20'}, {'id': 'q2', 'connection': 'USB', 'host': 'USB001'}]");
        PrinterManagerScreen *screen = open();
        visibleButton(screen, "Scan")->click();
        QVERIFY(QTest::qWaitFor([screen] { return screen->printers().size() == 2; }, 5000));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Found 2 printer(s)"));
        PrinterRows *rows = screen->printerRows();
        // Action 0 is the test print and action 1 the drawer test, which is there because the
        // drawer kick starts switched on. The second printer is not connected and gets none.
        QCOMPARE(rows->lookAt(0).actions.size(), 2);
        QCOMPARE(rows->lookAt(0).actions[1].name, QStringLiteral("Test Cash Drawer"));
        QCOMPARE(rows->lookAt(1).actions.size(), 0);
        QCOMPARE(rows->lookAt(1).title, QStringLiteral("Unknown Printer"));

        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->actionArea(0, 0).center());
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == "Test print sent to Front counter"; }, 5000));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->actionArea(0, 1).center());
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == "Cash drawer opened"; }, 5000));
        // The scan is call 0, the test print call 1 and the drawer call 2, so opening the screen
        // must not have called the channel by itself.
        QCOMPARE(m_channel->calls.size(), 3);
        QCOMPARE(json::str(m_channel->calls[1].argument, "printerId"), QStringLiteral("receipts"));
        QCOMPARE(m_channel->bytesOf(2).toHex(), QByteArray("1b700019fa"));
        m_channel->printAnswer = false;
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->actionArea(0, 0).center());
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == "Test print failed"; }, 5000));
        // A refused print is reported in the message only; the row goes back to the status the
        // host gave.
        QCOMPARE(rows->lookAt(0).status, QStringLiteral("Connected"));
        // A print system slow to tell: the row says at once that the page is on its way, and
        // no longer once it is told.
        m_channel->delay = std::chrono::milliseconds(1500);
        // The last message is already "Test print failed", so without clearing it the wait below
        // would end before the slow answer came.
        MessageBar::clearHistory();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->actionArea(0, 0).center());
        // Checked straight after the click with no waiting: the row must change before the answer,
        // which is 1.5 seconds away.
        QCOMPARE(rows->lookAt(0).status, QStringLiteral("Printing test page…"));
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == "Test print failed"; }, 10000));
        QCOMPARE(rows->lookAt(0).status, QStringLiteral("Connected"));
        m_channel->delay = std::chrono::milliseconds(0);

        // Switching the drawer kick off takes the drawer test away at once, without a new scan:
        // two actions become one.
        qobject_cast<QCheckBox *>(screen->optionControl("cash_drawer_kick"))->click();
        QCOMPARE(rows->lookAt(0).actions.size(), 1);

        // Tapping a row selects it.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(1, 0)).center());
        QCOMPARE(json::str(screen->selectedEntry(), "id"), json::str(screen->printers()[1], "id"));

        // A screen reader presses a row to select it, and reaches the row's buttons by name.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(rows);
        QVERIFY(list);
        QCOMPARE(list->childCount(), 2);
        // With two rows only the indexes 0 and 1 are valid; one past the end and a negative one
        // must both give null.
        QVERIFY(!list->child(2) && !list->child(-1));
        QAccessibleInterface *first = list->child(0);
        QVERIFY(first && first->actionInterface());
        // Only the press and the test print are named, as the drawer kick was switched off above.
        QCOMPARE(first->actionInterface()->actionNames(),
                 QStringList({QAccessibleActionInterface::pressAction(), QStringLiteral("Test Print")}));
        // The second row was selected by the tap before, so finding "receipts" selected proves
        // that the press did it.
        first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(json::str(screen->selectedEntry(), "id"), QStringLiteral("receipts"));
        // Still false from the failed prints above. The last message is a failure too, so the
        // success text awaited next has to be new.
        m_channel->printAnswer = true;
        first->actionInterface()->doAction(QStringLiteral("Test Print"));
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == "Test print sent to Front counter"; }, 5000));

        // An empty answer replaces the list, so the two printers shown before must go.
        m_channel->scanAnswer = Json::array();
        visibleButton(screen, "Scan")->click();
        QVERIFY(QTest::qWaitFor([screen] { return screen->printers().isEmpty(); }, 5000));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Found 0 printer(s)"));
    }

    // The switch shows the network printers and is remembered for the print facade.
    void nativePrinters()
    {
        testkit::TcpSink found;
        NativePrinterDevice stored;
        stored.id = "usb_/dev/usb/lp0_9100";
        stored.name = "Label printer";
        stored.type = NativePrinterType::usb;
        stored.address = "/dev/usb/lp0";
        stored.lastSeen = QDateTime::currentDateTime();
        PrinterConfigStore store;
        store.discovered = {stored};
        store.selected = stored;
        // Both records are saved before open(), because the badge is checked as soon as the screen
        // has loaded.
        store.saveDiscovered();
        store.saveSelected();
        PrinterManagerScreen *screen = open();
        QVERIFY(screen->nativeReadyBadge()->isVisible());
        screen->nativeSwitch()->click();
        // The switch writes the preference when clicked, with no separate save.
        QVERIFY(printing::useNativePrinters.get());
        QCOMPARE(screen->printers().size(), 1);
        // The stored record sets neither a status nor a model, so both texts are what the screen
        // shows in their absence.
        QCOMPARE(json::str(screen->printers()[0], "pos_status"), QStringLiteral("Unknown"));
        QCOMPARE(json::str(screen->printers()[0], "model"), QStringLiteral("Native Printer"));

        // One host of the subnet answers, and only on 631.
        m_network->ownAddresses = {"10.1.1.1"};
        m_network->addPrinter("10.1.1.9", 631, found.port());
        visibleButton(screen, "Scan")->click();
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Scanning for local printers..."));
        // Two printers: the one just found and the stored USB one, which the scan keeps. The found
        // one comes first, hence index 0 below.
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == "Found 2 native printer(s)"; }, 30000));
        QCOMPARE(json::str(screen->printers()[0], "name"), QStringLiteral("Network Printer (10.1.1.9:631)"));

        // Off: the list stays as it is.
        screen->nativeSwitch()->click();
        QVERIFY(!printing::useNativePrinters.get());
        // Still both entries: switching off changes the preference, not the list.
        QCOMPARE(screen->printers().size(), 2);
    }

    // A network scan shows how far it got and "Cancel Scan" ends it, keeping what it found.
    void aNetworkScanShowsItsProgressAndCancels()
    {
        testkit::TcpSink printer;
        testkit::SilentPort silent;
        m_network->ownAddresses = {"10.1.1.1"};
        m_network->addPrinter("10.1.1.2", 9100, printer.port());
        NativePrinterService::instance().setDiscoveryNetwork(m_network->silentSubnet(silent.port()));
        PrinterManagerScreen *screen = open();
        screen->nativeSwitch()->click();
        visibleButton(screen, "Scan")->click();
        ScanProgress *progress = screen->scanProgress();
        QVERIFY(progress->isVisible());
        QTRY_VERIFY(progress->bar()->value() >= 10);
        QCOMPARE(progress->bar()->maximum(), 253);
        // The number of scanned hosts goes on rising, so only the end of the text is compared. The
        // 253 are the hosts 1 to 254 without the own address.
        QVERIFY2(progress->countText()->text().endsWith(QStringLiteral(" of 253 addresses, 1 printer(s) found")),
                 qPrintable(progress->countText()->text()));
        visibleButton(screen, "Cancel Scan")->click();
        // The batch under way still has to finish after the click, so the message is waited for.
        QTRY_COMPARE_WITH_TIMEOUT(MessageBar::lastText(), QStringLiteral("Scan cancelled. Found 1 native printer(s)"), 30000);
        QVERIFY(!progress->isVisible());
        // Fewer than the 253 hosts were tried, which proves the scan was really cut short.
        QVERIFY(m_network->probedAddresses().size() < 253);
        QCOMPARE(screen->printers().size(), 1);
    }

    void addingByHand()
    {
        PrinterManagerScreen *screen = open();
        visibleButton(screen, "Add Manually")->click();
        auto *dialog = testkit::openDialog<AddPrinterDialog>();
        // USB is the starting connection, and the label of the address field follows the
        // connection chosen.
        QCOMPARE(dialog->addressLabel(), QStringLiteral("USB Port (e.g., USB001)"));
        // With the fields still empty "Add" must not close the dialog.
        visibleButton(dialog, "Add")->click();
        QVERIFY(dialog->isVisible());
        QTest::keyClicks(dialog->nameField(), "Bar printer");
        chooseOption(dialog->connectionBox(), "WiFi");
        QCOMPARE(dialog->addressLabel(), QStringLiteral("IP Address"));
        QTest::keyClicks(dialog->addressField(), "10.0.0.7");
        visibleButton(dialog, "Add")->click();
        QTRY_COMPARE(screen->printers().size(), 1);
        const Json entry = screen->printers().first();
        QCOMPARE(json::str(entry, "type"), QStringLiteral("wifi"));
        QCOMPARE(json::str(entry, "pos_status"), QStringLiteral("Available"));
        // toLongLong() gives 0 for text that is no number, so this also checks that the new id is
        // numeric.
        QVERIFY(json::str(entry, "id").toLongLong() > 0);
        QCOMPARE(screen->printerRows()->lookAt(0).icon, Icons::Wifi);
        // "Available" is not "Connected", so a printer added by hand offers no tests.
        QVERIFY(screen->printerRows()->lookAt(0).actions.isEmpty());
    }

    void optionsAndSaving()
    {
        PrinterManagerScreen *screen = open();
        // The width follows the paper size. Two sizes are chosen in turn, 56 then 32, so a width
        // that stayed at its starting value would fail one of the checks.
        chooseOption(screen->optionControl("paper_size"), "110mm");
        QCOMPARE(json::at(screen->config(), "paper_width"), Json(56));
        chooseOption(screen->optionControl("paper_size"), "58mm");
        QCOMPARE(json::at(screen->config(), "paper_width"), Json(32));
        // A screen reader's toggle changes the setting as a click does.
        QVERIFY(testkit::toggleAccessibly(qobject_cast<QCheckBox *>(screen->optionControl("partial_cut"))));
        qobject_cast<QCheckBox *>(screen->optionControl("auto_cut"))->click();
        // Hiding the option must not reset it: partial_cut was just switched on and stays true in
        // the configuration while auto_cut is off.
        QVERIFY(!screen->optionControl("partial_cut")->isVisible());
        QCOMPARE(json::at(screen->config(), "partial_cut"), Json(true));
        qobject_cast<QCheckBox *>(screen->optionControl("pole_display_enabled"))->click();
        QVERIFY(screen->optionControl("pole_display_type")->isVisible());
        chooseOption(screen->optionControl("pole_display_lines"), "4x20");
        qobject_cast<QCheckBox *>(screen->optionControl("second_screen_enabled"))->click();
        QVERIFY(qobject_cast<QCheckBox *>(screen->optionControl("second_screen_images"))->isChecked());  // its fallback

        visibleButton(screen, "Save Configuration")->click();
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Printer configuration saved"));
        screen->headerField()->setPlainText("My Shop");
        visibleButton(screen, "Save Template")->click();
        QVERIFY(QTest::qWaitFor([] { return MessageBar::lastText() == "Receipt template saved"; }, 3000));

        // What was saved is what the next opening shows.
        m_harness->navigator().pop();
        // open() scripts the organisation "Harbour Cafe" again, so the header "My Shop" shows that
        // a saved template wins over the organisation's.
        PrinterManagerScreen *again = open();
        QCOMPARE(again->headerText(), QStringLiteral("My Shop"));
        QCOMPARE(json::str(again->config(), "pole_display_lines"), QStringLiteral("4x20"));
        QCOMPARE(qobject_cast<ChoiceBox *>(again->optionControl("paper_size"))->currentText(), QStringLiteral("58mm"));
    }

    // An empty vatNumber means that no VAT number may close the receipt.
    void preview_data()
    {
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<bool>("vatLine");
        QTest::addColumn<QString>("vatNumber");
        QTest::newRow("tax on") << "{'name': 'Cafe', 'tax': true, 'taxnumber': '4100'}" << true << "VAT #: 4100";
        // Only a real true counts as tax being on; the text 'true' does not.
        QTest::newRow("tax as text") << "{'name': 'Cafe', 'tax': 'true'}" << false << "";
    }

    void preview()
    {
        QFETCH(QString, organisation);
        QFETCH(bool, vatLine);
        QFETCH(QString, vatNumber);
        PrinterManagerScreen *screen = open(js(qPrintable(organisation)));
        visibleButton(screen, "Preview")->click();
        auto *dialog = testkit::openDialog<ReceiptPreviewDialog>();
        const QStringList lines = dialog->lines();
        QCOMPARE(lines.first(), screen->headerText());
        QVERIFY(lines.contains("SAMPLE RECEIPT"));
        QVERIFY(lines.contains("Receipt #: POS-123456"));
        // The VAT is the part already inside the total: 46.58 × 15 / 115 is 6.08. The total is
        // therefore the same in both rows, and only this line comes and goes.
        QCOMPARE(lines.contains("VAT (15%): | R 6.08"), vatLine);
        QVERIFY(lines.contains("TOTAL | R 46.58"));
        // Both sides are true or both false: with a number the last line must be that number,
        // without one it must not be empty text.
        QCOMPARE(lines.last() == vatNumber, !vatNumber.isEmpty());
        visibleButton(dialog, "Close")->click();
        QTRY_VERIFY(!dialog->isVisible());
    }

    void opensTheOtherScreens()
    {
        PrinterManagerScreen *screen = open();
        visibleButton(screen, "Test Printing")->click();
        auto *test = testkit::openDialog<ReceiptTestDialog>();
        // The status is filled in after the dialog opens, so it is waited for.
        QTRY_COMPARE(test->statusText(), QStringLiteral("Cloud printing service"));
        test->reject();

        visibleButton(screen, "Native Setup")->click();
        QVERIFY(qobject_cast<NativePrinterSetupScreen *>(m_harness->currentPage()));
        m_harness->navigator().pop();
        // Going back must show the same screen object, not a new one.
        QCOMPARE(m_harness->currentPage(), screen);

        QToolButton *more = nullptr;
        // Found by its accessible name, so this also fails if the button loses the name a screen
        // reader speaks.
        for (QToolButton *b : screen->findChildren<QToolButton *>())
            if (b->accessibleName() == "More options")
                more = b;
        QVERIFY(more);
        QMenu *menu = more->menu();
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Local Printers"));
        menu->actions().first()->trigger();
        // The page may open a little after the menu entry is triggered, so this is waited for,
        // unlike the button above.
        QVERIFY(QTest::qWaitFor([this] { return qobject_cast<NativePrinterSetupScreen *>(m_harness->currentPage()); }, 5000));
        m_harness->navigator().pop();
        QCOMPARE(m_harness->currentPage(), screen);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included below it.
TARVEL_TEST(PrinterManagerScreenTest)
#include "tst_printer_manager_screen.moc"
