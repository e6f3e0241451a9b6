/*
 * Works out which controls the editor offers, and which accounts and journals its advanced section
 * lists and preselects. editorModes depends on its three arguments alone. advancedLists filters
 * the chart and journal trees by the side isSalesSide gives the document type, and
 * fillDefaultChoices builds on those lists to fill what is still empty.
 */
#include "core/invoicing/EditorRules.h"

#include "core/accounting/ChartTrees.h"
#include "core/invoicing/InvoiceDocument.h"

namespace invoicing {

EditorModes editorModes(bool editing, const QString &status, bool updatingLines)
{
    const bool draft = status == QLatin1String("draft");
    EditorModes m;
    m.canEdit = editing && draft;
    m.saveShown = editing;
    // Save stays visible but disabled while lines are being updated or the status is not "draft".
    m.saveEnabled = editing && draft && !updatingLines;
    m.outputActions = !editing;
    m.statusCard = !editing;
    m.addLineButton = editing && (draft || status == QLatin1String("sent"));
    m.commentsEnabled = editing;
    m.choicesEnabled = editing;
    // The complement of pickPartnerButton, so exactly one of the two is on.
    m.editPartnerButton = !m.canEdit;
    m.pickPartnerButton = m.canEdit;
    return m;
}

namespace {
using accounting::firstTree;

// Keeps the tree's order, which matters because fillDefaultChoices takes the first trade account
// as the default.
QList<DropdownEntry> entriesWhere(const Json &tree, const char *key, const QString &value)
{
    QList<DropdownEntry> entries;
    for (const Json &item : tree)
        if (json::str(item, key) == value)
            entries << DropdownEntry{json::str(item, "id"), json::str(item, "code") + QStringLiteral(" - ") + json::str(item, "name")};
    return entries;
}
} // namespace

AdvancedLists advancedLists(const QString &type, const Json &coa, const Json &journals)
{
    const bool sales = isSalesSide(type);
    const Json &accounts = firstTree(coa);
    AdvancedLists lists;
    lists.accounts = entriesWhere(accounts, "user_type_id", sales ? QStringLiteral("revenue") : QStringLiteral("direct_costs"));
    lists.journals = entriesWhere(firstTree(journals), "type", sales ? QStringLiteral("Sale") : QStringLiteral("Purchase"));
    lists.tradeAccounts = entriesWhere(accounts, "user_type_id", sales ? QStringLiteral("receivable") : QStringLiteral("payable"));
    return lists;
}

// A choice that already has a value is left alone, so after a change of type the old side's
// choices stay unless they are cleared before the call.
void fillDefaultChoices(AdvancedChoices &choices, const QString &type, const Json &coa, const Json &journals,
                        const Json &orgSettings)
{
    const bool sales = isSalesSide(type);
    const AdvancedLists lists = advancedLists(type, coa, journals);
    if (choices.tradeAccount.isEmpty() && !lists.tradeAccounts.isEmpty())
        choices.tradeAccount = lists.tradeAccounts.first().value;
    // Taken from the settings as it stands, without checking that it is among the listed accounts.
    if (choices.account.isEmpty())
        choices.account = json::str(orgSettings, sales ? "product_sales" : "product_cost_of_goods");
    if (choices.journal.isEmpty()) {
        const QString code = sales ? QStringLiteral("INV") : QStringLiteral("BILL");
        // Type and code must both match. A "creditout" document is on the sales side, so it gets
        // the "INV" journal too; with no match the choice stays empty.
        for (const Json &journal : firstTree(journals))
            if (json::str(journal, "type") == (sales ? QLatin1String("Sale") : QLatin1String("Purchase"))
                && json::str(journal, "code") == code) {
                choices.journal = json::str(journal, "id");
                break;
            }
    }
}

} // namespace invoicing
