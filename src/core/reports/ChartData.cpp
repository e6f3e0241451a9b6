/*
 * Converts lists of report items into drawable series and slices. Axis charts pick the items to
 * draw, read one number per item, derive the axis top and step from the largest value, then add
 * labels and sometimes tooltips in the same item order; consumers match these by index, so the
 * lists must stay parallel. Pies first settle a positive denominator, then give each item a size,
 * a title, an optional badge and a colour index. Missing or malformed fields are already
 * neutralised by the readers in AnalyticsFormats, so one bad item yields a zero or an empty label
 * instead of stopping the chart.
 */
#include "core/reports/ChartData.h"

#include <algorithm>
#include <cmath>
#include "core/reports/AnalyticsFormats.h"

namespace reports {

namespace {
// The items a chart draws: the first `limit` of them (all for a negative limit).
std::vector<Json> firstOf(const std::vector<Json> &items, int limit)
{
    // Short lists return here because the range below would otherwise run past the end of the
    // vector.
    if (limit < 0 || int(items.size()) <= limit)
        return items;
    return std::vector<Json>(items.begin(), items.begin() + limit);
}

// A single series with the axis scaled to `headroom` times its largest value.
AxisSeries singleSeries(const std::vector<Json> &items, const char *valueKey, double headroom)
{
    AxisSeries s;
    std::vector<double> values;
    for (const Json &item : items)
        values.push_back(valueOf(item, valueKey));
    // Must be taken before the values are moved into the series. The step comes from this maximum
    // and not from the raised top: a largest value of 500 with headroom 1.2 gives a top of 600 and
    // a step of 100.
    const double max = maxOf(values);
    s.series.push_back(std::move(values));
    s.top = max * headroom;
    s.interval = axisInterval(max);
    return s;
}

// Labels for every item when there are at most `all` of them, otherwise for every second one.
void everyOrSecond(AxisSeries &s, int all)
{
    if (s.labels.size() <= all)
        return;
    // Labels are blanked and not removed, so label i still belongs to value i. With 11 labels and
    // a limit of 10, indices 1, 3, 5, 7 and 9 become empty and six remain.
    for (int i = 1; i < s.labels.size(); i += 2)
        s.labels[i].clear();
}

QString nameAndAmount(const QString &name, double value) { return name + u'\n' + formatCurrency(value); }
} // namespace

QString chartTypeName(ChartType type)
{
    switch (type) {
    case ChartType::Line: return QStringLiteral("line");
    case ChartType::Pie: return QStringLiteral("pie");
    // Bar leaves the switch and shares the final return, which also covers a value outside the
    // enum.
    case ChartType::Bar: break;
    }
    return QStringLiteral("bar");
}

ChartTypes::ChartTypes()
{
    using T = ChartType;
    // This list fixes the set of known keys: set() only changes entries found here and never adds
    // one.
    for (const auto &[key, type] : std::initializer_list<std::pair<const char *, T>>{
             {"salesTrend", T::Line}, {"salesDistribution", T::Pie}, {"topCustomers", T::Bar}, {"stock", T::Bar},
             {"invoiceStatus", T::Pie}, {"invoiceAging", T::Bar}, {"plTrend", T::Line}, {"expense", T::Pie},
             {"revenue", T::Pie}, {"ar", T::Bar}, {"ap", T::Bar}})
        m_types.emplace_back(QString::fromLatin1(key), type);
}

ChartType ChartTypes::get(const QString &key) const
{
    for (const auto &[k, type] : m_types)
        if (k == key)
            return type;
    return ChartType::Bar;
}

void ChartTypes::set(const QString &key, ChartType type)
{
    for (auto &[k, t] : m_types)
        if (k == key)
            t = type;
}

AxisSeries genericLine(const std::vector<Json> &items, const char *labelKey, const char *valueKey)
{
    // Values and labels are both built from this shortened list, so their counts agree, and the
    // axis ignores items that are not drawn.
    const std::vector<Json> drawn = firstOf(items, 20);
    AxisSeries s = singleSeries(drawn, valueKey, 1.1);
    for (const Json &item : drawn)
        s.labels << cutLabel(labelOf(item, labelKey), 6);
    everyOrSecond(s, 10);
    return s;
}

AxisSeries genericBar(const std::vector<Json> &items, const char *labelKey, const char *valueKey)
{
    const std::vector<Json> drawn = firstOf(items, 10);
    AxisSeries s = singleSeries(drawn, valueKey, 1.2);
    for (const Json &item : drawn)
        s.labels << cutLabel(labelOf(item, labelKey), 8, QStringLiteral("..."));
    return s;
}

std::vector<PieSlice> genericPie(const std::vector<Json> &items, const char *labelKey, const char *valueKey, bool showDate)
{
    const std::vector<Json> drawn = firstOf(items, 8);
    double total = 0;
    for (const Json &item : drawn)
        total += valueOf(item, valueKey);
    // With nothing positive to share, dividing by 1 avoids a zero denominator; items that are all
    // 0 then read "0.0%".
    if (!(total > 0))
        total = 1;
    std::vector<PieSlice> slices;
    for (size_t i = 0; i < drawn.size(); ++i) {
        const Json &item = drawn[i];
        const double value = valueOf(item, valueKey);
        QString label = labelOf(item, labelKey);
        if (showDate) {
            // Tests for a missing value, not an empty text: a label that is present but empty does
            // not fall back to "month".
            const bool hasLabel = !json::at(item, labelKey).is_null();
            // A month such as "2024-03" does not read as a date, so it passes through unchanged
            // and, at 7 characters, also escapes the cut to 8 below.
            label = formatDate(hasLabel ? label : labelOf(item, "month"), QStringLiteral("MMM dd"));
        }
        // The slice size stops at 0 because a pie cannot draw a negative part, while the share
        // text is computed from the unclamped value.
        slices.push_back(PieSlice{std::max(0.0, value), shareText(value, total), cutLabel(label, 8), int(i)});
    }
    return slices;
}

std::vector<Json> salesTrendItems(const Json &reply)
{
    std::vector<Json> daily = itemsOf(reply, "daily_data");
    // An empty daily list falls through to the monthly one here, so the chart has something to
    // draw; salesTrendTable instead stays with the empty daily list.
    return daily.empty() ? itemsOf(reply, "monthly_data") : daily;
}

std::vector<Json> salesTrendTable(const Json &reply, bool *present)
{
    const char *key = hasList(reply, "daily_data") ? "daily_data" : "monthly_data";
    // The flag is optional, and callers that do not need it may pass null. It separates an empty
    // list from no list, which the returned vector cannot show.
    if (present)
        *present = hasList(reply, key);
    return itemsOf(reply, key);
}

QString trendText(const Json &item)
{
    const Json &date = json::at(item, "date");
    return date.is_null() ? labelOf(item, "month") : json::textOrEmpty(date);
}

AxisSeries salesLine(const std::vector<Json> &items)
{
    AxisSeries s = singleSeries(items, "total", 1.1);
    for (size_t i = 0; i < items.size(); ++i) {
        const QString t = trendText(items[i]);
        QString label = t;
        // Length separates dates from months. "2024-03-05" is longer than 7 and becomes "Mar 05";
        // "2024-03" is exactly 7, reads once "-01" is added, and becomes "Mar". Any other short
        // text is kept as its own label.
        if (t.size() > 7) {
            label = formatDate(t, QStringLiteral("MMM dd"));
        } else if (parseDate(t + QStringLiteral("-01"))) {
            label = formatDate(t + QStringLiteral("-01"), QStringLiteral("MMM"));
        }
        s.labels << label;
        // Each item gets a tooltip, including those whose label is blanked afterwards. A month
        // text stays "2024-03" here, because it is passed without a day. Indexing the series is
        // valid since singleSeries stores one value per item.
        s.toolTips << formatDate(t, QStringLiteral("MMM dd, yyyy")) + u'\n' + formatCurrency(s.series[0][i]);
    }
    everyOrSecond(s, 12);
    return s;
}

AxisSeries dateBars(const std::vector<Json> &items)
{
    std::vector<Json> kept;
    // Items are filtered before they are counted, so empty days do not use up the 15 places: 20
    // items with 6 zeros give 14 bars. If none is left, the series is empty and the axis falls
    // back to a top of 1.2 with a step of 0.2.
    for (const Json &item : items)
        if (valueOf(item, "total") > 0 && kept.size() < 15)
            kept.push_back(item);
    AxisSeries s = singleSeries(kept, "total", 1.2);
    for (const Json &item : kept)
        s.labels << formatDate(trendText(item), QStringLiteral("MM/dd"));
    everyOrSecond(s, 10);
    return s;
}

AxisSeries customerBars(const std::vector<Json> &items)
{
    AxisSeries s = genericBar(items, "partner", "total");
    // This limit must equal the one in genericBar. A larger one here would index past the end of
    // the series built there.
    const std::vector<Json> drawn = firstOf(items, 10);
    for (size_t i = 0; i < drawn.size(); ++i)
        s.toolTips << nameAndAmount(labelOf(drawn[i], "partner"), s.series[0][i]);
    return s;
}

std::vector<PieSlice> salesPie(const Json &reply)
{
    const std::vector<Json> drawn = firstOf(itemsOf(reply, "partner_data"), 5);
    const Json &sales = json::at(json::at(reply, "metrics"), "total_sales");
    double denominator = sales.is_number() ? sales.get<double>() : 0;
    // Dividing by the period's sales shows each customer's part of everything sold, so the five
    // shares may add up to less than 100%: 300 out of 1000 reads "30.0%" even when the five
    // together make only 600. Without a usable sales figure they are shares of the five alone.
    if (!(denominator > 0)) {
        denominator = 0;
        for (const Json &item : drawn)
            denominator += valueOf(item, "total");
        if (!(denominator > 0))
            denominator = 1;
    }
    std::vector<PieSlice> slices;
    for (size_t i = 0; i < drawn.size(); ++i) {
        const double value = valueOf(drawn[i], "total");
        slices.push_back(PieSlice{std::max(0.0, value), shareText(value, denominator),
                                  labelOf(drawn[i], "partner").left(6), int(i)});
    }
    return slices;
}

AxisSeries stockBars(const std::vector<Json> &rows)
{
    const std::vector<Json> drawn = firstOf(rows, 8);
    AxisSeries s = singleSeries(drawn, "stock_value", 1.2);
    for (const Json &row : drawn) {
        s.labels << cutLabel(labelOf(row, "product"), 8, QStringLiteral("..."));
        // Carries the full product name, since the axis label above may be cut.
        s.toolTips << nameAndAmount(labelOf(row, "product"), valueOf(row, "stock_value"));
    }
    return s;
}

std::vector<PieSlice> statusPie(const std::vector<Json> &rows)
{
    std::vector<PieSlice> slices;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double value = valueOf(rows[i], "total");
        // The amount in the title is the raw value, so a negative total is still readable there
        // although its slice has size 0. The badge stays empty because the title already names the
        // status.
        slices.push_back(PieSlice{std::max(0.0, value), nameAndAmount(labelOf(rows[i], "status"), value), {}, int(i)});
    }
    return slices;
}

AxisSeries agingBars(const std::vector<Json> &rows)
{
    // No limit is applied, so each bucket in the report gets a bar, in the order received.
    AxisSeries s = singleSeries(rows, "amount", 1.2);
    for (const Json &row : rows)
        s.labels << labelOf(row, "bucket");
    return s;
}

double balanceFraction(double balance, double largest)
{
    // Also covers the 0 or negative result that largestBalance can return, so the division only
    // happens with a positive divisor.
    if (!(largest > 0))
        return 0;
    const double f = balance / largest;
    // A balance of 250 against 1000 fills 0.25 of the bar; -50 is raised to 0, and anything above
    // the largest is held at 1.
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0;
}

double largestBalance(const std::vector<Json> &rows)
{
    if (rows.empty())
        return 0;
    // Starts from the first row and not from 0, so rows that are all negative give their true
    // largest value, which balanceFraction then draws as an empty bar.
    double largest = valueOf(rows.front(), "balance");
    for (const Json &row : rows)
        largest = std::max(largest, valueOf(row, "balance"));
    return largest;
}

QString monthLabel(const QString &month, const QString &pattern)
{
    // The first day is added because a bare month does not read as a date; the pattern is expected
    // to leave the day out.
    return formatDate(month + QStringLiteral("-01"), pattern);
}

AxisSeries profitLossTrend(const std::vector<Json> &rows, bool bars)
{
    AxisSeries s;
    std::vector<double> revenue, expenses;
    for (const Json &row : rows) {
        revenue.push_back(valueOf(row, "revenue"));
        expenses.push_back(valueOf(row, "expenses"));
        s.labels << monthLabel(labelOf(row, "month"), bars ? QStringLiteral("MMM") : QStringLiteral("MMM yy"));
    }
    // Joins both series so that they share one scale: revenue up to 800 and expenses up to 1000
    // give a top of 1200 for bars or 1100 for lines, with a step of 200. It has to be a copy, as
    // revenue itself is moved into the result below.
    std::vector<double> both = revenue;
    both.insert(both.end(), expenses.begin(), expenses.end());
    const double max = maxOf(both);
    s.top = max * (bars ? 1.2 : 1.1);
    s.interval = axisInterval(max);
    // The order is fixed, revenue at index 0 and expenses at index 1, and both hold one value per
    // label.
    s.series = {std::move(revenue), std::move(expenses)};
    return s;
}

std::vector<PieSlice> breakdownPie(const std::vector<Json> &rows)
{
    // Unlike genericPie, this sums and draws all rows, so the shares refer to the whole breakdown.
    double total = 0;
    for (const Json &row : rows)
        total += valueOf(row, "amount");
    if (!(total > 0))
        total = 1;
    std::vector<PieSlice> slices;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double value = valueOf(rows[i], "amount");
        slices.push_back(PieSlice{std::max(0.0, value), labelOf(rows[i], "category") + u'\n' + shareText(value, total), {},
                                  int(i)});
    }
    return slices;
}

} // namespace reports
