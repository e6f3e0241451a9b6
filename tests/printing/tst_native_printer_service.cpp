#include "testkit/TestRegistry.h"
#include "testkit/Await.h"
#include "testkit/EscPosDecoder.h"
#include "testkit/JsonText.h"
#include "testkit/TcpSink.h"
#include "core/Preferences.h"
#include "core/printing/NetworkReceipt.h"
#include "core/printing/PrinterConfigStore.h"
#include "services/NativePrinterService.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;
using testkit::js;

namespace {

NativePrinterDevice devicePrinterAt(quint16 port, NativePrinterType type = NativePrinterType::network)
{
    NativePrinterDevice p;
    p.id = QStringLiteral("127.0.0.1_%1").arg(port);
    p.name = QStringLiteral("Counter");
    p.type = type;
    p.address = QStringLiteral("127.0.0.1");
    p.port = port;
    p.lastSeen = QDateTime::currentDateTime();
    return p;
}

// Measures the longest pause between the ticks of a 5 ms timer while the test waits: a pause
// well beyond the tick means something held the event loop.

// The steps of a stream without its date line, which depends on the moment of printing.
QStringList withoutDate(const QByteArray &bytes)
{
    QStringList steps = testkit::decodeEscPos(bytes);
    steps.removeIf([](const QString &s) { return s.startsWith(QLatin1String("\"Date: ")); });
    return steps;
}

const char *kReceipt = "{'header': 'Shop', 'footer': 'Bye', 'receipt_number': 'POS-1',"
                       " 'items': [{'name': 'Tea', 'quantity': 2, 'price': 1.5}], 'total': 3,"
                       " 'payments': [{'method_name': 'Cash', 'amount': 3}]}";

} // namespace

class NativePrinterServiceTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Preferences::instance().clear();
        m_service = std::make_unique<NativePrinterService>();
        m_service->initialize();
        m_service->setWaits({0ms, 0ms, 0ms});
    }

    void receiptReachesThePrinterAndTheConnectionCloses()
    {
        testkit::TcpSink sink;
        m_service->setSelectedPrinter(devicePrinterAt(sink.port()));
        m_service->setWaits({150ms, 0ms, 0ms});
        QElapsedTimer clock;
        clock.start();
        QVERIFY(testkit::await(m_service->printReceipt(js(kReceipt))));
        // The connection stays open for the configured wait so the printer takes the bytes in.
        QVERIFY(clock.elapsed() >= 150);
        QVERIFY(sink.waitForClosed(1));
        QCOMPARE(sink.received().size(), 1);
        const auto expected = printing::buildReceiptData(js(kReceipt), printing::defaultConfig(), QDateTime());
        QCOMPARE(withoutDate(sink.received().first()), withoutDate(*expected));
        QVERIFY(testkit::printedLines(sink.received().first()).contains(QStringLiteral("2x R1.50 = R3.00")));
    }

    // A refused connection answers false at once.
    void refusedConnectionAnswersFalse()
    {
        const quint16 refusing = testkit::refusingPort();
        // The port stays refused while the run lasts: nothing else on the machine can listen there.
        QVERIFY(!QTcpServer().listen(QHostAddress::LocalHost, refusing));
        m_service->updateConfig(js("{'timeout': 60000}"));
        m_service->setSelectedPrinter(devicePrinterAt(refusing));
        // The send ends on the refusal, not on the printer's limit of a minute: a wait that ran out
        // would log a time-out instead, and the test fails unless this line is logged.
        QTest::ignoreMessage(QtDebugMsg, "Network print error: Connection refused");
        QVERIFY(!testkit::await(m_service->printReceipt(js(kReceipt))));
    }

    // A printer that never answers: the attempt ends at the configured limit, and the window keeps
    // running meanwhile (how long it may stand still is measured in bench-receipts).
    void silentPrinterGivesUpAtTheLimit()
    {
        testkit::SilentPort silent;
        m_service->updateConfig(js("{'timeout': 1000}"));
        m_service->setSelectedPrinter(devicePrinterAt(silent.port()));
        // Halfway to the limit the send is still under way, and the event loop answered meanwhile;
        // the wait for the answer is bounded, so a send that never gave up fails the test.
        const auto givesUpAtTheLimit = [](QCoro::Task<bool> send) {
            QObject context;
            bool sending = true;
            bool tickedWhileSending = false;
            QTimer::singleShot(500, &context, [&] { tickedWhileSending = sending; });
            const bool printed = testkit::await(std::move(send));
            sending = false;
            return !printed && tickedWhileSending;
        };
        QVERIFY2(givesUpAtTheLimit(m_service->printReceipt(js(kReceipt))), "gave up early or stood still");
        // The test page has its own fallback, but follows the same setting.
        QVERIFY2(givesUpAtTheLimit(m_service->testPrinter(devicePrinterAt(silent.port()))), "gave up early or stood still");
    }

    // Each of these answers false before any connection is made.
    void refusalsWithoutAConnection()
    {
        testkit::TcpSink sink;
        QVERIFY(!testkit::await(m_service->printReceipt(js(kReceipt))));  // nothing selected
        QVERIFY(!testkit::await(m_service->openCashDrawer()));

        m_service->setSelectedPrinter(devicePrinterAt(sink.port(), NativePrinterType::bluetooth));
        QVERIFY(!testkit::await(m_service->printReceipt(js(kReceipt))));
        QVERIFY(!testkit::await(m_service->openCashDrawer()));
        QVERIFY(!testkit::await(m_service->testPrinter(devicePrinterAt(sink.port(), NativePrinterType::usb))));

        m_service->setSelectedPrinter(devicePrinterAt(sink.port()));
        QVERIFY(!testkit::await(m_service->printReceipt(js("{'total': '3.00'}"))));
        m_service->updateConfig(js("{'cash_drawer_kick': false}"));
        QVERIFY(!testkit::await(m_service->openCashDrawer()));
        m_service->updateConfig(js("{'cash_drawer_kick': null, 'timeout': 'soon'}"));
        QVERIFY(!testkit::await(m_service->openCashDrawer()));  // absent counts as off
        QVERIFY(!testkit::await(m_service->testPrinter(devicePrinterAt(sink.port()))));
        QVERIFY(!testkit::await(m_service->printReceipt(js(kReceipt))));

        QTest::qWait(50);
        QCOMPARE(sink.received().size(), 0);
    }

    void drawerPulseAndTestPageBytes()
    {
        testkit::TcpSink sink;
        const NativePrinterDevice other = devicePrinterAt(sink.port());
        m_service->setSelectedPrinter(devicePrinterAt(testkit::refusingPort()));
        // The given printer wins over the selected one; no initialise before the pulse.
        QVERIFY(testkit::await(m_service->openCashDrawer(other)));
        QVERIFY(testkit::await(m_service->testPrinter(other)));
        QVERIFY(sink.waitForClosed(2));
        QCOMPARE(testkit::decodeEscPos(sink.received().at(0)), QStringList{"ESC p 0 25 250"});
        const QStringList page = testkit::printedLines(sink.received().at(1));
        QCOMPARE(page.first(), QStringLiteral("PRINTER TEST"));
        QVERIFY(QRegularExpression(QStringLiteral("^Date: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                    .match(page.at(1))
                    .hasMatch());
        QCOMPARE(testkit::decodeEscPos(sink.received().at(1)).constLast(), QStringLiteral("GS V 0"));
        // The selected printer is refused: false, and the reason stays in the debug log.
        QVERIFY(!testkit::await(m_service->openCashDrawer()));
    }

private:
    std::unique_ptr<NativePrinterService> m_service;
};

TARVEL_TEST(NativePrinterServiceTest)
#include "tst_native_printer_service.moc"
