/*
 * Turns report JSON into display text, metric cards and table columns, and supplies the small
 * numeric guards that charts need. Values pass through tolerant readers first: a missing key, a
 * wrong type or a non-finite number becomes an empty text, an empty list or 0, so the formatters
 * after them need no error path. Card builders and table cells share the same amount and date
 * formatters, which keeps one number looking alike in both. The functions hold no state between
 * calls apart from two constant tables built on first use, so they can be called in any order.
 */
#include "core/reports/AnalyticsFormats.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include "core/Dates.h"
#include "core/Money.h"

namespace reports {

namespace {
// Month names stay English: the page's texts are fixed English texts.
const QLocale &englishLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

Metric makeMetric(const QString &title, const QString &value, MetricIcon icon, Tone tone)
{
    return Metric{title, value, icon, tone};
}
} // namespace

const std::vector<Choice> &analyticsPeriods()
{
    static const std::vector<Choice> periods = {
        {QStringLiteral("This Month"), QStringLiteral("this_month")},
        {QStringLiteral("This Year"), QStringLiteral("this_year")},
        {QStringLiteral("Last 7 Days"), QStringLiteral("last_7_days")},
        {QStringLiteral("Last 30 Days"), QStringLiteral("last_30_days")},
        {QStringLiteral("Last 90 Days"), QStringLiteral("last_90_days")},
        {QStringLiteral("Last 12 Months"), QStringLiteral("last_12_months")},
    };
    return periods;
}

QString formatMetricValue(const Json &value)
{
    // Text and other non-numbers leave before any arithmetic, because get<double>() is only meant
    // for a JSON number.
    if (!value.is_number())
        return json::textOrEmpty(value);
    const double v = value.get<double>();
    // The unit is chosen by magnitude, so a loss scales like a gain: -1500 becomes "-1.50K". The
    // choice uses the unrounded number, so 999,999 still falls in the K range.
    const double a = std::fabs(v);
    if (a >= 1000000)
        return money::fixed2(v / 1000000) + u'M';
    if (a >= 1000)
        return money::fixed2(v / 1000) + u'K';
    return money::fixed2(v);
}

QString formatCurrency(double value) { return money::grouped(value); }

QString formatCurrency(const Json &value)
{
    // Only real JSON numbers count here. Numeric text such as "12" gives "0.00", whereas valueOf
    // would read it as 12.
    return formatCurrency(value.is_number() ? value.get<double>() : 0.0);
}

std::optional<QDateTime> parseDate(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return dates::parseIso(text);
}

QString formatDate(const QString &text, const QString &pattern)
{
    const std::optional<QDateTime> date = parseDate(text);
    // Falling back to the input lets callers pass text they have not checked, such as a bare month
    // or a free label, and still get something to show.
    return date ? dates::formatDate(*date, pattern, englishLocale()) : text;
}

double maxOf(const std::vector<double> &values)
{
    // Starting from 0 and skipping infinities and NaN keeps the result positive and finite, so the
    // axis top computed from it never collapses to 0. For {-5, -2} largest stays 0 and the result
    // is 1.
    double largest = 0;
    for (double v : values)
        if (std::isfinite(v))
            largest = std::max(largest, v);
    return largest > 0 ? largest : 1;
}

double axisInterval(double max)
{
    // A maximum of 500 gives a step of 100. Zero, negative and non-finite maxima give 1, since an
    // axis cannot advance by such a step.
    const double step = max / 5;
    return std::isfinite(step) && step > 0 ? step : 1;
}

QString shareText(double value, double total)
{
    // A total of 0 is not tested beforehand: the floating-point division gives NaN or infinity,
    // which the next line turns into "0.0%". An ordinary case is 25 of 200, which reads "12.5%".
    const double share = value / total * 100;
    return (std::isfinite(share) ? money::fixed(share, 1) : QStringLiteral("0.0")) + u'%';
}

QString cutLabel(const QString &text, int length, const QString &tail)
{
    // The tail comes on top of the length: "Christopher" cut to 8 with "..." gives "Christop...",
    // 11 characters. A text of exactly `length` characters is left whole, without a tail.
    return text.size() > length ? text.left(length) + tail : text;
}

std::vector<Json> itemsOf(const Json &reply, const char *key)
{
    const Json &list = json::at(reply, key);
    if (!list.is_array())
        return {};
    // The entries are copied, so the result stays valid after the reply is gone.
    return std::vector<Json>(list.begin(), list.end());
}

bool hasList(const Json &reply, const char *key) { return json::at(reply, key).is_array(); }

std::optional<std::vector<Json>> listedItems(const Json &reply, const char *key)
{
    // Keeps an empty list apart from an absent one, which itemsOf alone returns alike.
    if (!hasList(reply, key))
        return std::nullopt;
    return itemsOf(reply, key);
}

double valueOf(const Json &item, const char *key)
{
    const double v = json::toNumber(json::at(item, key));
    // One non-finite entry would otherwise spoil every sum and share computed from the list.
    return std::isfinite(v) ? v : 0;
}

QString labelOf(const Json &item, const char *key) { return json::textOrEmpty(json::at(item, key)); }

std::vector<Metric> metricCards(const Json &metrics)
{
    std::vector<Metric> cards;
    if (!metrics.is_object())
        return cards;
    for (auto it = metrics.begin(); it != metrics.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        Metric m;
        // replace() changes the string in place, so it works on a copy; the tests below need the
        // key with its underscores and original case.
        m.title = QString(key).replace(u'_', u' ').toUpper();
        m.value = formatMetricValue(it.value());
        auto holds = [&key](const char *word) { return key.contains(QLatin1String(word)); };
        // The first match wins, so the order decides keys that hold several words. "total_sales"
        // is green because sales is tested before total, and "total_expenses" is red for the same
        // reason; "stock_value" gets as far as purple. Matching is by substring and is
        // case-sensitive.
        if (holds("sales") || holds("revenue"))
            m.tone = Tone::Green, m.icon = MetricIcon::TrendUp;
        else if (holds("expense") || holds("payable"))
            m.tone = Tone::Red, m.icon = MetricIcon::TrendDown;
        else if (holds("count"))
            m.tone = Tone::Orange, m.icon = MetricIcon::Numbers;
        else if (holds("value") || holds("total"))
            m.tone = Tone::Purple, m.icon = MetricIcon::Money;
        else
            m.tone = Tone::Blue, m.icon = MetricIcon::Analytics;
        cards.push_back(m);
    }
    return cards;
}

std::vector<Metric> salesMetrics(const Json &reply)
{
    const Json &metrics = json::at(reply, "metrics");
    // The count is kept as JSON so that it can be shown as plain text: formatCurrency would turn
    // 12 invoices into "12.00".
    const Json &invoices = json::at(metrics, "total_invoices");
    return {
        makeMetric(QStringLiteral("Total Sales"), formatCurrency(json::at(metrics, "total_sales")), MetricIcon::Money, Tone::Green),
        makeMetric(QStringLiteral("Invoices"), invoices.is_null() ? QStringLiteral("0") : json::text(invoices),
                   MetricIcon::Receipt, Tone::Blue),
        makeMetric(QStringLiteral("Avg Invoice"), formatCurrency(json::at(metrics, "avg_invoice_value")), MetricIcon::TrendUp,
                   Tone::Orange),
        makeMetric(QStringLiteral("Tax Collected"), formatCurrency(json::at(metrics, "total_tax")), MetricIcon::Bank, Tone::Purple),
    };
}

std::vector<Metric> profitLossMetrics(const Json &reply)
{
    const Json &metrics = json::at(reply, "metrics");
    const Json &profit = json::at(metrics, "net_profit");
    // Needs a real number below 0. A missing profit therefore shows "0.00" in green, matching the
    // zero that formatCurrency writes for it.
    const bool loss = profit.is_number() && profit.get<double>() < 0;
    const Json &margin = json::at(metrics, "profit_margin");
    return {
        makeMetric(QStringLiteral("Revenue"), formatCurrency(json::at(metrics, "total_revenue")), MetricIcon::TrendUp, Tone::Green),
        makeMetric(QStringLiteral("Expenses"), formatCurrency(json::at(metrics, "total_expenses")), MetricIcon::TrendDown, Tone::Red),
        makeMetric(QStringLiteral("Net Profit"), formatCurrency(profit), MetricIcon::Wallet, loss ? Tone::Red : Tone::Green),
        makeMetric(QStringLiteral("Margin"), money::fixed(margin.is_number() ? margin.get<double>() : 0.0, 1) + u'%',
                   MetricIcon::Percent, Tone::Blue),
    };
}

Tone agingTone(const QString &bucket)
{
    // The whole text is compared after lowering, so "Current" and "OVER_90" match, but a bucket
    // with extra blanks or words ends up grey.
    const QString b = bucket.toLower();
    auto isOneOf = [&b](std::initializer_list<const char16_t *> texts) {
        return std::any_of(texts.begin(), texts.end(), [&b](const char16_t *t) { return b == QStringView(t); });
    };
    if (b == u"current")
        return Tone::Green;
    // Each range is accepted with an underscore, a hyphen or an en dash (U+2013).
    if (isOneOf({u"1_30", u"1-30", u"1\u201330"}))
        return Tone::Blue;
    if (isOneOf({u"31_60", u"31-60", u"31\u201360"}))
        return Tone::Orange;
    if (isOneOf({u"61_90", u"61-90", u"61\u201390"}))
        return Tone::DeepOrange;
    if (isOneOf({u"over_90", u"over-90", u">90", u"90+"}))
        return Tone::Red;
    return Tone::Grey;
}

QString tableCell(const QString &key, const Json &value)
{
    const bool dateKey = key.contains(QLatin1String("date"));
    // A month number 3 stays "3" instead of becoming the amount "3.00". Text under a "month" key
    // gets no date treatment and is returned as it is.
    if (value.is_number())
        return dateKey || key.contains(QLatin1String("month")) ? json::text(value) : formatCurrency(value);
    // The key test is a substring match, so "updated_by" counts as a date key too; its text
    // survives because formatDate returns what it cannot read.
    if (dateKey)
        return formatDate(json::textOrEmpty(value), QStringLiteral("yyyy-MM-dd"));
    return json::textOrEmpty(value);
}

std::vector<list::Column> tableColumns(const std::vector<Json> &items, const QStringList &given)
{
    if (items.empty())
        return {};
    QStringList keys = given;
    // Only the first item is consulted, so a key that appears only in later rows gets no column.
    // If that item is not an object, there are no columns at all.
    if (keys.isEmpty() && items.front().is_object())
        for (auto it = items.front().begin(); it != items.front().end(); ++it)
            keys << QString::fromStdString(it.key());
    std::vector<list::Column> columns;
    for (const QString &key : keys) {
        list::Column column = list::Column::text(key.toUpper(), key.toStdString());
        // The lambda outlives this loop, so it owns copies of the key in both forms; the
        // std::string member also keeps the c_str() pointer valid during the lookup.
        column.display = [key, member = key.toStdString()](const Json &row) {
            return tableCell(key, json::at(row, member.c_str()));
        };
        columns.push_back(std::move(column));
    }
    return columns;
}

} // namespace reports
