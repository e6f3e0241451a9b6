/*
 * Checks the receipt and the test page that network printers get, by decoding the built bytes into
 * commands and printed texts. bytesOf turns a receipt and a configuration written as JSON into
 * bytes at a fixed time, and the tests compare what the decoder makes of them. One full receipt
 * fixes the order of the commands, a table covers defaults and switches, and another lists records
 * that must be refused with a reason. The refusals call the builder directly, because bytesOf
 * turns a failure into an empty array.
 */
#include "testkit/TestRegistry.h"
#include "testkit/EscPosDecoder.h"
#include "testkit/JsonText.h"
#include "core/printing/NetworkReceipt.h"
#include "core/printing/PrinterConfigStore.h"

#include <QTest>

namespace {
// Receipts print this to the second; the 42 ms appear on the test page as .042.
const QDateTime kReceiptNow(QDate(2024, 3, 5), QTime(14, 7, 9, 42));

using testkit::js;

// A receipt that cannot be built gives an empty array and a warning with the reason, so the
// calling test fails on its comparison and the log says why.
QByteArray bytesOf(const char *receipt, const char *config)
{
    QString error;
    const auto bytes = printing::buildReceiptData(js(receipt), js(config), kReceiptNow, &error);
    if (!bytes)
        qWarning().noquote() << "unprintable:" << error;
    return bytes.value_or(QByteArray());
}
} // namespace

class NetworkReceiptTest : public QObject {
    Q_OBJECT
private slots:
    void fullReceiptInCommandOrder()
    {
        // The figures agree: 2 x 1.50 = 3.00, 40.00 less 10% = 36.00, together 39.00, and the
        // payments 50 - 11 make 39 too. An item's discount is a percentage here, and a negative
        // payment prints with the minus after the currency sign.
        const QByteArray bytes = bytesOf("{'header': 'Corner Shop\\n1 Main Road', 'footer': 'Thank you!', 'receipt_number': 'POS-17',"
            " 'items': [{'name': 'Tea', 'quantity': 2, 'price': 1.5}, {'name': 'Rooibos – 250 g', 'quantity': 1, 'price': 40, 'discount': 10}],"
            " 'total': 39, 'payments': [{'method_name': 'Cash', 'amount': 50}, {'method_name': 'Card', 'amount': -11}]}",
            "{'paper_width': 12, 'print_header': true, 'print_footer': true, 'auto_cut': true, 'partial_cut': true}");
        // Bold and centring are switched off again after the block that needs them; otherwise they
        // would carry on into the lines below. The width of 12 sets the length of the rules, but
        // longer texts go out whole.
        const QStringList expected = {
            "ESC @",
            "ESC a 1", "ESC E 1", "\"Corner Shop\"", "LF", "\"1 Main Road\"", "LF", "ESC E 0", "ESC a 0",
            "\"Date: 2024-03-05 14:07:09\"", "LF",
            "\"Receipt: POS-17\"", "LF",
            "\"============\"", "LF",
            "\"Tea\"", "LF", "\"2x R1.50 = R3.00\"", "LF",
            "\"Rooibos – 250 g\"", "LF", "\"1x R40.00 -10% = R36.00\"", "LF",
            "\"------------\"", "LF",
            "ESC E 1", "\"TOTAL: R39.00\"", "LF", "ESC E 0",
            "\"Cash: R50.00\"", "LF", "\"Card: R-11.00\"", "LF",
            "LF", "ESC a 1", "\"Thank you!\"", "LF", "ESC a 0",
            "LF", "LF", "LF",
            "GS V 1",
        };
        QCOMPARE(testkit::decodeEscPos(bytes), expected);
    }

    // The rows leave out or vary one part of the receipt or the configuration at a time. The three
    // empty strings that end each list are the closing feeds, which come even when no footer is
    // printed.
    void fallbacksAndSwitches_data()
    {
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QStringList>("lines");  // printed lines after the date line
        QTest::addColumn<QString>("ending");      // the last decoded step

        // A stored configuration without the header and footer switches prints neither.
        QTest::newRow("switches absent") << "{'header': 'Shop', 'footer': 'Bye', 'total': 1}"
            << "{}" << QStringList{"Receipt: N/A", QString(48, '='), QString(48, '-'), "TOTAL: R1.00", "", "", ""}
            << "LF";
        // A null total prints as R0.00. With auto_cut on and partial_cut absent, the cut is a full
        // one.
        QTest::newRow("nothing but a total") << "{'total': null}" << "{'paper_width': 32, 'auto_cut': true}"
            << QStringList{"Receipt: N/A", QString(32, '='), QString(32, '-'), "TOTAL: R0.00", "", "", ""}
            << "GS V 0";
        QTest::newRow("partial cut needs auto cut") << "{}" << "{'paper_width': 3, 'auto_cut': false, 'partial_cut': true}"
            << QStringList{"Receipt: N/A", "===", "---", "TOTAL: R0.00", "", "", ""} << "LF";
        // The quantity keeps the form it was given in: 2.0 prints as "2.0x" and a missing one as
        // "0x". A number will do as the receipt number or as a payment's method name, though not
        // as an item's name, and a payment without a method is called "Payment".
        QTest::newRow("real and whole quantities, nameless payment")
            << "{'receipt_number': 42, 'items': [{'name': 'A', 'quantity': 2.0, 'price': 1.5}, {'quantity': 1.5}, {}], 'payments': [{'amount': 10}, {'method_name': 7}]}"
            << "{'paper_width': 1}"
            << QStringList{"Receipt: 42", "=", "A", "2.0x R1.50 = R3.00", "", "1.5x R0.00 = R0.00", "", "0x R0.00 = R0.00",
                           "-", "TOTAL: R0.00", "Payment: R10.00", "7: R0.00", "", "", ""}
            << "LF";
        // Item lines are never shortened to the paper width; a half cent rounds away from zero.
        QTest::newRow("long line, half cent") << "{'items': [{'name': 'Sparkling water 500 ml', 'quantity': 1, 'price': 0.125}]}"
            << "{'paper_width': 4}"
            << QStringList{"Receipt: N/A", "====", "Sparkling water 500 ml", "1x R0.13 = R0.13", "----", "TOTAL: R0.00", "", "", ""}
            << "LF";
    }
    void fallbacksAndSwitches()
    {
        QFETCH(QString, receipt);
        QFETCH(QString, config);
        QFETCH(QStringList, lines);
        QFETCH(QString, ending);
        // The UTF-8 copies are temporaries that live until the end of this statement, by which
        // time bytesOf has parsed them.
        const QByteArray bytes = bytesOf(receipt.toUtf8().constData(), config.toUtf8().constData());
        QStringList printed = testkit::printedLines(bytes);
        // value(0) gives an empty string when nothing was printed, so a refused receipt fails here
        // and does not read past the list.
        QCOMPARE(printed.value(0), QStringLiteral("Date: 2024-03-05 14:07:09"));
        // The comparison above leaves the test on a mismatch, so there is a first line to remove.
        printed.removeFirst();
        QCOMPARE(printed, lines);
        QCOMPARE(testkit::decodeEscPos(bytes).constLast(), ending);
    }

    // Each record has one value of the wrong kind, at the top, in an item or in a payment. Numbers
    // written as text are refused, not converted, and so is a flag in place of an amount.
    void unprintableRecords_data()
    {
        QTest::addColumn<QString>("receipt");
        QTest::newRow("header not text") << "{'header': 5}";
        QTest::newRow("price as text") << "{'items': [{'name': 'Tea', 'price': '1.50'}]}";
        QTest::newRow("item name a number") << "{'items': [{'name': 3}]}";
        QTest::newRow("total as text") << "{'total': '12'}";
        QTest::newRow("amount a flag") << "{'payments': [{'amount': true}]}";
        QTest::newRow("items not a list") << "{'items': {'name': 'Tea'}}";
        QTest::newRow("not a map") << "[1, 2]";
    }
    void unprintableRecords()
    {
        QFETCH(QString, receipt);
        QString error;
        // The default configuration is used so that only the receipt can be the cause of the
        // refusal.
        QVERIFY(!printing::buildReceiptData(js(receipt.toUtf8().constData()), printing::defaultConfig(), kReceiptNow, &error));
        QVERIFY(!error.isEmpty());
    }

    void testPageBytes()
    {
        const QStringList expected = {
            "ESC @", "ESC a 1", "ESC E 1", "\"PRINTER TEST\"", "LF", "ESC E 0", "ESC a 0",
            "\"Date: 2024-03-05 14:07:09.042\"", "LF", "\"Status: Connected\"", "LF",
            "\"Test completed successfully\"", "LF", "LF", "GS V 0",
        };
        // The cut on this page follows the configuration: the defaults end it with a full cut, and
        // the empty configuration below ends it with a plain line feed.
        QCOMPARE(testkit::decodeEscPos(printing::buildTestReceipt(printing::defaultConfig(), kReceiptNow)), expected);
        QCOMPARE(testkit::decodeEscPos(printing::buildTestReceipt(js("{}"), kReceiptNow)).constLast(), QStringLiteral("LF"));
    }
};

TARVEL_TEST(NetworkReceiptTest)
#include "tst_network_receipt.moc"
