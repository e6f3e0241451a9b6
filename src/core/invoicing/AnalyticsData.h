#pragma once
// The numbers behind the invoice and quotation charts, computed from rows a list has already
// loaded: totals per month and documents per status for the small card, and the rows in scope,
// chart points and summary figures of the detailed page. Widget-free, so each is tested directly.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>
#include "core/Json.h"
#include "core/Money.h"
#include "core/list/Rows.h"

namespace invoicing::analytics {

// One labelled value: a month's total, a status's count, a chart point.
struct Point {
    QString label;
    double value = 0;
};

// --- The card ---
// Invoice rows, then quotation rows, by their date's full month name ("January"), in order of
// first appearance. The year is not part of the key: January 2024 and January 2025 add up in one
// bar. Rows whose date is missing or unreadable are left out.
std::vector<Point> monthlyTotals(const list::Rows &invoices, const list::Rows &quotes);
// The top of the bar chart's value axis: 1.2 times the largest amount, 100 when there is none.
double monthlyAxisMax(const std::vector<Point> &months);
// Documents per status in lower case ("draft" when missing), in order of first appearance.
std::vector<Point> statusCounts(const list::Rows &invoices, const list::Rows &quotes);
// A count's share of the total in percent with one decimal and "%": "33.3%".
QString shareText(double count, double total);

// The colour family of a status in the ring, compared in lower case.
enum class StatusTone { Grey, Blue, Green, Red, Brown, Orange, Purple, BlueGrey };
StatusTone statusTone(const QString &status);

// --- The page ---
enum class Source { Invoices, Quotations, Both };
enum class TimeFrame { Day, Week, Month, Year, Custom };
enum class Grouping { Date, Status };
enum class Measure { Amount, Count };

struct Settings {
    Source source = Source::Both;
    TimeFrame timeFrame = TimeFrame::Month;
    std::optional<QDate> rangeStart, rangeEnd;
    Grouping grouping = Grouping::Date;
    Measure measure = Measure::Amount;
};

// A row's date: "invoicedatetime", else "quotedatetime", read as ISO 8601; none otherwise.
std::optional<QDateTime> itemDate(const Json &row);
// A row's total: the first present of "invoicetotal", "quotetotal" and "total", read leniently.
Money itemTotal(const Json &row);

// The rows of the source whose date passes the time frame's test at `now`: the last 7, 30 or 90
// days (future dates pass), the calendar year, or a custom range whose end day counts whole
// (a custom frame without both ends counts as the last 90 days). Packed, as the list's own rows
// may be: a wide frame holds most of them.
list::Rows rowsInScope(const list::Rows &invoices, const list::Rows &quotes, const Settings &settings, const QDateTime &now);

// A date group's label: "MMM d" by day, "Week N" by week (1 January is week 0), "yyyy" by
// year, "MMM yyyy" by month and for a custom range.
QString dateLabel(const QDateTime &date, TimeFrame frame);
// Whole days from 1 January of the date's year to the date, divided by 7 and rounded up.
int weekOfYear(const QDate &date);

// The chart's points: each row adds its total (Amount) or 1 (Count) to its group. Status groups
// keep the order of first appearance ("Unknown" for an empty status); date groups run in time.
std::vector<Point> chartPoints(const list::Rows &rows, const Settings &settings);

struct Summary {
    Money total;
    int count = 0;
    // The total shared out over the rows, rounded to the cent; 0 without rows.
    Money average() const;
};
Summary summarise(const list::Rows &rows);

} // namespace invoicing::analytics
