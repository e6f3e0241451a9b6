#pragma once
// Small printed documents as PDF: receipts on an 80 mm roll and pages on A4. Blocks are added top
// to bottom (title lines, text lines, label-and-value rows, item lines, dividers, gaps, a logo)
// and laid out when the document is written. A roll page is as long as its content; A4 content
// that does not fit goes on to further pages. Texts are drawn as plain text, without control
// characters (core/printing/PrintedText.h); money and quantities arrive already formatted, so
// each document keeps its own money form.
//
//     const QByteArray pdf = PdfDocumentBuilder(PdfDocumentBuilder::PageFormat::receiptRoll())
//         .title("RECEIPT").text("Receipt: POS-17", {.align = Align::Centre}).divider()
//         .item("Tea", "2 x R 1.50", "R 3.00").divider()
//         .row("TOTAL:", "R 3.00", {.size = 14, .bold = true})
//         .toPdf();
#include <QByteArray>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <vector>

enum class PdfAlign { Left, Centre, Right };
struct PdfTextStyle {
    double size = 10;  // points
    bool bold = false;
    PdfAlign align = PdfAlign::Left;
};

class PdfDocumentBuilder {
public:
    struct PageFormat {
        QSizeF size;        // points; the height is ignored on a roll
        QMarginsF margins;  // points
        bool roll = false;  // the page grows with its content

        // 80 mm wide (226.77 pt), as long as the content, 5 mm margins.
        static PageFormat receiptRoll();
        // 210 × 297 mm portrait with the given margins on every side.
        static PageFormat a4(double marginMillimetres = 20);
    };
    using Align = PdfAlign;
    using Style = PdfTextStyle;

    explicit PdfDocumentBuilder(PageFormat format);

    // A centred bold line.
    PdfDocumentBuilder &title(const QString &text, double size = 16);
    // Text across the width; long text wraps and line breaks start new lines.
    PdfDocumentBuilder &text(const QString &text, Style style = {});
    // A label at the left (wrapping in the free width) and a value at the right, in one style.
    PdfDocumentBuilder &row(const QString &label, const QString &value, Style style = {});
    // An item: its name in bold at the left and its amount in bold at the right, with the detail
    // (quantity and price) under the name one point smaller.
    PdfDocumentBuilder &item(const QString &name, const QString &detail, const QString &amount, double size = 10);
    // A name in bold at the left and, at the right, a value in bold inside a thin box with rounded
    // corners (a kitchen ticket's "QTY: 2").
    PdfDocumentBuilder &boxedItem(const QString &name, double nameSize, const QString &boxed, double boxedSize);
    // A thin full-width rule with a little space above and below.
    PdfDocumentBuilder &divider();
    PdfDocumentBuilder &gap(double points);
    // A picture centred and scaled to fit the given height (and the width).
    PdfDocumentBuilder &image(const QImage &picture, double height);

    // The document's bytes; the title goes into the document's properties.
    QByteArray toPdf(const QString &documentTitle = {}) const;

private:
    enum class Kind { Text, Row, Item, Boxed, Divider, Gap, Image };
    struct Block {
        Kind kind;
        QString first, second, third;
        Style style;
        double points = 0;  // the gap or picture height; the boxed value's size
        QImage picture;
    };
    PageFormat m_format;
    std::vector<Block> m_blocks;
};
