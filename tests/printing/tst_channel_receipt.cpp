// The receipt the host printer channel prints: the worked example byte for byte, then its edge
// cases read back through the test kit's own ESC/POS decoder.
#include "testkit/TestRegistry.h"
#include "testkit/EscPosDecoder.h"
#include "testkit/JsonText.h"
#include "core/printing/ChannelReceipt.h"

#include <QTest>

using testkit::js;

namespace {
// Fixed so that the expected dates can be written out. The 42 ms do not show on a receipt, which
// prints 14:07:09, but they do on the test page, which prints 14:07:09.042.
const QDateTime kBuiltAt(QDate(2024, 3, 5), QTime(14, 7, 9, 42));

// fromHex skips characters that are not hex digits, so the spaces between commands in the expected
// bytes are harmless.
QByteArray hexBytes(const char *bytes) { return QByteArray::fromHex(bytes); }
QByteArray printedText(const char *utf8) { return QByteArray(utf8) + '\n'; }
QByteArray blanks(int n) { return QByteArray(n, ' '); }

// The list is parsed as one JSON text and then split, and the items are not checked here: "[3]"
// passes on the bare number 3, which the refusal test relies on.
QList<Json> itemList(const char *list)
{
    QList<Json> items;
    for (const Json &item : js(list))
        items << item;
    return items;
}

// Builds with the footer "Thanks" and the time kBuiltAt, both of which edgeCases and cuts expect
// in the output. A refusal comes back as an empty optional, with the reason in error if one was
// given.
std::optional<QByteArray> buildWith(const Json &config, const QString &header, const char *items, const char *totals,
                                QString *error = nullptr)
{
    return printing::buildChannelReceipt(config, QStringLiteral("Thanks"), header, itemList(items), js(totals), kBuiltAt, error);
}
} // namespace

// Only the worked example and the total line pin whole byte strings. The other tests compare
// decoded steps or printed lines, so a failure there names a command or a line, not an offset.
class ChannelReceiptTest : public QObject {
    Q_OBJECT
private slots:
    void workedExampleByteForByte()
    {
        // The item comes to 2 x 12.50 = 25.00 and the change to 50 - 25 = 25.00. The tax of 3.26
        // is printed but not added to the total of 25, and the subtotal is given but not printed,
        // as there is no discount.
        const auto bytes = printing::buildChannelReceipt(
            printing::defaultChannelConfig(), QStringLiteral("Thank you!"), QStringLiteral("Harbour Cafe\n1 Dock Road"),
            itemList("[{'name': 'Coffee', 'qty': 2, 'price': 12.5}]"),
            js("{'receipt_no': 'REST-12', 'cashier': 'Restaurant POS', 'subtotal': 25, 'tax': 3.26, 'total': 25,"
               " 'payment_method': 'Cash', 'tendered': 50}"),
            kBuiltAt);
        // QVERIFY leaves the test when there are no bytes, so the dereferences below never touch
        // an empty optional.
        QVERIFY(bytes);
        // The header's first line goes out centred, bold and double size, then the whole header
        // follows in normal type, which is why the name appears twice. Label, blanks and amount
        // fill the 48 columns: "2 x R12.50" is 10 characters and "R25.00" is 6, which leaves 32
        // blanks; "Tax:" and "R3.26" leave 48 - 4 - 5 = 39.
        const QByteArray expected = hexBytes("1b40") + hexBytes("1b6101 1b4501 1d2111") + printedText("Harbour Cafe")
            + hexBytes("1d2100 1b4500") + printedText("Harbour Cafe\n1 Dock Road") + hexBytes("1b6100")
            + printedText("Date: 2024-03-05 14:07:09") + printedText("Receipt: REST-12") + printedText("Cashier: Restaurant POS")
            + QByteArray(48, '=') + '\n'
            + printedText("Coffee") + "2 x R12.50" + blanks(32) + printedText("R25.00")
            + QByteArray(48, '-') + '\n'
            + "Tax:" + blanks(39) + printedText("R3.26")
            + hexBytes("1b4501") + "TOTAL:" + blanks(36) + printedText("R25.00") + hexBytes("1b4500") + "\n"
            + printedText("Payment: Cash")
            + "Tendered:" + blanks(33) + printedText("R50.00")
            + "Change:" + blanks(35) + printedText("R25.00")
            + "\n"
            + hexBytes("1b6101") + printedText("Thank you!") + "\n\n"
            + hexBytes("1d5600");
        QCOMPARE(*bytes, expected);
        // The same stream read back by an independent decoder.
        QCOMPARE(testkit::decodeEscPos(*bytes).mid(0, 9),
                 (QStringList{"ESC @", "ESC a 1", "ESC E 1", "GS ! 17", "\"Harbour Cafe\"", "LF", "GS ! 0", "ESC E 0",
                              "\"Harbour Cafe\""}));
        // The cut has to come after the closing feeds. The default configuration asks for a full
        // one, which decodes as GS V 0.
        QCOMPARE(testkit::decodeEscPos(*bytes).constLast(), QStringLiteral("GS V 0"));
    }

    // The rows give no receipt number, so edgeCases can expect "Receipt: N/A" in all of them. The
    // empty string after the total is the blank line fed before the payment line.
    void edgeCases_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QStringList>("lines");  // the printed lines from the rule of "=" to the payment line
        // The rules and the padded total assume 48 columns: 6 for "TOTAL:", 36 blanks and 6 for
        // "R20.00". A row with another width has to spell out its own lines, as the 12 column one
        // does.
        const QString eq(48, '='), dash(48, '-');
        const QString total = QStringLiteral("TOTAL:") + QString(36, ' ') + QStringLiteral("R20.00");
        const QString defaults = QStringLiteral("{'paper_width': 48}");

        // Without a payment method the receipt says Cash.
        QTest::newRow("no items: the rules meet") << defaults << "Shop" << "[]" << "{'total': 20}"
            << QStringList{eq, dash, total, "", "Payment: Cash"};
        // A discount of 0 counts as none, so no discount line is printed.
        QTest::newRow("tax without discount") << defaults << "Shop" << "[]" << "{'total': 20, 'tax': 5, 'discount': 0}"
            << QStringList{eq, dash, "Tax:" + QString(39, ' ') + "R5.00", total, "", "Payment: Cash"};
        // The discount is given as a positive number and printed as a negative one, with the minus
        // after the currency sign. The total is printed as given: 40.50 - 5.00 would be 35.50, yet
        // the line says R20.00.
        QTest::newRow("discount") << defaults << "Shop" << "[]" << "{'total': 20, 'subtotal': 40.5, 'discount': 5}"
            << QStringList{eq, dash, "Subtotal:" + QString(33, ' ') + "R40.50", "Discount:" + QString(33, ' ') + "R-5.00",
                           total, "", "Payment: Cash"};
        // The method is recognised as cash despite its capitals but printed as it was given. The
        // change is 50 - 20 = 30.
        QTest::newRow("CASH counts as cash") << defaults << "Shop" << "[]" << "{'total': 20, 'payment_method': 'CASH', 'tendered': 50}"
            << QStringList{eq, dash, total, "", "Payment: CASH", "Tendered:" + QString(33, ' ') + "R50.00",
                           "Change:" + QString(35, ' ') + "R30.00"};
        QTest::newRow("card never gives change") << defaults << "Shop" << "[]" << "{'total': 20, 'payment_method': 'Card', 'tendered': 50}"
            << QStringList{eq, dash, total, "", "Payment: Card"};
        // With 20 tendered for a total of 20 there is no change to give, and the Tendered line is
        // left out along with the Change line.
        QTest::newRow("cash tendered exactly") << defaults << "Shop" << "[]" << "{'total': 20, 'tendered': 20}"
            << QStringList{eq, dash, total, "", "Payment: Cash"};
        // A quantity that is not whole prints with two decimals, while a whole one prints bare, as
        // in "2 x". The amount is 1.5 x 3.33 = 4.995, printed as R5.00.
        QTest::newRow("real quantity") << defaults << "Shop" << "[{'name': 'Nuts', 'qty': 1.5, 'price': 3.33}]" << "{'total': 20}"
            << QStringList{eq, "Nuts", "1.50 x R3.33" + QString(31, ' ') + "R5.00", dash, total, "", "Payment: Cash"};
        // A missing name still takes up its line, left empty, and a missing quantity or price
        // counts as 0.
        QTest::newRow("missing item values") << defaults << "Shop" << "[{}]" << "{'total': 20}"
            << QStringList{eq, "", "0 x R0.00" + QString(34, ' ') + "R0.00", dash, total, "", "Payment: Cash"};
        // "10 x R100.00" alone fills the 12 columns and "R1000.00" needs 8 more. No blanks are
        // left to pad with, so a single space parts the two and nothing is cut off.
        QTest::newRow("too long: one space") << "{'paper_width': 12}" << "Shop" << "[{'name': 'Tea', 'qty': 10, 'price': 100}]"
            << "{'total': 1000}" << QStringList{"============", "Tea", "10 x R100.00 R1000.00", "------------",
                                                "TOTAL: R1000.00", "", "Payment: Cash"};
        // A cashier may be a number, unlike the receipt number, which wrongKindsRefused expects to
        // be refused. The line stands above the "=" rule, so here the expected lines start one
        // earlier.
        QTest::newRow("cashier as a number") << defaults << "Shop" << "[]" << "{'total': 20, 'cashier': 7}"
            << QStringList{"Cashier: 7", eq, dash, total, "", "Payment: Cash"};
        // Null is treated like a missing cashier: the line is left out, not printed empty.
        QTest::newRow("cashier null") << defaults << "Shop" << "[]" << "{'total': 20, 'cashier': null}"
            << QStringList{eq, dash, total, "", "Payment: Cash"};
        QTest::newRow("names in other scripts") << defaults << "Shop" << "[{'name': '咖啡', 'qty': 1, 'price': 2}]" << "{'total': 20}"
            << QStringList{eq, "咖啡", "1 x R2.00" + QString(34, ' ') + "R2.00", dash, total, "", "Payment: Cash"};
    }

    void edgeCases()
    {
        QFETCH(QString, config);
        QFETCH(QString, header);
        QFETCH(QString, items);
        QFETCH(QString, totals);
        QFETCH(QStringList, lines);
        QString error;
        // The qPrintable pointers last until the end of this statement, which is long enough
        // because buildWith parses the texts before it returns.
        const auto bytes = buildWith(js(qPrintable(config)), header, qPrintable(items), qPrintable(totals), &error);
        QVERIFY2(bytes, qPrintable(error));
        QStringList printed = testkit::printedLines(*bytes);
        // The header block, the date and the receipt number come first, the footer and feeds last.
        QCOMPARE(printed.mid(0, 4), (QStringList{header, header, "Date: 2024-03-05 14:07:09", "Receipt: N/A"}));
        // Four lines are right only for a header of one line, which is printed twice. A row with a
        // longer header would shift everything after it.
        printed = printed.mid(4);
        // This comparison and the next cover the rest of the receipt between them, so an extra
        // line anywhere fails the row.
        QCOMPARE(printed.mid(0, lines.size()), lines);
        QCOMPARE(printed.mid(lines.size()), (QStringList{"", "Thanks", "", ""}));
    }

    void headerLines()
    {
        const auto empty = buildWith(printing::defaultChannelConfig(), QString(), "[]", "{}");
        // Skips the reset, centring, bold and size steps. An empty header still feeds both of its
        // lines, the large one and the normal one.
        QCOMPARE(testkit::decodeEscPos(*empty).mid(4, 6),
                 (QStringList{"LF", "GS ! 0", "ESC E 0", "LF", "ESC a 0", "\"Date: 2024-03-05 14:07:09\""}));
        const auto twoLines = buildWith(printing::defaultChannelConfig(), QStringLiteral("Cafe\nDock Road"), "[]", "{}");
        // Only the first header line is printed large; the second appears once, in the normal
        // block.
        QCOMPARE(testkit::printedLines(*twoLines).mid(0, 3), (QStringList{"Cafe", "Cafe", "Dock Road"}));
        // Multi-byte text goes out as UTF-8.
        const auto utf8 = buildWith(printing::defaultChannelConfig(), QStringLiteral("Café"), "[{'name': '咖啡'}]", "{}");
        QVERIFY(utf8->contains(QByteArray::fromHex("436166c3a9")));
        // These are the two characters at three bytes each, then 0a: the name ends its line at
        // once, with no padding.
        QVERIFY(utf8->contains(QByteArray::fromHex("e59296e595a10a")));
    }

    void cuts_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("ending");
        QTest::newRow("absent") << "{}" << "\"Thanks\" LF LF LF";
        // partial_cut only chooses the kind of cut and does not cause one by itself.
        QTest::newRow("off") << "{'auto_cut': false, 'partial_cut': true}" << "\"Thanks\" LF LF LF";
        // A switch of the wrong kind counts as off, whereas a paper width of the wrong kind
        // refuses the whole receipt.
        QTest::newRow("text is not true") << "{'auto_cut': 'true'}" << "\"Thanks\" LF LF LF";
        QTest::newRow("full") << "{'auto_cut': true}" << "LF LF LF GS V 0";
        QTest::newRow("partial") << "{'auto_cut': true, 'partial_cut': true}" << "LF LF LF GS V 1";
    }

    void cuts()
    {
        QFETCH(QString, config);
        QFETCH(QString, ending);
        const auto bytes = buildWith(js(qPrintable(config)), QStringLiteral("Shop"), "[]", "{}");
        QVERIFY(bytes);
        const QStringList steps = testkit::decodeEscPos(*bytes);
        // Four steps are enough to tell the cases apart. Without a cut they reach back to the
        // footer text and its three feeds; with one, the cut takes the last place and pushes the
        // text out.
        QCOMPARE(steps.mid(steps.size() - 4).join(u' '), ending);
    }

    // Values of the wrong kind build nothing, so nothing half-made is ever sent.
    void wrongKindsRefused_data()
    {
        // Each row spoils one value and leaves the others valid or absent, so the refusal can come
        // from that value alone. Text that looks like a number, such as '12.00', is not converted.
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("totals");
        QTest::newRow("receipt number as a number") << "{}" << "[]" << "{'receipt_no': 12}";
        QTest::newRow("payment method as a number") << "{}" << "[]" << "{'payment_method': 1}";
        QTest::newRow("total as text") << "{}" << "[]" << "{'total': '12.00'}";
        QTest::newRow("tendered as text") << "{}" << "[]" << "{'tendered': '50'}";
        QTest::newRow("name as a number") << "{}" << "[{'name': 5}]" << "{}";
        QTest::newRow("price as text") << "{}" << "[{'name': 'Tea', 'price': '1'}]" << "{}";
        QTest::newRow("item not a map") << "{}" << "[3]" << "{}";
        QTest::newRow("width as text") << "{'paper_width': '48'}" << "[]" << "{}";
        // A paper width is a count of characters, so a fraction is refused and not rounded.
        QTest::newRow("width as a real") << "{'paper_width': 48.5}" << "[]" << "{}";
    }

    void wrongKindsRefused()
    {
        QFETCH(QString, config);
        QFETCH(QString, items);
        QFETCH(QString, totals);
        QString error;
        // A refusal has two parts, no bytes and a reason, and both are checked so that a caller
        // always has something to report.
        QVERIFY(!buildWith(js(qPrintable(config)), QStringLiteral("Shop"), qPrintable(items), qPrintable(totals), &error));
        QVERIFY(!error.isEmpty());
    }

    void testPageAndDefaults()
    {
        // The test page is built from a name and a time without a configuration, so its closing
        // cut does not depend on the cut settings.
        const QByteArray page = printing::buildChannelTestPage(QStringLiteral("kitchen"), kBuiltAt);
        QCOMPARE(testkit::decodeEscPos(page),
                 (QStringList{"ESC @", "ESC a 1", "ESC E 1", "\"PRINTER TEST\"", "LF", "ESC E 0", "LF", "ESC a 0",
                              "\"Date: 2024-03-05 14:07:09.042\"", "LF", "\"Printer: kitchen\"", "LF",
                              "\"Status: Connected\"", "LF", "LF", "ESC a 1", "\"Test completed successfully\"", "LF",
                              "LF", "LF", "GS V 0"}));
        // The lists are compared in order, so moving a key in the defaults fails this as surely as
        // dropping one.
        QCOMPARE(testkit::keysOf(printing::defaultChannelConfig()),
                 (QStringList{"paper_width", "paper_size", "auto_cut", "partial_cut", "cash_drawer_kick", "print_logo",
                              "print_qr_code", "character_encoding"}));
        // The width is an argument here: 48 - 6 - 6 leaves 36 blanks, and the line feed comes on
        // top of the 48 columns.
        QCOMPARE(printing::totalLine(QStringLiteral("TOTAL:"), 25, 48),
                 QByteArray("TOTAL:") + blanks(36) + "R25.00\n");
    }
};

TARVEL_TEST(ChannelReceiptTest)
#include "tst_channel_receipt.moc"
