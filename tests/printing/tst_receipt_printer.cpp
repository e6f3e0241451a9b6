// The receipt printer facade on both of its paths: the host channel (a fake) while
// "use_native_printers" is off or absent, the selected network printer (a loopback listener)
// while it is on.
#include "testkit/TestRegistry.h"
#include "testkit/Await.h"
#include "testkit/EscPosDecoder.h"
#include "testkit/FakePrinterChannel.h"
#include "testkit/JsonText.h"
#include "testkit/TcpSink.h"
#include "core/Preferences.h"
#include "services/NativePrinterService.h"
#include "services/PrinterService.h"
#include "services/ReceiptPrinter.h"

#include <QTest>

using namespace std::chrono_literals;
using testkit::js;

class ReceiptPrinterTest : public QObject {
    Q_OBJECT

    testkit::FakePrinterChannel m_channel;
    // The declaration order matters at the end: members are destroyed in reverse, so the facade
    // goes before the two services it was built on, and the services before the channel.
    std::unique_ptr<PrinterService> m_channelService;
    std::unique_ptr<NativePrinterService> m_native;
    std::unique_ptr<ReceiptPrinter> m_facade;

    // Needed only by tests that print over the network. Without this call the native service has
    // no selected printer, which is a case of its own below.
    void selectPrinterAt(quint16 port) { m_native->setSelectedPrinter(testkit::loopbackPrinter(port)); }

private slots:
    void init()
    {
        // Clearing the preferences makes "use_native_printers" absent again, so a test that
        // switched to the network path does not decide the path of the next one.
        Preferences::instance().clear();
        // The fake is emptied in place rather than replaced, so calls and a printAnswer of false
        // left by an earlier test are gone before the new service is built on it.
        m_channel = testkit::FakePrinterChannel();
        m_channelService = std::make_unique<PrinterService>(m_channel);
        m_native = std::make_unique<NativePrinterService>();
        m_native->initialize();
        m_native->setWaits({0ms, 0ms, 0ms});
        m_facade = std::make_unique<ReceiptPrinter>(*m_native, *m_channelService);
    }

    void channelPathByDefault()
    {
        QVERIFY(testkit::await(m_facade->testPrint()));
        QCOMPARE(m_channel.calls.size(), 1);
        QCOMPARE(json::str(m_channel.calls.first().argument, "printerId"), QStringLiteral("default"));
        const QStringList lines = testkit::printedLines(m_channel.bytesOf(0));
        QCOMPARE(lines.mid(0, 4), (QStringList{"TEST RECEIPT", "TEST RECEIPT", "=============", "Printer Test"}));
        QVERIFY(lines.at(5).startsWith("Receipt: TEST-"));
        QCOMPARE(lines.at(6), QStringLiteral("Cashier: Test User"));
        // Item lines are filled to 48 columns with the amount at the right edge: "2 x R15.00" is
        // 10 characters, then 32 spaces, then the 6 of "R30.00".
        QVERIFY(lines.contains("2 x R15.00" + QString(32, ' ') + "R30.00"));
        QVERIFY(lines.contains("Test completed successfully") && lines.contains("Tarvel Accounting POS"));
        // The default configuration cuts fully.
        QCOMPARE(testkit::decodeEscPos(m_channel.bytesOf(0)).constLast(), QStringLiteral("GS V 0"));

        QCOMPARE(testkit::await(m_facade->getPrinterStatus()), QStringLiteral("Cloud printing service"));
        QVERIFY(!testkit::await(m_facade->openCashDrawer()));
        QCOMPARE(m_channel.calls.size(), 1);  // no drawer over the channel
    }

    // The facade's receipt keys become the channel's: quantity as "qty", the fallbacks, and a
    // receipt that cannot be printed answers false without a call.
    void channelReceiptFallbacks()
    {
        QVERIFY(testkit::await(m_facade->printReceipt(
            js("{'receipt_no': 'R-9', 'items': [{'name': 'Tea', 'quantity': 3, 'price': 2}], 'payment_method': 'Card'}"))));
        const QStringList lines = testkit::printedLines(m_channel.bytesOf(0));
        QCOMPARE(lines.mid(0, 2), (QStringList{"Receipt", "Receipt"}));
        QVERIFY(lines.contains("Receipt: R-9"));
        QVERIFY(lines.contains("3 x R2.00" + QString(34, ' ') + "R6.00"));
        // The receipt has no "total", and the facade does not add the items up: the tea comes to
        // R6.00, yet the total line shows R0.00.
        QVERIFY(lines.contains("TOTAL:" + QString(37, ' ') + "R0.00"));
        QVERIFY(lines.contains("Payment: Card"));
        QVERIFY(lines.contains("Thank you!"));

        // Items that are not a list and a header that is not text are refused before the channel
        // is reached, so the call count stays at the one receipt printed above.
        QVERIFY(!testkit::await(m_facade->printReceipt(js("{'items': 'tea'}"))));
        QVERIFY(!testkit::await(m_facade->printReceipt(js("{'header': 5}"))));
        QCOMPARE(m_channel.calls.size(), 1);
        // An empty receipt is printable, so here the false comes from the channel's own answer and
        // not from a refusal beforehand.
        m_channel.printAnswer = false;
        QVERIFY(!testkit::await(m_facade->printReceipt(js("{}"))));
    }

    // With the switch on and no printer chosen, printing fails outright; it does not fall back to
    // the channel.
    void networkPathWithoutASelectedPrinter()
    {
        printing::useNativePrinters.set(true);
        QVERIFY(!testkit::await(m_facade->testPrint()));
        QCOMPARE(testkit::await(m_facade->getPrinterStatus()), QStringLiteral("Native printers enabled, no printer selected"));
        QVERIFY(!testkit::await(m_facade->openCashDrawer()));
        QVERIFY(m_channel.calls.isEmpty());
    }

    // On the network path the receipt carries no payment lines unless it has "payments".
    void networkPathPrintsOnTheSelectedPrinter()
    {
        testkit::TcpSink sink;
        selectPrinterAt(sink.port());
        printing::useNativePrinters.set(true);

        QVERIFY(testkit::await(m_facade->printReceipt(
            js("{'receipt_number': 'ADV-001', 'items': [{'name': 'Test Product', 'quantity': 1, 'price': 10.0}],"
               " 'total': 10.0, 'payment_method': 'Cash'}"))));
        QVERIFY(testkit::await(m_facade->openCashDrawer()));
        // The receipt and the drawer command arrive as two separate connections, so the sink has
        // to see both closed before received() is read at 0 and 1.
        QVERIFY(sink.waitForClosed(2));
        const QStringList lines = testkit::printedLines(sink.received().at(0));
        QCOMPARE(lines.first(), QStringLiteral("Receipt"));
        QCOMPARE(lines.at(2), QStringLiteral("Receipt: ADV-001"));
        QVERIFY(lines.contains("1x R10.00 = R10.00"));
        QVERIFY(lines.contains("TOTAL: R10.00"));
        QVERIFY(lines.contains("Thank you!"));
        // The search is for a part of the text, so it would also find a "Cashier:" line; neither
        // that nor the payment method may be printed here.
        QVERIFY(!lines.join('\n').contains("Cash"));
        QCOMPARE(testkit::decodeEscPos(sink.received().at(1)), QStringList{"ESC p 0 25 250"});
        QCOMPARE(testkit::await(m_facade->getPrinterStatus()), QStringLiteral("Native: Counter (available)"));
        QVERIFY(m_channel.calls.isEmpty());
    }
};

TARVEL_TEST(ReceiptPrinterTest)
#include "tst_receipt_printer.moc"
