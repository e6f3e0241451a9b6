#pragma once
// A paint device that keeps what was drawn on it instead of pixels: each run of text with where it
// landed, its ink and whether it was laid out right to left, and each filled shape or picture with
// the rectangle it covers. Tests paint a row, a card or a widget on it and then ask whether texts
// overlap, sit half over a chip or icon, or mirror in a right-to-left window.
#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

class QPaintEngine;

namespace testkit {

struct DrawnText {
    QString text;     // the run's characters, in logical order
    QRectF rect;      // ascent to descent across its advance, in device pixels, clipped
    QColor ink;       // the pen it was drawn with
    QFont font;
    bool rightToLeft = false;
    bool icon() const;  // a glyph of the icon font (private use characters only)
};

struct DrawnShape {
    QRectF rect;      // the bounding rectangle, in device pixels, clipped
    QColor fill;      // invalid for a picture
};

class PaintRecorder : public QPaintDevice {
public:
    explicit PaintRecorder(QSize size);
    ~PaintRecorder() override;

    QPaintEngine *paintEngine() const override;
    const std::vector<DrawnText> &texts() const { return m_texts; }
    const std::vector<DrawnShape> &shapes() const { return m_shapes; }
    void clear();

    // Pairs of texts that cover each other by more than a pixel's anti-aliasing, named for a
    // message; none when every text stands clear of every other.
    QStringList overlaps() const;
    // Texts that lie partly over a filled shape or a picture (a chip, an avatar, an icon): a text
    // is either wholly inside a shape (the chip's own label, the card it is on) or clear of it.
    // Shapes wider than `widest` are grounds (a card, its fill copied in bands) and do not count.
    QStringList textsHalfOverShapes(qreal widest) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class RecordingEngine;
    QSize m_size;
    std::unique_ptr<QPaintEngine> m_engine;
    std::vector<DrawnText> m_texts;
    std::vector<DrawnShape> m_shapes;
};

// "text" at (x, y w×h): how a run is named in messages.
QString describe(const DrawnText &text);

} // namespace testkit
