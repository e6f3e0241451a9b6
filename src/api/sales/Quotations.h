#pragma once
// The quotation client: the organisation's quotations ("/users/listquote/"), the status changes,
// duplicate and delete of one quotation ("/sales/orderdetail/"), the fetch of its lines, and its
// conversion into an invoice ("/invoicing/getinvoice"). Status changes, duplicates, deletes and
// conversions are writes, sent once; the list and the line fetch are reads.
#include <QString>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/ObjectList.h"
#include "api/Writes.h"
#include "core/Id.h"
#include "core/invoicing/InvoiceLine.h"

namespace api::sales {

// The quotation screens connect within 25 s and end at the program's overall limit.
Limits quotationLimits();

// The list's body, keys in order: org_id, search_key (trimmed), userid.
Json listBody(const Session &session, const QString &userId, const QString &searchText);
// Posts a list body (the list's, or a partner's from crm::documentsBody) and answers the records
// of "quotes" in reply order. A status other than 200 fails as Refused ("Failed to load
// quotations" without a "message"), a body that is not JSON as NotJson, a reply without "quotes",
// or whose "quotes" is not a list of records, as WrongShape.
QCoro::Task<std::vector<Json>> fetchQuotations(Json body);
// The list's load: the user id is the preference "userid", else the signed-in username.
QCoro::Task<std::vector<Json>> loadQuotations(QString searchText);
// The same, with the number of entries of "quotes" that are not records (left out), for the list
// to say so rather than let them vanish.
QCoro::Task<RecordRows> loadQuotationList(QString searchText);

// Action bodies. Every value of the quotation goes back as it came ("" when absent); "orderid"
// and "id" are its "id". Confirming and duplicating send the id of its partner map: a quotation
// without one cannot be confirmed or duplicated (ApiError WrongShape, nothing sent).
Json confirmBody(const Session &session, const Json &quotation);
// The editor's conversion ("Confirm Sale"): the confirmation's keys with "quotestatus" "invoiced",
// which has the host make the invoice and mark the quotation invoiced.
Json invoicedBody(const Session &session, const Json &quotation);
Json rejectBody(const Session &session, const Json &quotation);
Json duplicateBody(const Session &session, const Json &quotation);
// org_id, myuser (the preference "userid"), id, delete.
Json deleteBody(const Session &session, const Json &quotation);

struct ActionReply {
    QString message;        // "" without one
    Json quotation = nullptr;  // a duplicate's new quotation (as listed, when found after no answer); null when the reply has none
};

// The key a quotation's unresolved writes are kept under: "quotation:" and its id.
QString quotationKey(const Id &id);

// The actions as writes (api/Writes.h), posted to "/sales/orderdetail/". A refusal fails with the
// reply's "message", else `refusedText`. Without an answer:
//  - a status change is told by the quotation's status read again (confirmed or invoiced for a
//    confirmation, rejected or cancelled for a rejection, invoiced for the editor's conversion);
//  - a duplicate is the partner's draft quotation listed since it went out, with the dates,
//    reference, terms and figures sent as far as the host lists them;
//  - a deletion by the quotations no longer listing it.
// The bodies are made here from the quotation and may throw as the builders above do.
enum class StatusChange { Confirm, Reject, Invoiced };
api::Write<ActionReply> statusWrite(const Json &quotation, StatusChange change, QString refusedText);
api::Write<ActionReply> duplicateWrite(const Json &quotation, QString refusedText);
api::Write<ActionReply> deleteWrite(const Json &quotation, QString refusedText);

// The quotation as the host holds it, for its lines: org_id, userid, id (as text).
Json lineFetchBody(const Session &session, const Id &quotationId);
struct QuotationLines {
    Json quotation = Json::object();  // the reply's "quotation" (an empty object without one)
    std::vector<Json> lines;          // its "items", object lines only
};
// A refusal fails with the reply's "message" or "Failed to load quotation".
QCoro::Task<QuotationLines> fetchLines(Id quotationId);
// The same lines read as the editors hold them.
QCoro::Task<std::vector<::invoicing::InvoiceLine>> loadQuotationLines(Id quotationId);

// The conversion body, keys in order: validated_sales_order, org_id, userid, sourcenumber (the id
// as it came, "" without one), sourcetype "quotation", quoteid (the id as text), movestock.
Json conversionBody(const Session &session, const Json &quotation, bool stockMoved);
struct Conversion {
    QString message;
    Json invoice = Json::object();  // the new invoice (an empty object when the reply has none)
};
// Creates the invoice, as a write. A refusal fails with the reply's "message", else "Error creating
// invoice". Without an answer the quotation is read again: invoiced, the invoice was made (and the
// conversion hands on no invoice to open).
api::Write<Conversion> conversionWrite(const Json &quotation, bool stockMoved);

// The quotation as the host holds it now (fetchLines' "quotation").
QCoro::Task<Json> fetchQuotation(Id quotationId);

} // namespace api::sales
