/*
 * Records what is painted instead of drawing it, so that tests can look for texts that collide. A
 * QPainter on the recorder sends its calls to RecordingEngine, which stores visible texts, fills
 * and pictures as rectangles in device pixels. overlaps and textsHalfOverShapes then compare those
 * rectangles. The records pile up over several paints until clear is called.
 */
#include "testkit/PaintRecorder.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>

namespace testkit {

// True when the text has at least one character besides spaces and each of those is private use or
// half of a surrogate pair, as code points above U+FFFF arrive in two halves. One ordinary letter
// makes it false, and so does blank text.
bool DrawnText::icon() const
{
    bool any = false;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        if (c.category() != QChar::Other_PrivateUse && !c.isSurrogate())
            return false;
        any = true;
    }
    return any;
}

// Takes every drawing call as it comes (no emulation: it claims every feature) and keeps its
// rectangle in device pixels.
class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(PaintRecorder *device) : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Nothing is kept here: pen, brush, transform and clip are read from the painter at each call.
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        if (item.text().trimmed().isEmpty())
            return;
        // `at` lies on the baseline, so the box starts one ascent above it: y 20, ascent 12 and
        // descent 4 give a top of 8 and a height of 16.
        const QRectF logical(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        const QRectF rect = visible(logical);
        if (rect.isEmpty())
            return;
        m_device->m_texts.push_back(DrawnText{item.text(), rect, painter()->pen().color(), item.font(),
                                              bool(item.renderFlags() & QTextItem::RightToLeft)});
    }
    // Only the bounding box of the path is kept, so a curved shape counts as its full rectangle.
    void drawPath(const QPainterPath &path) override { filled(path.boundingRect()); }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            filled(rects[i]);
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            filled(QRectF(rects[i]));
    }
    void drawEllipse(const QRectF &rect) override { filled(rect); }
    void drawEllipse(const QRect &rect) override { filled(QRectF(rect)); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        // An open polyline is not filled, whatever the brush, so it leaves no shape.
        if (mode != PolylineMode)
            filled(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        if (mode != PolylineMode)
            filled(QPolygon(QList<QPoint>(points, points + count)).boundingRect());
    }
    // Lines and points fill no area, so they are not recorded as shapes.
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPoints(const QPoint *, int) override {}
    void drawPixmap(const QRectF &rect, const QPixmap &, const QRectF &) override { picture(rect); }
    void drawTiledPixmap(const QRectF &rect, const QPixmap &, const QPointF &) override { picture(rect); }
    void drawImage(const QRectF &rect, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { picture(rect); }

private:
    QRectF visible(const QRectF &logical) const
    {
        QRectF rect = painter()->combinedTransform().mapRect(logical);
        // The clip's bounds are in logical coordinates and go through the same transform before
        // they cut the rectangle. A clip that is no rectangle counts as its bounding box.
        if (painter()->hasClipping())
            rect &= painter()->combinedTransform().mapRect(painter()->clipBoundingRect());
        return rect;
    }
    void filled(const QRectF &logical)
    {
        const QBrush brush = painter()->brush();
        if (brush.style() == Qt::NoBrush || brush.color().alpha() == 0)
            return;
        if (const QRectF rect = visible(logical); !rect.isEmpty())
            m_device->m_shapes.push_back(DrawnShape{rect, brush.color()});
    }
    void picture(const QRectF &logical)
    {
        // The invalid colour marks a picture; textsHalfOverShapes reads it to word its message.
        if (const QRectF rect = visible(logical); !rect.isEmpty())
            m_device->m_shapes.push_back(DrawnShape{rect, QColor()});
    }

    PaintRecorder *m_device = nullptr;
};

PaintRecorder::PaintRecorder(QSize size) : m_size(size), m_engine(std::make_unique<RecordingEngine>(this)) {}

PaintRecorder::~PaintRecorder() = default;

QPaintEngine *PaintRecorder::paintEngine() const { return m_engine.get(); }

void PaintRecorder::clear()
{
    m_texts.clear();
    m_shapes.clear();
}

int PaintRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    // 96 dots an inch in whole numbers: 960 pixels are 10 inches, or 254 mm.
    case PdmWidthMM: return m_size.width() * 254 / 960;
    case PdmHeightMM: return m_size.height() * 254 / 960;
    case PdmNumColors: return 0;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    }
    return 0;
}

QString describe(const DrawnText &text)
{
    // An icon is named by its first UTF-16 unit in hex, as in "ICON U+E5CD".
    return QStringLiteral("\"%1\" at (%2, %3 %4x%5)")
        .arg(text.icon() ? QStringLiteral("icon U+%1").arg(text.text.at(0).unicode(), 4, 16, QLatin1Char('0')).toUpper() : text.text)
        .arg(text.rect.x(), 0, 'f', 0)
        .arg(text.rect.y(), 0, 'f', 0)
        .arg(text.rect.width(), 0, 'f', 0)
        .arg(text.rect.height(), 0, 'f', 0);
}

namespace {
// Anti-aliasing and a font's line gap let neighbouring runs touch: only more than this counts.
constexpr qreal kSlack = 1.5;

// The shared area must exceed the slack both ways: 40 by 1 is a touch, 3 by 2 is an overlap.
bool cover(const QRectF &a, const QRectF &b)
{
    const QRectF both = a & b;
    return both.width() > kSlack && both.height() > kSlack;
}
} // namespace

QStringList PaintRecorder::overlaps() const
{
    QStringList found;
    for (size_t i = 0; i < m_texts.size(); ++i)
        for (size_t j = i + 1; j < m_texts.size(); ++j)
            if (cover(m_texts[i].rect, m_texts[j].rect))
                found << describe(m_texts[i]) + QStringLiteral(" and ") + describe(m_texts[j]);
    return found;
}

QStringList PaintRecorder::textsHalfOverShapes(qreal widest) const
{
    QStringList found;
    for (const DrawnText &text : m_texts)
        for (const DrawnShape &shape : m_shapes) {
            // Wider shapes are taken as backgrounds that texts may cross.
            if (shape.rect.width() > widest)
                continue;
            // With the slack, a text that ends 1 pixel outside a shape still counts as inside it,
            // while one that covers it and ends 2 pixels outside is reported.
            const QRectF room = shape.rect.adjusted(-kSlack, -kSlack, kSlack, kSlack);
            if (cover(text.rect, shape.rect) && !room.contains(text.rect))
                found << describe(text) + QStringLiteral(" half over a %1 at (%2, %3 %4x%5)")
                                              .arg(shape.fill.isValid() ? QStringLiteral("shape") : QStringLiteral("picture"))
                                              .arg(shape.rect.x(), 0, 'f', 0).arg(shape.rect.y(), 0, 'f', 0)
                                              .arg(shape.rect.width(), 0, 'f', 0).arg(shape.rect.height(), 0, 'f', 0);
        }
    return found;
}

} // namespace testkit
