// The restaurant's bill, receipt and kitchen ticket: the texts and records each printer is sent,
// what they put on paper, the PDF's content and the bill preview. A bill has no payment line, a
// receipt lists every payment, the kitchen ticket has neither prices nor payments, and no total
// carries the tip.
#include "testkit/TestRegistry.h"
#include "testkit/EscPosDecoder.h"
#include "testkit/JsonText.h"
#include "testkit/RestaurantSamples.h"

#include "core/restaurant/RestaurantDocuments.h"
#include "core/printing/ChannelReceipt.h"
#include "core/printing/NetworkReceipt.h"
#include "core/printing/PrinterConfigStore.h"

#include <QRegularExpression>
#include <QTest>

using pos::RestaurantDocument;
using testkit::js;

namespace {
// One fixed moment for all the builders, so the date texts can be compared exactly. The PDF and
// the preview show it as 2024-06-01 19:45, without the 12 seconds.
const QDateTime kAt(QDate(2024, 6, 1), QTime(19, 45, 12));

pos::RestaurantTicket dinner() { return testkit::restaurantDinner(); }
// The same dinner settled by a card payment of 100.00 and a cash payment of 96.00. The cash was
// tendered as 150.00, which is where the change of 54.00 on the receipt comes from.
pos::RestaurantTicket paid() { return testkit::restaurantPaidDinner(); }

// Runs the whole path of the channel printer: the ticket becomes a print job, the job becomes
// printer bytes, and the bytes are decoded back into text lines. Tests can then check what a
// reader sees without depending on control codes.
QStringList channelLines(RestaurantDocument type, const pos::RestaurantTicket &ticket)
{
    // Bill and receipt go through the same builder below, so whatever differs between them on
    // paper has to be settled in this job. Only the kitchen ticket has a builder of its own.
    const pos::ChannelPrintJob job = pos::channelPrintJob(type, ticket, QStringLiteral("REST-1"));
    const auto bytes = type == RestaurantDocument::Kitchen
        ? printing::buildChannelKitchenTicket(job.config, job.footer, job.header, job.items, job.data, kAt)
        : printing::buildChannelReceipt(job.config, job.footer, job.header, job.items, job.data, kAt);
    // A builder that yields nothing becomes the single line "unprintable". A check for an absent
    // word would pass on that line, so each document also needs a check for a text that must be
    // present.
    return bytes ? testkit::printedLines(*bytes) : QStringList{QStringLiteral("unprintable")};
}

// The network printer's counterpart of channelLines. Here a single record holds the header,
// footer, items and payments, and the printer's default configuration is passed beside it.
QStringList networkLines(RestaurantDocument type, const pos::RestaurantTicket &ticket)
{
    const Json record = pos::networkPrintRecord(type, ticket, QStringLiteral("REST-1"));
    const Json config = printing::defaultConfig();
    const auto bytes = type == RestaurantDocument::Kitchen ? printing::buildKitchenTicketData(record, config, kAt)
                                                           : printing::buildReceiptData(record, config, kAt);
    return bytes ? testkit::printedLines(*bytes) : QStringList{QStringLiteral("unprintable")};
}

// Looks for a case-sensitive fragment inside the lines. QStringList::contains, used elsewhere in
// these tests, needs a whole line to be equal instead, so the two are not interchangeable.
bool anyContains(const QStringList &lines, const char *text)
{
    return std::any_of(lines.begin(), lines.end(), [text](const QString &l) { return l.contains(QLatin1String(text)); });
}
} // namespace

// Builds each document from a sample ticket and checks it at two levels: first the records and
// jobs handed to the printers, then the decoded lines that come out of them. The PDF content and
// the bill preview are separate products of the same ticket and are compared field by field. The
// tests share no state beyond the fixed time; a test that needs another ticket changes its own
// copy. Many checks print a bill from a ticket that is already paid, because only then does a
// missing payment line prove anything.
class RestaurantDocumentsTest : public QObject {
    Q_OBJECT
private slots:
    void headerFooterAndNumber_data()
    {
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<qint64>("tableId");
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("footer");
        // The header takes the name, the street and the phone, one per line, and the phone alone
        // gets a "Tel: " prefix. The footer puts the table above the thanks.
        QTest::newRow("full") << "{'name': 'Harbour Grill', 'street1': '1 Dock Road', 'phone': '021 555'}" << qint64(7)
                              << "Patio 2" << "Harbour Grill\n1 Dock Road\nTel: 021 555"
                              << "Table: Patio 2\nThank you for dining with us!";
        // Without a name the header falls back to "Restaurant". The table has an id but no name,
        // so the footer shows the id, 7.
        QTest::newRow("nothing, unnamed table") << "{}" << qint64(7) << "" << "Restaurant"
                                                << "Table: 7\nThank you for dining with us!";
        // A null name counts as a missing one. The id -1 is this table's way of saying that the
        // ticket has no table, and the footer then loses its whole table line.
        QTest::newRow("phone only, no table") << "{'name': null, 'phone': '021 555'}" << qint64(-1) << ""
                                              << "Restaurant\nTel: 021 555" << "Thank you for dining with us!";
    }
    void headerFooterAndNumber()
    {
        QFETCH(QString, organisation);
        QFETCH(qint64, tableId);
        QFETCH(QString, tableName);
        pos::RestaurantTicket t;
        t.organisation = js(organisation.toUtf8().constData());
        // A negative id leaves the optional unset; storing -1 would make it a table with that
        // number.
        if (tableId >= 0)
            t.tableId = tableId;
        t.tableName = tableName;
        QTEST(pos::restaurantHeader(t.organisation), "header");
        QTEST(pos::restaurantFooter(t), "footer");
        // Before booking every print has its own number; after it, the booked one.
        QCOMPARE(pos::restaurantReceiptNumber(t, 1717263912345), QStringLiteral("REST-1717263912345"));
        // From here the booked number wins and the time passed in no longer matters, so a reprint
        // carries the same number as the booking.
        t.receiptNumber = QStringLiteral("POS-9");
        QCOMPARE(pos::restaurantReceiptNumber(t, 1717263912345), QStringLiteral("POS-9"));
    }

    void wordsAndJobName()
    {
        QCOMPARE(pos::documentCapitalised(RestaurantDocument::Kitchen), QStringLiteral("Kitchen"));
        // The job name joins the document's lower-case word, the table name and the milliseconds
        // with underscores. The space in "Patio 2" is kept.
        QCOMPARE(pos::restaurantPrintJobName(RestaurantDocument::Bill, dinner(), 1717263912345),
                 QStringLiteral("bill_Patio 2_1717263912345"));
    }

    void networkRecordFollowsTheDocument()
    {
        // The ticket is paid on purpose: its two payments exist and still must not reach the
        // bill's record.
        const Json bill = pos::networkPrintRecord(RestaurantDocument::Bill, paid(), QStringLiteral("REST-1"));
        // The bill keeps a "payments" key holding an empty array, while the kitchen record further
        // down has neither that key nor "total". Code that reads a record has to cope with both
        // shapes.
        QCOMPARE(testkit::keysOf(bill), (QStringList{"header", "footer", "receipt_number", "items", "total", "payments"}));
        // The price is that of one unit, not of the line: 85.5 for the burger although the
        // quantity is 2.
        QCOMPARE(bill["items"], js("[{'name': 'Burger', 'quantity': 2, 'price': 85.5}, {'name': 'Soda', 'quantity': 1, 'price': 25.0}]"));
        QCOMPARE(bill["total"], Json(196.0));
        QCOMPARE(bill["payments"], Json::array());
        const Json receipt = pos::networkPrintRecord(RestaurantDocument::Receipt, paid(), QStringLiteral("POS-0042"));
        QCOMPARE(receipt["payments"].size(), size_t(2));
        const Json kitchen = pos::networkPrintRecord(RestaurantDocument::Kitchen, paid(), QStringLiteral("REST-1"));
        QCOMPARE(testkit::keysOf(kitchen), (QStringList{"header", "footer", "receipt_number", "items"}));
        // Leaving out the price at this stage means that the kitchen builder has no amount it
        // could print.
        QCOMPARE(kitchen["items"], js("[{'name': 'Burger', 'quantity': 2}, {'name': 'Soda', 'quantity': 1}]"));
    }

    void channelCallBeforeAndAfterPayment()
    {
        // This ticket has no payment to describe, so the job has to fill the payment fields by
        // itself.
        const pos::ChannelPrintJob bill = pos::channelPrintJob(RestaurantDocument::Bill, dinner(), QStringLiteral("REST-5"));
        QCOMPARE(bill.config, printing::defaultChannelConfig());
        QCOMPARE(bill.header, QStringLiteral("Harbour Grill\n1 Dock Road\nTel: 021 555 0101"));
        // The channel items call the quantity "qty" where the network record says "quantity". The
        // two item lists cannot be swapped.
        QCOMPARE(bill.items.first(), js("{'name': 'Burger', 'qty': 2, 'price': 85.5}"));
        // Without a payment the method reads "Cash" and the tendered amount equals the total,
        // 196.0, which leaves no change. The empty "payments" array tells this case apart from a
        // real cash payment.
        QCOMPARE(bill.data, js("{'subtotal': 170.43, 'tax': 25.57, 'total': 196.0, 'receipt_no': 'REST-5',"
                               " 'cashier': 'Restaurant POS', 'payment_method': 'Cash', 'tendered': 196.0, 'payments': []}"));
        QCOMPARE(testkit::keysOf(bill.data), (QStringList{"subtotal", "tax", "total", "receipt_no", "cashier",
                                                          "payment_method", "tendered", "payments"}));
        const pos::ChannelPrintJob receipt = pos::channelPrintJob(RestaurantDocument::Receipt, paid(), QStringLiteral("POS-0042"));
        // The single-value fields describe the card payment of 100.0, the first of the two. The
        // full split is found only in "payments".
        QCOMPARE(receipt.data["payment_method"], Json("Card"));
        QCOMPARE(receipt.data["tendered"], Json(100.0));
        QCOMPARE(receipt.data["payments"].size(), size_t(2));
    }

    // What each printer puts on paper, document by document.
    void onPaper()
    {
        // Both printers must agree on the bill, so the same checks run over the lines of each.
        for (const QStringList &lines : {channelLines(RestaurantDocument::Bill, paid()), networkLines(RestaurantDocument::Bill, paid())}) {
            QVERIFY2(anyContains(lines, "Harbour Grill") && anyContains(lines, "Burger") && anyContains(lines, "R196.00"),
                     qPrintable(lines.join('|')));
            // "Cash:" is searched with its colon so that it matches a payment label and not a
            // longer word such as "Cashier".
            QVERIFY2(!anyContains(lines, "Payment") && !anyContains(lines, "Card") && !anyContains(lines, "Cash:")
                         && !anyContains(lines, "Change"),
                     qPrintable(lines.join('|')));
            QVERIFY(anyContains(lines, "Table: Patio 2"));
        }
        const QStringList channelReceipt = channelLines(RestaurantDocument::Receipt, paid());
        QVERIFY2(anyContains(channelReceipt, "Payment: Card") && anyContains(channelReceipt, "Payment: Cash"),
                 qPrintable(channelReceipt.join('|')));
        QVERIFY(anyContains(channelReceipt, "R150.00"));  // tendered
        // The whole line is compared, padding included: 7 characters of label, 35 spaces and 6
        // characters of amount fill 48 columns. The amount is 150.00 tendered less the 96.00 due
        // in cash.
        QVERIFY(channelReceipt.contains(QStringLiteral("Change:") + QString(35, ' ') + QStringLiteral("R54.00")));
        const QStringList networkReceipt = networkLines(RestaurantDocument::Receipt, paid());
        // The network layout sets label and amount side by side without padding, and shows the
        // amount paid, 96.00, rather than the 150.00 tendered.
        QVERIFY(networkReceipt.contains(QStringLiteral("Card: R100.00")) && networkReceipt.contains(QStringLiteral("Cash: R96.00")));

        for (const QStringList &lines : {channelLines(RestaurantDocument::Kitchen, paid()),
                                         networkLines(RestaurantDocument::Kitchen, paid())}) {
            // These are comparisons of whole lines, so a price added behind "2 x Burger" would
            // already fail here.
            QVERIFY2(lines.contains(QStringLiteral("KITCHEN ORDER")) && lines.contains(QStringLiteral("2 x Burger"))
                         && lines.contains(QStringLiteral("1 x Soda")),
                     qPrintable(lines.join('|')));
            // Matches an amount anywhere in a line, negative ones too: R196.00 and R-5.00 are
            // found, while REST-1 is not, as no digits follow its R. It catches prices that the
            // fixed words below would miss.
            const QRegularExpression amount(QStringLiteral("R-?\\d+\\.\\d\\d"));
            QVERIFY2(lines.filter(amount).isEmpty(), qPrintable(lines.join('|')));
            QVERIFY(!anyContains(lines, "TOTAL") && !anyContains(lines, "Payment") && !anyContains(lines, "Card"));
        }
    }

    void pdfContent()
    {
        const pos::RestaurantPdfContent kitchen = pos::restaurantPdfContent(RestaurantDocument::Kitchen, paid(), kAt);
        QVERIFY(kitchen.kitchen);
        QCOMPARE(kitchen.title, QStringLiteral("KITCHEN ORDER"));
        // On the kitchen sheet the amount column carries the quantity, so the same line structure
        // serves all three documents.
        QCOMPARE(kitchen.lines.at(0).amount, QStringLiteral("QTY: 2"));
        QCOMPARE(kitchen.lines.at(1).name, QStringLiteral("Soda"));
        // The total is a label and value pair that is there for every document; an empty value is
        // how the kitchen sheet says it has none.
        QVERIFY(kitchen.totals.isEmpty() && kitchen.payments.isEmpty() && kitchen.total.value.isEmpty());
        QCOMPARE(kitchen.closing, QStringLiteral("Prepare with care!"));

        const pos::RestaurantPdfContent bill = pos::restaurantPdfContent(RestaurantDocument::Bill, paid(), kAt);
        QCOMPARE(bill.organisation, QStringLiteral("Harbour Grill"));
        // The PDF keeps the name apart from the contact lines, where the printers get them joined
        // in one header text.
        QCOMPARE(bill.contact, (QStringList{"1 Dock Road", "Tel: 021 555 0101"}));
        QCOMPARE(bill.title, QStringLiteral("BILL"));
        QCOMPARE(bill.table, QStringLiteral("Table: Patio 2"));
        QCOMPARE(bill.printedAt, QStringLiteral("2024-06-01 19:45"));
        // The PDF writes "R 85.50" with a space after the R, the printers "R85.50". The line
        // amount below is 2 x 85.50 = 171.00.
        QCOMPARE(bill.lines.at(0).detail, QStringLiteral("2 x R 85.50"));
        QCOMPARE(bill.lines.at(0).amount, QStringLiteral("R 171.00"));
        QCOMPARE(bill.total.value, QStringLiteral("R 196.00"));  // the tip is not in it
        QVERIFY(bill.payments.isEmpty());

        const pos::RestaurantPdfContent receipt = pos::restaurantPdfContent(RestaurantDocument::Receipt, paid(), kAt);
        QCOMPARE(receipt.title, QStringLiteral("RECEIPT"));
        QCOMPARE(receipt.payments.size(), 2);
        QCOMPARE(receipt.payments.at(1).label, QStringLiteral("Cash:"));
        QCOMPARE(receipt.payments.at(1).value, QStringLiteral("R 96.00"));

        pos::RestaurantTicket takeaway = dinner();
        // Takes away both the table and the organisation's data to reach the fallbacks: the name
        // becomes "Restaurant", and the contact and table stay empty instead of showing bare
        // labels.
        takeaway.tableId.reset();
        takeaway.organisation = Json::object();
        const pos::RestaurantPdfContent plain = pos::restaurantPdfContent(RestaurantDocument::Bill, takeaway, kAt);
        QCOMPARE(plain.organisation, QStringLiteral("Restaurant"));
        QVERIFY(plain.contact.isEmpty() && plain.table.isEmpty());
    }

    // Two bobotie at R 70.00 less 10 % come to R 126.00 wherever a price shows; a tip of R 10.00
    // shows on the receipt between the total and the payment it explains, on no other document.
    void discountsAndTheTip()
    {
        pos::RestaurantTicket t = dinner();
        // The discount is a percentage of the whole line: 2 x 70.00 = 140.00, less 14.00, gives
        // 126.00.
        t.lines = {js("{'product_name': 'Bobotie', 'quantity': 2, 'price': 70.0, 'discount': 10.0}")};
        // The lines were replaced, so the sums have to be replaced with them, as the ticket holds
        // them separately. With the tax set to zero below, subtotal and total are the same 126.00.
        t.subtotal = t.total = Money::fromCents(12600);
        t.tax = Money();
        t.tip = Money::fromCents(1000);
        // The payment covers the total and the tip, 126.00 + 10.00 = 136.00, and 140.0 was handed
        // over. Without the tip line a reader would see more paid than was owed.
        t.payments = {js("{'method': 'cash', 'method_name': 'Cash', 'amount': 136.0, 'tendered': 140.0, 'journal_field_id': 1}")};
        t.receiptNumber = QStringLiteral("POS-7");

        const QStringList network = networkLines(RestaurantDocument::Receipt, t);
        // The position is kept because the order of the lines matters here. indexOf gives -1 for a
        // missing line, so the check below asks for total >= 0 before it counts on from it.
        const qsizetype total = network.indexOf(QStringLiteral("TOTAL: R126.00"));
        QVERIFY2(network.contains(QStringLiteral("2x R70.00 -10% = R126.00")), qPrintable(network.join('|')));
        QVERIFY2(total >= 0 && network.indexOf(QStringLiteral("Tip: R10.00")) == total + 1
                     && network.indexOf(QStringLiteral("Cash: R136.00")) == total + 2,
                 qPrintable(network.join('|')));
        const QStringList channel = channelLines(RestaurantDocument::Receipt, t);
        // The channel layout pads between label and amount, so a pattern accepts one or more
        // spaces instead of fixing the column width.
        const qsizetype channelTotal = channel.indexOf(QRegularExpression(QStringLiteral("^TOTAL: +R126.00$")));
        QVERIFY2(channel.indexOf(QRegularExpression(QStringLiteral("^2 x R70.00 -10% +R126.00$"))) >= 0,
                 qPrintable(channel.join('|')));
        QVERIFY2(channelTotal >= 0 && channel.indexOf(QRegularExpression(QStringLiteral("^Tip: +R10.00$"))) == channelTotal + 1,
                 qPrintable(channel.join('|')));
        // The bill leaves out the tip but must keep the discount. Asking for "-10%" also rules out
        // a pass on a document that could not be printed.
        for (const QStringList &lines : {networkLines(RestaurantDocument::Bill, t), channelLines(RestaurantDocument::Bill, t)})
            QVERIFY2(!anyContains(lines, "Tip") && anyContains(lines, "-10%"), qPrintable(lines.join('|')));

        const pos::RestaurantPdfContent receipt = pos::restaurantPdfContent(RestaurantDocument::Receipt, t, kAt);
        // The PDF puts the discount in brackets behind the unit price, and the amount beside it is
        // already reduced.
        QCOMPARE(receipt.lines.at(0).detail, QStringLiteral("2 x R 70.00 (-10%)"));
        QCOMPARE(receipt.lines.at(0).amount, QStringLiteral("R 126.00"));
        QCOMPARE(receipt.total.value, QStringLiteral("R 126.00"));
        QCOMPARE(receipt.tip.label, QStringLiteral("Tip:"));
        QCOMPARE(receipt.tip.value, QStringLiteral("R 10.00"));
        // An empty label marks the absent tip, even though this ticket carries one.
        QVERIFY(pos::restaurantPdfContent(RestaurantDocument::Bill, t, kAt).tip.label.isEmpty());
        const pos::BillPreview preview = pos::billPreview(t, kAt);
        // The preview has no unit price column, so the discount goes into the label next to the
        // name.
        QCOMPARE(preview.lines.at(0).label, QStringLiteral("2x Bobotie (-10%)"));
        QCOMPARE(preview.lines.at(0).value, QStringLiteral("R 126.00"));
    }

    void billPreview()
    {
        const pos::BillPreview atTable = pos::billPreview(dinner(), kAt);
        QCOMPARE(atTable.organisation, QStringLiteral("Harbour Grill"));
        QCOMPARE(atTable.table, QStringLiteral("Table: Patio 2"));
        QCOMPARE(atTable.date, QStringLiteral("Date: 2024-06-01 19:45"));
        // The preview's label holds only quantity and name; the value is the line's amount,
        // 171.00, not the unit price.
        QCOMPARE(atTable.lines.at(0).label, QStringLiteral("2x Burger"));
        QCOMPARE(atTable.lines.at(0).value, QStringLiteral("R 171.00"));
        QCOMPARE(atTable.total, QStringLiteral("R 196.00"));
        pos::RestaurantTicket takeaway = dinner();
        takeaway.tableId.reset();
        takeaway.organisation = Json::object();
        const pos::BillPreview plain = pos::billPreview(takeaway, kAt);
        // The preview's fallback name is "Restaurant Name", while the printed header and the PDF
        // use "Restaurant".
        QCOMPARE(plain.organisation, QStringLiteral("Restaurant Name"));
        // This ticket has neither table nor organisation, and the date disappears along with the
        // table line although a time was passed in.
        QVERIFY(plain.table.isEmpty() && plain.date.isEmpty());
        // kitchenItems gives the quantity as text, '1', unlike the number in the network record's
        // kitchen items.
        QCOMPARE(pos::kitchenItems(takeaway).at(1), js("{'name': 'Soda', 'quantity': '1'}"));
    }
};

TARVEL_TEST(RestaurantDocumentsTest)
#include "tst_restaurant_documents.moc"
