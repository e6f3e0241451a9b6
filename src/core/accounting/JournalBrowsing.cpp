/*
 * Maps tabs and JSON entries to what a journal browser needs: list keys, search hits, request
 * arguments, glyphs and posted amounts. The functions keep no state between calls and leave their
 * input unchanged. The key that `listKey` gives for a tab is also what `detailsArguments` branches
 * on, so the two must keep the same spellings.
 */
#include "core/accounting/JournalBrowsing.h"

#include <QDate>
#include <algorithm>

namespace accounting::journals {

const char *listKey(int tab)
{
    static const char *keys[] = {"coa", "journals", "taxes"};
    // Out-of-range tabs are clamped, so -1 reads "coa" and 5 reads "taxes".
    return keys[qBound(0, tab, 2)];
}

bool isRow(const Json &entry) { return entry.is_object() && entry.contains("id") && entry.contains("name"); }

std::vector<size_t> search(const list::Rows &rows, const QString &text)
{
    const QString wanted = text.toLower();
    // Holds positions in `rows`, in rising order, not copies; they go stale once the rows change.
    std::vector<size_t> found;
    Json scratch;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Json &row = rows.row(i, scratch);
        if (json::str(row, "name").toLower().contains(wanted) || json::str(row, "code").toLower().contains(wanted))
            found.push_back(i);
    }
    return found;
}

Json detailsArguments(const char *key, const Json &row)
{
    // Any key other than "journals" or "taxes" is treated as an account.
    const QString list = QString::fromLatin1(key);
    Json args = Json::object();
    if (list == u"journals")
        args["id"] = json::at(row, "id");
    else if (list == u"taxes")
        args["taxid"] = json::at(row, "id");
    else
        args["coa_id"] = json::str(row, "id").toStdString();
    args["name"] = json::at(row, "name");
    return args;
}

char32_t accountGlyph(const Json &row)
{
    const QString type = json::str(row, "user_type_id");
    if (type == u"revenue")
        return 0xE529;
    if (type == u"current_assets")
        return 0xF19C;
    if (type == u"current_liabilities")
        return 0xF4C0;
    if (type == u"expenses")
        return 0xF543;
    return 0xF571;
}

char32_t journalGlyph(const Json &row)
{
    const QString type = json::str(row, "type");
    if (type == u"Bank")
        return 0xF19C;
    if (type == u"Purchase")
        return 0xF07A;
    if (type == u"Cash")
        return 0xF0D6;
    return 0xF02D;
}

QString entryAmountText(const Json &entry)
{
    // Money only picks the side here; the text returned comes from the JSON value itself.
    const bool debit = Money::fromJson(json::at(entry, "debit")).isPositive();
    return json::textOrEmpty(json::at(entry, debit ? "debit" : "credit"));
}

Posting entryPosting(const Json &entry)
{
    // The side lives in the flag, not in a sign: debit 0 with credit 40 gives {false, 40}.
    const Money debit = Money::fromJson(json::at(entry, "debit"));
    if (debit.isPositive())
        return Posting{true, debit};
    return Posting{false, Money::fromJson(json::at(entry, "credit"))};
}

Posting itemPosting(const Json &item)
{
    const Money debit = Money::fromJson(json::at(item, "journaldebit"));
    if (debit.isPositive())
        return Posting{true, debit};
    return Posting{false, Money::fromJson(json::at(item, "journalcredit"))};
}

QString requestDate(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace accounting::journals
