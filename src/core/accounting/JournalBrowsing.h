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

#include <vector>

namespace accounting::journals {

// The three lists of "/accounting/coa", by tab: "coa", "journals", "taxes".
const char *listKey(int tab);

// The rows of a tab: nothing when the list is missing, null or empty (the tab says it has no
// data); else the records of the first element's "tree" that hold their "id" and "name" (an empty
// list when it has none).
std::optional<QList<Json>> tabRows(const Json &data, const char *key);
// The same rows where they stand in `data`, which must outlive them: a tab is filled without a
// copy of each of its rows on the way.
std::optional<std::vector<const Json *>> tabRowsIn(const Json &data, const char *key);
// The entries of that "tree" that are no such record (left out of the rows, for the page to say so).
int unreadableRows(const Json &data, const char *key);
// The rows whose "name" or "code" holds the text, ignoring case; every row for no text.
QList<Json> search(const QList<Json> &rows, const QString &text);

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
