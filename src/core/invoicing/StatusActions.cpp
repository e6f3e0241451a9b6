/*
 * Decides what can be done with a document from its status and type. One table ties each action to
 * its menu value and labels and is read both ways: by action as an index, and by value in a
 * search. The other functions share no state and derive the offered actions, the payment direction
 * and the refund prefix from the texts passed in.
 */
#include "core/invoicing/StatusActions.h"

#include <array>

namespace invoicing {

namespace {

// Rows stand in the order of the StatusAction enumerators, because statusActionEntry uses the
// enumerator's number as the index: Duplicate is 0, Credit is 10. An enumerator added or moved
// needs the same change here, including the array size.
constexpr std::array<StatusActionEntry, 11> kStatusActionEntries{{
    {StatusAction::Duplicate, "duplicate", "invoices.duplicate", "Duplicate"},
    {StatusAction::Email, "email", "invoices.email", "Email"},
    {StatusAction::Proforma, "proforma", "invoices.create_proforma", "Create Proforma"},
    {StatusAction::Share, "share", "invoices.share_invoice", "Share Invoice"},
    {StatusAction::Pdf, "pdf", "invoices.download_pdf", "Download PDF"},
    {StatusAction::Validate, "validate", "invoices.validate", "Validate"},
    {StatusAction::Cancel, "cancel", "invoices.cancel", "Cancel"},
    {StatusAction::Delete, "delete", "invoices.delete", "Delete"},
    {StatusAction::Payment, "register_payment", "invoices.payments", "Payments"},
    {StatusAction::Refund, "refund", "invoices.refund", "Refund"},
    {StatusAction::Credit, "credit", "invoices.credit_note", "Credit Note"},
}};

} // namespace

const StatusActionEntry &statusActionEntry(StatusAction action)
{
    return kStatusActionEntries[static_cast<std::size_t>(action)];
}

std::optional<StatusAction> statusActionFromValue(QStringView value)
{
    for (const StatusActionEntry &entry : kStatusActionEntries) {
        // Case counts here: "register_payment" gives Payment, while "Email" matches nothing.
        if (value == QLatin1String(entry.value))
            return entry.action;
    }
    return std::nullopt;
}

std::vector<StatusAction> offeredStatusActions(const QString &status, const QString &type)
{
    using A = StatusAction;
    const QString s = status.toLower();
    const QString t = type.toLower();
    std::vector<A> out{A::Duplicate};
    auto add = [&out](std::initializer_list<A> more) { out.insert(out.end(), more); };
    if (s == QLatin1String("cancelled")) {
        add({A::Email, A::Share, A::Pdf, A::Delete});
    } else if (s == QLatin1String("draft")) {
        add({A::Email, A::Proforma, A::Share, A::Pdf, A::Validate, A::Cancel, A::Delete});
    } else if (s == QLatin1String("open") || s == QLatin1String("paid")) {
        // A paid "invoiceout" ends up with Duplicate, Email, Share, Pdf, Payment, Refund, Delete.
        // The same document when open stops at Refund.
        add({A::Email, A::Share, A::Pdf, A::Payment});
        if (t == QLatin1String("invoiceout"))
            add({A::Refund});
        else if (t == QLatin1String("invoicein"))
            add({A::Credit});
        if (s == QLatin1String("paid"))
            add({A::Delete});
    } else if (s == QLatin1String("proforma")) {
        add({A::Email, A::Share, A::Pdf, A::Validate, A::Cancel, A::Delete});
    }
    return out;
}

QString paymentDirection(const QString &invoiceType)
{
    // Unlike offeredStatusActions, nothing is lowered first, so "CreditOut" falls through to
    // "inbound".
    if (invoiceType == QLatin1String("creditout") || invoiceType == QLatin1String("invoicein"))
        return QStringLiteral("outbound");
    return QStringLiteral("inbound");
}

QString refundPrefix(const QString &invoiceType)
{
    return invoiceType == QLatin1String("invoiceout") ? QStringLiteral("REF-") : QStringLiteral("RTS-");
}

} // namespace invoicing
