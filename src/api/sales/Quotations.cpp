/*
 * Lists quotations, reads one with its lines, and builds the writes that change, copy, delete or
 * invoice one. Body builders copy what they need from the quotation's JSON, then a write joins
 * that body with a key made from the quotation's id, a function that sends it and a look that
 * finds out what happened when no usable answer came. Status changes, conversions and deletions
 * are settled by a yes or no from the host's present state, a copy by finding its row among the
 * partner's quotations. The looks work from the body sent, so its keys are shared ground between
 * builders and looks.
 */
#include "api/sales/Quotations.h"

#include "api/WriteCatalog.h"
#include "api/crm/PartnerActivity.h"
#include "api/crm/Partners.h"
#include "api/invoicing/DocumentLooks.h"
#include "core/sales/QuotationListRules.h"

using namespace std::chrono_literals;

namespace api::sales {

namespace {
const QString kQuotationPath = QStringLiteral("/sales/orderdetail/");

Json valueOrEmpty(const Json &quotation, const char *key)
{
    const Json &value = json::at(quotation, key);
    return value.is_null() ? Json("") : value;
}

// The quotation's partner id, "" when its partner map has none; no partner map cannot be sent.
Json partnerId(const Json &quotation)
{
    // Without a partner map this throws while the body is being built, so nothing has been sent
    // yet. A map that merely lacks its id passes, with "".
    const Json &partner = json::at(quotation, "partner");
    if (!partner.is_object())
        throw ApiError(Failure::WrongShape, QStringLiteral("The quotation has no partner"));
    return valueOrEmpty(partner, "id");
}

void addHeader(Json &body, const Json &quotation)
{
    for (const char *key : {"quotedatetime", "subtotal", "tax_amount", "quotereference", "quoteterms", "quoteexpiry", "quotetotal"})
        body[key] = valueOrEmpty(quotation, key);
}

// Common ground of the status bodies. The id goes under both "orderid" and "id"; sentQuotation
// reads "id" back when the outcome has to be looked for.
Json statusBody(const Session &session, const Json &quotation, const char *status)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["orderid"] = valueOrEmpty(quotation, "id");
    body["userid"] = session.userId;
    body["id"] = valueOrEmpty(quotation, "id");
    body["quotestatus"] = status;
    body["save"] = true;
    return body;
}
} // namespace

// Shared by the list, the single reads and the editor's load and save. The actions sent through
// sendAction and convertToInvoice pass no limits of their own.
Limits quotationLimits() { return Limits{25000ms, Http::defaultOverallTimeout}; }

// The user is a parameter because loadQuotationList sends what userIdOrUsername answers, not the
// session's userId. The search is trimmed, so " acme " goes as "acme".
Json listBody(const Session &session, const QString &userId, const QString &searchText)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["search_key"] = searchText.trimmed().toStdString();
    body["userid"] = userId.toStdString();
    return body;
}

namespace {
// The list's reply; `records`, when given, are read from it as it is decoded.
QCoro::Task<Json> fetchList(Json body, std::optional<ListRecords> records)
{
    const QString path = QStringLiteral("/users/listquote/");
    HttpReply reply;
    if (records)
        reply = co_await readList(path, std::move(body), quotationLimits(), *records);
    else
        reply = co_await readList(path, std::move(body), quotationLimits());
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load quotations");
    rules.objectRequired = true;
    co_return readReply(reply, rules);
}
} // namespace

QCoro::Task<std::vector<Json>> fetchQuotations(Json body)
{
    Json reply = co_await fetchList(std::move(body), std::nullopt);
    co_return takeObjectList(reply, "quotes");
}

// The session is read after the user has been awaited, so the body carries the organisation
// current when the list is asked for.
QCoro::Task<RecordRows> loadQuotationList(QString searchText)
{
    const QString userId = co_await api::crm::userIdOrUsername();
    // A quotation's card shows its number, total, date and status.
    const ListRecords quotes = ListRecords::showing("quotes", {"quotenumber", "quotetotal", "quotedatetime", "quotestatus"});
    Json reply = co_await fetchList(listBody(Session::current(), userId, searchText), quotes);
    co_return quotes.take(reply);
}

// The same request as the list page's, reduced to its rows; the looks below use it with an empty
// search.
QCoro::Task<std::vector<Json>> loadQuotations(QString searchText)
{
    RecordRows list = co_await loadQuotationList(std::move(searchText));
    co_return std::move(list.rows).release();
}

namespace {
// Both conversion statuses need the partner, so confirming or invoicing a quotation without a
// partner map throws, while rejecting it does not.
Json conversionStatusBody(const Session &session, const Json &quotation, const char *status)
{
    Json body = statusBody(session, quotation, status);
    body["converttoinvoice"] = true;
    body["partner"] = partnerId(quotation);
    addHeader(body, quotation);
    return body;
}
} // namespace

Json confirmBody(const Session &session, const Json &quotation)
{
    return conversionStatusBody(session, quotation, "confirmed");
}

Json invoicedBody(const Session &session, const Json &quotation)
{
    return conversionStatusBody(session, quotation, "invoiced");
}

Json rejectBody(const Session &session, const Json &quotation)
{
    Json body = statusBody(session, quotation, "rejected");
    addHeader(body, quotation);
    return body;
}

// Here "id" names the quotation to copy, not the copy, which is why copyContent leaves it out of
// the comparison.
Json duplicateBody(const Session &session, const Json &quotation)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    body["id"] = valueOrEmpty(quotation, "id");
    body["duplicate_order"] = true;
    body["partner"] = partnerId(quotation);
    addHeader(body, quotation);
    return body;
}

// The user goes as "myuser" here, where the other bodies of this path say "userid". quotationGone
// later reads "id" from this body.
Json deleteBody(const Session &session, const Json &quotation)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["myuser"] = session.userId;
    body["id"] = valueOrEmpty(quotation, "id");
    body["delete"] = true;
    return body;
}

// Every write on a stored quotation uses this key, the editor's save included: id 42 gives
// "quotation:42". A different spelling in one place would make writes on the same quotation look
// unrelated.
QString quotationKey(const Id &id) { return QStringLiteral("quotation:") + id.text(); }

namespace {
namespace looks = api::invoicing::looks;

// Parameters are taken by value because a coroutine can outlive the caller's arguments. A reply
// without a quotation map is still a success here; result.quotation then keeps its default, and
// sendCopy is the one that insists on a map.
QCoro::Task<ActionReply> sendAction(WriteKey key, Json body, QString refusedText)
{
    ReplyRules rules;
    rules.refused = refusedText;
    const Json reply = co_await post(key, kQuotationPath, std::move(body), rules);
    ActionReply result;
    result.message = json::messageText(reply);
    const Json &quotation = json::at(reply, "quotation");
    if (quotation.is_object())
        result.quotation = quotation;
    co_return result;
}

api::Write<ActionReply>::Send sender(QString refusedText)
{
    // The text is captured by value since the lambda runs after this function has returned.
    return [refusedText](WriteKey key, Json body) { return sendAction(key, std::move(body), refusedText); };
}

// A duplicate answered without the copy it made (or without its id): the answer tells nothing the
// page can use, so it is no answer, and the look finds the copy (or not) as after a drop. Never
// told both duplicated and failed.
QCoro::Task<ActionReply> sendCopy(WriteKey key, Json body, QString refusedText)
{
    ActionReply reply = co_await sendAction(key, std::move(body), std::move(refusedText));
    if (!reply.quotation.is_object() || json::textOrEmpty(json::at(reply.quotation, "id")).isEmpty())
        throw ApiError(Failure::WrongShape, QStringLiteral("The reply names no copy"));
    co_return reply;
}

// A look that answers yes or no has neither the host's message nor its quotation, so the write
// ends with an empty reply. Callers must not count on either field after a success.
ActionReply nothingAnswered(const Json &) { return ActionReply(); }

// The quotation a status change or a conversion was sent for: the editor's and the list's
// conversions name it differently, and either may be looked for from the other's page.
Id sentQuotation(const Json &sent)
{
    const Json &id = json::at(sent, "id");
    return Id::fromJson(id.is_null() ? json::at(sent, "sourcenumber") : id);
}

// The statuses that show the change sent done: the body's own "quotestatus" (a conversion sends
// none: invoiced), so that a look made from another page for the same write reads the same.
QStringList statusesShowing(const Json &sent)
{
    const QString status = json::str(sent, "quotestatus").toLower();
    // A confirmed quotation may have been invoiced by the time it is read again, and that still
    // shows the confirmation went through. The reverse does not hold: an invoicing is not proved
    // by "confirmed".
    if (status == u"confirmed")
        return {QStringLiteral("confirmed"), QStringLiteral("invoiced")};
    if (status == u"rejected")
        return {QStringLiteral("rejected"), QStringLiteral("cancelled")};
    return {QStringLiteral("invoiced")};
}

// Reads the quotation as it is now and compares its status, ignoring case and outer spaces. For
// example, a confirmation whose answer was lost counts as done if the host now says "Invoiced".
QCoro::Task<bool> statusShown(Json sent)
{
    const QStringList statuses = statusesShowing(sent);
    Id id = sentQuotation(sent);
    const Json quotation = co_await fetchQuotation(std::move(id));
    co_return statuses.contains(::sales::QuotationRecord::statusOf(quotation).trimmed(), Qt::CaseInsensitive);
}

// Done means that no listed row has the id any more. A refused list throws before the rows are
// searched, so it is not mistaken for a deletion.
QCoro::Task<bool> quotationGone(Json sent)
{
    QString all;
    const std::vector<Json> now = co_await loadQuotations(std::move(all));
    co_return !looks::rowWithId(now, Id::fromJson(json::at(sent, "id")));
}

QCoro::Task<std::vector<Json>> partnerQuotations(Json sent)
{
    // Named first: GCC 12 destroys a temporary inside a co_await expression twice.
    const Json &partner = json::at(sent, "partner");
    // A body with a null or absent partner asks with no partner at all, which is kept apart from a
    // partner whose id is the text "".
    std::optional<QString> partnerId;
    if (!partner.is_null())
        partnerId = json::text(partner);
    co_return co_await ::crm::fetchPartnerQuotations(std::move(partnerId));
}

// What a duplicate carries of its quotation that the host lists of the copy: every field of the
// body, but those the host sets itself.
outcome::Content copyContent()
{
    using outcome::As;
    outcome::Content content;
    content.leave({"org_id", "userid"}, outcome::reason::session).leave({"duplicate_order"}, outcome::reason::verb);
    content.leave({"id"}, "the quotation copied: the copy is a record of its own, and the host names none it came from");
    content.leave({"quotedatetime", "quoteexpiry"}, "the copy is dated by the host when it is made");
    content.kind({"partner"}, As::Id).kind({"quotereference", "quoteterms"}, As::Text);
    content.alsoAs("partner", {"/partner/id"});
    // A figure the quotation had none of goes as "": compared only when one was sent.
    content.leave({"quotetotal", "subtotal", "tax_amount"}, "compared by the checks below, only when the quotation had them");
    // The same pointer serves both sides, as the body and the listed row use the same names for
    // these figures.
    for (const char *figure : {"/quotetotal", "/subtotal", "/tax_amount"})
        content.checks.push_back(looks::amountWhenSent(figure, figure));
    // A row with the same partner and figures but already confirmed, say, is not taken for the new
    // copy.
    content.checks.push_back(looks::statusIn("/quotestatus", {QStringLiteral("draft")}));
    return content;
}
} // namespace

// The body is built at once from the quotation as given, so later changes to the caller's JSON do
// not reach it, and a missing partner throws here rather than when the write is sent.
api::Write<ActionReply> statusWrite(const Json &quotation, StatusChange change, QString refusedText)
{
    const Session session = Session::current();
    Json body;
    switch (change) {
    case StatusChange::Confirm:
        body = confirmBody(session, quotation);
        break;
    case StatusChange::Reject:
        body = rejectBody(session, quotation);
        break;
    case StatusChange::Invoiced:
        body = invoicedBody(session, quotation);
        break;
    }
    api::Look look;
    look.done = [](Json sent) { return statusShown(std::move(sent)); };
    // Invoiced shares its declaration and key with conversionWrite although the two bodies differ.
    // That is why sentQuotation and statusesShowing must understand both forms.
    return api::Write<ActionReply>(change == StatusChange::Invoiced ? api::declared::quotationInvoice : api::declared::changeQuotationStatus,
                                   quotationKey(Id::fromJson(json::at(quotation, "id"))), std::move(body), sender(std::move(refusedText)),
                                   std::move(look), nothingAnswered);
}

// The write is keyed to the quotation being copied, as the copy has no id until the host makes it.
// If the answer is lost, the copy is searched for among the partner's quotations by the rules of
// copyContent.
api::Write<ActionReply> duplicateWrite(const Json &quotation, QString refusedText)
{
    api::Look look;
    look.content = copyContent();
    look.list = [](Json sent) { return partnerQuotations(std::move(sent)); };
    api::Write<ActionReply> write(api::declared::duplicateQuotation, quotationKey(Id::fromJson(json::at(quotation, "id"))),
                                  duplicateBody(Session::current(), quotation),
                                  [refusedText](WriteKey key, Json body) { return sendCopy(key, std::move(body), refusedText); },
                                  std::move(look),
                                  [](const Json &record) {
                                      // The row found stands in for the reply's quotation, so the
                                      // caller gets the copy's id either way; the message stays
                                      // empty, as a row carries none.
                                      ActionReply reply;
                                      reply.quotation = record;
                                      return reply;
                                  });
    write.describedBy([](const Json &row) { return looks::describeDocument(row, true); },
                      [](const Json &row) { return looks::documentName(row, true); });
    // Names the copy, not its source: sendCopy has made sure that a direct answer has this id.
    write.answerNames([](const ActionReply &reply) { return Id::fromJson(json::at(reply.quotation, "id")).text(); });
    return write;
}

api::Write<ActionReply> deleteWrite(const Json &quotation, QString refusedText)
{
    api::Look look;
    look.done = [](Json sent) { return quotationGone(std::move(sent)); };
    return api::Write<ActionReply>(api::declared::deleteQuotation, quotationKey(Id::fromJson(json::at(quotation, "id"))),
                                   deleteBody(Session::current(), quotation), sender(std::move(refusedText)), std::move(look),
                                   nothingAnswered);
}

// The path is the one the writes use; without "save", "delete" or "duplicate_order" the body asks
// for a read.
Json lineFetchBody(const Session &session, const Id &quotationId)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    body["id"] = quotationId.text().toStdString();
    return body;
}

QCoro::Task<Json> fetchQuotation(Id quotationId) { co_return (co_await fetchLines(std::move(quotationId))).quotation; }

// The one request behind fetchQuotation, loadQuotationLines and the status look. The quotation
// keeps its own "items", and lines holds copies of those that are maps; other entries are skipped,
// so positions in the two can differ.
QCoro::Task<QuotationLines> fetchLines(Id quotationId)
{
    const HttpReply reply = co_await postRaw(kQuotationPath, lineFetchBody(Session::current(), quotationId),
                                             quotationLimits(), Repeatable);
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load quotation");
    const Json decoded = readReply(reply, rules);
    QuotationLines result;
    // A reply without the quotation is no quotation without lines.
    result.quotation = objectOrEmpty(decoded, "quotation");
    const Json &items = json::at(result.quotation, "items");
    if (items.is_array())
        for (const Json &line : items)
            if (line.is_object())
                result.lines.push_back(line);
    co_return result;
}

// Having no lines and having no quotation in the reply both come out as an empty list; a caller
// that must tell them apart needs fetchLines.
QCoro::Task<std::vector<::invoicing::InvoiceLine>> loadQuotationLines(Id quotationId)
{
    const QuotationLines read = co_await fetchLines(std::move(quotationId));
    std::vector<::invoicing::InvoiceLine> lines;
    for (const Json &line : read.lines)
        lines.push_back(::invoicing::InvoiceLine::fromJson(line));
    co_return lines;
}

// Goes to the invoicing path, so the quotation is named by "sourcenumber" and "quoteid" instead of
// "id". sentQuotation falls back to "sourcenumber", which must therefore stay in this body.
Json conversionBody(const Session &session, const Json &quotation, bool stockMoved)
{
    Json body = Json::object();
    body["validated_sales_order"] = true;
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    body["sourcenumber"] = valueOrEmpty(quotation, "id");
    body["sourcetype"] = "quotation";
    body["quoteid"] = json::str(quotation, "id").toStdString();
    body["movestock"] = stockMoved;
    return body;
}

namespace {
// An accepted reply without an invoice map is not a failure: its message is passed on and
// result.invoice keeps its default.
QCoro::Task<Conversion> convertToInvoice(WriteKey key, Json body)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Error creating invoice");
    const Json reply = co_await post(key, QStringLiteral("/invoicing/getinvoice"), std::move(body), rules);
    Conversion result;
    result.message = json::messageText(reply);
    const Json &invoice = json::at(reply, "invoice");
    if (invoice.is_object())
        result.invoice = invoice;
    co_return result;
}

} // namespace

// Without an answer the conversion counts as done once the quotation's status reads invoiced,
// since this body has no "quotestatus" and statusesShowing then accepts that status alone. The
// look finds no invoice, so the Conversion it yields is empty and the caller has to cope with a
// success that names none.
api::Write<Conversion> conversionWrite(const Json &quotation, bool stockMoved)
{
    api::Look look;
    look.done = [](Json sent) { return statusShown(std::move(sent)); };
    return api::Write<Conversion>(api::declared::quotationInvoice, quotationKey(Id::fromJson(json::at(quotation, "id"))),
                                  conversionBody(Session::current(), quotation, stockMoved), convertToInvoice, std::move(look),
                                  [](const Json &) { return Conversion(); });
}

} // namespace api::sales
