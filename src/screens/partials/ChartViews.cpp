/*
 * Builds a chart around its series and a view around the chart; axes are wired separately, on a
 * chart that already holds the series. Ownership follows: chart takes series, view takes chart,
 * parent takes view.
 */
#include "screens/partials/ChartViews.h"

#include "screens/partials/Theme.h"

#include <QAbstractAxis>
#include <QAbstractSeries>
#include <QChart>
#include <QChartView>
#include <QLegend>

namespace charts {

QChart *makeChart(QAbstractSeries *series)
{
    auto *chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setTitleBrush(Theme::color(Theme::Role::Text));
    // The legend is hidden, so this colour shows only if a caller makes it visible again.
    chart->legend()->setLabelColor(Theme::color(Theme::Role::Text));
    return chart;
}

void styleView(QChartView *view, QSize minimum)
{
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(minimum);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
}

QChartView *makeView(QAbstractSeries *series, QSize minimum, QWidget *parent)
{
    auto *view = new QChartView(makeChart(series), parent);
    styleView(view, minimum);
    return view;
}

void attachAxes(QChart *chart, QAbstractSeries *series, QAbstractAxis *x, QAbstractAxis *y)
{
    // Both axes are dereferenced, so neither may be null.
    for (QAbstractAxis *axis : {x, y}) {
        axis->setLabelsColor(Theme::color(Theme::Role::MutedText));
        axis->setGridLineColor(Theme::color(Theme::Role::Border));
        axis->setLinePenColor(Theme::color(Theme::Role::Border));
    }
    // The chart takes ownership of the axes; Qt attaches a series only to an axis already in its
    // own chart, so this comes first.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

} // namespace charts
