#pragma once
// How the business analytics page writes its numbers, dates, metric cards and table cells.
// Widget-free: the page lays out what these return. Amounts are written with grouping and two
// decimals and no currency symbol, whatever the organisation's own currency pattern says.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>
#include "core/Json.h"
#include "core/list/RecordSet.h"

namespace reports {

// A label shown and the code sent for it.
struct Choice {
    QString label;
    QString code;
};

// The six periods of the analytics filter, in the order offered.
const std::vector<Choice> &analyticsPeriods();

// --- Values ---
// 1,500,000 → "1.50M", 1,000 → "1.00K", 999.5 → "999.50"; a value that is not a number shows
// its text.
QString formatMetricValue(const Json &value);
// 1234.5 → "1,234.50"; nothing and values that are not numbers give "0.00".
QString formatCurrency(const Json &value);
QString formatCurrency(double value);
// An ISO 8601 calendar date with optional time and offset; nothing for anything else
// (a month such as "2024-03" does not read).
std::optional<QDateTime> parseDate(const QString &text);
// The date in the pattern ("MMM dd", "yyyy-MM-dd" …, English month names); a text that does
// not read as a date comes back unchanged.
QString formatDate(const QString &text, const QString &pattern);
// The largest of 0 and the values; 1 when that is not above 0.
double maxOf(const std::vector<double> &values);
// The step of the value axis for a maximum: a fifth of it, or 1 when that is not a positive
// finite number.
double axisInterval(double max);
// A value's share of a total as one decimal and "%": "25.0%"; a share that is not a finite
// number reads "0.0%".
QString shareText(double value, double total);
// The first `length` characters of a longer text, followed by `tail` ("..." or nothing).
QString cutLabel(const QString &text, int length, const QString &tail = {});

// --- Report replies ---
// The list under the key; absent or not a list gives none. Entries that are not objects stay,
// and read as an empty object.
std::vector<Json> itemsOf(const Json &reply, const char *key);
// True when the reply holds a list under the key (then a card offers its table).
bool hasList(const Json &reply, const char *key);
// The list under the key for a card's table; none when the reply has no list there.
std::optional<std::vector<Json>> listedItems(const Json &reply, const char *key);
// A chart value: numbers and numeric text; anything else, and an absent value, count as 0.
double valueOf(const Json &item, const char *key);
// A label: the value's text, "" when absent.
QString labelOf(const Json &item, const char *key);

// --- Metric cards ---
enum class Tone { Green, Red, Orange, Purple, Blue, DeepOrange, Grey };
enum class MetricIcon { Money, Receipt, TrendUp, TrendDown, Bank, Numbers, Analytics, Wallet, Percent };

struct Metric {
    QString title;
    QString value;
    MetricIcon icon = MetricIcon::Analytics;
    Tone tone = Tone::Blue;
};

// One card per entry of a reply's "metrics" object, in the reply's order: the key with "_" as
// blanks in capitals, the value as formatMetricValue, colour and icon by what the key names.
std::vector<Metric> metricCards(const Json &metrics);
// The sales tab's four cards: Total Sales, Invoices, Avg Invoice, Tax Collected.
std::vector<Metric> salesMetrics(const Json &reply);
// The profit-and-loss tab's four cards: Revenue, Expenses, Net Profit (green from 0 up, red
// below), Margin (one decimal and "%").
std::vector<Metric> profitLossMetrics(const Json &reply);
// The colour of an ageing bucket ("current", "1-30" … "90+"), compared in lower case.
Tone agingTone(const QString &bucket);

// --- Table view ---
// A cell's text: numbers under a key holding "date" or "month" as plain numbers, other numbers
// as amounts, other values under a "date" key as yyyy-MM-dd dates, anything else as text.
QString tableCell(const QString &key, const Json &value);
// The columns of a card's table: the given keys, or without them the first item's keys in its
// order; none for no items. Headings are the keys in capitals; each cell is the item's value
// under its column's key, so a row whose keys come in another order still lines up.
std::vector<list::Column> tableColumns(const std::vector<Json> &items, const QStringList &given);

} // namespace reports
