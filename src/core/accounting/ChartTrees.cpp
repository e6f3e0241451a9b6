/*
 * Reads entries out of nested reply lists: `treeEntries` copies the objects `firstTree` finds, and
 * `bankJournals` filters a list already extracted.
 */
#include "core/accounting/ChartTrees.h"

namespace accounting {

const Json &firstTree(const Json &list)
{
    // Static because the function returns a reference, which would dangle if the empty list were a
    // local.
    static const Json none = Json::array();
    if (!list.is_array() || list.empty())
        return none;
    const Json &tree = json::at(list.front(), "tree");
    return tree.is_array() ? tree : none;
}

QList<Json> treeEntries(const Json &list)
{
    QList<Json> entries;
    for (const Json &entry : firstTree(list))
        if (entry.is_object())
            entries << entry;
    return entries;
}

QList<Json> bankJournals(const QList<Json> &journals)
{
    QList<Json> banks;
    for (const Json &journal : journals)
        if (json::str(journal, "type") == QLatin1String("Bank"))
            banks << journal;
    return banks;
}

} // namespace accounting
