/*
 * Builds PDF documents with PdfDocumentBuilder and reads them back through QPdfDocument, checking
 * page sizes, page counts and text. receipt() fills a builder with a sample till receipt, toPdf()
 * turns a builder into bytes, and ReadBack opens those bytes for the checks. One test covers the
 * receipt roll, whose height follows its content, and the other an A4 document that runs past its
 * first page. Fonts and exact positions are not compared.
 */
#include "testkit/TestRegistry.h"
#include "screens/partials/PdfDocumentBuilder.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTest>

namespace {
using Align = PdfDocumentBuilder::Align;

// Opens the bytes as a PDF and reads back each page's text (blanks and line breaks collapsed).
struct ReadBack {
    // The order of these members matters: the document reads from the buffer and the buffer points
    // at bytes. They are built in this order and destroyed in reverse, so neither outlives what it
    // reads.
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;

    explicit ReadBack(QByteArray pdf) : bytes(std::move(pdf)), buffer(&bytes)
    {
        // The buffer has to be open before the document can load from it.
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
    // Collapsing the blanks lets a test look for a label and its value as one text, such as "Dish
    // 1 QTY: 1", whatever space lies between the columns.
    QString text(int page) { return document.getAllText(page).text().simplified(); }
};

// Returned by value, so that a test can add lines to its own copy and compare the two. The long
// item name is there to force a wrap on the narrow roll.
PdfDocumentBuilder receipt()
{
    PdfDocumentBuilder pdf(PdfDocumentBuilder::PageFormat::receiptRoll());
    pdf.title(QStringLiteral("Corner Shop"))
        .text(QStringLiteral("Receipt: POS-17"), {10, false, Align::Centre})
        .divider()
        .item(QStringLiteral("Rooibos tea"), QStringLiteral("2 x R 1.50"), QStringLiteral("R 3.00"))
        .gap(4)
        .item(QStringLiteral("Scones with cream and a very long description that wraps"), QStringLiteral("1 x R 40.00"),
              QStringLiteral("R 40.00"))
        .divider()
        .row(QStringLiteral("Subtotal:"), QStringLiteral("R 43.00"))
        .row(QStringLiteral("TOTAL:"), QStringLiteral("R 43.00"), {14, true})
        .text(QStringLiteral("Thank you for your purchase!"), {10, false, Align::Centre});
    return pdf;
}
} // namespace

class PdfBuilderTest : public QObject {
    Q_OBJECT
private slots:
    void receiptRollReadsBack()
    {
        ReadBack pdf(receipt().toPdf(QStringLiteral("Receipt")));
        QCOMPARE(pdf.document.status(), QPdfDocument::Status::Ready);
        QCOMPARE(pdf.document.pageCount(), 1);
        const QSizeF page = pdf.document.pagePointSize(0);
        // 226.77 points is 80 mm: 80 / 25.4 x 72. One point of leeway allows for rounding.
        QVERIFY2(qAbs(page.width() - 226.77) < 1, qPrintable(QString::number(page.width())));
        // The roll is cut to its content: far shorter than a sheet, tall enough for ten lines.
        QVERIFY2(page.height() > 150 && page.height() < 400, qPrintable(QString::number(page.height())));
        const QString text = pdf.text(0);
        // "wraps" is the last word of the long item name, so finding it shows that the wrapped end
        // was not cut off.
        for (const char *expected : {"Corner Shop", "Receipt: POS-17", "Rooibos tea", "2 x R 1.50", "R 3.00", "wraps",
                                     "Subtotal:", "TOTAL:", "R 43.00", "Thank you for your purchase!"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
        // The order checks rely on the loop above: a missing text would give the index -1, which
        // counts as coming before anything.
        QVERIFY(text.indexOf(QLatin1String("Corner Shop")) < text.indexOf(QLatin1String("Rooibos")));
        QVERIFY(text.indexOf(QLatin1String("Rooibos")) < text.indexOf(QLatin1String("TOTAL:")));

        // One more line makes a longer roll.
        PdfDocumentBuilder longer = receipt();
        // The builder changes in place, so the returned value can be ignored.
        longer.text(QStringLiteral("Please visit again"));
        ReadBack longerPdf(longer.toPdf());
        QVERIFY(longerPdf.document.pagePointSize(0).height() > page.height());
    }

    void a4PagesReadBackAndContinue()
    {
        PdfDocumentBuilder sheet(PdfDocumentBuilder::PageFormat::a4());
        sheet.title(QStringLiteral("KITCHEN ORDER"), 18).divider();
        // 80 rows of 12 point type need at least 960 points, more than the 841.9 of an A4 page, so
        // a second page is certain.
        for (int i = 1; i <= 80; ++i)
            sheet.row(QStringLiteral("Dish %1").arg(i), QStringLiteral("QTY: %1").arg(i), {12, true});
        sheet.text(QStringLiteral("Prepare with care!"), {10, false, Align::Centre});
        ReadBack pdf(sheet.toPdf());
        QVERIFY(pdf.document.pageCount() >= 2);
        const QSizeF page = pdf.document.pagePointSize(0);
        // A4 is 210 x 297 mm, which is 595.3 x 841.9 points.
        QVERIFY2(qAbs(page.width() - 595.3) < 1 && qAbs(page.height() - 841.9) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
        QVERIFY(pdf.text(0).contains(QLatin1String("KITCHEN ORDER")));
        QVERIFY(pdf.text(0).contains(QLatin1String("Dish 1 QTY: 1")));
        // Nothing is lost past the first page.
        const QString last = pdf.text(pdf.document.pageCount() - 1);
        // The last row and the closing text must both be on the last page, so the document may not
        // stop early or leave an empty page at its end.
        QVERIFY2(last.contains(QLatin1String("Dish 80")) && last.contains(QLatin1String("Prepare with care!")), qPrintable(last));
    }
};

TARVEL_TEST(PdfBuilderTest)
#include "tst_pdf_builder.moc"
