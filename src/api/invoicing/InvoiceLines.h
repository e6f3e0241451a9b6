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
#include "api/Writes.h"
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

// The key the document's unresolved line adds are kept under ("invoice:" or "quotation:" and its id).
QString documentKey(const LineTarget &target);

// The line requests as writes (api/Writes.h). An add's refusal fails as Refused with the reply's
// message or "Failed to add line item", a reply without an "items" map as WrongShape; a change's
// with "Failed to update line item" and a removal's with "Failed to remove line item", each
// answering the host's "message" ("" when none). Without an answer the document's lines are read
// again: the add is the line listed since it went out with the product, quantity, price and
// description sent; the change is saved when the line holds the values sent; the removal is done
// when the line is no longer listed.
api::Write<AddedLine> addLineWrite(Json body, LineTarget target);
api::Write<QString> changeLineWrite(Json body, LineTarget target);
api::Write<QString> removeLineWrite(Json body, LineTarget target);
// Changes sent one after the other through the write routine, each decided before the next, for an
// editor that has closed: a failure is logged and the next change still goes. Each is the body and
// the line as the editor held it (what its outcome is judged against).
struct LineChangeSent {
    Json body;
    Json line;
};
QCoro::Task<void> changeLinesInTurn(std::vector<LineChangeSent> changes, LineTarget target);

} // namespace api::invoicing
