// The receipt of a booked sale at the till, without a page: its header and footer from the
// organisation and the configuration, and the same money (subtotal, tax, what the voucher or
// points took off, total, payments, change) on the network printer's bytes and in the PDF.
#include "testkit/EscPosDecoder.h"
#include "testkit/JsonText.h"
#include "testkit/PdfText.h"
#include "testkit/TestRegistry.h"
#include "PosTestValues.h"
#include "api/pos/Orders.h"
#include "core/pos/CartLine.h"
#include "core/pos/Payments.h"
#include "core/pos/PosConfig.h"
#include "core/pos/SaleReceipt.h"
#include "core/printing/NetworkReceipt.h"
#include "screens/pos/checkout/ReceiptPdf.h"

#include <QTest>

using testkit::js;
using postest::cents;

namespace {
const QDateTime kPrintedAt(QDate(2024, 3, 5), QTime(14, 7, 9));

QList<pos::PaymentMethod> cashAndCard()
{
    QList<pos::PaymentMethod> list;
    for (const Json &m : js("[{'id':1,'code':'cash','name':'Cash','type':'cash'},{'id':2,'code':'card','name':'Card','type':'bank'}]"))
        list << pos::PaymentMethod::fromJson(m);
    return list;
}

// A 95.00 sale (a lamp of 100.00 at 5 % off): R 100.00 in cash, then a R 10.00 voucher, so the
// cash owes 85.00 and R 15.00 goes back.
Json discountedCashSale(const Json &organisation, const char *config = "{}")
{
    const pos::PosConfig posConfig = pos::PosConfig::fromJson(js(config));
    const std::vector<pos::CartLine> items{
        pos::CartLine::fromJson(js("{'product_id':1,'product_name':'Brass desk lamp','quantity':1,'price':100.0,'discount':5.0}"))};
    pos::Payments payments(cents(9500));
    payments.setMethods(cashAndCard());
    payments.addQuick(cents(10000));
    if (payments.addPayment() || payments.applyVoucher(js("{'code':'TEN','type':'fixed','value':10}")))
        qWarning("the sale's payments were refused");
    api::pos::OrderDraft draft;
    draft.items = items;
    draft.subtotal = cents(8190);
    draft.taxTotal = cents(1310);
    const Json order = api::pos::orderCreateBody(api::Session{"17", "3"}, draft, payments, pos::PosDefaults());
    return pos::saleReceipt({organisation, posConfig, QStringLiteral("POS-812"), 812}, order);
}
} // namespace

class SaleReceiptTest : public QObject {
    Q_OBJECT
private slots:
    // The header and footer handed to the network printer: empty values count as absent, the
    // zip only with a city (an empty zip still leaves its space), the configuration's own texts
    // after the organisation's.
    void headerAndFooter_data()
    {
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("footer");
        QTest::newRow("everything")
            << "{'name':'Corner Lamps','street1':'12 Long St','city':'Cape Town','zip':'8001','phone':'021 555 0101',"
               "'website':'www.cornerlamps.test'}"
            << "{'receipt_header':'VAT 4123456789','receipt_footer':'Returns within 30 days'}"
            << "Corner Lamps\n12 Long St\nCape Town 8001\nTel: 021 555 0101\nVAT 4123456789"
            << "Thank you for your purchase!\nwww.cornerlamps.test\nReturns within 30 days";
        QTest::newRow("no organisation yet") << "null" << "{}" << "Tarvel Accounting POS" << "Thank you for your purchase!";
        QTest::newRow("empty name, zip without a city")
            << "{'name':'','zip':'8001','phone':'','website':''}" << "{'receipt_header':'  ','receipt_footer':''}"
            << "Tarvel Accounting POS" << "Thank you for your purchase!";
        QTest::newRow("city with an empty zip") << "{'name':'Corner Lamps','city':'Cape Town','zip':''}" << "{}"
                                                << "Corner Lamps\nCape Town " << "Thank you for your purchase!";
        QTest::newRow("city without a zip, a numeric phone") << "{'name':'Corner Lamps','city':'Cape Town','phone':215550101}"
                                                             << "{}" << "Corner Lamps\nCape Town\nTel: 215550101"
                                                             << "Thank you for your purchase!";
    }
    void headerAndFooter()
    {
        QFETCH(QString, organisation);
        QFETCH(QString, config);
        QFETCH(QString, header);
        QFETCH(QString, footer);
        const Json receipt = discountedCashSale(js(organisation.toUtf8().constData()), config.toUtf8().constData());
        QCOMPARE(json::str(receipt, "header"), header);
        QCOMPARE(json::str(receipt, "footer"), footer);
    }

    // On the network printer: the discount between the tax and the total, the total the cash
    // and the card came to, and the change after the payments.
    void networkBytesCarryTheDiscountAndTheChange()
    {
        const Json receipt = discountedCashSale(js("{'name':'Corner Lamps'}"));
        QString error;
        const auto bytes = printing::buildReceiptData(receipt, js("{'paper_width':12,'print_header':true}"), kPrintedAt, &error);
        QVERIFY2(bytes, qPrintable(error));
        const QStringList expected = {
            "ESC @",
            "ESC a 1", "ESC E 1", "\"Corner Lamps\"", "LF", "ESC E 0", "ESC a 0",
            "\"Date: 2024-03-05 14:07:09\"", "LF",
            "\"Receipt: POS-812\"", "LF",
            "\"============\"", "LF",
            "\"Brass desk lamp\"", "LF", "\"1x R100.00 -5% = R95.00\"", "LF",
            "\"------------\"", "LF",
            "\"Subtotal: R81.90\"", "LF", "\"Tax: R13.10\"", "LF", "\"Discount: R-10.00\"", "LF",
            "ESC E 1", "\"TOTAL: R85.00\"", "LF", "ESC E 0",
            "\"Cash: R85.00\"", "LF",
            "ESC E 1", "\"CHANGE: R15.00\"", "LF", "ESC E 0",
            "LF", "LF", "LF",
        };
        QCOMPARE(testkit::decodeEscPos(*bytes), expected);
    }

    // The PDF for the print dialog: the organisation's own lines (the name, else "POS RECEIPT";
    // no zip without a city; the phone bare), the configuration's header under them, the same
    // money as the network receipt, and the footer lines.
    void pdfText()
    {
        const Json full = discountedCashSale(js("{'name':'Corner Lamps','street1':'12 Long St','city':'Cape Town','zip':'8001',"
                                                "'phone':'021 555 0101','website':'www.cornerlamps.test'}"),
                                             "{'receipt_header':'VAT 4123456789','receipt_footer':'Returns within 30 days'}");
        const QString text = testkit::pdfPageText(receiptPdf(full, {}, kPrintedAt));
        const QStringList inOrder = {"Corner Lamps", "12 Long St", "Cape Town 8001", "021 555 0101", "VAT 4123456789",
                                     "Receipt: POS-812", "2024-03-05 14:07:09", "Brass desk lamp", "1 x R 100.00",
                                     "R 95.00", "Subtotal:", "R 81.90", "Tax:", "R 13.10", "Discount:", "R -10.00",
                                     "TOTAL:", "R 85.00", "Cash:", "CHANGE:", "R 15.00", "Thank you for your purchase!",
                                     "Please visit again", "www.cornerlamps.test", "Returns within 30 days"};
        qsizetype at = 0;
        for (const QString &expected : inOrder) {
            const qsizetype found = text.indexOf(expected, at);
            QVERIFY2(found >= 0, qPrintable(expected + QStringLiteral(" after ") + text.left(at)));
            at = found + expected.size();
        }
        QVERIFY(!text.contains(QLatin1String("Tel:")));

        const QString bare = testkit::pdfPageText(receiptPdf(discountedCashSale(js("{'zip':'8001'}")), {}, kPrintedAt));
        QVERIFY2(bare.startsWith(QLatin1String("POS RECEIPT")), qPrintable(bare));
        QVERIFY(!bare.contains(QLatin1String("8001")));

        // The organisation's logo heads the PDF when it could be fetched, and only then.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        QVERIFY(receiptPdf(full, logo, kPrintedAt).contains("/Subtype /Image"));
        QVERIFY(!receiptPdf(full, {}, kPrintedAt).contains("/Subtype /Image"));
    }
};

TARVEL_TEST(SaleReceiptTest)
#include "tst_sale_receipt.moc"
