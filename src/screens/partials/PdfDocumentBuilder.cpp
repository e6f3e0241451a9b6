/*
 * Collects blocks in a list and lays them out only when toPdf() runs, so nothing is measured or
 * drawn while a document is being built. toPdf() makes two passes over the list: the first
 * measures every block, which gives a roll its page length, and the second draws each block at its
 * measured height and moves down by it. Both passes work out widths and fonts by the same
 * formulas, so a change to one block kind has to be made in both or texts will overlap. Format and
 * block sizes are in points and are multiplied by k for the writer.
 */
#include "screens/partials/PdfDocumentBuilder.h"
#include "core/printing/PrintedText.h"
#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace {

// An inch is 72 points or 25.4 mm, so a 5 mm margin becomes 14.17 points.
constexpr double pointsPerMillimetre = 72.0 / 25.4;
constexpr double dividerSpace = 4;  // points above and below a divider
constexpr double columnGap = 6;     // points between a label and its value
constexpr double boxPadding = 4;    // points between a boxed value and its frame
constexpr double boxRadius = 4;     // points of a box's rounded corners

QFont fontOf(double size, bool bold)
{
    QFont font;
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

int alignFlags(PdfDocumentBuilder::Align align)
{
    // Gives the horizontal part only; drawText adds the top alignment and word wrap.
    switch (align) {
    case PdfDocumentBuilder::Align::Centre: return Qt::AlignHCenter;
    case PdfDocumentBuilder::Align::Right: return Qt::AlignRight;
    case PdfDocumentBuilder::Align::Left: break;
    }
    return Qt::AlignLeft;
}

// Measures and draws in device units on the writer; k device units make one point.
struct Surface {
    QPaintDevice *device;
    double k;
    double width;

    double height(const QString &text, const QFont &font, double w, int flags) const
    {
        const QFontMetricsF metrics(font, device);
        // Empty text still takes one line, so an empty text block leaves a blank line.
        if (text.isEmpty())
            return metrics.height();
        // The huge height leaves wrapping limited by width alone. The width is kept at 1 or more
        // because a value wider than the page leaves a negative width for its label.
        return metrics.boundingRect(QRectF(0, 0, std::max(w, 1.0), 1e9), flags | Qt::TextWordWrap, text).height();
    }
    double advance(const QString &text, const QFont &font) const
    {
        return QFontMetricsF(font, device).horizontalAdvance(text);
    }
};

void drawText(QPainter &p, const QRectF &box, const QString &text, const QFont &font, int flags)
{
    p.setFont(font);
    p.drawText(box, flags | Qt::AlignTop | Qt::TextWordWrap, text);
}

} // namespace

// The height of 0 is a placeholder: toPdf() replaces it once the content is measured.
PdfDocumentBuilder::PageFormat PdfDocumentBuilder::PageFormat::receiptRoll()
{
    const double margin = 5 * pointsPerMillimetre;
    return {QSizeF(80 * pointsPerMillimetre, 0), QMarginsF(margin, margin, margin, margin), true};
}

// With the default 20 mm margins the content is 170 mm wide, about 481.9 points.
PdfDocumentBuilder::PageFormat PdfDocumentBuilder::PageFormat::a4(double marginMillimetres)
{
    const double margin = marginMillimetres * pointsPerMillimetre;
    return {QSizeF(210 * pointsPerMillimetre, 297 * pointsPerMillimetre), QMarginsF(margin, margin, margin, margin),
            false};
}

PdfDocumentBuilder::PdfDocumentBuilder(PageFormat format) : m_format(format) {}

PdfDocumentBuilder &PdfDocumentBuilder::title(const QString &text, double size)
{
    // Called through this because the parameter hides the method of the same name.
    return this->text(text, {size, true, Align::Centre});
}

PdfDocumentBuilder &PdfDocumentBuilder::text(const QString &text, Style style)
{
    m_blocks.push_back({Kind::Text, printing::printedText(text), {}, {}, style});
    return *this;
}

PdfDocumentBuilder &PdfDocumentBuilder::row(const QString &label, const QString &value, Style style)
{
    m_blocks.push_back({Kind::Row, printing::printedText(label), printing::printedText(value), {}, style});
    return *this;
}

PdfDocumentBuilder &PdfDocumentBuilder::item(const QString &name, const QString &detail, const QString &amount,
                                             double size)
{
    // The detail goes second and the amount third, the order in which toPdf() reads them.
    m_blocks.push_back({Kind::Item, printing::printedText(name), printing::printedText(detail), printing::printedText(amount),
                        {size, true, Align::Left}});
    return *this;
}

PdfDocumentBuilder &PdfDocumentBuilder::boxedItem(const QString &name, double nameSize, const QString &boxed,
                                                  double boxedSize)
{
    // Two sizes are needed here: the name's is kept in the style and the boxed value's in points.
    m_blocks.push_back({Kind::Boxed, printing::printedText(name), printing::printedText(boxed), {},
                        {nameSize, true, Align::Left}, boxedSize});
    return *this;
}

PdfDocumentBuilder &PdfDocumentBuilder::divider()
{
    m_blocks.push_back({Kind::Divider});
    return *this;
}

PdfDocumentBuilder &PdfDocumentBuilder::gap(double points)
{
    // A negative gap counts as 0, so a block never moves the position back up.
    m_blocks.push_back({Kind::Gap, {}, {}, {}, {}, std::max(points, 0.0)});
    return *this;
}

PdfDocumentBuilder &PdfDocumentBuilder::image(const QImage &picture, double height)
{
    // A null picture or a height of 0 or less adds no block, so a caller without a logo can call
    // this all the same.
    if (!picture.isNull() && height > 0)
        m_blocks.push_back({Kind::Image, {}, {}, {}, {}, height, picture});
    return *this;
}

QByteArray PdfDocumentBuilder::toPdf(const QString &documentTitle) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(documentTitle);
    writer.setCreator(QStringLiteral("Tarvel Accounting"));
    // At 1200 dots per inch k is 16.67, and the roll's content width of 198.43 points becomes
    // about 3307 device units.
    const double k = writer.resolution() / 72.0;
    const double contentWidth = (m_format.size.width() - m_format.margins.left() - m_format.margins.right()) * k;
    const Surface surface{&writer, k, contentWidth};

    // Heights first: a roll page is cut to the length of its content.
    auto heightOf = [&](const Block &b) -> double {
        switch (b.kind) {
        case Kind::Text:
            return surface.height(b.first, fontOf(b.style.size, b.style.bold), contentWidth, alignFlags(b.style.align));
        case Kind::Row: {
            const QFont font = fontOf(b.style.size, b.style.bold);
            // The value keeps its one-line width and the label wraps in what is left; the taller
            // of the two sets the row's height.
            const double labelWidth = contentWidth - surface.advance(b.second, font) - columnGap * k;
            return std::max(surface.height(b.first, font, labelWidth, Qt::AlignLeft),
                            surface.height(b.second, font, contentWidth, Qt::AlignRight));
        }
        case Kind::Item: {
            const QFont font = fontOf(b.style.size, true);
            const double nameWidth = contentWidth - surface.advance(b.third, font) - columnGap * k;
            // An empty detail has to be counted as 0 here, since surface.height would return a
            // whole line for it.
            const double detail = b.second.isEmpty()
                ? 0
                : surface.height(b.second, fontOf(b.style.size - 1, false), nameWidth, Qt::AlignLeft);
            return std::max(surface.height(b.first, font, nameWidth, Qt::AlignLeft) + detail,
                            surface.height(b.third, font, contentWidth, Qt::AlignRight));
        }
        case Kind::Boxed: {
            const QFont boxFont = fontOf(b.points, true);
            // Twice the padding on each side, 8 points, against 4 above and below: a value 30
            // points wide gets a frame of 46.
            const double boxWidth = surface.advance(b.second, boxFont) + 4 * boxPadding * k;
            return std::max(surface.height(b.first, fontOf(b.style.size, true), contentWidth - boxWidth - columnGap * k,
                                           Qt::AlignLeft),
                            surface.height(b.second, boxFont, contentWidth, Qt::AlignRight) + 2 * boxPadding * k);
        }
        case Kind::Divider: return 2 * dividerSpace * k;
        case Kind::Gap:
        case Kind::Image: return b.points * k;
        }
        return 0;
    };
    std::vector<double> heights;
    double total = 0;
    for (const Block &b : m_blocks)
        total += heights.emplace_back(heightOf(b));

    QSizeF pageSize = m_format.size;
    // The total is in device units, so it is divided back into points: 5000 units at k 16.67 are
    // 300 points, and the two margins make the page 328.35 points long.
    if (m_format.roll)
        pageSize.setHeight(total / k + m_format.margins.top() + m_format.margins.bottom());
    // Set before the painter starts, because that opens the first page with the layout then in
    // force. ExactMatch keeps the measured size from being swapped for a standard one close to it.
    writer.setPageLayout(QPageLayout(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, m_format.margins, QPageLayout::Point));
    // The height inside the margins in device units, so it compares directly with y and h.
    const double pageHeight = writer.height();

    QPainter painter(&writer);
    painter.setPen(QPen(Qt::black, 0.5 * k));
    double y = 0;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        const Block &b = m_blocks[i];
        const double h = heights[i];
        // A block moves to the next page whole: with 700 units of page, y at 680 and h of 30, it
        // starts again at 0. The test for y above 0 stops a block taller than a page from leaving
        // an empty page before it.
        if (!m_format.roll && y > 0 && y + h > pageHeight) {
            writer.newPage();
            y = 0;
        }
        const QRectF box(0, y, contentWidth, h);
        switch (b.kind) {
        case Kind::Text:
            drawText(painter, box, b.first, fontOf(b.style.size, b.style.bold), alignFlags(b.style.align));
            break;
        case Kind::Row: {
            const QFont font = fontOf(b.style.size, b.style.bold);
            const double valueWidth = surface.advance(b.second, font);
            drawText(painter, box.adjusted(0, 0, -(valueWidth + columnGap * k), 0), b.first, font, Qt::AlignLeft);
            drawText(painter, box, b.second, font, Qt::AlignRight);
            break;
        }
        case Kind::Item: {
            const QFont font = fontOf(b.style.size, true);
            const QRectF nameBox = box.adjusted(0, 0, -(surface.advance(b.third, font) + columnGap * k), 0);
            // Measured again because the detail starts below the last line of a name that may have
            // wrapped.
            const double nameHeight = surface.height(b.first, font, nameBox.width(), Qt::AlignLeft);
            drawText(painter, nameBox, b.first, font, Qt::AlignLeft);
            drawText(painter, nameBox.adjusted(0, nameHeight, 0, 0), b.second, fontOf(b.style.size - 1, false),
                     Qt::AlignLeft);
            drawText(painter, box, b.third, font, Qt::AlignRight);
            break;
        }
        case Kind::Boxed: {
            const QFont boxFont = fontOf(b.points, true);
            const double textWidth = surface.advance(b.second, boxFont);
            const double boxWidth = textWidth + 4 * boxPadding * k;
            const double boxHeight = surface.height(b.second, boxFont, contentWidth, Qt::AlignRight) + 2 * boxPadding * k;
            const QRectF frame(contentWidth - boxWidth, y, boxWidth, boxHeight);
            // The name sits level with the middle of the box when it fits on one line.
            const QRectF nameBox = box.adjusted(0, 0, -(boxWidth + columnGap * k), 0);
            const QFont nameFont = fontOf(b.style.size, true);
            const double nameHeight = surface.height(b.first, nameFont, nameBox.width(), Qt::AlignLeft);
            // A box 40 high and a name 20 high shift the name down by 10; a name taller than the
            // box would give a negative shift, so it starts at the top.
            drawText(painter, nameBox.adjusted(0, std::max(0.0, (boxHeight - nameHeight) / 2), 0, 0), b.first, nameFont,
                     Qt::AlignLeft);
            painter.drawRoundedRect(frame, boxRadius * k, boxRadius * k);
            drawText(painter, frame.adjusted(0, boxPadding * k, 0, 0), b.second, boxFont, Qt::AlignHCenter);
            break;
        }
        case Kind::Divider:
            painter.drawLine(QPointF(0, y + h / 2), QPointF(contentWidth, y + h / 2));
            break;
        case Kind::Gap: break;
        case Kind::Image: {
            QSizeF size = b.picture.size();
            // Fits the picture within both limits: 400 by 100 in a space of 200 by 60 becomes 200
            // by 50. The position still moves down by the full 60.
            size.scale(contentWidth, h, Qt::KeepAspectRatio);
            painter.drawImage(QRectF((contentWidth - size.width()) / 2, y, size.width(), size.height()), b.picture);
            break;
        }
        }
        y += h;
    }
    // Ending the painter writes the rest of the PDF into the buffer, so it has to come before the
    // bytes are returned.
    painter.end();
    return bytes;
}
