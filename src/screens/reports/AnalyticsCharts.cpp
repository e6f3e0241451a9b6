#include "screens/reports/AnalyticsCharts.h"

#include "core/list/RecordTableModel.h"
#include "core/reports/AnalyticsFormats.h"
#include "screens/partials/ChartViews.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowPainting.h"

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
#include "core/reports/PieLabels.h"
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
// A pie whose labels are drawn over it rather than by the chart: the chart cuts a title that does
// not fit its slice ("of sales 5…") and hides it on thin slices. Each title stands inside its
// slice, halfway across the ring and in white, where it fits whole on a slice dark enough for
// white; otherwise it stands beside the slice, with the slice's name, in the text colour
// (reports::placePieLabels). The hole grows and shrinks with the pie, and the pie leaves room
// around it for the labels outside.
class PieView : public QChartView {
public:
    PieView(QPieSeries *pie, std::vector<reports::PieSlice> slices, const PieLook &look, qreal largestPie, std::optional<int> *touched)
        : QChartView(charts::makeChart(pie)), m_pie(pie), m_slices(std::move(slices)), m_look(look), m_largestPie(largestPie),
          m_touched(touched)
    {
        // The titles move with the slices: the whole view is drawn again on each change.
        setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
        fitPie();
    }

    // Where the labels were last drawn, in the view's coordinates: each shown label's box and
    // whether it stands inside its slice.
    const std::vector<reports::PieLabelPlace> &labelPlaces() const { return m_places; }
    reports::PieRing ring() const
    {
        const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
        const qreal side = std::min(plot.width(), plot.height());
        reports::PieRing ring;
        ring.centre = mapFromScene(QPointF(plot.left() + plot.width() * m_pie->horizontalPosition(),
                                           plot.top() + plot.height() * m_pie->verticalPosition()));
        ring.radius = side * m_pie->pieSize() / 2;
        ring.hole = side * m_pie->holeSize() / 2;
        ring.bounds = QRectF(viewport()->rect()).adjusted(2, 2, -2, -2);
        return ring;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QChartView::resizeEvent(event);
        fitPie();
    }

    void drawForeground(QPainter *painter, const QRectF &rect) override
    {
        QChartView::drawForeground(painter, rect);
        const reports::PieRing ring = this->ring();
        const QList<QPieSlice *> all = m_pie->slices();
        std::vector<reports::PieLabelInput> inputs;
        for (int i = 0; i < all.size() && i < int(m_slices.size()); ++i) {
            reports::PieLabelInput input;
            input.startAngle = all[i]->startAngle();
            input.span = all[i]->angleSpan();
            input.inside = textSize(titleFont(i), m_slices[size_t(i)].title);
            input.outside = textSize(outsideFont(i), outsideText(i));
            input.name = textSize(outsideFont(i), m_slices[size_t(i)].badge);
            input.darkSlice = Theme::contrast(Qt::white, all[i]->color()) >= 3.0;
            inputs.push_back(input);
        }
        m_places = reports::placePieLabels(ring, inputs);
        // Drawn in scene coordinates: the boxes are the view's.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        for (size_t i = 0; i < m_places.size(); ++i) {
            const reports::PieLabelPlace &place = m_places[i];
            if (!place.shown)
                continue;
            const auto scene = [this](const QRectF &box) { return QRectF(mapToScene(box.topLeft().toPoint()), box.size()); };
            painter->setFont(place.inside ? titleFont(int(i)) : outsideFont(int(i)));
            painter->setPen(place.inside ? QColor(Qt::white) : Theme::color(Theme::Role::Text));
            painter->drawText(scene(place.box), Qt::AlignCenter, place.inside ? m_slices[i].title : outsideText(int(i)));
            if (place.inside && !place.nameBox.isEmpty()) {
                painter->setFont(outsideFont(int(i)));
                painter->setPen(Theme::color(Theme::Role::Text));
                painter->drawText(scene(place.nameBox), Qt::AlignCenter, m_slices[i].badge);
            }
        }
        painter->restore();
    }

private:
    bool raised(int i) const { return m_touched && *m_touched && **m_touched == i; }
    QFont titleFont(int i) const { return sizedFont(raised(i) ? m_look.touchedTitleSize : m_look.titleSize, true); }
    QFont outsideFont(int i) const { return sizedFont(raised(i) ? m_look.touchedTitleSize : m_look.badgeSize, true); }
    // Outside, the slice's name goes with its title, so the two read together.
    QString outsideText(int i) const
    {
        const reports::PieSlice &slice = m_slices[size_t(i)];
        return slice.badge.isEmpty() ? slice.title : slice.badge + QLatin1Char(' ') + slice.title;
    }
    static QSizeF textSize(const QFont &font, const QString &text)
    {
        if (text.isEmpty())
            return {};
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, 10000, 10000), Qt::AlignCenter, text).size() + QSizeF(2, 0);
    }

    // The pie as large as its look asks, but small enough to leave the widest label outside room
    // beside it; the hole keeps its share of the pie.
    void fitPie()
    {
        const QRectF plot = chart()->plotArea();
        const qreal side = std::min(plot.width(), plot.height());
        qreal pieSize = m_largestPie;
        if (side > 0) {
            qreal widest = 0;
            for (int i = 0; i < int(m_slices.size()); ++i)
                widest = std::max(widest, textSize(outsideFont(i), outsideText(i)).width());
            const qreal room = (viewport()->width() / 2.0 - widest - 12) * 2 / side;
            pieSize = std::clamp(room, 0.35, m_largestPie);
        }
        m_pie->setPieSize(pieSize);
        m_pie->setHoleSize(pieSize * m_look.hole / m_look.radius);
    }

    QPieSeries *m_pie;
    std::vector<reports::PieSlice> m_slices;
    PieLook m_look;
    qreal m_largestPie = 0.95;
    std::optional<int> *m_touched;
    std::vector<reports::PieLabelPlace> m_places;
};
} // namespace

QChartView *pieChart(const std::vector<reports::PieSlice> &slices, const PieLook &look, std::optional<int> *touched)
{
    // The pie's share of the card's chart area at its largest.
    constexpr qreal kPlotSide = 200;
    const qreal largest = std::min(0.95, 2 * look.radius / kPlotSide);
    auto *pie = new QPieSeries;
    pie->setPieSize(largest);
    pie->setHoleSize(largest * look.hole / look.radius);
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
    auto *view = new PieView(pie, slices, look, largest, touched);
    charts::styleView(view, QSize(200, 280));
    // A screen reader reads each slice's figure with its name.
    view->setAccessibleDescription(spoken.join(QStringLiteral("; ")));
    // The slice under the pointer stands out, with a larger title.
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

std::vector<PieLabelBox> pieLabelBoxes(QChartView *view)
{
    std::vector<PieLabelBox> boxes;
    auto *pie = dynamic_cast<PieView *>(view);
    if (!pie)
        return boxes;
    for (const reports::PieLabelPlace &place : pie->labelPlaces())
        boxes.push_back({place.shown, place.inside, place.box, place.nameBox});
    return boxes;
}

PieGeometry pieGeometry(QChartView *view)
{
    auto *pie = dynamic_cast<PieView *>(view);
    if (!pie)
        return {};
    const reports::PieRing ring = pie->ring();
    return {ring.centre, ring.radius, ring.hole};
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
        // Laid out from the left; `place` draws each part where the list's direction puts it (the
        // bar grows from the reading side).
        const rowpaint::Mirror place = rowpaint::follow(painter, option, option.rect);
        QFont bold = option.font;
        bold.setBold(true);
        const QColor ink = Theme::color(Theme::Role::Text);
        const int nameHeight = option.fontMetrics.height();
        rowpaint::text(painter, place(QRect(r.left(), r.top(), r.width(), nameHeight)), reports::labelOf(row, "partner"), bold, ink);
        const double balance = reports::valueOf(row, "balance");
        const QString amount = reports::formatCurrency(balance);
        const int amountWidth = option.fontMetrics.horizontalAdvance(amount);
        const QRect bar(r.left(), r.top() + nameHeight + 4, std::max(0, r.width() - amountWidth - 8), 20);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::color(Theme::Role::NeutralSurface));
        painter->drawRoundedRect(place(bar), 4, 4);
        const double fraction = reports::balanceFraction(balance, m_largest);
        if (fraction > 0) {
            painter->setBrush(seriesColor(index.row()));
            painter->drawRoundedRect(place(QRect(bar.left(), bar.top(), int(bar.width() * fraction), bar.height())), 4, 4);
        }
        rowpaint::number(painter, place(QRect(bar.right() + 8, bar.top(), amountWidth, bar.height())), amount, option.font, ink);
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
