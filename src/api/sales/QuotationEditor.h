#pragma once
// The quotation editor's requests to "/sales/orderdetail/": the load of one quotation (a read)
// and the save of its header with the totals of its lines (a write, sent once). The lines travel
// one by one through the line requests (api/invoicing/InvoiceLines.h, quotation target).
#include <QString>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "core/Id.h"
#include "core/invoicing/InvoiceTotals.h"
#include "core/sales/QuotationDocument.h"

namespace api::sales {

// Load body, keys in order: org_id, orderid (the id as text, "" without one), partner (the
// partner's id as it came, "" without one), quotedatetime, userid, id (as orderid).
Json editorLoadBody(const Session &session, const Id &quotationId, const Id &partnerId, const QString &date);
// The reply's "quotation" (an empty map when it has none). A refusal fails with the reply's
// "message" or "Failed to load quotation".
QCoro::Task<Json> loadQuotation(Json body);

// Save body, keys in order: partner, billing_address_id, shipping_address_id, org_id, orderid,
// quotedatetime, quotereference, userid, id, quotenumber, quoteterms, quoteexpiry, comments,
// subtotal, tax_amount, quotetotal (texts with two decimals), quotedate, save. No status, no lines.
Json editorSaveBody(const Session &session, const ::sales::QuotationHeader &header, const ::invoicing::Totals &totals);
// The save as a write; it answers the saved quotation (the reply's "quotation" map). A refusal
// fails with the reply's "message" or "Failed to save quotation"; a reply without a "quotation"
// map (for a new quotation, one without its "id") as WrongShape, looked for as any answer the
// write cannot read. Without an answer: a quotation the host has is read again and judged against
// the quotation as it was (Write::judgedAgainst); a new one is the quotation listed since it went out with the customer,
// dates, reference, terms, comments and figures sent (and the number, when the load gave one).
// A new quotation's unknown outcome is kept under its editor's own draft (draftKey), so that
// another new quotation is never held up by it nor takes what it made.
api::Write<Json> saveQuotationWrite(Json body, const QString &draft = {});

} // namespace api::sales
