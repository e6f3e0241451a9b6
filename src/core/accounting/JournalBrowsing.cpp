#include "core/accounting/JournalBrowsing.h"

#include <QDate>
#include <algorithm>

namespace accounting::journals {

const char *listKey(int tab)
{
    static const char *keys[] = {"coa", "journals", "taxes"};
    return keys[qBound(0, tab, 2)];
}

namespace {
// A row is shown by its "name" and opens its details by its "id": one without either is no row
// the tab can list.
bool isRow(const Json &row) { return row.is_object() && row.contains("id") && row.contains("name"); }
} // namespace

std::optional<std::vector<const Json *>> tabRowsIn(const Json &data, const char *key)
{
    const Json &list = json::at(data, key);
    if (!list.is_array() || list.empty())
        return std::nullopt;
    std::vector<const Json *> rows;
    const Json &tree = json::at(list[0], "tree");
    if (tree.is_array()) {
        rows.reserve(tree.size());
        for (const Json &row : tree)
            if (isRow(row))
                rows.push_back(&row);
    }
    return rows;
}

std::optional<QList<Json>> tabRows(const Json &data, const char *key)
{
    const std::optional<std::vector<const Json *>> in = tabRowsIn(data, key);
    if (!in)
        return std::nullopt;
    QList<Json> rows;
    rows.reserve(qsizetype(in->size()));
    for (const Json *row : *in)
        rows << *row;
    return rows;
}

int unreadableRows(const Json &data, const char *key)
{
    const Json &list = json::at(data, key);
    if (!list.is_array() || list.empty())
        return 0;
    const Json &tree = json::at(list[0], "tree");
    if (!tree.is_array())
        return 0;
    return int(std::count_if(tree.begin(), tree.end(), [](const Json &row) { return !isRow(row); }));
}

QList<Json> search(const QList<Json> &rows, const QString &text)
{
    const QString wanted = text.toLower();
    QList<Json> found;
    for (const Json &row : rows)
        if (json::str(row, "name").toLower().contains(wanted) || json::str(row, "code").toLower().contains(wanted))
            found << row;
    return found;
}

Json detailsArguments(const char *key, const Json &row)
{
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
    const bool debit = Money::fromJson(json::at(entry, "debit")).isPositive();
    return json::textOrEmpty(json::at(entry, debit ? "debit" : "credit"));
}

Posting entryPosting(const Json &entry)
{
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
