#pragma once
// The requests of an invoice's status actions and output: the action flags posted to
// "/invoicing/getinvoice", the line fetch before a validation, the PDF link
// "/documents/invoice/", the public link "/sales/getinvoice", the PDF download and the e-mail
// "/crm/sendemail/". Shared by the invoice list and the invoice editor.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "core/Id.h"
#include "core/invoicing/DocumentTexts.h"

namespace api::invoicing {

// Bodies of the flag actions, keys in order: org_id, userid, id (as the document has it), then
// the flag set to true ("validate_invoice", "cancel_invoice", "create_proforma").
Json flagBody(const Session &session, const Json &document, const char *flag);
// The duplicate and refund bodies carry the document's header: each value is read under the
// key the host expects ("invoice_date", "invoice_reference", "invoice_terms", "due_date",
// "invoice_total", "subtotal", "tax_amount") or, when the map lacks it, under the name the
// documents themselves use ("invoicedatetime", "invoicereference", "invoiceterms", "invoicedue",
// "invoicetotal"); "" when neither is there. "partner" is the id of the document's partner map.
// A document without a partner map cannot be duplicated or refunded: ApiError WrongShape.
Json duplicateBody(const Session &session, const Json &document);
// The refund (customer invoice) or credit note (supplier bill): the reason trimmed, and the
// number prefix of the document type.
Json refundBody(const Session &session, const Json &document, const QString &reason);

// What a successful action answers: its "message" ("" without one) and, for duplicates and
// refunds, the new document under "invoice" (null when the reply has none; a duplicate or refund
// answered without it, or without its "id", is an answer the write cannot read, looked for as
// after a drop). A duplicate or refund found after its answer was lost hands on the document as
// listed, without a message.
struct ActionReply {
    QString message;
    Json invoice;
};

// The key a document's unresolved writes are kept under: "invoice:" and its id.
QString invoiceKey(const Id &id);

// The status actions as writes (api/Writes.h), posted to "/invoicing/getinvoice". A status other
// than 200 fails as Refused with the reply's "message", else `refusedText`; a body that is not
// JSON as NotJson. Without an answer:
//  - a refund or credit note is the partner's document listed since that went out, numbered with
//    the refund's prefix, of the invoice's type or its credit type, for the same partner and with
//    the same figures, reference and terms as far as the host lists them;
//  - a duplicate is the partner's draft listed since, of the same type, partner, figures,
//    reference and terms;
//  - validation, cancellation and pro-forma are told by the invoice's status read again;
//  - a deletion by the partner's invoices no longer listing it.
// The body builders above may throw (a document without a partner map): nothing is sent then.
api::Write<ActionReply> refundWrite(const Json &document, const QString &reason, QString refusedText);
api::Write<ActionReply> duplicateWrite(const Json &document, QString refusedText);
// `flag` is "validate_invoice", "cancel_invoice" or "create_proforma".
api::Write<ActionReply> flagWrite(const Json &document, const char *flag, QString refusedText);
api::Write<ActionReply> deleteWrite(const Json &document, QString refusedText);

// The document's lines as the host holds them ("items" of the reply's "invoice"; none when it
// has no "items"). Body: org_id, userid, id as it came ("" without one). 25 s to connect.
Json lineFetchBody(const Session &session, const Id &documentId);
QCoro::Task<std::vector<Json>> fetchLines(Id documentId);
// The document itself as that request answers it (the reply's "invoice", an empty map without one).
QCoro::Task<Json> fetchInvoice(Id documentId);

// The address of the document's rendered PDF: for an invoice GET "/documents/invoice/" with "id",
// "invoice_number", "orgid", "language" and "invoice_template" ("default" when empty); for a
// quotation GET "/documents/sales/" with "id", "quote_number", "orgid" and "language".
// A refusal fails with the reply's "message" else `refusedText`; a reply without an http(s)
// "url" as WrongShape.
using ::invoicing::DocumentKind;
QUrl pdfLinkAddress(const Json &document, const QString &invoiceTemplate, DocumentKind kind = DocumentKind::Invoice);
QCoro::Task<QUrl> pdfLink(Json document, QString invoiceTemplate, QString refusedText,
                          DocumentKind kind = DocumentKind::Invoice);

// The document's public links: POST "/sales/getinvoice" with the query of the PDF link (no
// template) and an empty object. The status is not looked at; a reply that is not a JSON
// object fails as NotJson.
struct PublicLinks {
    Json url = nullptr;  // as the host sent it, null when missing
    QString shareLink;
};
QUrl publicLinkAddress(const Json &document);
QCoro::Task<PublicLinks> publicLinks(Json document);

// The bytes at a document address (http or https only): a plain GET without the session's
// headers, 25 s to connect and two minutes in all.
QCoro::Task<QByteArray> downloadDocument(QUrl address);

// The e-mail of a document, keys in order: org_id, user_id, document_id, to_email (as typed),
// subject, message, document_type ("invoice" or "quotation"), reply_to (the preference "email"),
// attachment_url.
struct MailDraft {
    QString to;
    QString subject;
    QString message;
};
Json sendMailBody(const Session &session, const Json &documentId, const MailDraft &mail, const QString &replyTo,
                  const Json &attachmentUrl, DocumentKind kind = DocumentKind::Invoice);
// The mail as a write: sending fetches the attachment's address, then posts the mail; it answers
// the reply's "message" ("" without one). Any status other than 200 fails as Refused. An invoice
// attaches the "url" of its public link, whatever the status; a quotation the "url" of its PDF
// link, and a refused PDF link stops its mail (Refused, "The PDF could not be attached: " and the
// reason) rather than sending it bare. The host lists no mails: after no answer only the user says
// to send it again. Kept under "mail:" and the document's key.
api::Write<QString> mailWrite(const Json &document, const MailDraft &mail, DocumentKind kind = DocumentKind::Invoice);
QString mailKey(const Json &document, DocumentKind kind);

} // namespace api::invoicing
