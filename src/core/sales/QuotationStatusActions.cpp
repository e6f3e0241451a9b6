/*
 * Decides from a quotation's status which actions are offered, in which order and under which
 * labels. listMenu() and editorBar() build the entries for their two places, statusAllows()
 * answers for a single action, and changesQuotation() sorts actions by whether they write. The
 * functions share no state, and those that take a status lower it first, so "Draft" and "draft"
 * are the same.
 */
#include "core/sales/QuotationStatusActions.h"

#include <array>

namespace sales {

namespace {
using A = QuotationAction;
using I = ActionIcon;

// Indexed by the enum's value: actionValue() looks a text up by it and actionFromValue() casts the
// index back. The order must match QuotationAction, and a new action needs its text at the same
// position; a slot left unfilled would be a null pointer.
constexpr std::array<const char *, 10> kActionValues{"edit",    "confirm", "reject", "duplicate", "email",
                                                     "share",   "download", "invoice", "delete",  "whatsapp"};

// What every status offers after its own entries.
void addCommon(std::vector<QuotationMenuEntry> &menu)
{
    menu.push_back({A::Duplicate, QStringLiteral("Duplicate Quote"), I::Copy});
    menu.push_back({A::Email, QStringLiteral("Send Email"), I::Mail});
    menu.push_back({A::Share, QStringLiteral("Share"), I::Share});
    menu.push_back({A::Download, QStringLiteral("Download PDF"), I::Download});
}
} // namespace

QString actionValue(QuotationAction action) { return QLatin1String(kActionValues[static_cast<size_t>(action)]); }

std::optional<QuotationAction> actionFromValue(QStringView value)
{
    for (size_t i = 0; i < kActionValues.size(); ++i)
        if (value == QLatin1String(kActionValues[i]))
            return static_cast<QuotationAction>(i);
    return std::nullopt;
}

// A status outside the known ones, an empty one included, still gets the four common entries. The
// common block sits before Delete or Reject, which close the menu where they are offered.
std::vector<QuotationMenuEntry> listMenu(const QString &status)
{
    const QString s = status.toLower();
    std::vector<QuotationMenuEntry> menu;
    if (s == u"draft") {
        menu.push_back({A::Edit, QStringLiteral("Edit Draft"), I::PencilNote});
        menu.push_back({A::Confirm, QStringLiteral("Confirm Quote"), I::Check});
        addCommon(menu);
        menu.push_back({A::Delete, QStringLiteral("Delete Draft"), I::Delete, true});
    } else if (s == u"sent") {
        // "View Quote" carries the same Edit action as "Edit Draft"; only label and icon vary with
        // the status, so callers cannot tell viewing from editing by the action.
        menu.push_back({A::Edit, QStringLiteral("View Quote"), I::PencilNote});
        menu.push_back({A::Confirm, QStringLiteral("Mark as Accepted"), I::Check});
        addCommon(menu);
        menu.push_back({A::Reject, QStringLiteral("Mark as Rejected"), I::Cancel});
    } else if (s == u"confirmed") {
        menu.push_back({A::Edit, QStringLiteral("View Quote"), I::Eye});
        menu.push_back({A::Invoice, QStringLiteral("Create Invoice"), I::Receipt});
        addCommon(menu);
    } else if (s == u"invoiced" || s == u"rejected") {
        menu.push_back({A::Edit, QStringLiteral("View Quote"), I::Eye});
        addCommon(menu);
    } else {
        addCommon(menu);
    }
    return menu;
}

// An unknown status leaves the bar without buttons, unlike listMenu(), which falls back to the
// common entries.
EditorBar editorBar(const QString &status)
{
    const QString s = status.toLower();
    const QuotationMenuEntry email{A::Email, QStringLiteral("eMail"), I::Mail};
    const QuotationMenuEntry whatsapp{A::WhatsApp, QStringLiteral("WhatsApp"), I::WhatsApp};
    const QuotationMenuEntry duplicate{A::Duplicate, QStringLiteral("Duplicate"), I::Copy};
    EditorBar bar;
    if (s == u"draft" || s == u"sent") {
        // Invoice stands behind "Confirm Sale" here and behind "View Invoice" further down, so the
        // action alone does not say which button was pressed.
        bar.buttons = {{A::Invoice, QStringLiteral("Confirm Sale"), I::CheckCircle},
                       email,
                       whatsapp,
                       duplicate,
                       {A::Reject, QStringLiteral("Cancel"), I::Cancel},
                       {A::Delete, QStringLiteral("Delete"), I::Delete, true}};
    } else if (s == u"rejected") {
        bar.leadingGap = true;
        bar.buttons = {duplicate};
    } else if (s == u"confirmed" || s == u"invoiced") {
        bar.buttons = {{A::Invoice, QStringLiteral("View Invoice"), I::Receipt}, email, whatsapp, duplicate};
    }
    return bar;
}

bool statusAllows(QuotationAction action, const QString &status)
{
    const QString s = status.toLower();
    switch (action) {
    case A::Delete: return s == u"draft";
    case A::Reject: return s == u"draft" || s == u"sent";
    case A::Invoice: return s == u"confirmed";
    case A::Confirm: return s == u"draft" || s == u"sent";
    // Actions without a case of their own are allowed for any status, unknown ones included.
    default: return true;
    }
}

bool changesQuotation(QuotationAction action)
{
    switch (action) {
    case A::Confirm:
    case A::Reject:
    case A::Duplicate:
    case A::Invoice:
    case A::Delete: return true;
    // A new action lands here and counts as not writing, so one that does write has to be added to
    // the cases above.
    default: return false;
    }
}

} // namespace sales
