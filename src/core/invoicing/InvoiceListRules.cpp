/*
 * Turns the row maps of the invoice list into what the list shows, filters, sorts and pages by.
 * The two filters each test one row on its own, while invoiceListColumns gives the record set the
 * functions it needs to display and order the rows. The enum InvoiceSort, invoiceSorts() and the
 * columns share one order, because sortColumn only casts the enum to a position. SortChoice holds
 * the only state that changes; the rest works from its arguments.
 */
#include "core/invoicing/InvoiceListRules.h"

#include "core/Dates.h"
#include "core/Money.h"

namespace invoicing {

QString partnerShownName(const Json &row)
{
    const Json &partner = json::at(row, "partner");
    if (!partner.is_object())
        return {};
    const Json &display = json::at(partner, "display_name");
    // A display name that is present wins even when it is empty text; "partnername" is read only
    // when it is null.
    if (!display.is_null())
        return json::textOrEmpty(display);
    return json::str(partner, "partnername");
}

QString rowStatus(const Json &row) { return json::str(row, "invoicestatus").toLower(); }

bool passesStatusFilter(const Json &row, const QString &statusFilter)
{
    // "all" is compared before the filter is lowered, so callers must pass it in lower case; a
    // status may come in any case.
    return statusFilter == QLatin1String("all") || list::lowerTextIs(json::at(row, "invoicestatus"), statusFilter.toLower());
}

bool passesTypeFilter(const Json &row, const QString &invoiceType)
{
    return invoiceType == QLatin1String("all") || list::lowerTextIs(json::at(row, "invoicetype"), invoiceType.toLower());
}

QString numberSortText(const Json &row)
{
    // INV-9 becomes 00000INV-9 and INV-10 becomes 0000INV-10, so the fifth character decides: "0"
    // comes before "I".
    return list::zeroFilledText(json::at(row, "invoicenumber"), 10);
}

const std::vector<InvoiceSort> &invoiceSorts()
{
    static const std::vector<InvoiceSort> sorts{InvoiceSort::Number, InvoiceSort::Datetime, InvoiceSort::Amount,
                                                InvoiceSort::DueAmount, InvoiceSort::Customer};
    return sorts;
}

QString sortKeyName(InvoiceSort sort)
{
    switch (sort) {
    case InvoiceSort::Number: return QStringLiteral("number");
    case InvoiceSort::Datetime: return QStringLiteral("datetime");
    case InvoiceSort::Amount: return QStringLiteral("amount");
    case InvoiceSort::DueAmount: return QStringLiteral("due_amount");
    case InvoiceSort::Customer: return QStringLiteral("customer");
    }
    return {};
}

std::vector<list::Column> invoiceListColumns()
{
    list::Column number = list::Column::text(QStringLiteral("Number"), "invoicenumber");
    number.sortText = numberSortText;

    list::Column date = list::Column::date(QStringLiteral("Date"), "invoicedatetime", [](const Json &row) {
        return dates::formatIsoText(json::str(row, "invoicedatetime"), dates::organisationPattern());
    });
    date.searchable = false;

    list::Column amount = list::Column::number(QStringLiteral("Total"), "invoicetotal");
    amount.display = [](const Json &row) { return money::formatCurrency(json::at(row, "invoicetotal")); };
    amount.searchable = false;

    list::Column due = list::Column::number(QStringLiteral("Due"), "due_amount");
    due.display = [](const Json &row) { return money::formatCurrency(json::at(row, "due_amount")); };
    due.searchable = false;

    list::Column customer = list::Column::text(QStringLiteral("Customer"), "partner");
    customer.display = [](const Json &row) { return partnerShownName(row); };
    customer.sortText = partnerShownName;

    // The place in this list is the column number: sortColumn(InvoiceSort::DueAmount) gives 3, so
    // `due` has to stay fourth.
    return {number, date, amount, due, customer};
}

void SortChoice::choose(InvoiceSort chosen)
{
    if (chosen == key) {
        ascending = !ascending;
        return;
    }
    key = chosen;
    ascending = true;
}

int totalPages(int filteredCount, int pageSize)
{
    if (filteredCount <= 0 || pageSize <= 0)
        return 0;
    // Adding pageSize − 1 makes the whole-number division round up: 41 rows at 20 a page give 60 /
    // 20 = 3, while 40 rows give 59 / 20 = 2.
    return (filteredCount + pageSize - 1) / pageSize;
}

QString pageIndicator(int pageIndex, int filteredCount, int pageSize)
{
    return QStringLiteral("%1/%2").arg(pageIndex + 1).arg(totalPages(filteredCount, pageSize));
}

} // namespace invoicing
