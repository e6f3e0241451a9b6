#pragma once
// The invoice editor's requests: the document load "/invoicing/getinvoice", the header save
// "/invoicing/getinvoice/" (the trailing slash is the host's), and the partner picker's read of
// "/crm/partners". Accounts come from the shared "/accounting/coa" read (api/accounting).
#include <QString>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "core/invoicing/InvoiceDocument.h"
#include "core/invoicing/InvoiceTotals.h"

namespace api::invoicing {

// The load and the picker connect within 25 s; they end at the program's overall limit.
Limits editorLimits();

// Load body, keys in order: org_id, partner (the id as the host sent it, "" without one),
// invoicedatetime, userid, id, invoicetype, invoice_prefix.
// Ids go back as they came.
Json loadBody(const Session &session, const Id &partnerId, const QString &date, const Id &id, const QString &type);
// The reply's "invoice" read once (an empty document when it has none). A status other than 200
// fails as Refused; a body that is not JSON as NotJson.
QCoro::Task<::invoicing::InvoiceRecord> loadInvoice(Json body);
// The lines of the document the load body names, as the host holds them now.
QCoro::Task<std::vector<::invoicing::InvoiceLine>> loadInvoiceLines(Json body);

// Save body: the 23 keys the host expects, in order, the status under "invoicetatus", the ids as
// they came ("" without one) and the totals as texts with two decimals.
Json saveBody(const Session &session, const ::invoicing::InvoiceHeader &header, const ::invoicing::Totals &totals);
// The save as a write; it answers the saved document, the reply's "invoice" read once. A refusal
// fails with "Failed to save invoice"; a reply without an "invoice" map (for a new document, one
// without its "id") as WrongShape, looked for as any answer the write cannot read. Without an
// answer: a document the host has (the body has an "id") is read again and judged against the
// document as it was (Write::judgedAgainst); a new one is the document of its type listed since it went out with the partner,
// type, dates, reference, terms and total sent (and the number, when the load gave one).
// A new document's unknown outcome is kept under its editor's own draft (api::draftKey).
api::Write<::invoicing::InvoiceRecord> saveInvoiceWrite(Json body, const QString &draft = {});

// Picker body, keys in order: org_id, search_key (exactly as typed), filter ("supplier" or
// "customer" by the document type), userid, withvariants false.
Json pickerBody(const Session &session, const QString &userId, const QString &searchText, const QString &type);
// The partner rows of the kind the document type takes, in reply order and untouched. A status
// other than 200 fails with "Failed to load partners"; a reply without a "partners" list as WrongShape.
QCoro::Task<std::vector<Json>> loadPickerPartners(QString searchText, QString type);

} // namespace api::invoicing
