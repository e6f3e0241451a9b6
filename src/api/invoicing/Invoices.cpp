/*
 * Builds the bodies the invoice editor sends, posts them, and turns the replies into InvoiceRecord
 * values or partner rows. A load runs from loadBody to loadInvoice; a save runs from saveBody into
 * saveInvoiceWrite, which pairs the sending coroutine with a Look that can find out what became of
 * a save without an answer. Whether the body's "id" is empty decides the course of a save: its
 * declaration and key, how it is looked for, and what counts as an answer. The look works from the
 * body as it was sent, so the keys in saveBody and the names in headerContent have to stay in
 * step.
 */
#include "api/invoicing/Invoices.h"
#include "api/ObjectList.h"

#include "api/WriteCatalog.h"
#include "api/crm/Partners.h"
#include "api/invoicing/DocumentLooks.h"
#include "api/invoicing/InvoiceActions.h"
#include "api/invoicing/InvoiceList.h"
#include "core/Money.h"

using namespace std::chrono_literals;

namespace api::invoicing {

namespace {
const QString kInvoicePath = QStringLiteral("/invoicing/getinvoice");
const QString kSavePath = QStringLiteral("/invoicing/getinvoice/");
const QString kUnexpected = QStringLiteral("Unexpected reply from the server");

// An absent value goes out as an empty text, so its key is still in the body.
std::string text(const std::optional<QString> &value) { return value.value_or(QString()).toStdString(); }
} // namespace

Limits editorLimits() { return Limits{25000ms, Http::defaultOverallTimeout}; }

Json loadBody(const Session &session, const Id &partnerId, const QString &date, const Id &id, const QString &type)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["partner"] = partnerId.toJsonOrEmpty();
    body["invoicedatetime"] = date.toStdString();
    body["userid"] = session.userId;
    body["id"] = id.toJsonOrEmpty();
    body["invoicetype"] = type.toStdString();
    // Derived from the type here, so the prefix and "invoicetype" in one body cannot disagree.
    body["invoice_prefix"] = ::invoicing::prefixFor(type).toStdString();
    return body;
}

// A reply without "invoice" gives an empty document rather than a failure; saveInvoice is
// stricter, because there the answer has to prove that the save was taken.
QCoro::Task<::invoicing::InvoiceRecord> loadInvoice(Json body)
{
    // Repeatable belongs to this read, not to the path: the delete body goes to the same path.
    const HttpReply reply = co_await postRaw(kInvoicePath, std::move(body), editorLimits(), Repeatable);
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load invoice");
    const Json decoded = readReply(reply, rules);
    co_return ::invoicing::InvoiceRecord::fromJson(json::at(decoded, "invoice"));
}

QCoro::Task<std::vector<::invoicing::InvoiceLine>> loadInvoiceLines(Json body)
{
    ::invoicing::InvoiceRecord invoice = co_await loadInvoice(std::move(body));
    // The explicit move is needed: a member of a local is not moved by co_return on its own, and
    // the lines would be copied.
    co_return std::move(invoice.lines);
}

Json saveBody(const Session &session, const ::invoicing::InvoiceHeader &header, const ::invoicing::Totals &totals)
{
    // One value goes out under both "id" and "invoiceid". Later steps read "id" to tell a stored
    // document from a new one, so it has to stay empty until the host has given one.
    const Json id = header.invoiceId.toJsonOrEmpty();
    Json body = Json::object();
    body["partner"] = header.partnerId().toJsonOrEmpty();
    body["billing_address_id"] = text(header.billingAddressId);
    body["shipping_address_id"] = text(header.shippingAddressId);
    body["org_id"] = session.orgId;
    body["id"] = id;
    body["invoicedatetime"] = header.date.toStdString();
    body["invoicereference"] = header.reference.toStdString();
    body["userid"] = session.userId;
    body["invoiceid"] = id;
    body["invoicenumber"] = header.number.toStdString();
    body["invoiceterms"] = text(header.terms);
    body["comments"] = header.comments.toStdString();
    body["subtotal"] = totals.subtotal.toText().toStdString();
    body["tax_amount"] = totals.tax.toText().toStdString();
    body["invoicetotal"] = totals.total().toText().toStdString();
    body["invoicedate"] = header.date.toStdString();
    body["invoicedue"] = header.due.toStdString();
    body["invoicetype"] = header.type.toStdString();
    // headerContent uses this same spelling to map the key to the names a listed status has;
    // change both together or the status is no longer matched.
    body["invoicetatus"] = header.status.toStdString();
    body["chartofaccounts"] = header.account.toStdString();
    body["invoicejournal"] = header.journal.toStdString();
    body["tradeaccount"] = header.tradeAccount.toStdString();
    body["save"] = true;
    return body;
}

namespace {
QCoro::Task<::invoicing::InvoiceRecord> saveInvoice(WriteKey key, Json body)
{
    // A new document's save is answered with the document the host made: without its id the
    // editor could only make it again, so such an answer is none and the document is looked for.
    const bool creates = json::textOrEmpty(json::at(body, "id")).isEmpty();
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to save invoice");
    // The body is moved away here, which is why "creates" was worked out before.
    const Json reply = co_await post(key, kSavePath, std::move(body), rules);
    // For example, {"invoice": {}} is accepted as the answer for a stored document, but fails as
    // WrongShape for a new one.
    const Json &invoice = json::at(reply, "invoice");
    if (!invoice.is_object() || (creates && json::textOrEmpty(json::at(invoice, "id")).isEmpty()))
        throw ApiError(Failure::WrongShape, kUnexpected);
    co_return ::invoicing::InvoiceRecord::fromJson(invoice);
}

// The header as the host lists it of a document, under its own names or the list's.
outcome::Content headerContent()
{
    using outcome::As;
    // Each sent key is either left out of the comparison with its reason, or given the kind it is
    // compared as and the other names it may be listed under. A key added to saveBody needs a
    // decision here too.
    outcome::Content content;
    content.leave({"org_id", "userid"}, outcome::reason::session).leave({"save"}, outcome::reason::verb);
    content.leave({"id", "invoiceid"}, outcome::reason::ownId);
    content.leave({"invoicenumber"}, "blank, the host numbers the document; typed, the check below compares it");
    content.kind({"partner", "billing_address_id", "shipping_address_id", "chartofaccounts", "invoicejournal", "tradeaccount"}, As::Id);
    content.kind({"subtotal", "tax_amount", "invoicetotal"}, As::Amount);
    content.kind({"invoicedatetime", "invoicedate", "invoicedue"}, As::Date);
    content.leaveUnshown({"billing_address_id", "shipping_address_id"},
                         "the document's own addresses: the host lists the partner's, never the document's");
    // The host lists a document under its own names, or under the names of its list's rows.
    content.alsoAs("partner", {"/partner/id", "partner_id"}).alsoAs("invoicereference", {"invoice_reference"});
    // The key as sent is not a name the host lists, so both listed names are given.
    content.alsoAs("invoicetatus", {"invoicestatus", "status"});
    content.alsoAs("invoicedate", {"invoicedatetime", "invoice_date"}).alsoAs("invoicedatetime", {"invoice_date"});
    content.alsoAs("invoicedue", {"due_date"}).alsoAs("invoiceterms", {"invoice_terms"}).alsoAs("invoicetotal", {"invoice_total"});
    // Takes the place of the general comparison that "invoicenumber" was left out of: a blank
    // number says nothing, a number that was sent has to match.
    content.checks = {looks::textWhenSent("/invoicenumber", "/invoicenumber")};
    return content;
}

// The document as the host holds it now, or nullopt when the fetched one is empty. The sent body
// is taken by value because a reference could dangle once the coroutine is suspended.
QCoro::Task<std::optional<Json>> invoiceNow(Json sent)
{
    Id id = Id::fromJson(json::at(sent, "id"));
    const Json invoice = co_await fetchInvoice(std::move(id));
    co_return invoice.empty() ? std::nullopt : std::optional<Json>(invoice);
}

// Search and id stay empty, so the type alone narrows the list; listBody sends the empty id as
// null. loadInvoiceList is used rather than the page's rows because it also keeps records without
// an id.
QCoro::Task<std::vector<Json>> invoicesOfType(Json sent)
{
    QString search, type = json::str(sent, "invoicetype"), id;
    co_return co_await loadInvoiceList(std::move(search), std::move(type), std::move(id));
}
} // namespace

api::Write<::invoicing::InvoiceRecord> saveInvoiceWrite(Json body, const QString &draft)
{
    // Both are read before the constructor call below moves the body; its arguments have no fixed
    // order of evaluation, so none of them may read the body itself.
    const Id id = Id::fromJson(json::at(body, "id"));
    const bool stored = !json::textOrEmpty(json::at(body, "id")).isEmpty();
    api::Look look;
    look.content = headerContent();
    // A stored document can be asked for by its id. A new one has none yet, so the documents of
    // its type are listed and compared with what was sent. With "id" empty the write is
    // createInvoice under the draft's key; with an id it is saveInvoice under that invoice's key.
    if (stored)
        look.record = [](Json sent) { return invoiceNow(std::move(sent)); };
    else
        look.list = [](Json sent) { return invoicesOfType(std::move(sent)); };
    // The last argument turns a record found by the look into the same type an answered save
    // gives, so the caller handles both alike.
    api::Write<::invoicing::InvoiceRecord> write(stored ? api::declared::saveInvoice : api::declared::createInvoice,
                                                 stored ? invoiceKey(id) : api::draftKey(draft), std::move(body), saveInvoice, std::move(look),
                                                 [](const Json &record) { return ::invoicing::InvoiceRecord::fromJson(record); });
    write.describedBy([](const Json &row) { return looks::describeDocument(row, false); },
                      [](const Json &row) { return looks::documentName(row, false); });
    // For a new document this is the id the host has just given; saveInvoice has already rejected
    // an answer without one.
    write.answerNames([](const ::invoicing::InvoiceRecord &saved) { return saved.id.text(); });
    return write;
}

Json pickerBody(const Session &session, const QString &userId, const QString &searchText, const QString &type)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    // Not trimmed, unlike the search text of the invoice list and of the product picker.
    body["search_key"] = searchText.toStdString();
    body["filter"] = ::invoicing::picksSuppliers(type) ? "supplier" : "customer";
    body["userid"] = userId.toStdString();
    body["withvariants"] = false;
    return body;
}

QCoro::Task<std::vector<Json>> loadPickerPartners(QString searchText, QString type)
{
    // The session is read after this wait, so the body carries the organisation that is current
    // when the request goes out.
    const QString userId = co_await api::crm::userIdOrUsername();
    const HttpReply reply = co_await readList(QStringLiteral("/crm/partners"),
                                              pickerBody(Session::current(), userId, searchText, type), editorLimits());
    // The body is decoded first, once: a page of HTML is "not JSON" whatever its status.
    std::optional<Json> decoded = reply.json();
    // An error page in HTML with status 502 therefore fails as NotJson, while a 403 with a JSON
    // body fails as Refused.
    if (!decoded)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    if (reply.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("Failed to load partners"));
    co_return takeObjectList(*decoded, "partners");
}

} // namespace api::invoicing
