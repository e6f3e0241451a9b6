/*
 * Reads single values from quotation records and turns the user's choices into what the record
 * list works with: row filters, columns and sort keys. Each filter looks at one member and holds
 * its own copy of the settings, so changing a date range or amount window afterwards needs a new
 * filter. summarize() walks loaded rows once for the chip counts and an amount ceiling, the kind
 * of value AmountWindow::setCeiling() takes. The order of the statuses, sort keys and columns
 * carries meaning, since other code finds them by position.
 */
#include "core/sales/QuotationListRules.h"

#include "core/Dates.h"

#include <QLocale>
#include <algorithm>
#include <QStringList>

namespace sales {

QString QuotationRecord::statusOf(const Json &row) { return json::str(row, "quotestatus").toLower(); }

QString QuotationRecord::customerOf(const Json &row) { return customerOfPartner(json::at(row, "partner")); }

QString QuotationRecord::customerOfPartner(const Json &partner)
{
    if (!partner.is_object())
        return {};
    const Json &display = json::at(partner, "display_name");
    // Only a missing or null display name falls through to "partnername"; one that is present but
    // empty is returned as empty.
    if (!display.is_null())
        return json::textOrEmpty(display);
    return json::str(partner, "partnername");
}

const std::vector<QString> &chipStatuses()
{
    // "all" must stay first: summarize() writes the row count at index 0 and compares statuses
    // from index 1 on.
    static const std::vector<QString> statuses{QStringLiteral("all"), QStringLiteral("draft"), QStringLiteral("sent"),
                                               QStringLiteral("confirmed"), QStringLiteral("invoiced")};
    return statuses;
}

list::RowFilter statusFilter(const QString &statusFilter)
{
    if (statusFilter == u"all")
        return {};
    // The chosen status is lowered once, when the filter is made, rather than again for each row.
    return list::RowFilter::onMember("quotestatus", [lowered = statusFilter.toLower()](const Json &status) {
        return list::lowerTextIs(status, lowered);
    });
}

list::RowFilter DateRange::filter() const
{
    // Captures the range by value, so the filter stays valid after this object is changed or gone.
    return list::RowFilter::onMember("quotedatetime", [range = *this](const Json &value) { return range.containsDate(value); });
}

bool DateRange::containsDate(const Json &value) const
{
    const std::optional<QDateTime> moment = dates::parseIso(json::textOrEmpty(value));
    if (!moment)
        return false;
    // Compared by the date and time as written: a quotation dated 31 March 09:15 is in a range
    // that ends on 31 March.
    const QDateTime written(moment->date(), moment->time());
    // The upper bound is midnight after the last day and is itself excluded: with 31 March as the
    // last day, 23:59:59 that day is inside and 1 April 00:00 is outside.
    return written >= QDateTime(first, QTime(0, 0)) && written < QDateTime(last.addDays(1), QTime(0, 0));
}

bool AmountWindow::passes(Money total) const
{
    // A low end at 0 is not tested, so a total of -5.00 passes; likewise a high end at a ceiling
    // of 10,000.00 lets 12,000.00 through.
    const bool aboveLow = !low.isPositive() || total >= low;
    const bool belowHigh = high >= ceiling || total <= high;
    return aboveLow && belowHigh;
}

list::RowFilter AmountWindow::filter() const
{
    return list::RowFilter::onMember("quotetotal", [window = *this](const Json &total) { return window.passes(Money::fromJson(total)); });
}

void AmountWindow::setCeiling(Money top)
{
    // Must be read before the ceiling changes, as it compares with the old one. With high and
    // ceiling at 10,000.00, a new ceiling of 25,000.00 moves high along; a high of 4,000.00 would
    // stay.
    const bool openTop = high >= ceiling;
    ceiling = top;
    if (openTop || high > ceiling)
        high = ceiling;
    // Comes after high is settled, because high may just have dropped below low: low 3,500.00
    // under a new ceiling of 3,000.00 becomes 3,000.00.
    if (low > high)
        low = high;
}

Money AmountWindow::atStep(int step) const
{
    step = std::clamp(step, 0, 100);
    if (step == 100)
        return ceiling;
    // Whole hundreds and the remainder are scaled apart, so a large ceiling is never multiplied by
    // the step in full and cannot overflow that way. For 12345 cents at step 50: 123 * 50 = 6150,
    // plus 45 * 50 / 100 = 22, gives 6172.
    return Money::fromCents(ceiling.cents() / 100 * step + ceiling.cents() % 100 * step / 100);
}

int AmountWindow::stepOf(Money amount) const
{
    // Also keeps a zero ceiling from becoming the divisor below.
    if (!ceiling.isPositive() || !amount.isPositive())
        return 0;
    if (amount >= ceiling)
        return 100;
    // The fraction is cut off, so 99.99 under a ceiling of 100.00 is step 99; step 100 is left to
    // amounts at or above the ceiling.
    return int(double(amount.cents()) * 100.0 / double(ceiling.cents()));
}

LoadSummary summarize(const list::Rows &rows)
{
    const std::vector<QString> &statuses = chipStatuses();
    LoadSummary summary;
    summary.statusCounts.assign(statuses.size(), 0);
    summary.statusCounts[0] = int(rows.size());
    std::optional<Money> top;
    // Two members of each record, each read alone: a packed record is never read whole for them.
    Json scratch;
    for (size_t row = 0; row < rows.size(); ++row) {
        const Json &status = rows.member(row, "quotestatus", scratch);
        for (size_t i = 1; i < statuses.size(); ++i)
            if (list::lowerTextIs(status, statuses[i]))
                ++summary.statusCounts[i];
        // An unreadable total is passed over here, whereas the amount filter counts it as 0.
        if (const std::optional<Money> total = Money::read(rows.member(row, "quotetotal", scratch)))
            if (!top || *total > *top)
                top = total;
    }
    if (top && top->isPositive())
        summary.amountCeiling = *top;
    return summary;
}

QString numberSortText(const Json &number) { return list::zeroFilledText(number, 10); }

const std::vector<QuotationSort> &quotationSorts()
{
    // sortColumn() casts the enum straight to a column index, so this list, the enum and the first
    // four columns of quotationListColumns() must keep the same order.
    static const std::vector<QuotationSort> sorts{QuotationSort::Datetime, QuotationSort::Number, QuotationSort::Amount,
                                                  QuotationSort::Customer};
    return sorts;
}

std::vector<list::Column> quotationListColumns()
{
    list::Column date = list::Column::date(QStringLiteral("Date"), "quotedatetime", [](const Json &row) {
        const Json &value = json::at(row, "quotedatetime");
        return value.is_null() ? QString() : dates::formatIsoText(json::textOrEmpty(value), dates::organisationPattern());
    });
    date.searchable = false;

    list::Column number = list::Column::text(QStringLiteral("Number"), "quotenumber");
    // Numbers and names sort character code by character code, case counting; the padding is
    // what orders the numbers.
    number.memberSortText = numberSortText;
    number.sort = list::SortKind::ExactText;

    list::Column amount = list::Column::number(QStringLiteral("Total"), "quotetotal");
    amount.display = [](const Json &row) { return money::formatCurrency(json::at(row, "quotetotal")); };
    amount.searchable = false;

    list::Column customer = list::Column::text(QStringLiteral("Customer"), "partner");
    customer.display = [](const Json &row) { return QuotationRecord::customerOf(row); };
    // Gets the "partner" member, not the whole row as display does, hence the function that takes
    // a partner alone.
    customer.memberSortText = QuotationRecord::customerOfPartner;
    customer.sort = list::SortKind::ExactText;

    // A second column over the same member, for display only: sorting and searching are off.
    list::Column cardDate = list::Column::text(QStringLiteral("Card date"), "quotedatetime");
    cardDate.display = [](const Json &row) { return cardDateText(row); };
    cardDate.sort = list::SortKind::None;
    cardDate.searchable = false;

    return {date, number, amount, customer, cardDate};
}

void QuotationSortChoice::choose(QuotationSort chosen)
{
    if (chosen == key) {
        ascending = !ascending;
        return;
    }
    key = chosen;
    ascending = true;
}

QDateTime looseDateTime(const Json &value)
{
    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0));
    const QString text = json::textOrEmpty(value).trimmed();
    if (text.isEmpty())
        return epoch;
    if (const std::optional<QDateTime> iso = dates::parseIso(text))
        return *iso;
    // Day, month and year between slashes, as the host's other date texts are written.
    const QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    const QStringList day = pieces.value(0).split(u'/');
    const QStringList time = pieces.size() > 1 ? pieces.at(1).split(u':') : QStringList{QStringLiteral("0"), QStringLiteral("0")};
    if (day.size() != 3 || time.size() < 2 || time.size() > 3)
        return epoch;
    std::vector<int> fields;
    // Fields arrive as day, month, year, hour, minute and perhaps second: "31/3/2024 9:15" gives
    // 31, 3, 2024, 9, 15. Any part that is not a whole number ends in the epoch.
    for (const QString &field : day + time) {
        bool ok = false;
        fields.push_back(field.toInt(&ok));
        if (!ok)
            return epoch;
    }
    const QDate date(fields[2], fields[1], fields[0]);
    const QTime clock(fields[3], fields[4], fields.size() > 5 ? fields[5] : 0);
    // Catches numbers that parse but name no real day or time, such as 31/2/2024.
    if (!date.isValid() || !clock.isValid())
        return epoch;
    return QDateTime(date, clock);
}

QString cardDateText(const Json &row)
{
    const Json &value = json::at(row, "quotedatetime");
    // Tested before parsing, since looseDateTime() would turn a missing date into 1 January 1970.
    // An empty text is not null and does show as that day.
    if (value.is_null())
        return {};
    const QString text = dates::formatDate(looseDateTime(value), QStringLiteral("MMM d, yyyy"), QLocale::c());
    return text.isEmpty() ? QStringLiteral("Invalid date") : text;
}

} // namespace sales
