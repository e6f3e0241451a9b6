#pragma once
// The editors' line requests: every add, change and removal of one line goes to the host on its
// own; the header save never carries lines. Invoices send theirs to "/invoicing/addline", naming
// the document by "id" and "invoice_id"; quotations to "/sales/addline", naming it by "quote_id"
// and sending their amounts as numbers.
#include <QString>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "core/invoicing/LineEdits.h"

namespace api::invoicing {

// The "userid" a line carries: the preference as text, "null" when it is missing.
std::string lineUserId();

// The document a line belongs to.
struct LineTarget {
    enum class Kind { Invoice, Quotation };
    Kind kind = Kind::Invoice;
    Id documentId;  // as it came; null before the host names the document
};

Json addLineBody(const Session &session, const LineTarget &target, const Id &productId, const Json &dialogLine);
Json changeLineBody(const Session &session, const LineTarget &target, const ::invoicing::InvoiceLine &line,
                    const ::invoicing::LineChange &change);
Json removeLineBody(const Session &session, const LineTarget &target, const ::invoicing::InvoiceLine &line);

// Add body: org_id, id, invoice_id (the document's id as it came, null before the host names it)
// and the "line_item" made from the dialog's line, its amounts as the dialog showed them. Fails with AppError when the tax record's "amount"
// does not read as a number: the rate cannot be sent.
Json addLineBody(const Session &session, const Id &invoiceId, const Id &productId, const Json &dialogLine);
// Change body: org_id, invoice_id, id and the "line_item" with the line's id and the change's
// figures (amounts as texts with two decimals).
Json changeLineBody(const Session &session, const Id &invoiceId, const ::invoicing::InvoiceLine &line,
                    const ::invoicing::LineChange &change);
// Removal body: the line's id with "delete" true.
Json removeLineBody(const Session &session, const Id &invoiceId, const ::invoicing::InvoiceLine &line);

// What the host answered an accepted add: the new line's id and its "message" ("" when none).
struct AddedLine {
    Id id;
    QString message;
};
// A refusal fails as Refused with the reply's message or "Failed to add line item"; a reply
// without an "items" map as WrongShape.
QCoro::Task<AddedLine> addLine(Json body, LineTarget::Kind kind = LineTarget::Kind::Invoice);
// A refusal fails as Refused with the reply's message or "Failed to update line item".
QCoro::Task<void> changeLine(Json body, LineTarget::Kind kind = LineTarget::Kind::Invoice);
// The same, answering the host's "message" ("" when none).
QCoro::Task<QString> changeLineAnswer(Json body, LineTarget::Kind kind = LineTarget::Kind::Invoice);
// Changes sent one after the other, each answered before the next, for an editor that has closed:
// a failure is logged and the next change still goes.
QCoro::Task<void> changeLinesInTurn(std::vector<Json> bodies, LineTarget::Kind kind);
// The host's "message" ("" when none). A refusal fails as Refused with the reply's message or
// "Failed to remove line item".
QCoro::Task<QString> removeLine(Json body, LineTarget::Kind kind = LineTarget::Kind::Invoice);

} // namespace api::invoicing
