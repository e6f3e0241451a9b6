#pragma once
// The rules of the journal browser and of one journal's entries: which rows a tab shows (or
// that it has no data), the search over a tab's names and codes, the arguments a row opens its
// details with, and which side an entry or an item was posted on.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include "core/Json.h"
#include "core/Money.h"
#include "core/list/Rows.h"

#include <vector>

namespace accounting::journals {

// The three lists of "/accounting/coa", by tab: "coa", "journals", "taxes".
const char *listKey(int tab);

// A row is shown by its "name" and opens its details by its "id": an entry without either is no
// row a tab can list.
bool isRow(const Json &entry);

// A tab's rows: none given when its list ("coa", "journals" or "taxes") is missing, null or empty (the tab says it has no data);
// else the entries of the list's first element's "tree" that are rows (none when it has no tree),
// and how many of its entries are no row (left out, for the page to say so).
struct TabList {
    bool given = false;
    list::Rows rows;
    int unreadable = 0;
};
// The places of the rows whose "name" or "code" holds the text, ignoring case; every row for no text.
std::vector<size_t> search(const list::Rows &rows, const QString &text);

// What a row opens its details with: the account's "coa_id" as text, the journal's "id" or the
// tax's "taxid" as they came, and its "name".
Json detailsArguments(const char *key, const Json &row);

// The glyph of an account by its type, of a journal by its type (exactly "Bank", "Purchase", "Cash").
char32_t accountGlyph(const Json &row);
char32_t journalGlyph(const Json &row);

// An entry's amount as its card shows it: the debit's text when above 0, else the credit's.
QString entryAmountText(const Json &entry);
// An entry's amount on the side it was posted: the debit when above 0, else the credit.
struct Posting {
    bool debit = true;
    Money amount;
};
Posting entryPosting(const Json &entry);
// An item (or an entry's line): a debit line when "journaldebit" is above 0, else a credit line.
Posting itemPosting(const Json &item);

// The date range as the request carries it: "2024-03-05".
QString requestDate(const QDate &date);

} // namespace accounting::journals
