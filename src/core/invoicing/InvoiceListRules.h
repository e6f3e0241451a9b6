#pragma once
// What the invoice list reads from its rows: the partner's shown name, the status and type as
// compared, the local filters, the sort keys over every filtered row, and the page arithmetic
// of its pagination bar. Widget-free, so that filters, sorting and paging are tested directly.
#include <QString>
#include <vector>
#include "core/Json.h"
#include "core/list/RecordSet.h"

namespace invoicing {

// "display_name" when present, else "partnername"; empty when the row has neither (or no partner).
QString partnerShownName(const Json &row);
// The row's "invoicestatus" as text in lower case; empty when absent.
QString rowStatus(const Json &row);

// The local filters. A status filter of "all" passes every row; otherwise the row's status in
// lower case must equal it. A document type of "all" passes every row; otherwise the row's
// "invoicetype" in lower case must equal the type in lower case (rows without one never pass).
bool passesStatusFilter(const Json &row, const QString &statusFilter);
bool passesTypeFilter(const Json &row, const QString &invoiceType);

// The invoice number's sort text: the number as text, filled on the left with "0" to 10
// characters (longer texts unchanged), so that INV-9 sorts before INV-10.
QString numberSortText(const Json &row);

// The sort keys of the list, in the order of its sort menu.
enum class InvoiceSort { Number, Datetime, Amount, DueAmount, Customer };
const std::vector<InvoiceSort> &invoiceSorts();
// "number", "datetime", "amount", "due_amount", "customer".
QString sortKeyName(InvoiceSort sort);

// The columns of the list's record set; the column of a sort key is its position in
// invoiceSorts(). Only the partner's shown name and the number are searched.
std::vector<list::Column> invoiceListColumns();
inline int sortColumn(InvoiceSort sort) { return int(sort); }

// The sort state: choosing the key already sorted on flips the direction; another key sorts
// ascending. The list opens on the number, descending.
struct SortChoice {
    InvoiceSort key = InvoiceSort::Number;
    bool ascending = false;
    void choose(InvoiceSort chosen);
};

// Pages of the pagination bar: the count over the size, rounded up (0 for no rows).
int totalPages(int filteredCount, int pageSize);
// "current/total", the page counted from 1: "1/3", "1/0".
QString pageIndicator(int pageIndex, int filteredCount, int pageSize);

} // namespace invoicing
