/*
 * Computes chart and summary figures from loaded invoice and quotation rows. The card's functions
 * take both lists directly and sum them by month name or count them by status. For the page,
 * rowsInScope first filters by source and time frame; its result then goes to chartPoints and
 * summarise, which apply no date window of their own. Invoice and quotation rows share the same
 * code because itemDate and itemTotal try the invoice key first and the quotation key after it.
 */
#include "core/invoicing/AnalyticsData.h"

#include <QLocale>
#include <algorithm>
#include <map>
#include "core/Dates.h"

namespace invoicing::analytics {

namespace {
// Month and day names stay English whatever the machine's locale: the card's labels are fixed texts.
const QLocale &englishNames()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

std::optional<QDateTime> dateOf(const Json &row, const char *key)
{
    const Json &value = json::at(row, key);
    if (!value.is_string())
        return std::nullopt;
    return dates::parseIso(QString::fromStdString(value.get<std::string>()));
}

// Adds a value to the point of a label, keeping the order in which labels first appear.
void addTo(std::vector<Point> &points, const QString &label, double value)
{
    // A linear search keeps first-appearance order, which a sorted map would lose; the number of
    // labels stays small compared with the rows.
    auto it = std::find_if(points.begin(), points.end(), [&](const Point &p) { return p.label == label; });
    if (it == points.end())
        points.push_back(Point{label, value});
    else
        it->value += value;
}

QString statusOf(const Json &row, const char *key)
{
    const Json &value = json::at(row, key);
    // A null status counts as "draft", while an empty text stays an empty label. chartPoints
    // treats both differently, so the card and the page can name the same row differently.
    return value.is_null() ? QStringLiteral("draft") : json::textOrEmpty(value).toLower();
}
} // namespace

std::vector<Point> monthlyTotals(const list::Rows &invoices, const list::Rows &quotes)
{
    std::vector<Point> months;
    auto add = [&](const list::Rows &rows, const char *dateKey, const char *totalKey) {
        for (const Json &row : rows) {
            const std::optional<QDateTime> date = dateOf(row, dateKey);
            if (!date)
                continue;
            addTo(months, englishNames().monthName(date->date().month(), QLocale::LongFormat),
                  Money::fromJson(json::at(row, totalKey)).toDouble());
        }
    };
    add(invoices, "invoicedatetime", "invoicetotal");
    add(quotes, "quotedatetime", "quotetotal");
    return months;
}

double monthlyAxisMax(const std::vector<Point> &months)
{
    // The fixed 100 gives an empty chart a usable axis, and it also protects front() below, which
    // needs at least one element. With a largest total of 500 the axis ends at 600.
    if (months.empty())
        return 100;
    double largest = months.front().value;
    for (const Point &m : months)
        largest = std::max(largest, m.value);
    return largest * 1.2;
}

std::vector<Point> statusCounts(const list::Rows &invoices, const list::Rows &quotes)
{
    std::vector<Point> counts;
    for (const Json &row : invoices)
        addTo(counts, statusOf(row, "invoicestatus"), 1);
    for (const Json &row : quotes)
        addTo(counts, statusOf(row, "quotestatus"), 1);
    return counts;
}

QString shareText(double count, double total)
{
    // The guard avoids dividing by zero: a total of 0 gives "0.0%". A count of 1 out of 3 gives
    // 33.33..., written as "33.3%".
    const double share = total > 0 ? count / total * 100 : 0;
    return QString::number(share, 'f', 1) + QLatin1Char('%');
}

StatusTone statusTone(const QString &status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("draft")) return StatusTone::Grey;
    if (s == QLatin1String("open")) return StatusTone::Blue;
    if (s == QLatin1String("paid")) return StatusTone::Green;
    if (s == QLatin1String("overdue")) return StatusTone::Red;
    if (s == QLatin1String("cancelled")) return StatusTone::Brown;
    if (s == QLatin1String("confirmed")) return StatusTone::Orange;
    if (s == QLatin1String("invoiced")) return StatusTone::Purple;
    return StatusTone::BlueGrey;
}

std::optional<QDateTime> itemDate(const Json &row)
{
    const Json &invoiceDate = json::at(row, "invoicedatetime");
    // The choice depends on the invoice date being null, not on its being readable. A row with an
    // unreadable invoice date therefore has no date, even if it also carries a quotation date.
    return invoiceDate.is_null() ? dateOf(row, "quotedatetime") : dateOf(row, "invoicedatetime");
}

Money itemTotal(const Json &row)
{
    for (const char *key : {"invoicetotal", "quotetotal", "total"}) {
        const Json &value = json::at(row, key);
        // The first value that is not null wins, even when it amounts to zero; later keys are then
        // not looked at.
        if (!value.is_null())
            return Money::fromJson(value);
    }
    return Money();
}

namespace {
bool inFrame(const QDateTime &date, const Settings &settings, const QDateTime &now)
{
    switch (settings.timeFrame) {
    case TimeFrame::Custom:
        // Both ends are dereferenced below, so both must be set; otherwise the frame falls through
        // to the 90-day window.
        if (settings.rangeStart && settings.rangeEnd) {
            const QDateTime start(*settings.rangeStart, QTime(0, 0));
            // The end day counts whole: up to the following midnight.
            const QDateTime end = QDateTime(*settings.rangeEnd, QTime(0, 0)).addSecs(24 * 3600);
            return date >= start && date <= end;
        }
        return date > now.addDays(-90);
    case TimeFrame::Day: return date > now.addDays(-7);
    case TimeFrame::Week: return date > now.addDays(-30);
    // This compares calendar years, unlike the rolling windows of the other frames: on 2 January,
    // a row from 31 December is already out.
    case TimeFrame::Year: return date.date().year() == now.date().year();
    case TimeFrame::Month: return date > now.addDays(-90);
    }
    return false;
}

// The moment a date group starts, for ordering groups in time.
QDateTime groupStart(const QDateTime &date, TimeFrame frame)
{
    const QDate d = date.date();
    switch (frame) {
    case TimeFrame::Day: return QDateTime(d, QTime(0, 0));
    // The date includes the year, so week 5 of 2024 and week 5 of 2025 stay separate groups
    // although dateLabel gives both the text "Week 5".
    case TimeFrame::Week: return QDateTime(QDate(d.year(), 1, 1).addDays(qint64(weekOfYear(d)) * 7), QTime(0, 0));
    case TimeFrame::Year: return QDateTime(QDate(d.year(), 1, 1), QTime(0, 0));
    case TimeFrame::Month:
    case TimeFrame::Custom: return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
    }
    return date;
}
} // namespace

list::Rows rowsInScope(const list::Rows &invoices, const list::Rows &quotes, const Settings &settings, const QDateTime &now)
{
    list::Rows::Packer kept;
    auto take = [&](const list::Rows &rows) {
        for (const Json &row : rows) {
            const std::optional<QDateTime> date = itemDate(row);
            // Rows without a readable date are dropped for every time frame, so chartPoints
            // receives dated rows even when it groups by status.
            if (date && inFrame(*date, settings, now))
                kept.add(row);
        }
    };
    // Each test excludes the opposite source, so Both passes the two of them and puts invoices
    // before quotations.
    if (settings.source != Source::Quotations)
        take(invoices);
    if (settings.source != Source::Invoices)
        take(quotes);
    return kept.finish();
}

int weekOfYear(const QDate &date)
{
    const qint64 days = QDate(date.year(), 1, 1).daysTo(date);
    // Adding 6 before the integer division rounds up. 1 January is 0 days in and gives 0; 2
    // January gives (1 + 6) / 7 = 1; 8 January gives (7 + 6) / 7 = 1; 9 January gives (8 + 6) / 7
    // = 2.
    return int((days + 6) / 7);
}

QString dateLabel(const QDateTime &date, TimeFrame frame)
{
    const QLocale &names = englishNames();
    switch (frame) {
    case TimeFrame::Day: return names.toString(date.date(), QStringLiteral("MMM d"));
    case TimeFrame::Week: return QStringLiteral("Week %1").arg(weekOfYear(date.date()));
    case TimeFrame::Year: return QString::number(date.date().year());
    case TimeFrame::Month:
    case TimeFrame::Custom: return names.toString(date.date(), QStringLiteral("MMM yyyy"));
    }
    return {};
}

std::vector<Point> chartPoints(const list::Rows &rows, const Settings &settings)
{
    // For Count each row weighs 1.0, so the same adding code serves sums and counts.
    auto valueOf = [&](const Json &row) { return settings.measure == Measure::Amount ? itemTotal(row).toDouble() : 1.0; };
    std::vector<Point> points;
    if (settings.grouping == Grouping::Status) {
        for (const Json &row : rows) {
            QString status = json::str(row, "invoicestatus");
            // The quotation status is read when the invoice status is null. An invoice status that
            // is present but empty ends up as "Unknown" instead.
            if (json::at(row, "invoicestatus").is_null())
                status = json::str(row, "quotestatus");
            status = status.toLower();
            addTo(points, status.isEmpty() ? QStringLiteral("Unknown") : status, valueOf(row));
        }
        return points;
    }
    // Date groups in time order, whatever order the rows came in.
    std::map<QDateTime, Point> groups;
    for (const Json &row : rows) {
        const std::optional<QDateTime> date = itemDate(row);
        if (!date)
            continue;
        // Looking up a new key creates a Point with value 0, so the first row of a group needs no
        // special case. Rows with the same key yield the same label, so setting it again changes
        // nothing.
        Point &group = groups[groupStart(*date, settings.timeFrame)];
        group.label = dateLabel(*date, settings.timeFrame);
        group.value += valueOf(row);
    }
    // The map iterates by ascending start, which gives the time order; its points can be moved out
    // because the map is local.
    for (auto &[start, point] : groups)
        points.push_back(std::move(point));
    return points;
}

Money Summary::average() const
{
    // The cents are converted to double first, so the division keeps its fraction: 1000 cents over
    // 3 rows give 3.333..., which becomes 3.33.
    return count > 0 ? Money::fromDouble(double(total.cents()) / count / 100.0) : Money();
}

Summary summarise(const list::Rows &rows)
{
    Summary summary;
    for (const Json &row : rows)
        summary.total += itemTotal(row);
    // Rows without a total are counted too: they add zero to the sum and so lower the average.
    summary.count = int(rows.size());
    return summary;
}

} // namespace invoicing::analytics
