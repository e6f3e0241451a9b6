#pragma once
// What each analytics chart draws, computed from a report's items: the values, the labels under
// the axis, the top and step of the value axis, and the slices of the pies. Widget-free, so the
// cutting, skipping and share rules are tested directly; the page only hands them to the charts.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>
#include "core/Json.h"

namespace reports {

// The series colours, in order; item i takes colour i mod 8.
inline constexpr std::array<std::uint32_t, 8> kPalette = {0x2E7D32, 0x1976D2, 0xD32F2F, 0xF57C00,
                                                          0x7B1FA2, 0x0097A7, 0xC2185B, 0x5D4037};
inline std::uint32_t paletteColor(int index) { return kPalette[size_t(index % int(kPalette.size()))]; }

// The chart types a card can draw, and the type each chart key starts with.
enum class ChartType { Line, Bar, Pie };
QString chartTypeName(ChartType type);  // "line", "bar", "pie"

class ChartTypes {
public:
    ChartTypes();
    // A key that is not one of the page's charts reads as Bar.
    ChartType get(const QString &key) const;
    // A key that is not one of the page's charts is ignored.
    void set(const QString &key, ChartType type);

private:
    std::vector<std::pair<QString, ChartType>> m_types;
};

// One or more value series over the same items (x is the item's index), with the labels under
// the axis (an empty text where an item carries none) and the value axis's top and step.
struct AxisSeries {
    std::vector<std::vector<double>> series;
    QStringList labels;
    QStringList toolTips;  // per item, where the chart has its own; empty otherwise
    double top = 1;
    double interval = 1;
    int count() const { return series.empty() ? 0 : int(series.front().size()); }
};

struct PieSlice {
    double value = 0;  // the slice's size (never below 0)
    QString title;     // drawn on the slice
    QString badge;     // drawn beside it; empty for none
    int colorIndex = 0;
};

// Generic charts over any items by a label key and a value key.
// Line: the first 20 items, every label when 10 or fewer, else every second; cut to 6 characters.
AxisSeries genericLine(const std::vector<Json> &items, const char *labelKey, const char *valueKey);
// Bar: the first 10 items, each labelled, cut to 8 characters and "...".
AxisSeries genericBar(const std::vector<Json> &items, const char *labelKey, const char *valueKey);
// Pie: the first 8 items, titled by their share of the eight; the badge is the label cut to
// 8 characters, with showDate read as a date ("MMM dd"; an item without the label key uses its
// "month").
std::vector<PieSlice> genericPie(const std::vector<Json> &items, const char *labelKey, const char *valueKey,
                                 bool showDate = false);

// --- Sales ---
// The trend's items: "daily_data" when it is a non-empty list, else "monthly_data".
std::vector<Json> salesTrendItems(const Json &reply);
// The trend card's table: "daily_data" whenever the reply has that list (even empty), else
// "monthly_data"; the flag says whether either list is there at all.
std::vector<Json> salesTrendTable(const Json &reply, bool *present);
// A trend item's label text: its "date", else its "month", else "".
QString trendText(const Json &item);
// The trend line: every item; labels "MMM dd" for dates, "MMM" for months, every label up to
// 12 points, else every second; the tooltip "MMM dd, yyyy" and the amount.
AxisSeries salesLine(const std::vector<Json> &items);
// The trend bars: the first 15 items whose total is above 0, labelled "MM/dd", every label up
// to 10 bars, else every second. No series values when no item is left.
AxisSeries dateBars(const std::vector<Json> &items);
// The customers' bars: the first 10 by "total", names cut to 8 and "...", tooltip name and amount.
AxisSeries customerBars(const std::vector<Json> &items);
// The customers' shares of all sales: the first 5, over the period's "total_sales" when it is
// above 0, else over their own sum; badges of 6 characters.
std::vector<PieSlice> salesPie(const Json &reply);

// --- Stock and invoices ---
// The first 8 stock rows by "stock_value", names cut to 8 and "...", tooltip name and amount.
AxisSeries stockBars(const std::vector<Json> &rows);
// One slice per status row, titled with the status and its amount.
std::vector<PieSlice> statusPie(const std::vector<Json> &rows);
// One bar per ageing bucket by "amount", labelled with the whole bucket text.
AxisSeries agingBars(const std::vector<Json> &rows);

// --- Ageing and profit and loss ---
// How full a partner's balance bar is: balance / largest, 0 when the largest is not above 0,
// never below 0 nor above 1.
double balanceFraction(double balance, double largest);
// The largest "balance" of the rows (may be 0 or below).
double largestBalance(const std::vector<Json> &rows);
// A month text "2024-03" in a pattern ("MMM" → Mar, "MMM yy" → Mar 24); a text that is not a
// month is shown with "-01" after it.
QString monthLabel(const QString &month, const QString &pattern);
// Revenue then expenses per month; the axis over both, 1.1 (line) or 1.2 (bar) times the largest.
AxisSeries profitLossTrend(const std::vector<Json> &rows, bool bars);
// One slice per category, titled with the category and its share of all amounts.
std::vector<PieSlice> breakdownPie(const std::vector<Json> &rows);

} // namespace reports
