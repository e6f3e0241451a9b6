#include "screens/reports/AnalyticsCharts.h"

#include "core/list/RecordTableModel.h"
#include "core/reports/AnalyticsFormats.h"
#include "screens/partials/ChartViews.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QEasingCurve>
#include <QLineSeries>
#include <QListView>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QSet>
#include <QStackedBarSeries>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace analyticsCharts {

namespace {
// Qt's category axes keep each label once; repeated labels (two customers of one name, the
// blanks between skipped labels) are told apart by invisible zero-width spaces.
QStringList distinctLabels(const QStringList &labels)
{
    QStringList out;
    QSet<QString> seen;
    for (QString label : labels) {
        while (seen.contains(label))
            label += QChar(0x200B);
        seen.insert(label);
        out << label;
    }
    return out;
}

QFont sizedFont(int pixels, bool bold = false)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The value axis: a label in short amounts at every interval from 0 to the top.
QCategoryAxis *valueAxis(const reports::AxisSeries &data, double bottom)
{
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(bottom - data.top * 1e-6);
    QStringList texts;
    std::vector<double> at;
    for (int k = 0; k * data.interval <= data.top + data.interval * 1e-9 && k <= 50; ++k) {
        texts << reports::formatMetricValue(Json(k * data.interval));
        at.push_back(k * data.interval);
    }
    texts = distinctLabels(texts);
    for (size_t i = 0; i < at.size(); ++i)
        axis->append(texts[int(i)], at[i]);
    axis->setRange(bottom, data.top);
    axis->setLabelsFont(sizedFont(10));
    return axis;
}

// The shared look of an axis chart: light grid, border, linear 150 ms animation.
void finishAxisChart(QChartView *view, QAbstractAxis *x, QCategoryAxis *y, bool border, int labelSize)
{
    QChart *chart = view->chart();
    charts::attachAxes(chart, chart->series().constFirst(), x, y);
    for (QAbstractSeries *series : chart->series().mid(1)) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    x->setLabelsFont(sizedFont(labelSize));
    x->setGridLineVisible(false);
    // Many labels stand at an angle, so that narrow windows still show them whole.
    int shown = 0;
    for (const QString &label : x->property("shownLabels").toStringList())
        shown += label.isEmpty() ? 0 : 1;
    if (shown > 8) {
        x->setLabelsAngle(-45);
        x->setTruncateLabels(false);
    }
    y->setGridLinePen(QPen(Theme::color(Theme::Role::Border), 1));
    if (border) {
        chart->setPlotAreaBackgroundVisible(true);
        chart->setPlotAreaBackgroundBrush(Qt::NoBrush);
        chart->setPlotAreaBackgroundPen(QPen(Theme::color(Theme::Role::Border), 1));
    }
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(150);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);
    view->setMinimumSize(200, 280);
}

void showTip(const QStringList &tips, int index)
{
    if (index >= 0 && index < tips.size())
        QToolTip::showText(QCursor::pos(), plainToolTip(tips[index]));
}

double lowestValue(const reports::AxisSeries &data)
{
    double lowest = 0;
    for (const auto &series : data.series)
        for (double v : series)
            lowest = std::min(lowest, v);
    return lowest < 0 ? lowest * 1.2 : 0;
}
} // namespace

QColor seriesColor(int index) { return QColor(QRgb(reports::paletteColor(index))); }

QChartView *lineChart(const reports::AxisSeries &data, const LineLook &look)
{
    QList<QAbstractSeries *> all;
    for (size_t s = 0; s < data.series.size(); ++s) {
        const QColor colour = s < look.colors.size() ? look.colors[s] : seriesColor(0);
        auto *line = new QLineSeries;
        for (size_t i = 0; i < data.series[s].size(); ++i)
            line->append(double(i), data.series[s][i]);
        line->setPen(QPen(colour, 3));
        line->setPointsVisible(true);
        if (!data.toolTips.isEmpty())
            QObject::connect(line, &QLineSeries::hovered, line, [tips = data.toolTips](const QPointF &point, bool on) {
                if (on)
                    showTip(tips, int(std::lround(point.x())));
            });
        if (look.fill && data.series.size() == 1) {
            // The area under the line, drawn first so the line and its dots lie on top.
            auto *upper = new QLineSeries;
            upper->append(line->points());
            auto *area = new QAreaSeries(upper);
            upper->setParent(area);
            QColor fill = colour;
            fill.setAlphaF(0.2);
            area->setBrush(fill);
            area->setPen(Qt::NoPen);
            all << area;
        }
        all << line;
    }
    QChartView *view = charts::makeView(all.constFirst(), QSize(200, 280), nullptr);
    for (QAbstractSeries *series : all.mid(1))
        view->chart()->addSeries(series);
    auto *x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setStartValue(-1);
    // Only the labelled points get a category, so each label has the room up to the last one.
    const QStringList labels = distinctLabels(data.labels);
    for (int i = 0; i < labels.size(); ++i)
        if (!data.labels[i].isEmpty())
            x->append(labels[i], i);
    x->setProperty("shownLabels", data.labels);
    x->setRange(-0.3, std::max(0, data.count() - 1) + 0.3);
    finishAxisChart(view, x, valueAxis(data, lowestValue(data)), true, look.labelSize);
    return view;
}

QChartView *barChart(const reports::AxisSeries &data, const BarLook &look)
{
    QAbstractBarSeries *bars = nullptr;
    const int n = data.count();
    if (data.series.size() == 1) {
        // One set per bar, zero elsewhere, stacked: each bar keeps its own colour and its place.
        auto *stacked = new QStackedBarSeries;
        for (int i = 0; i < n; ++i) {
            auto *set = new QBarSet(data.labels.value(i));
            for (int j = 0; j < n; ++j)
                *set << (i == j ? data.series[0][size_t(i)] : 0.0);
            const QColor colour = look.colors.empty() ? seriesColor(0) : look.colors[size_t(i) % look.colors.size()];
            set->setColor(colour);
            set->setBorderColor(colour);
            stacked->append(set);
        }
        if (look.track) {
            auto *track = new QBarSet(QStringLiteral("track"));
            for (int j = 0; j < n; ++j)
                *track << std::max(0.0, data.top - data.series[0][size_t(j)]);
            track->setColor(Theme::color(Theme::Role::NeutralSurface));
            track->setBorderColor(Theme::color(Theme::Role::NeutralSurface));
            stacked->append(track);
        }
        if (!data.toolTips.isEmpty())
            for (QBarSet *set : stacked->barSets())
                QObject::connect(set, &QBarSet::hovered, set, [tips = data.toolTips](bool on, int index) {
                    if (on)
                        showTip(tips, index);
                });
        bars = stacked;
    } else {
        auto *grouped = new QBarSeries;
        for (size_t s = 0; s < data.series.size(); ++s) {
            auto *set = new QBarSet(QString::number(s));
            for (double v : data.series[s])
                *set << v;
            const QColor colour = s < look.colors.size() ? look.colors[s] : seriesColor(int(s));
            set->setColor(colour);
            set->setBorderColor(colour);
            grouped->append(set);
        }
        bars = grouped;
    }
    bars->setBarWidth(look.width);
    QChartView *view = charts::makeView(bars, QSize(200, 280), nullptr);
    auto *x = new QBarCategoryAxis;
    x->append(distinctLabels(data.labels));
    x->setProperty("shownLabels", data.labels);
    finishAxisChart(view, x, valueAxis(data, lowestValue(data)), look.border, look.labelSize);
    return view;
}

namespace {
// A pie whose titles and badges are drawn over it rather than by the chart: the chart cuts a
// title that does not fit its slice ("of sales 5…") and hides it on thin slices, and a second,
// see-through pie for the badges was drawn as a black disc. Titles stand halfway along the
// slice, whole and on as many lines as they have; badges stand outside it.
class PieView : public QChartView {
public:
    PieView(QPieSeries *pie, std::vector<reports::PieSlice> slices, const PieLook &look, std::optional<int> *touched)
        : QChartView(charts::makeChart(pie)), m_pie(pie), m_slices(std::move(slices)), m_look(look), m_touched(touched)
    {
        // The titles move with the slices: the whole view is drawn again on each change.
        setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    }

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override
    {
        QChartView::drawForeground(painter, rect);
        const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
        const qreal radius = std::min(plot.width(), plot.height()) * m_pie->pieSize() / 2;
        const qreal hole = std::min(plot.width(), plot.height()) * m_pie->holeSize() / 2;
        const QPointF centre(plot.left() + plot.width() * m_pie->horizontalPosition(),
                             plot.top() + plot.height() * m_pie->verticalPosition());
        const QList<QPieSlice *> all = m_pie->slices();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < all.size() && i < int(m_slices.size()); ++i) {
            const QPieSlice *slice = all[i];
            if (slice->angleSpan() <= 0)
                continue;
            const bool raised = m_touched && *m_touched && **m_touched == i;
            const qreal middle = qDegreesToRadians(slice->startAngle() + slice->angleSpan() / 2);
            const QPointF direction(std::sin(middle), -std::cos(middle));
            const qreal lift = raised ? radius * slice->explodeDistanceFactor() : 0;
            // The title, in white, halfway across the slice's ring.
            painter->setFont(sizedFont(raised ? m_look.touchedTitleSize : m_look.titleSize, true));
            painter->setPen(Qt::white);
            const QPointF at = centre + direction * ((hole + radius) / 2 + lift);
            const QRectF titleBox(at.x() - radius, at.y() - radius, 2 * radius, 2 * radius);
            painter->drawText(titleBox, Qt::AlignCenter, m_slices[size_t(i)].title);
            // The badge outside the slice, but not on the raised one.
            const QString badge = m_slices[size_t(i)].badge;
            if (badge.isEmpty() || raised)
                continue;
            const QFont font = sizedFont(m_look.badgeSize);
            const QFontMetrics metrics(font);
            const QPointF spot = centre + direction * (radius * m_look.badgeDistance);
            QRectF box(0, 0, metrics.horizontalAdvance(badge) + 8, metrics.height() + 4);
            box.moveCenter(spot);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::white);
            painter->drawRoundedRect(box, 4, 4);
            painter->setFont(font);
            painter->setPen(QColor(0x21, 0x21, 0x21));
            painter->drawText(box, Qt::AlignCenter, badge);
        }
        painter->restore();
    }

private:
    QPieSeries *m_pie;
    std::vector<reports::PieSlice> m_slices;
    PieLook m_look;
    std::optional<int> *m_touched;
};
} // namespace

QChartView *pieChart(const std::vector<reports::PieSlice> &slices, const PieLook &look, std::optional<int> *touched)
{
    // Room for the pie, and for the badges around it, in the card's 300-pixel chart area.
    constexpr qreal kPlotSide = 200;
    qreal pieSize = std::min(0.95, 2 * look.radius / kPlotSide);
    // Badges stand outside the pie: it is made small enough for them to stay in the view.
    if (std::any_of(slices.begin(), slices.end(), [](const reports::PieSlice &s) { return !s.badge.isEmpty(); }))
        pieSize = std::min(pieSize, 0.84 / look.badgeDistance);
    auto *pie = new QPieSeries;
    pie->setPieSize(pieSize);
    pie->setHoleSize(2 * look.hole / kPlotSide);
    QStringList spoken;
    for (const reports::PieSlice &s : slices) {
        QPieSlice *slice = pie->append(s.title, s.value);
        slice->setColor(seriesColor(s.colorIndex));
        slice->setBorderColor(Theme::color(Theme::Role::Card));
        slice->setBorderWidth(2);
        slice->setLabelVisible(false);
        QObject::connect(slice, &QPieSlice::hovered, slice, [title = s.title](bool on) {
            if (on)
                QToolTip::showText(QCursor::pos(), plainToolTip(title));
        });
        spoken << (s.badge.isEmpty() ? QString(s.title).replace(u'\n', u' ') : s.badge + QStringLiteral(": ") + QString(s.title).replace(u'\n', u' '));
    }
    auto *view = new PieView(pie, slices, look, touched);
    charts::styleView(view, QSize(200, 280));
    // A screen reader reads each slice's figure with its name.
    view->setAccessibleDescription(spoken.join(QStringLiteral("; ")));
    // The slice under the pointer stands out, with a larger title and without its badge.
    auto raise = [pie, look, view](int index, bool on) {
        const QList<QPieSlice *> all = pie->slices();
        if (index < 0 || index >= all.size())
            return;
        all[index]->setExploded(on);
        all[index]->setExplodeDistanceFactor((look.touchedRadius - look.radius) / look.radius);
        view->viewport()->update();
    };
    if (touched && *touched)
        raise(**touched, true);
    const QList<QPieSlice *> all = pie->slices();
    for (int i = 0; i < all.size(); ++i)
        QObject::connect(all[i], &QPieSlice::hovered, pie, [raise, touched, i](bool on) {
            raise(i, on);
            if (touched)
                *touched = on ? std::optional<int>(i) : std::nullopt;
        });
    view->chart()->setAnimationOptions(QChart::SeriesAnimations);
    view->chart()->setAnimationDuration(150);
    view->chart()->setAnimationEasingCurve(QEasingCurve::Linear);
    return view;
}

QWidget *centredText(const QString &text)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    QLabel *label = plainLabel(text, holder);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    layout->addWidget(label);
    holder->setMinimumHeight(280);
    return holder;
}

namespace {
// One partner: the name in bold; below it the bar on its track and the balance.
class BalanceDelegate : public QStyledItemDelegate {
public:
    BalanceDelegate(double largest, QObject *parent) : QStyledItemDelegate(parent), m_largest(largest) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(0, 8 + option.fontMetrics.height() + 4 + 20 + 8);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Json row = index.data(RecordTableModel::RowRole).value<Json>();
        const QRect r = option.rect.adjusted(4, 8, -4, -8);
        painter->save();
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(Theme::color(Theme::Role::Text));
        const int nameHeight = option.fontMetrics.height();
        painter->drawText(QRect(r.left(), r.top(), r.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(reports::labelOf(row, "partner"), Qt::ElideRight, r.width()));
        painter->setFont(option.font);
        const double balance = reports::valueOf(row, "balance");
        const QString amount = reports::formatCurrency(balance);
        const int amountWidth = option.fontMetrics.horizontalAdvance(amount);
        const QRect bar(r.left(), r.top() + nameHeight + 4, std::max(0, r.width() - amountWidth - 8), 20);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::color(Theme::Role::NeutralSurface));
        painter->drawRoundedRect(bar, 4, 4);
        const double fraction = reports::balanceFraction(balance, m_largest);
        if (fraction > 0) {
            painter->setBrush(seriesColor(index.row()));
            painter->drawRoundedRect(QRect(bar.left(), bar.top(), int(bar.width() * fraction), bar.height()), 4, 4);
        }
        painter->setPen(Theme::color(Theme::Role::Text));
        painter->drawText(QRect(bar.right() + 8, bar.top(), amountWidth, bar.height()), Qt::AlignVCenter, amount);
        painter->restore();
    }

private:
    double m_largest;
};
} // namespace

QListView *balanceList(const std::vector<Json> &rows)
{
    auto *model = new RecordTableModel({list::Column::text(QStringLiteral("Partner"), "partner")});
    model->setPageSize(0);
    model->setRows(rows);
    auto *view = new QListView;
    model->setParent(view);
    view->setModel(model);
    view->setItemDelegate(new BalanceDelegate(reports::largestBalance(rows), view));
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setUniformItemSizes(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAccessibleName(QStringLiteral("Balances"));
    view->setMinimumHeight(280);
    return view;
}

} // namespace analyticsCharts
