#pragma once
// What every chart of the program shares: a view in the theme's colours and the axes wiring.
#include <QSize>

class QAbstractAxis;
class QAbstractSeries;
class QChart;
class QChartView;
class QWidget;

namespace charts {

// A view holding a new chart of the series, without legend or title, at a minimum size.
QChartView *makeView(QAbstractSeries *series, QSize minimum, QWidget *parent);
// The same in two steps, for a view of a class of its own: the chart, then the view's look.
QChart *makeChart(QAbstractSeries *series);
void styleView(QChartView *view, QSize minimum);
// Adds the axes to the chart (bottom and left) and attaches them to the series.
void attachAxes(QChart *chart, QAbstractSeries *series, QAbstractAxis *x, QAbstractAxis *y);

} // namespace charts
