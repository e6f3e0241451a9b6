#pragma once
// A quotation as its editor holds it: the header it saves, the lines it shows, and how the
// opener's record, the load reply and the save reply become that header. Widget-free, so the
// editor's rules are tested without a page. Lines are the invoice editor's lines: the same keys,
// the same arithmetic.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>
#include "core/Id.h"
#include "core/Json.h"
#include "core/invoicing/InvoiceLine.h"
#include "core/invoicing/InvoiceTotals.h"

namespace sales {

struct QuotationHeader {
    Id quotationId;                     // null until the host names the quotation
    QString status = QStringLiteral("draft");
    QString number;
    Json partner = nullptr;             // a partner map, or null before one is chosen
    std::optional<QString> billingAddressId;
    std::optional<QString> shippingAddressId;
    QString date;                       // "yyyy-MM-dd" as typed
    QString reference;
    QString expiry;                     // "Valid Until", "yyyy-MM-dd"
    std::optional<QString> terms;       // payment-term code
    QString comments;
    std::vector<invoicing::InvoiceLine> items;

    // The partner's id as the host sent it (number or text); null without one.
    Id partnerId() const;
};

// Takes the record an opener handed in (a list row or a quotation document): id, status, number,
// partner, lines, reference and dates, the texts as they stand. Fails with AppError when a value
// has the wrong kind (a status that is not text, a "partner" that is not a map, "items" that is
// not a list): the editor then says it could not start rather than show half a quotation.
void applyArgument(QuotationHeader &header, const Json &quotation);

// Takes the "quotation" of a load reply (an empty map when the reply has none): partner (the
// chosen one stays when the record names none), status,
// number, id, terms, lines (each with a "tax" map and a "tax_amount", 0.0 where the host sent
// none), the calendar dates of "quotedatetime" and "quoteexpiry" (the shown ones stay when a
// record has none or an unreadable one) and comments.
void applyLoaded(QuotationHeader &header, const Json &record);

// Takes the "quotation" of a save reply: id (none when absent), status, number and lines.
void applySaved(QuotationHeader &header, const Json &record);
// Whether the quotation read again (`read`, the header its record gave; `record`, the record)
// holds the save of `typed` that was sent as `body`: its customer, dates, terms, comments and
// reference. A save whose answer never came was stored when it does.
bool holdsSaved(const QuotationHeader &read, const Json &record, const QuotationHeader &typed, const Json &body);
// Puts what the user typed back over the header read again; its id, status, number and lines
// stay as read.
void keepTyped(QuotationHeader &header, const QuotationHeader &typed);

// A new quotation's draft whose save went out without an answer, taken back into an editor opened
// on it again: the header as it was sent (`sent`, the save's body) and the customer it was for
// (`partner`, a map; the sent id alone when it is none).
void applyDraft(QuotationHeader &header, const Json &sent, const Json &partner);

// A picked customer, with its billing and shipping address ids as text ("" when absent).
void takePartner(QuotationHeader &header, const Json &partner);

// The calendar date of an ISO 8601 text as "yyyy-MM-dd": a text with an offset or "Z" in UTC,
// one without as it stands; "" when absent or unreadable.
QString calendarDate(const Json &value);

// Lines, date, reference, terms, expiry and customer change only in editing mode, and only
// while the quotation is a draft or sent (compared in lower case).
bool canEdit(bool editing, const QString &status);

// The expiry a chip sets: the quotation date plus `days` calendar days; nothing when the date
// does not read as "yyyy-MM-dd".
std::optional<QString> expiryAfter(const QString &date, int days);

// The record the status and output actions act on: the opened record (or an empty one for a
// quotation made here), with the editor's id, number, status, customer, texts and current totals
// written over it, so an action sends what the user sees.
Json actionRecord(const Json &opened, const QuotationHeader &header, const invoicing::Totals &totals);

} // namespace sales
