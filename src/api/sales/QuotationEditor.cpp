/*
 * Loads one quotation for editing and saves its header, both by posting to the same path; the
 * body's "save" flag marks the save. The id in the body steers how a save is tracked. With an id,
 * the write is keyed to that quotation and a lost answer is settled by reading it again. Without
 * one, it is keyed to the editor's draft and settled by comparing the listed quotations with what
 * was sent, as headerContent lays down.
 */
#include "api/sales/QuotationEditor.h"

#include "api/WriteCatalog.h"
#include "api/invoicing/DocumentLooks.h"
#include "api/sales/Quotations.h"

namespace api::sales {

namespace {
const QString kOrderPath = QStringLiteral("/sales/orderdetail/");

std::string text(const std::optional<QString> &value) { return value ? value->toStdString() : std::string(); }
std::string idText(const Id &id) { return id.text().toStdString(); }
} // namespace

// The partner keeps the JSON type it came with, so a numeric 7 goes as 7; editorSaveBody sends the
// same id as the text "7".
Json editorLoadBody(const Session &session, const Id &quotationId, const Id &partnerId, const QString &date)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["orderid"] = idText(quotationId);
    body["partner"] = partnerId.toJsonOrEmpty();
    body["quotedatetime"] = date.toStdString();
    body["userid"] = session.userId;
    body["id"] = idText(quotationId);
    return body;
}

QCoro::Task<Json> loadQuotation(Json body)
{
    const HttpReply reply = co_await postRaw(kOrderPath, std::move(body), quotationLimits(), Repeatable);
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load quotation");
    const Json decoded = readReply(reply, rules);
    // A missing quotation becomes an empty map, but a list or a text in its place is raised, so
    // that a reply of the wrong shape does not open as a blank quotation.
    const Json &record = json::at(decoded, "quotation");
    if (!record.is_null() && !record.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return record.is_object() ? record : Json::object();
}

// headerContent must be kept in step with these keys: one without an entry there, such as
// "comments", is compared as sent, so a field the host does not list back needs a "leave" entry.
Json editorSaveBody(const Session &session, const ::sales::QuotationHeader &header, const ::invoicing::Totals &totals)
{
    const std::string id = idText(header.quotationId);
    Json body = Json::object();
    body["partner"] = idText(header.partnerId());
    body["billing_address_id"] = text(header.billingAddressId);
    body["shipping_address_id"] = text(header.shippingAddressId);
    body["org_id"] = session.orgId;
    body["orderid"] = id;
    body["quotedatetime"] = header.date.toStdString();
    body["quotereference"] = header.reference.toStdString();
    body["userid"] = session.userId;
    body["id"] = id;
    body["quotenumber"] = header.number.toStdString();
    body["quoteterms"] = text(header.terms);
    body["quoteexpiry"] = header.expiry.toStdString();
    body["comments"] = header.comments.toStdString();
    body["subtotal"] = totals.subtotal.toText().toStdString();
    body["tax_amount"] = totals.tax.toText().toStdString();
    body["quotetotal"] = totals.total().toText().toStdString();
    body["quotedate"] = header.date.toStdString();
    body["save"] = true;
    return body;
}

namespace {
namespace looks = api::invoicing::looks;

QCoro::Task<Json> saveQuotation(WriteKey key, Json body)
{
    // A new quotation's save is answered with the quotation the host made: without its id the
    // editor could only make it again, so such an answer is none and the quotation is looked for.
    const bool creates = json::textOrEmpty(json::at(body, "id")).isEmpty();
    // The body is moved away here, which is why creates had to be read from it first.
    const HttpReply reply = co_await postRaw(key, kOrderPath, std::move(body), quotationLimits());
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to save quotation");
    const Json decoded = readReply(reply, rules);
    const Json &record = json::at(decoded, "quotation");
    // The id is demanded of a new quotation alone; for a stored one the editor already holds it.
    if (!record.is_object() || (creates && json::textOrEmpty(json::at(record, "id")).isEmpty()))
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return record;
}

// The header as the host lists it of a quotation.
outcome::Content headerContent()
{
    using outcome::As;
    outcome::Content content;
    content.leave({"org_id", "userid"}, outcome::reason::session).leave({"save"}, outcome::reason::verb);
    content.leave({"id", "orderid"}, outcome::reason::ownId);
    content.leave({"quotenumber"}, "blank, the host numbers the quotation; typed, the check below compares it");
    content.kind({"partner", "billing_address_id", "shipping_address_id"}, As::Id);
    content.kind({"subtotal", "tax_amount", "quotetotal"}, As::Amount);
    content.kind({"quotedatetime", "quotedate", "quoteexpiry"}, As::Date);
    content.leaveUnshown({"billing_address_id", "shipping_address_id"},
                         "the quotation's own addresses: the host lists the customer's, never the quotation's");
    // The date goes twice; the host lists it once.
    content.alsoAs("partner", {"/partner/id", "partner_id"}).alsoAs("quotedate", {"quotedatetime"});
    content.checks = {looks::textWhenSent("/quotenumber", "/quotenumber")};
    return content;
}

QCoro::Task<std::optional<Json>> quotationNow(Json sent)
{
    // Runs for a stored quotation only, so the body sent has an id to read by. An empty map means
    // the host returned no quotation, and is passed on as nothing rather than as a record with
    // blank fields.
    Id id = Id::fromJson(json::at(sent, "id"));
    const Json quotation = co_await fetchQuotation(std::move(id));
    co_return quotation.empty() ? std::nullopt : std::optional<Json>(quotation);
}

QCoro::Task<std::vector<Json>> quotationsListed(Json)
{
    // The search text stays empty so that no search narrows the rows the new quotation is looked
    // for in.
    QString all;
    co_return co_await loadQuotations(std::move(all));
}
} // namespace

api::Write<Json> saveQuotationWrite(Json body, const QString &draft)
{
    const Id id = Id::fromJson(json::at(body, "id"));
    // This one test picks the declared write, its key and the kind of look, which must agree. A
    // body with id 42 gives saveQuotation under "quotation:42" and a record look; one with id ""
    // gives createQuotation under the draft's key and a list look.
    const bool stored = !json::textOrEmpty(json::at(body, "id")).isEmpty();
    api::Look look;
    look.content = headerContent();
    if (stored)
        look.record = [](Json sent) { return quotationNow(std::move(sent)); };
    else
        look.list = [](Json sent) { return quotationsListed(std::move(sent)); };
    api::Write<Json> write(stored ? api::declared::saveQuotation : api::declared::createQuotation, stored ? quotationKey(id) : api::draftKey(draft),
                           std::move(body), saveQuotation, std::move(look), [](const Json &record) { return record; });
    write.describedBy([](const Json &row) { return looks::describeDocument(row, true); },
                      [](const Json &row) { return looks::documentName(row, true); });
    write.answerNames([](const Json &record) { return Id::fromJson(json::at(record, "id")).text(); });
    return write;
}

} // namespace api::sales
