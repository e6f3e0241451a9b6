#pragma once
// The reading of the "/accounting/coa" reply that every accounting screen shares. The reply holds
// "coa", "journals" and "taxes", each a list whose first element carries "tree", the list of the
// organisation's entries (accounts, journals, taxes).
#include <QList>
#include "core/Json.h"

namespace accounting {

// The "tree" of the list's first element; an empty list when the list is missing or empty, or
// its first element has no "tree" list.
const Json &firstTree(const Json &list);
// The entries of that tree that are objects, each copied.
QList<Json> treeEntries(const Json &list);
// The journals of a tree whose "type" is "Bank" (exactly: "bank" is another type), in order.
QList<Json> bankJournals(const QList<Json> &journals);

} // namespace accounting
