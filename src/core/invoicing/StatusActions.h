#pragma once
// The vocabulary of an invoice's status actions, shared by the list's row menu and the editor's
// status card: which actions a document offers for its status and type, in which order, under
// which menu value and labels, and the two small rules the refund and payment derive from the type.
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace invoicing {

enum class StatusAction { Duplicate, Email, Proforma, Share, Pdf, Validate, Cancel, Delete, Payment, Refund, Credit };

struct StatusActionEntry {
    StatusAction action = StatusAction::Duplicate;
    const char *value = "";        // the list menu's value
    const char *listLabelKey = ""; // the list's translation key
    const char *editorLabel = "";  // the editor's fixed English label
};

const StatusActionEntry &statusActionEntry(StatusAction action);
// The action of a menu value, compared exactly; nothing for "whatsapp", "edit" or unknown values.
std::optional<StatusAction> statusActionFromValue(QStringView value);

// Duplicate first, then what the status adds ("draft", "open", "paid", "proforma", "cancelled";
// any other status offers Duplicate only). Status and type are compared in lower case; Refund
// comes with "invoiceout", Credit Note with "invoicein", neither with another type.
std::vector<StatusAction> offeredStatusActions(const QString &status, const QString &type);

// The payment screen's direction for a document type, compared exactly: "invoiceout" and
// "creditin" (and anything else) are "inbound", "creditout" and "invoicein" "outbound".
QString paymentDirection(const QString &invoiceType);
// The number prefix of a refund: "REF-" for exactly "invoiceout", "RTS-" otherwise.
QString refundPrefix(const QString &invoiceType);

} // namespace invoicing
