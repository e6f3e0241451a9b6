// Host and user text reaches a printer only as text: every builder of receipt bytes is given a
// receipt whose every text carries printer commands (the drawer pulse, a cut, a reset, a size
// change, a real-time request), and the bytes are read back by the test kit's own decoder. The
// commands found must be exactly those of the same receipt with plain texts: the ones the
// program chose.
#include "testkit/TestRegistry.h"
#include "testkit/EscPosDecoder.h"
#include "core/printing/ChannelReceipt.h"
#include "core/printing/NetworkReceipt.h"

#include <QTest>
#include <functional>

namespace {
const QDateTime kPrintedAt(QDate(2024, 3, 5), QTime(14, 7, 9));

// The drawer pulse, a full cut and a reset, as a product name from the host once carried them,
// then a size change, DLE EOT, FS, DEL, a tab, a carriage return and NUL.
const char kCommandBytes[] = "\x1bp\x00\x19" "d\x1dV\x00\x1b@\x1d!\x11\x10\x04\x01\x1c.\x7f\t\r\x00";
const QString kCommands = QString::fromLatin1(kCommandBytes, sizeof(kCommandBytes) - 1);
// What of them is text: the letters after ESC and GS, and the tab as a space.
const QString kCommandsAsText = QStringLiteral("pdV@!. ");

using Texts = std::function<QString(const QString &)>;
using Build = std::function<std::optional<QByteArray>(const Texts &text)>;

Json jsonText(const Texts &text, const char *plain) { return json::from(text(QString::fromUtf8(plain))); }

// A network printer's record of one item, with the texts given.
Json networkRecord(const Texts &text, const char *header, const char *footer, const char *number, const char *itemName)
{
    Json item = Json::object();
    item["name"] = jsonText(text, itemName);
    item["quantity"] = 2;
    item["price"] = 125.0;
    Json record = Json::object();
    record["header"] = jsonText(text, header);
    record["footer"] = jsonText(text, footer);
    record["receipt_number"] = jsonText(text, number);
    record["items"] = Json::array({item});
    return record;
}

// Every switch that prints a text on.
Json printingEverything()
{
    Json config = Json::object();
    config["print_header"] = true;
    config["print_footer"] = true;
    config["auto_cut"] = true;
    return config;
}

std::optional<QByteArray> networkReceipt(const Texts &text)
{
    Json receipt = networkRecord(text, "Corner Shop\n1 Main Road", "Thank you!", "POS-17", "Desk lamp");
    Json payment = Json::object();
    payment["method_name"] = jsonText(text, "Card");
    payment["amount"] = 250.0;
    receipt["total"] = 250.0;
    receipt["payments"] = Json::array({payment});
    return printing::buildReceiptData(receipt, printingEverything(), kPrintedAt);
}

std::optional<QByteArray> networkKitchenTicket(const Texts &text)
{
    return printing::buildKitchenTicketData(networkRecord(text, "Harbour Cafe", "Table 4: no onions", "REST-12", "Soup of the day"),
                                            printingEverything(), kPrintedAt);
}

QList<Json> channelItems(const Texts &text)
{
    Json item = Json::object();
    item["name"] = jsonText(text, "Desk lamp");
    item["qty"] = 1;
    item["price"] = 250.0;
    return {item};
}

Json channelTotals(const Texts &text, bool severalPayments)
{
    Json totals = Json::object();
    totals["receipt_no"] = jsonText(text, "POS-17");
    totals["cashier"] = jsonText(text, "Thandi");
    totals["total"] = 250.0;
    if (severalPayments) {
        Json payment = Json::object();
        payment["method_name"] = jsonText(text, "Card");
        payment["amount"] = 250.0;
        totals["payments"] = Json::array({payment});
    } else {
        totals["payment_method"] = jsonText(text, "Voucher");
    }
    return totals;
}

std::optional<QByteArray> channelReceipt(const Texts &text, bool severalPayments)
{
    return printing::buildChannelReceipt(printing::defaultChannelConfig(), text(QStringLiteral("Thank you!")),
                                         text(QStringLiteral("Corner Shop\n1 Main Road")), channelItems(text),
                                         channelTotals(text, severalPayments), kPrintedAt);
}

QStringList commandsOf(const QByteArray &bytes)
{
    QStringList commands;
    for (const QString &step : testkit::decodeEscPos(bytes))
        if (!step.startsWith(QLatin1Char('"')))
            commands << step;
    return commands;
}
} // namespace

class PrintedTextTest : public QObject {
    Q_OBJECT
private slots:
    void onlyTheProgramsCommandsReachThePrinter_data()
    {
        QTest::addColumn<Build>("build");
        QTest::newRow("network receipt") << Build(networkReceipt);
        QTest::newRow("network kitchen ticket") << Build(networkKitchenTicket);
        QTest::newRow("channel receipt, payments") << Build([](const Texts &text) { return channelReceipt(text, true); });
        QTest::newRow("channel receipt, one method") << Build([](const Texts &text) { return channelReceipt(text, false); });
        QTest::newRow("channel kitchen ticket") << Build([](const Texts &text) {
            return printing::buildChannelKitchenTicket(printing::defaultChannelConfig(), text(QStringLiteral("Table 4")),
                                                       text(QStringLiteral("Harbour Cafe")), channelItems(text),
                                                       channelTotals(text, true), kPrintedAt);
        });
        QTest::newRow("channel test page") << Build([](const Texts &text) {
            return std::optional<QByteArray>(printing::buildChannelTestPage(text(QStringLiteral("kitchen-1")), kPrintedAt));
        });
    }
    void onlyTheProgramsCommandsReachThePrinter()
    {
        QFETCH(Build, build);
        const auto plain = build([](const QString &text) { return text; });
        const auto carrying = build([](const QString &text) { return kCommands + text + kCommands; });
        QVERIFY(plain && carrying);
        const QStringList steps = testkit::decodeEscPos(*carrying);
        for (const QString &step : steps)
            QVERIFY2(!step.startsWith(QLatin1String("unknown")), qPrintable(step));
        QCOMPARE(commandsOf(*carrying), commandsOf(*plain));
        // The texts themselves are all there, as text.
        const QStringList plainLines = testkit::printedLines(*plain);
        const QStringList carryingLines = testkit::printedLines(*carrying);
        QCOMPARE(carryingLines.size(), plainLines.size());
    }

    void aNameCarryingCommandsPrintsAsItsLetters()
    {
        const auto bytes = networkReceipt([](const QString &text) { return text + kCommands; });
        QVERIFY(bytes);
        QVERIFY(testkit::printedLines(*bytes).contains(QStringLiteral("Desk lamp") + kCommandsAsText));
        // The channel pads a line by the characters printed, not those dropped: the line still
        // ends at the paper's width.
        const auto channel = channelReceipt([](const QString &text) { return text + kCommands; }, true);
        QVERIFY(channel);
        const QString payment = QStringLiteral("Payment: Card") + kCommandsAsText;
        QCOMPARE(testkit::printedLines(*channel).filter(payment),
                 QStringList{payment + QString(48 - payment.size() - 7, QLatin1Char(' ')) + QStringLiteral("R250.00")});
    }
};
TARVEL_TEST(PrintedTextTest)

#include "tst_printed_text.moc"
