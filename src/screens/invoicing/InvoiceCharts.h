#pragma once
// What the invoice charts share: a chart view in the theme's colours, the axes wiring and the
// status colours.
#include <QColor>
#include <QSize>
#include "core/invoicing/AnalyticsData.h"

class QAbstractAxis;
class QAbstractSeries;
class QChart;
class QChartView;
class QWidget;

namespace invoiceCharts {

QColor toneColor(invoicing::analytics::StatusTone tone);
// A view holding a new chart of the series, without legend or title, at a minimum size.
QChartView *makeView(QAbstractSeries *series, QSize minimum, QWidget *parent);
// Adds the axes to the chart (bottom and left) and attaches them to the series.
void attachAxes(QChart *chart, QAbstractSeries *series, QAbstractAxis *x, QAbstractAxis *y);

} // namespace invoiceCharts
