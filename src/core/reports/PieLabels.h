#pragma once
// Where a pie's labels go so that every one can be read. A label stands inside its slice, halfway
// across the ring, only where it fits there whole and its slice is dark enough for white text;
// otherwise it stands outside the pie beside its slice, in the text colour, moved along its side
// until it overlaps no other, and kept inside the view.
//
// Angles are Qt's for a pie: degrees, 0 at twelve o'clock, growing clockwise.
#include <QRectF>
#include <QString>
#include <vector>

namespace reports {

struct PieRing {
    QPointF centre;
    qreal radius = 0;  // the pie's outer edge
    qreal hole = 0;    // the hole's edge (0 for a full pie)
    QRectF bounds;     // where labels may stand
    qreal gap = 6;     // between the pie's edge and a label outside it
};

struct PieLabelInput {
    qreal startAngle = 0;
    qreal span = 0;
    QSizeF inside;        // the label as drawn inside the slice (its title)
    QSizeF outside;       // the label as drawn outside (its title, with its name when it has one)
    QSizeF name;          // the name alone, which stands outside when the title is inside; none: empty
    bool darkSlice = false;  // white text reads on the slice's colour
};

struct PieLabelPlace {
    bool shown = false;   // a slice of no size has no label
    bool inside = false;  // the title is inside; `nameBox` then holds the name outside, if any
    QRectF box;
    QRectF nameBox;
};

std::vector<PieLabelPlace> placePieLabels(const PieRing &ring, const std::vector<PieLabelInput> &labels);

// True when the point lies in the slice's part of the ring (edges included).
bool inSlice(const PieRing &ring, qreal startAngle, qreal span, QPointF point);

} // namespace reports
