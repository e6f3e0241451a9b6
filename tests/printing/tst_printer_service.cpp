// The host channel's operations against a fake channel: what goes over it, how answers of every
// kind are read, and how the channel's printer maps become the printer manager's entries.
#include "testkit/TestRegistry.h"
#include "testkit/Await.h"
#include "testkit/EscPosDecoder.h"
#include "testkit/FakePrinterChannel.h"
#include "testkit/JsonText.h"
#include "core/printing/PrinterEntry.h"
#include "services/PrinterService.h"

#include <QTest>

using testkit::js;

namespace {
// 25 owed against 30 tendered gives the "R5.00" change line that the receipt test looks for.
Json sampleTotals() { return js("{'receipt_no': 'REST-3', 'total': 25, 'tendered': 30}"); }
// One line of 2 at 12.5 comes to 25.00, the same as the total above, so items and totals agree on
// the receipt.
QList<Json> sampleItems() { return {js("{'name': 'Coffee', 'qty': 2, 'price': 12.5}")}; }
} // namespace

// Tests set the fake channel's answers, run one service operation to its end with await, then look
// at the calls the channel recorded.
class PrinterServiceTest : public QObject {
    Q_OBJECT

    testkit::FakePrinterChannel m_channel;
    // The service works on m_channel itself: answers set on the channel after init() are the ones
    // it gets. It is declared after the channel, so it is destroyed before it.
    std::unique_ptr<PrinterService> m_service;

private slots:
    void init()
    {
        // Assigning a fresh fake drops the calls and answers of the test before; the new service
        // is then built over the same member object.
        m_channel = testkit::FakePrinterChannel();
        m_service = std::make_unique<PrinterService>(m_channel);
    }

    void receiptGoesOutAsAListOfBytes()
    {
        QVERIFY(testkit::await(m_service->printReceipt(PrinterService::getDefaultConfig(), "Bye", "Cafe", sampleItems(), "kitchen-1",
                                                       sampleTotals())));
        QCOMPARE(m_channel.calls.size(), 1);
        const auto &call = m_channel.calls.first();
        QCOMPARE(call.method, QStringLiteral("printRawData"));
        QCOMPARE(testkit::keysOf(call.argument), (QStringList{"printerId", "data"}));
        QCOMPARE(json::str(call.argument, "printerId"), QStringLiteral("kitchen-1"));
        // The bytes travel as JSON numbers, so each one must be a whole number from 0 to 255,
        // neither negative nor text.
        for (const Json &byte : call.argument["data"])
            QVERIFY(byte.is_number_integer() && byte.get<int>() >= 0 && byte.get<int>() <= 255);
        const QStringList lines = testkit::printedLines(m_channel.bytesOf(0));
        // Both amount lines fill 48 columns: "2 x R12.50" is 10 characters, then 32 spaces, then 6
        // for "R25.00". In the change line it is 7 + 36 + 5.
        QVERIFY(lines.contains("2 x R12.50" + QString(32, ' ') + "R25.00"));
        QVERIFY(lines.contains("Change:" + QString(36, ' ') + "R5.00"));
        QVERIFY(lines.contains("Bye"));
    }

    void drawerPulseAndTestPage()
    {
        QVERIFY(testkit::await(m_service->openCashDrawer("bar")));
        QVERIFY(testkit::await(m_service->testPrint("bar")));
        // The dumped texts are compared, so the order of the two keys counts as well as their
        // values.
        QCOMPARE(json::dump(m_channel.calls.at(0).argument), testkit::qb("{'printerId':'bar','data':[27,112,0,25,250]}"));
        const QStringList page = testkit::printedLines(m_channel.bytesOf(1));
        QCOMPARE(page.first(), QStringLiteral("PRINTER TEST"));
        QVERIFY(page.contains("Printer: bar"));
        // The cut must be the last command decoded; anything printed after it would land on the
        // next slip.
        QCOMPARE(testkit::decodeEscPos(m_channel.bytesOf(1)).constLast(), QStringLiteral("GS V 0"));
    }

    // Only an answer of exactly true counts as printed; anything else, and a host without the
    // channel, answers false.
    void answersOtherThanTrue_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("printed");
        // The only row that counts as printed. The text 'true' and the number 1 further down show
        // that nothing is converted to a boolean on the way.
        QTest::newRow("true") << "true" << true << true;
        QTest::newRow("false") << "false" << true << false;
        QTest::newRow("null") << "null" << true << false;
        QTest::newRow("text true") << "'true'" << true << false;
        QTest::newRow("one") << "1" << true << false;
        // The answer stays "true" here so that the false result can only come from the channel
        // having no handler.
        QTest::newRow("no handler") << "true" << false << false;
    }

    void answersOtherThanTrue()
    {
        QFETCH(QString, answer);
        QFETCH(bool, handled);
        QFETCH(bool, printed);
        m_channel.printAnswer = js(qPrintable(answer));
        m_channel.handled = handled;
        // All three operations must read the answer by the same rule, so each is compared with the
        // same expected value.
        QCOMPARE(testkit::await(m_service->printReceipt(PrinterService::getDefaultConfig(), "", "", sampleItems(), "p", sampleTotals())), printed);
        QCOMPARE(testkit::await(m_service->openCashDrawer("p")), printed);
        QCOMPARE(testkit::await(m_service->testPrint("p")), printed);
        // Each operation goes over the channel once whatever the answer: a refusal is not retried,
        // and an earlier failure does not keep the next call from being made.
        QCOMPARE(m_channel.calls.size(), 3);
    }

    // A receipt that cannot be built is never sent.
    void unbuildableReceiptSendsNothing()
    {
        // These totals have a number as receipt_no and carry neither total nor tendered. The
        // operation must answer false by itself, before the channel is touched.
        QVERIFY(!testkit::await(m_service->printReceipt(PrinterService::getDefaultConfig(), "", "", sampleItems(), "p",
                                                        js("{'receipt_no': 12}"))));
        QVERIFY(m_channel.calls.isEmpty());
    }

    void scanAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("count");
        QTest::newRow("two printers") << "[{'id': 'a'}, {'name': 'B'}]" << true << 2;
        QTest::newRow("empty") << "[]" << true << 0;
        // A lone map is not taken as a list of one; it gives no printers at all.
        QTest::newRow("not a list") << "{'id': 'a'}" << true << 0;
        // The list is read as a whole or not at all: the good first entry is dropped along with
        // the 3, so the count is 0 and not 1.
        QTest::newRow("a printer that is not a map") << "[{'id': 'a'}, 3]" << true << 0;
        QTest::newRow("no handler") << "[]" << false << 0;
    }

    void scanAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, handled);
        QFETCH(int, count);
        m_channel.scanAnswer = js(qPrintable(answer));
        m_channel.handled = handled;
        // Failures come back as an empty list, so a caller cannot tell them from a scan that found
        // nothing.
        const QList<Json> printers = testkit::await(m_service->scanPrinters());
        QCOMPARE(printers.size(), count);
        QCOMPARE(m_channel.calls.size(), 1);
        QCOMPARE(m_channel.calls.first().method, QStringLiteral("scanPrinters"));
        // A scan takes no parameters, and the argument goes over as null rather than as an empty
        // map.
        QVERIFY(m_channel.calls.first().argument.is_null());
    }

    void entriesFromTheChannel_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("entry");
        // With no id given, one is made from type, address and time: "USB" in lower case, then
        // USB001, then the milliseconds passed in. The address comes from host and the type from
        // connection.
        QTest::newRow("connection and host only")
            << "{'connection': 'USB', 'host': 'USB001'}"
            << "{'id': 'usb_USB001_1700000000000', 'name': 'Unknown Printer', 'type': 'usb', 'pos_status': 'Available',"
               " 'address': 'USB001', 'model': '', 'esc_pos': {'paper_width': 48, 'cut': true, 'partial_cut': false,"
               " 'cash_drawer_pin': 2, 'encoding': 'cp437'}}";
        // The type key is preferred to connection, so "WiFi" gives wifi and not usb, and ip is
        // preferred to mac. A given esc_pos map is taken as it is, without adding the default
        // settings.
        QTest::newRow("first keys win, model names it")
            << "{'id': 'q1', 'model': 'TM-T20', 'type': 'WiFi', 'connection': 'usb', 'status': 'Connected', 'ip': '10.0.0.5',"
               " 'mac': 'aa', 'esc_pos': {'paper_width': 32}}"
            << "{'id': 'q1', 'name': 'TM-T20', 'type': 'wifi', 'pos_status': 'Connected', 'address': '10.0.0.5',"
               " 'model': 'TM-T20', 'esc_pos': {'paper_width': 32}}";
        // A null counts as a missing key, so the address falls through to mac and the type ends at
        // network. An esc_pos that is not a map is replaced by the full defaults.
        QTest::newRow("nulls fall through")
            << "{'id': 'q2', 'name': null, 'model': null, 'type': null, 'address': null, 'mac': '00:11', 'esc_pos': 5}"
            << "{'id': 'q2', 'name': 'Unknown Printer', 'type': 'network', 'pos_status': 'Available', 'address': '00:11',"
               " 'model': '', 'esc_pos': {'paper_width': 48, 'cut': true, 'partial_cut': false, 'cash_drawer_pin': 2,"
               " 'encoding': 'cp437'}}";
    }

    void entriesFromTheChannel()
    {
        QFETCH(QString, printer);
        QFETCH(QString, entry);
        // The time is handed in, which keeps the generated id the same on every run.
        const Json made = printing::entryFromChannel(js(qPrintable(printer)), 1700000000000);
        QCOMPARE(json::dump(made), json::dump(js(qPrintable(entry))));
        QCOMPARE(testkit::keysOf(made), (QStringList{"id", "name", "type", "pos_status", "address", "model", "esc_pos"}));
    }
};

TARVEL_TEST(PrinterServiceTest)
#include "tst_printer_service.moc"
