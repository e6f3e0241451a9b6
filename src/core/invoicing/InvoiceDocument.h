#pragma once
// An invoice, supplier bill or credit note as the editor holds it: its type and side, the header
// it sends, and how the document maps from the route, the load reply and the save reply become
// that header. Widget-free, so the editor's rules are tested without a page.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>
#include "core/Id.h"
#include "core/Json.h"
#include "core/Money.h"
#include "core/invoicing/InvoiceLine.h"
#include "models/Partner.h"

namespace invoicing {

// The four document types; any other text is treated like a supplier bill.
inline const QString InvoiceOut = QStringLiteral("invoiceout");
inline const QString InvoiceIn = QStringLiteral("invoicein");
inline const QString CreditOut = QStringLiteral("creditout");
inline const QString CreditIn = QStringLiteral("creditin");

// The number prefix the host gives new documents of a type: "INV-", "ORD-", "REF-", "RTS-";
// "ORD-" for an unknown type.
QString prefixFor(const QString &type);
// Customer invoices and customer credit notes are on the sales side; everything else purchases.
bool isSalesSide(const QString &type);
// Supplier bills and supplier credit notes pick from suppliers; every other type from customers.
bool picksSuppliers(const QString &type);

// A document map (route argument, load or save reply, list row) read once: the values the
// program computes with or sends back, beside the map itself, which openers and the status
// actions receive as it came.
struct InvoiceRecord {
    Json raw = Json::object();
    Id id;                              // "id"; null when absent
    QString type;                       // "invoicetype"
    std::optional<QString> status;      // "invoicestatus"; none when absent
    QString number;                     // "invoicenumber"
    Json partner = Json::object();      // "partner", an empty map when it is not one
    std::vector<InvoiceLine> lines;     // "items": the maps among them
    Money total;                        // "invoicetotal"
    Money dueAmount;                    // "due_amount"
    static InvoiceRecord fromJson(const Json &invoice);
    // Just the "id" of a document map (or list row), as it came.
    static Id idOf(const Json &invoice) { return Id::fromJson(json::at(invoice, "id")); }
    // The "due_amount" and "invoicetotal" of a document map or list row.
    static Money dueAmountOf(const Json &invoice) { return Money::fromJson(json::at(invoice, "due_amount")); }
    static Money totalOf(const Json &invoice) { return Money::fromJson(json::at(invoice, "invoicetotal")); }
};

// The header of a document as the editor edits and saves it.
struct InvoiceHeader {
    QString type = InvoiceOut;
    Id invoiceId;                       // null until the host names the document (it may name it "")
    QString status = QStringLiteral("draft");
    QString number;
    Json partner = nullptr;             // a partner map, or null
    std::optional<QString> billingAddressId;
    std::optional<QString> shippingAddressId;
    QString date;                       // "yyyy-MM-dd" as typed
    QString reference;
    QString due;
    std::optional<QString> terms;       // payment-term code
    QString comments;
    QString account;
    QString journal;
    QString tradeAccount;
    std::vector<InvoiceLine> items;

    // The partner's id as the host sends it (number or text); null without one.
    Id partnerId() const;
};

// Takes a document map handed in by an opener: id, status, number, partner, lines, texts and the
// three account choices. Dates and reference are taken unchanged.
void applyArgument(InvoiceHeader &header, const InvoiceRecord &invoice);

// A new document's draft whose save went out without an answer, taken back into an editor opened
// on it again: the header as it was sent (`sent`, the save's body) and the partner it was for
// (`partner`, a map; the sent id alone when it is none).
void applyDraft(InvoiceHeader &header, const Json &sent, const Json &partner);
// What a kept draft gives back alike to an invoice's and a quotation's editor: the partner kept
// with it (else one named by the id it sent; else `current`), and a text it sent (nothing when
// it sent none).
Json draftPartner(const Json &sent, const Json &partner, const Json &current);
std::optional<QString> draftText(const Json &sent, const char *key);

// Takes the "invoice" of a load reply. Dates are read as ISO 8601 and written "yyyy-MM-dd";
// a missing or unreadable one becomes `today`. Lines get an empty "tax" record and a "tax_amount"
// of 0.0 where the host sent none.
void applyLoaded(InvoiceHeader &header, const InvoiceRecord &invoice, QDate today);

// Takes the "invoice" of a save reply: id (none when absent), status, number and lines as sent.
void applySaved(InvoiceHeader &header, const InvoiceRecord &invoice);

// A loaded date: the date part of an ISO 8601 text, else `today`.
QString loadedDate(const Json &value, QDate today);

// The document the status and output actions act on: the document as handed in or saved, with
// the header the editor shows (id, number, type, partner, date, reference, terms, due date and
// the totals of its lines) under the keys the actions send.
Json actionDocument(const Json &document, const InvoiceHeader &header);
// Just "id" and "invoicenumber": what the output actions need to name the document.
Json shortDocument(const InvoiceHeader &header);

// Copies every key of `from` into `into`, overwriting keys present in both.
void mergeInto(Json &into, const Json &from);

// A picked partner's billing and shipping address ids as text ("" when absent).
void takePartner(InvoiceHeader &header, const Json &partner);

// The partner record the partner form opens for a document's partner map. Fails with AppError
// when "company_name" or "display_name" is missing, or a value has the wrong type.
Partner partnerForEditing(const Json &map);

} // namespace invoicing
