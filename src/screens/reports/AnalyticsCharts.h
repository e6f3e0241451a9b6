#pragma once
// The analytics page's charts on Qt Charts, drawn from the numbers of core/reports/ChartData.h
// with the rules every one of them shares: a value axis labelled in short amounts at every
// fifth of the largest value, light grid lines and border, 150 ms linear animation, series
// colours from the fixed palette, plain-text tooltips.
#include <QColor>
#include <QRectF>
#include <QWidget>
#include <optional>
#include <vector>
#include "core/reports/ChartData.h"

class QChartView;
class QListView;

namespace analyticsCharts {

// The palette colour of an item.
QColor seriesColor(int index);

struct LineLook {
    std::vector<QColor> colors;  // one per series
    bool fill = true;            // the area under a single line, at 20 % opacity
    int labelSize = 9;
};
QChartView *lineChart(const reports::AxisSeries &data, const LineLook &look);

struct BarLook {
    // One per bar for a single series (each bar its own colour), else one per series (groups).
    std::vector<QColor> colors;
    bool track = false;    // a light bar behind each bar, up to the axis's top
    qreal width = 0.5;     // of the room each item has
    int labelSize = 9;
    bool border = true;    // the light border around the plot
};
QChartView *barChart(const reports::AxisSeries &data, const BarLook &look);

struct PieLook {
    qreal radius = 80;
    qreal touchedRadius = 92;
    qreal hole = 40;
    int titleSize = 12;
    int touchedTitleSize = 12;
    int badgeSize = 9;
    qreal badgeDistance = 1.3;  // badges' distance from the centre, in radii
};
// `touched` (the page's) names the slice under the pointer; it is kept up to date as the
// pointer moves, so that a rebuild draws the same slice raised.
QChartView *pieChart(const std::vector<reports::PieSlice> &slices, const PieLook &look, std::optional<int> *touched);
// Where a pie made by pieChart drew its labels the last time it was painted (view coordinates),
// and its ring: for checking that every label reads.
struct PieLabelBox {
    bool shown = false;
    bool inside = false;
    QRectF box;
    QRectF nameBox;  // the slice's name beside it, while its title is inside
};
std::vector<PieLabelBox> pieLabelBoxes(QChartView *view);
struct PieGeometry {
    QPointF centre;
    qreal radius = 0;
    qreal hole = 0;
};
PieGeometry pieGeometry(QChartView *view);

// A centred muted text in place of a chart.
QWidget *centredText(const QString &text);

// Receivables or payables as one bar per partner, filled to its share of the largest balance,
// with the balance beside it. A list view, so thousands of partners stay light.
QListView *balanceList(const std::vector<Json> &rows);

} // namespace analyticsCharts
