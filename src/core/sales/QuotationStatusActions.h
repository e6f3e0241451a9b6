#pragma once
// What a quotation offers for its status, shared by the quotation list's menu and the quotation
// editor's status bar: the actions, their menu values and labels, and the kind of icon each
// shows. The screens map icon kinds to glyphs; the order here is the order shown.
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace sales {

enum class QuotationAction { Edit, Confirm, Reject, Duplicate, Email, Share, Download, Invoice, Delete, WhatsApp };

// The icon beside an entry, named by what it shows.
enum class ActionIcon { PencilNote, Eye, Check, CheckCircle, Receipt, Copy, Mail, Share, Download, Cancel, Delete, WhatsApp };

struct QuotationMenuEntry {
    QuotationAction action;
    QString label;
    ActionIcon icon;
    bool destructive = false;  // shown in the error colour
};

// The menu value of an action ("edit", "confirm", "reject", "duplicate", "email", "share",
// "download", "invoice", "delete", "whatsapp") and back, compared exactly.
QString actionValue(QuotationAction action);
std::optional<QuotationAction> actionFromValue(QStringView value);

// The list's menu for a status, compared in lower case: a draft is edited, confirmed, deleted;
// a sent quotation viewed, accepted, rejected; a confirmed one turned into an invoice; every
// status is duplicated, e-mailed, shared and downloaded.
std::vector<QuotationMenuEntry> listMenu(const QString &status);

// The editor's status bar for a status, compared in lower case. A rejected quotation's bar
// starts with a gap before its one button.
struct EditorBar {
    std::vector<QuotationMenuEntry> buttons;
    bool leadingGap = false;
};
EditorBar editorBar(const QString &status);

// Whether an action can change a quotation of this status at all: bulk runs skip the others.
// Deleting needs a draft, rejecting a draft or sent quotation, invoicing a confirmed one.
bool statusAllows(QuotationAction action, const QString &status);

// Whether an action writes to the host (confirms, rejects, duplicates, converts or deletes):
// after such a write went unanswered, none is offered until the quotation is read again.
bool changesQuotation(QuotationAction action);

} // namespace sales
