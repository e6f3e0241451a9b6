#pragma once
// What the quotation list reads from its records and how it narrows them: the status, customer,
// id and total of a quotation read once here, the local filters (status, date range, amount
// window), the sort keys over every filtered record, and the slider's ceiling. Widget-free, so
// that filters and sorting are tested directly.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>
#include "core/Id.h"
#include "core/Json.h"
#include "core/Money.h"
#include "core/list/ListQuery.h"
#include "core/list/RecordSet.h"

namespace sales {

// A quotation summary record, read where a page needs one of its values.
struct QuotationRecord {
    // "quotestatus" as text in lower case; "" when absent.
    static QString statusOf(const Json &row);
    // The partner's "display_name", else its "partnername"; "" without either (or no partner).
    static QString customerOf(const Json &row);
    // The same of the "partner" member alone.
    static QString customerOfPartner(const Json &partner);
    static Id idOf(const Json &row) { return Id::fromJson(json::at(row, "id")); }
};

// The statuses with a chip and a filter entry, in their order ("all" first).
const std::vector<QString> &chipStatuses();

// The list's filter of a status chip: "quotestatus" read alone and compared ignoring case; "all"
// lets every record through and reads nothing.
list::RowFilter statusFilter(const QString &statusFilter);

// A picked date range covers its first day from 00:00 to the end of its last day. A record
// whose date does not read as ISO 8601 is outside every range.
struct DateRange {
    QDate first;
    QDate last;
    // Whether a "quotedatetime" value lies in the range.
    bool containsDate(const Json &value) const;
    // The list's filter of the range, reading "quotedatetime" alone.
    list::RowFilter filter() const;
};

// The amount slider's window over 0 .. ceiling. An end resting at its extreme is open: at 0
// the window takes negative totals too, at the ceiling every larger total, so records that a
// reload brings above the old ceiling (or below zero) stay in sight until the user narrows it.
struct AmountWindow {
    static constexpr Money defaultCeiling = Money::fromCents(1000000);  // 10,000.00
    Money ceiling = defaultCeiling;
    Money low;
    Money high = defaultCeiling;

    bool passes(Money total) const;
    // The list's filter of the window, reading "quotetotal" alone and leniently: missing or
    // unreadable (such as "2,000") is 0.
    list::RowFilter filter() const;
    bool isNarrowed() const { return low.isPositive() || high < ceiling; }
    // A new ceiling: an open top stays open, a closed end is kept within the new range.
    void setCeiling(Money top);
    // The slider's steps (100 across the ceiling) and back.
    Money atStep(int step) const;
    int stepOf(Money amount) const;
};
// What the filter bar takes from a load, read in one walk over its records: how many records
// have each chip's status ("all": every record), in chipStatuses() order, and the slider's
// ceiling, the largest readable total when it is above 0, else 10,000.00.
struct LoadSummary {
    std::vector<int> statusCounts;
    Money amountCeiling = AmountWindow::defaultCeiling;
};
LoadSummary summarize(const list::Rows &rows);

// The sort text of a "quotenumber": its text filled on the left with "0" to 10 characters, so
// that 10 sorts above 9 and "QT-12" compares as "00000QT-12".
QString numberSortText(const Json &number);

// The sort keys, in the order of the sort menu.
enum class QuotationSort { Datetime, Number, Amount, Customer };
const std::vector<QuotationSort> &quotationSorts();

// The columns of the list's record set: a sort key's column is its position in
// quotationSorts(); then the card's date (fixed "MMM d, yyyy"). The number and the customer
// are searched.
enum QuotationColumn { DateColumn, NumberColumn, AmountColumn, CustomerColumn, CardDateColumn };
std::vector<list::Column> quotationListColumns();
inline int sortColumn(QuotationSort sort) { return int(sort); }

// The list opens on the number, descending; choosing the key in force flips the direction,
// another key sorts ascending.
struct QuotationSortChoice {
    QuotationSort key = QuotationSort::Number;
    bool ascending = false;
    void choose(QuotationSort chosen);
};

// A card's date: ISO 8601 first, else "d/M/y" with an optional " h:m[:s]"; anything else is
// 1 January 1970, 00:00, as is a missing or empty value.
QDateTime looseDateTime(const Json &value);
// The card's date text: "" without a date, else looseDateTime in "MMM d, yyyy".
QString cardDateText(const Json &row);

} // namespace sales
