#pragma once
// What the invoice editor's screen offers in each mode and status, and the account, journal and
// trade-account choices of its advanced section.
#include <QList>
#include <QString>
#include "core/DropdownEntries.h"
#include "core/Json.h"

namespace invoicing {

// The controls of the editor for a mode (viewing or editing) and a document status.
struct EditorModes {
    bool canEdit = false;            // partner, dates, terms and lines can change
    bool saveShown = false;          // edit mode: the save action instead of the output actions
    bool saveEnabled = false;
    bool outputActions = false;      // print, e-mail, share, PDF, edit
    bool statusCard = false;
    bool addLineButton = false;
    bool commentsEnabled = false;
    bool choicesEnabled = false;     // the advanced account, journal and trade-account choices
    bool editPartnerButton = false;  // needs a partner as well
    bool pickPartnerButton = false;
};
EditorModes editorModes(bool editing, const QString &status, bool updatingLines);

// The advanced section's lists for a document type: accounts of the side's user type, journals
// of the side's type and trade accounts (receivable or payable), each item "code - name" with the
// id as value. The accounts are the "tree" of the first chart, the journals that of the first
// journal list; a missing tree gives an empty list.
struct AdvancedLists {
    QList<DropdownEntry> accounts;
    QList<DropdownEntry> journals;
    QList<DropdownEntry> tradeAccounts;
};
AdvancedLists advancedLists(const QString &type, const Json &coa, const Json &journals);

struct AdvancedChoices {
    QString account;
    QString journal;
    QString tradeAccount;
};
// Fills the empty choices with the side's defaults: the first trade account, the organisation's
// sales or cost-of-goods account, and the first journal coded "INV" (sales) or "BILL" (purchases).
void fillDefaultChoices(AdvancedChoices &choices, const QString &type, const Json &coa, const Json &journals,
                        const Json &orgSettings);

} // namespace invoicing
