#include "core/reports/PieLabels.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace reports {

namespace {
QPointF directionOf(qreal degrees)
{
    const qreal radians = qDegreesToRadians(degrees);
    return {std::sin(radians), -std::cos(radians)};
}

bool overPie(const PieRing &ring, const QRectF &box)
{
    for (const QPointF &corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
        const QPointF offset = corner - ring.centre;
        if (std::hypot(offset.x(), offset.y()) < ring.radius + ring.gap / 2)
            return true;
    }
    // An edge across the pie's rim with both its corners outside it.
    const qreal nearestX = std::clamp(ring.centre.x(), box.left(), box.right());
    const qreal nearestY = std::clamp(ring.centre.y(), box.top(), box.bottom());
    return std::hypot(nearestX - ring.centre.x(), nearestY - ring.centre.y()) < ring.radius + ring.gap / 2;
}

// The labels of one side of the pie, top to bottom, pushed apart where they overlap and kept
// within the bounds' height; one that moving down or up brought over the pie moves out sideways.
void spreadColumn(const PieRing &ring, std::vector<QRectF *> column, bool onRight, qreal spacing)
{
    const QRectF &bounds = ring.bounds;
    std::sort(column.begin(), column.end(), [](const QRectF *a, const QRectF *b) { return a->center().y() < b->center().y(); });
    for (size_t i = 1; i < column.size(); ++i) {
        const qreal lowest = column[i - 1]->bottom() + spacing;
        if (column[i]->top() < lowest)
            column[i]->moveTop(lowest);
    }
    // Past the bottom: the column moves up as a whole, then apart again from the top.
    if (!column.empty() && column.back()->bottom() > bounds.bottom()) {
        column.back()->moveBottom(bounds.bottom());
        for (size_t i = column.size() - 1; i-- > 0;) {
            const qreal highest = column[i + 1]->top() - spacing;
            if (column[i]->bottom() > highest)
                column[i]->moveBottom(highest);
        }
    }
    for (QRectF *box : column) {
        if (box->top() < bounds.top())
            box->moveTop(bounds.top());
        for (int step = 0; step < 200 && overPie(ring, *box); ++step)
            box->translate(onRight ? 2 : -2, 0);
    }
}
} // namespace

bool inSlice(const PieRing &ring, qreal startAngle, qreal span, QPointF point)
{
    const QPointF offset = point - ring.centre;
    const qreal distance = std::hypot(offset.x(), offset.y());
    if (distance > ring.radius || distance < ring.hole)
        return false;
    if (span >= 360)
        return true;
    qreal angle = qRadiansToDegrees(std::atan2(offset.x(), -offset.y()));
    const qreal start = std::fmod(std::fmod(startAngle, 360) + 360, 360);
    angle = std::fmod(angle - start + 720, 360);
    return angle <= span;
}

std::vector<PieLabelPlace> placePieLabels(const PieRing &ring, const std::vector<PieLabelInput> &labels)
{
    std::vector<PieLabelPlace> places(labels.size());
    std::vector<QRectF *> left, right;
    constexpr qreal kPadding = 2;
    // A box beside the slice whose middle points along `direction`, clear of the pie.
    const auto beside = [&](QPointF direction, QSizeF size, QRectF &box) {
        const QPointF anchor = ring.centre + direction * (ring.radius + ring.gap);
        box = QRectF(QPointF(), size);
        const bool onRight = direction.x() >= 0;
        if (onRight)
            box.moveLeft(anchor.x());
        else
            box.moveRight(anchor.x());
        box.moveTop(anchor.y() - box.height() / 2);
        // Near twelve or six o'clock the box reaches back over the pie: it moves out until it
        // clears the pie's edge.
        for (int step = 0; step < 200 && overPie(ring, box); ++step)
            box.translate(direction * 2);
        // Within the bounds across: a label that would leave them comes in.
        if (box.right() > ring.bounds.right())
            box.moveRight(ring.bounds.right());
        if (box.left() < ring.bounds.left())
            box.moveLeft(ring.bounds.left());
        (onRight ? right : left).push_back(&box);
    };
    for (size_t i = 0; i < labels.size(); ++i) {
        const PieLabelInput &label = labels[i];
        PieLabelPlace &place = places[i];
        if (label.span <= 0)
            continue;
        place.shown = true;
        const QPointF direction = directionOf(label.startAngle + label.span / 2);
        if (label.darkSlice && !label.inside.isEmpty()) {
            QRectF box(QPointF(), label.inside);
            box.moveCenter(ring.centre + direction * ((ring.hole + ring.radius) / 2));
            const QRectF padded = box.adjusted(-kPadding, -kPadding, kPadding, kPadding);
            const bool fits = inSlice(ring, label.startAngle, label.span, padded.topLeft())
                              && inSlice(ring, label.startAngle, label.span, padded.topRight())
                              && inSlice(ring, label.startAngle, label.span, padded.bottomLeft())
                              && inSlice(ring, label.startAngle, label.span, padded.bottomRight());
            if (fits) {
                place.inside = true;
                place.box = box;
                if (!label.name.isEmpty())
                    beside(direction, label.name, place.nameBox);
                continue;
            }
        }
        beside(direction, label.outside, place.box);
    }
    spreadColumn(ring, left, false, 2);
    spreadColumn(ring, right, true, 2);
    return places;
}

} // namespace reports
