/*
 * Sends the requests that act on an invoice as a whole: copying, refunding, flagging and deleting
 * it, loading it, and giving out its PDF, public link and e-mail. The write functions send nothing
 * themselves. They build the body at once from the current session and pair it with a sender and a
 * Look, which judges from what the host lists whether the write took effect when its answer is
 * lost. The reads run directly as coroutines and report failures by throwing. Coroutines here take
 * their arguments by value, so that these live on in the coroutine's frame while it is suspended.
 */
#include "api/invoicing/InvoiceActions.h"
#include "api/ObjectList.h"

#include "api/WriteCatalog.h"
#include "api/crm/PartnerActivity.h"
#include "api/invoicing/DocumentLooks.h"
#include "api/invoicing/InvoiceList.h"
#include "core/AppConfig.h"
#include "core/PreferenceKeys.h"
#include "core/WebAddress.h"
#include "core/invoicing/DocumentTexts.h"
#include "core/invoicing/StatusActions.h"

#include <QUrlQuery>

using namespace std::chrono_literals;

namespace api::invoicing {

namespace {
// One address serves the flag actions, the copies, the deletion and the plain load. The body alone
// tells them apart, and a body without an action in it is the load.
const QString kActionPath = QStringLiteral("/invoicing/getinvoice");
constexpr std::chrono::milliseconds kConnectLimit = 25000ms;

// The id goes out with the JSON type the document holds it in: a number stays a number, a text
// stays a text.
Json sessionStart(const Session &session, const Json &document)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    body["id"] = json::at(document, "id");
    return body;
}

// A header value under the host's key, else under the documents' own name, else "".
Json headerValue(const Json &document, const char *hostKey, const char *documentKey)
{
    // The host's key wins as soon as it holds anything but null, even 0 or an empty text: with
    // "invoice_total" 0 and "invoicetotal" 50 the result is 0. Fields that have no second name
    // pass nullptr, which the loop skips.
    for (const char *key : {hostKey, documentKey})
        if (key)
            if (const Json &value = json::at(document, key); !value.is_null())
                return value;
    return "";
}

// The keys shared by the duplicate and the refund, from "partner" to "invoicetype".
void addHeader(Json &body, const Json &document)
{
    // The copies need the partner as a map, because its id is what the body carries. Throwing here
    // stops the copy while its body is still being built, before there is a write to send.
    const Json &partner = json::at(document, "partner");
    if (!partner.is_object())
        throw ApiError(Failure::WrongShape, QStringLiteral("The document has no partner"));
    // A partner map without an id still gives the key, as "" rather than null.
    const Json &partnerId = json::at(partner, "id");
    body["partner"] = partnerId.is_null() ? Json("") : partnerId;
    body["invoice_date"] = headerValue(document, "invoice_date", "invoicedatetime");
    body["subtotal"] = headerValue(document, "subtotal", nullptr);
    body["tax_amount"] = headerValue(document, "tax_amount", nullptr);
    body["invoice_reference"] = headerValue(document, "invoice_reference", "invoicereference");
    body["invoice_terms"] = headerValue(document, "invoice_terms", "invoiceterms");
    body["due_date"] = headerValue(document, "due_date", "invoicedue");
    body["invoice_total"] = headerValue(document, "invoice_total", "invoicetotal");
    body["invoicetype"] = headerValue(document, "invoicetype", nullptr);
}

// The values are added here as plain text, so the query has to pass through withQuery, which does
// the encoding. The organisation and language come from the stored preferences, not from a
// Session.
QUrlQuery documentQuery(const Json &document, DocumentKind kind = DocumentKind::Invoice)
{
    const bool quotation = kind == DocumentKind::Quotation;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), json::str(document, "id"));
    query.addQueryItem(quotation ? QStringLiteral("quote_number") : QStringLiteral("invoice_number"),
                       json::str(document, quotation ? "quotenumber" : "invoicenumber"));
    query.addQueryItem(QStringLiteral("orgid"), prefs::orgId.get());
    query.addQueryItem(QStringLiteral("language"), prefs::language.get());
    return query;
}

// Rebuilds the query item by item from its decoded form, encoding keys and values apart from the
// "=" and "&" that join them. A document number "A&B+1" becomes "A%26B%2B1" and so cannot split
// into two parameters.
QUrl withQuery(const QString &path, const QUrlQuery &query)
{
    QUrl url = AppConfig::buildApiUrl(path);
    // Full encoding: a document number with "&" or "+" must stay one value.
    QString encoded;
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!encoded.isEmpty())
            encoded += u'&';
        encoded += QString::fromUtf8(QUrl::toPercentEncoding(key)) + u'=' + QString::fromUtf8(QUrl::toPercentEncoding(value));
    }
    // StrictMode expects text that is already encoded, which is what the loop above has made.
    url.setQuery(encoded, QUrl::StrictMode);
    return url;
}

Limits lineFetchLimits() { return Limits{kConnectLimit, Http::defaultOverallTimeout}; }

// Success returns from inside the try, so the last line is reached only with a failure in hand.
// That call has to throw: a coroutine that ran off its end here would have no reply to give.
QCoro::Task<HttpReply> sendGuarded(HttpRequest request)
{
    std::exception_ptr failure;
    try {
        co_return co_await Http::send(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowAsApiError(failure);
}
} // namespace

// The flag's name becomes a key of its own with the value true. The duplicate and the refund start
// from this body too and add the header after it.
Json flagBody(const Session &session, const Json &document, const char *flag)
{
    Json body = sessionStart(session, document);
    body[flag] = true;
    return body;
}

// Throws when the document has no partner map, as addHeader does.
Json duplicateBody(const Session &session, const Json &document)
{
    Json body = flagBody(session, document, "duplicate_invoice");
    addHeader(body, document);
    return body;
}

// The prefix is worked out from the document's type and does double duty: the host receives it,
// and refundContent later reads it back from the sent body to recognise the credit note by its
// number.
Json refundBody(const Session &session, const Json &document, const QString &reason)
{
    Json body = flagBody(session, document, "refund_invoice");
    body["refund_reason"] = reason.trimmed().toStdString();
    addHeader(body, document);
    body["invoice_prefix"] = ::invoicing::refundPrefix(json::str(document, "invoicetype")).toStdString();
    return body;
}

// Refunds, duplicates, flag actions and deletions of one invoice share this key, "invoice:12" for
// id 12. Added invoice lines use the same spelling through documentKey, so the two must be changed
// together.
QString invoiceKey(const Id &id) { return QStringLiteral("invoice:") + id.text(); }

namespace {
// Posts one action and reduces its reply to message and document. Anything under "invoice" that is
// not an object becomes null, so callers need a single test to know whether a document came back.
QCoro::Task<ActionReply> sendAction(WriteKey key, Json body, QString refusedText)
{
    ReplyRules rules;
    rules.refused = refusedText;
    const Json reply = co_await post(key, kActionPath, std::move(body), rules);
    ActionReply result;
    result.message = json::messageText(reply);
    const Json &invoice = json::at(reply, "invoice");
    result.invoice = invoice.is_object() ? invoice : Json(nullptr);
    co_return result;
}

// The lambda is a plain function that hands copies to sendAction. The task it returns keeps its
// own refusal text and does not depend on the lambda staying alive.
api::Write<ActionReply>::Send sender(QString refusedText)
{
    return [refusedText](WriteKey key, Json body) { return sendAction(key, std::move(body), refusedText); };
}

// A refund or duplicate is answered with the document it made, which the screen opens: an answer
// without it (or without its id) tells nothing the screen can use, so it is no answer, and the
// look finds the document (or not) as after a drop.
QCoro::Task<ActionReply> sendCopy(WriteKey key, Json body, QString refusedText)
{
    ActionReply reply = co_await sendAction(key, std::move(body), std::move(refusedText));
    if (!reply.invoice.is_object() || json::textOrEmpty(json::at(reply.invoice, "id")).isEmpty())
        throw ApiError(Failure::WrongShape, QStringLiteral("The reply names no document made"));
    co_return reply;
}

ActionReply documentFound(const Json &record)
{
    ActionReply reply;
    reply.invoice = record;
    return reply;
}

// Reads the sent body, where addHeader has put the bare partner id, not the map that a document
// carries.
std::optional<QString> partnerOf(const Json &sent)
{
    const Json &partner = json::at(sent, "partner");
    return partner.is_null() ? std::nullopt : std::optional<QString>(json::text(partner));
}

QCoro::Task<std::vector<Json>> partnerDocuments(Json sent)
{
    // Named first: GCC 12 destroys a temporary inside a co_await expression twice.
    std::optional<QString> partner = partnerOf(sent);
    co_return co_await ::crm::fetchPartnerInvoices(std::move(partner));
}

// What a refund or duplicate carries of its invoice that the host lists of the new document: every
// field of the body, under the copy's names or the document's own, but those the host sets itself.
outcome::Content copyContent()
{
    using outcome::As;
    // Each sent field is either left out with its reason or given the kind of comparison it needs.
    // A field added to the copy bodies needs a decision here as well, or in the refund's or
    // duplicate's own content.
    outcome::Content content;
    content.leave({"org_id", "userid"}, outcome::reason::session);
    content.leave({"id"}, "the invoice copied: the new document is a record of its own, and the host names none it came from");
    content.leave({"invoice_date", "due_date"}, "the new document is dated by the host when it is made");
    content.kind({"partner"}, As::Id).kind({"invoice_reference", "invoice_terms", "refund_reason", "invoicetype"}, As::Text);
    // The body sends the bare partner id while a listed document can hold the partner as a map, so
    // the id is also looked for inside that map. The reference and terms likewise have the second
    // names that headerValue reads.
    content.alsoAs("partner", {"/partner/id"});
    content.alsoAs("invoice_reference", {"invoicereference"}).alsoAs("invoice_terms", {"invoiceterms"});
    return content;
}

outcome::Content refundContent()
{
    // Starts from what both copies share, then takes the figures, the number prefix and the type
    // out of the plain comparison and judges them by checks of their own.
    outcome::Content content = copyContent();
    content.leave({"refund_invoice"}, outcome::reason::verb);
    content.leave({"invoice_total", "subtotal", "tax_amount"}, "compared by the checks below: a credit note may list its figures as negative");
    // The total is checked under both names a document may list it by. The final true compares by
    // size alone: 120 sent matches -120 listed. Only the first entry spells out std::pair, which
    // fixes the element type for the others.
    for (const auto &[sent, listed] : {std::pair{"/invoice_total", "/invoicetotal"}, {"/invoice_total", "/invoice_total"},
                                       {"/subtotal", "/subtotal"}, {"/tax_amount", "/tax_amount"}})
        content.checks.push_back(looks::amountWhenSent(sent, listed, true));
    content.leave({"invoice_prefix", "invoicetype"}, "compared by the checks below: the credit note's number and type");
    // Numbered with the refund's prefix; of the invoice's own type or its credit type.
    content.checks.push_back([](const Json &sent, const Json &record) -> std::optional<bool> {
        // Without a prefix sent or a number listed the check gives no verdict instead of a
        // mismatch. With the prefix "CN", a listed "cn-7" passes and "INV-7" fails.
        const QString prefix = json::str(sent, "invoice_prefix");
        const Json &number = json::at(record, "invoicenumber");
        if (prefix.isEmpty() || number.is_null())
            return std::nullopt;
        return json::text(number).trimmed().startsWith(prefix, Qt::CaseInsensitive);
    });
    content.checks.push_back([](const Json &sent, const Json &record) -> std::optional<bool> {
        // A type missing on either side gives no verdict, as with the number above.
        const QString type = json::str(record, "invoicetype");
        const QString invoiceType = json::str(sent, "invoicetype");
        if (type.isEmpty() || invoiceType.isEmpty())
            return std::nullopt;
        // A sent "supplier_invoice" is matched by a listed "supplier_invoice" or
        // "supplier_credit". In a type without the word "invoice" nothing is replaced, so only
        // that same type passes.
        QString credit = invoiceType;
        credit.replace(QStringLiteral("invoice"), QStringLiteral("credit"));
        return type.compare(invoiceType, Qt::CaseInsensitive) == 0 || type.compare(credit, Qt::CaseInsensitive) == 0;
    });
    return content;
}

outcome::Content duplicateContent()
{
    // Unlike a refund, a duplicate keeps its type in the plain text comparison set by copyContent,
    // and its figures are compared with their sign.
    outcome::Content content = copyContent();
    content.leave({"duplicate_invoice"}, outcome::reason::verb);
    // A figure the invoice had none of goes as "": compared only when one was sent.
    content.leave({"invoice_total", "subtotal", "tax_amount"}, "compared by the checks below, only when the invoice had them");
    for (const auto &[sent, listed] : {std::pair{"/invoice_total", "/invoicetotal"}, {"/invoice_total", "/invoice_total"},
                                       {"/subtotal", "/subtotal"}, {"/tax_amount", "/tax_amount"}})
        content.checks.push_back(looks::amountWhenSent(sent, listed));
    // A listed status other than draft speaks against the row, so a validated invoice with the
    // same partner and figures is not taken for the new copy.
    content.checks.push_back(looks::statusIn("/invoicestatus", {QStringLiteral("draft")}));
    return content;
}

// Joins what refund and duplicate have in common. Their lost answers are both looked for among the
// partner's documents, and only the declaration, the body and the content to compare differ.
api::Write<ActionReply> copyWrite(const api::WriteDecl &decl, Json body, QString refusedText, outcome::Content content)
{
    api::Look look;
    look.content = std::move(content);
    look.list = [](Json sent) { return partnerDocuments(std::move(sent)); };
    // Read before the body is moved into the write. The order in which call arguments are
    // evaluated is not fixed, so reading the id inside the call could meet a body already emptied.
    const QString record = invoiceKey(Id::fromJson(json::at(body, "id")));
    api::Write<ActionReply> write(
        decl, record, std::move(body),
        [refusedText](WriteKey key, Json sent) { return sendCopy(key, std::move(sent), refusedText); }, std::move(look),
        documentFound);
    write.describedBy([](const Json &row) { return looks::describeDocument(row, false); },
                      [](const Json &row) { return looks::documentName(row, false); });
    // The id is there to be read: sendCopy has already turned an answer without one into a
    // failure.
    write.answerNames([](const ActionReply &reply) { return Id::fromJson(json::at(reply.invoice, "id")).text(); });
    return write;
}

// The statuses that show a flag's action done.
bool flagShown(const QString &flag, const QString &status)
{
    // Trimmed and in lower case, so " Draft " counts as "draft" in each comparison below.
    const QString s = status.trimmed().toLower();
    if (flag == QLatin1String("cancel_invoice"))
        return s == u"cancelled" || s == u"cancel";
    if (flag == QLatin1String("create_proforma"))
        return s == u"proforma";
    // A flag other than the two above is judged by exclusion, since a validated invoice may have
    // moved on to a later status: "paid" shows the validation done, while "draft", "proforma" or
    // no status at all does not.
    return !s.isEmpty() && s != u"draft" && s != u"proforma";
}

// Loads the invoice afresh and judges only its status. An invoice that comes back without one
// counts as not done, whichever flag was sent.
QCoro::Task<bool> flagDone(Json sent, QString flag)
{
    Id id = Id::fromJson(json::at(sent, "id"));
    const Json invoice = co_await fetchInvoice(std::move(id));
    co_return flagShown(flag, json::str(invoice, "invoicestatus"));
}

// Success is an absence here: true means that the partner's list, read now, has no row with the id
// sent. The partner is passed in because the deletion's body is built from the id alone.
QCoro::Task<bool> invoiceGone(Json sent, std::optional<QString> partner)
{
    const std::vector<Json> now = co_await ::crm::fetchPartnerInvoices(std::move(partner));
    co_return !looks::rowWithId(now, Id::fromJson(json::at(sent, "id")));
}

// Flag actions and deletions make no document to hand on, so once a look has shown them done the
// reply has an empty message and a null invoice.
ActionReply nothingAnswered(const Json &) { return ActionReply(); }
} // namespace

api::Write<ActionReply> refundWrite(const Json &document, const QString &reason, QString refusedText)
{
    return copyWrite(api::declared::refundInvoice, refundBody(Session::current(), document, reason), std::move(refusedText),
                     refundContent());
}

api::Write<ActionReply> duplicateWrite(const Json &document, QString refusedText)
{
    return copyWrite(api::declared::duplicateInvoice, duplicateBody(Session::current(), document), std::move(refusedText),
                     duplicateContent());
}

api::Write<ActionReply> flagWrite(const Json &document, const char *flag, QString refusedText)
{
    // Copied into a QString because the look may run long after this call, when the caller's
    // character pointer need no longer be valid.
    const QString flagName = QString::fromLatin1(flag);
    api::Look look;
    look.done = [flagName](Json sent) { return flagDone(std::move(sent), flagName); };
    // Validation has a declaration of its own; cancellation and pro-forma share one. The flag in
    // the body still tells the host which of them is meant.
    const api::WriteDecl &decl = flagName == QLatin1String("validate_invoice") ? api::declared::validateInvoice
                                                                                : api::declared::changeInvoiceStatus;
    return api::Write<ActionReply>(decl, invoiceKey(Id::fromJson(json::at(document, "id"))), flagBody(Session::current(), document, flag),
                                   sender(std::move(refusedText)), std::move(look), nothingAnswered);
}

api::Write<ActionReply> deleteWrite(const Json &document, QString refusedText)
{
    const Id id = Id::fromJson(json::at(document, "id"));
    const Json &partner = json::at(document, "partner");
    // The partner may be a map or the bare id here, whereas the copies insist on a map. A deletion
    // needs it only to know whose list to read afterwards.
    const Json &partnerId = partner.is_object() ? json::at(partner, "id") : partner;
    const std::optional<QString> partnerText = partnerId.is_null() ? std::nullopt : std::optional<QString>(json::text(partnerId));
    api::Look look;
    // The partner is captured now from the document in hand, since the invoice can no longer be
    // asked for it once it is deleted.
    look.done = [partnerText](Json sent) { return invoiceGone(std::move(sent), partnerText); };
    return api::Write<ActionReply>(api::declared::deleteInvoice, invoiceKey(id), deleteBody(Session::current(), id),
                                   sender(std::move(refusedText)), std::move(look), nothingAnswered);
}

// Holds no action flag, which makes this request a load although it goes to the address of the
// actions.
Json lineFetchBody(const Session &session, const Id &documentId)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    body["id"] = documentId.toJsonOrEmpty();
    return body;
}

QCoro::Task<Json> fetchInvoice(Id documentId)
{
    // Marked Repeatable because the load changes nothing, so sending it again does no harm. The
    // actions on the same address go through post with a WriteKey instead.
    const HttpReply reply = co_await postRaw(kActionPath, lineFetchBody(Session::current(), documentId),
                                             lineFetchLimits(), Repeatable);
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load invoice");
    const Json decoded = readReply(reply, rules);
    // A reply without the invoice is no invoice without lines.
    co_return objectOrEmpty(decoded, "invoice");
}

QCoro::Task<std::vector<Json>> fetchLines(Id documentId)
{
    // Kept in a named local because items below refers into it and would dangle if the invoice
    // were a temporary. A failed load throws out of here, so it is not mistaken for an invoice
    // without lines.
    const Json invoice = co_await fetchInvoice(std::move(documentId));
    std::vector<Json> lines;
    const Json &items = json::at(invoice, "items");
    if (items.is_array())
        for (const Json &line : items)
            lines.push_back(line);
    co_return lines;
}

QUrl pdfLinkAddress(const Json &document, const QString &invoiceTemplate, DocumentKind kind)
{
    // A quotation's address has no template, so invoiceTemplate is ignored for it.
    if (kind == DocumentKind::Quotation)
        return withQuery(QStringLiteral("/documents/sales/"), documentQuery(document, kind));
    QUrlQuery query = documentQuery(document);
    query.addQueryItem(QStringLiteral("invoice_template"),
                       invoiceTemplate.isEmpty() ? QStringLiteral("default") : invoiceTemplate);
    return withQuery(QStringLiteral("/documents/invoice/"), query);
}

namespace {
// The PDF link's raw reply: the session's headers, 25 s to connect.
QCoro::Task<HttpReply> pdfLinkReply(Json document, QString invoiceTemplate, DocumentKind kind)
{
    HttpRequest request;
    request.method = "GET";
    request.url = pdfLinkAddress(document, invoiceTemplate, kind);
    // A failure to get the headers is carried out of the handler and converted afterwards, so it
    // reaches the caller through the same conversion as a failure of the request itself.
    std::exception_ptr failure;
    try {
        request.headers = co_await RequestHelper::sessionHeaders();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowAsApiError(failure);
    request.connectTimeout = kConnectLimit;
    request.overallTimeout = Http::defaultOverallTimeout;
    // The reply goes back unjudged, whatever its status: pdfLink reads it by the usual rules,
    // while quotationAttachment words a refusal in its own way.
    co_return co_await sendGuarded(std::move(request));
}
} // namespace

QCoro::Task<QUrl> pdfLink(Json document, QString invoiceTemplate, QString refusedText, DocumentKind kind)
{
    const HttpReply reply = co_await pdfLinkReply(std::move(document), std::move(invoiceTemplate), kind);
    ReplyRules rules;
    rules.refused = refusedText;
    // A refusal is thrown here with the host's reason, before the address is looked at. The check
    // below therefore concerns only replies that were accepted.
    const Json decoded = readReply(reply, rules);
    const QUrl address(json::str(decoded, "url"));
    if (!isWebAddress(address))
        throw ApiError(Failure::WrongShape, QStringLiteral("The reply has no document address"));
    co_return address;
}

// Uses the default kind, so the number goes out as "invoice_number".
QUrl publicLinkAddress(const Json &document) { return withQuery(QStringLiteral("/sales/getinvoice"), documentQuery(document)); }

QCoro::Task<PublicLinks> publicLinks(Json document)
{
    std::exception_ptr failure;
    HttpReply reply;
    try {
        reply = co_await RequestHelper::makeRequest(publicLinkAddress(document), Json::object());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowAsApiError(failure);
    const std::optional<Json> decoded = reply.json();
    if (!decoded || !decoded->is_object())
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    PublicLinks links;
    // Kept as the JSON value the host sent, null included, because sendMail puts it into the
    // mail's body unchanged.
    links.url = json::at(*decoded, "url");
    links.shareLink = json::str(*decoded, "share_link");
    co_return links;
}

QCoro::Task<QByteArray> downloadDocument(QUrl address)
{
    // Checked before a request exists, so an address of another scheme never reaches the network
    // code.
    if (!isWebAddress(address))
        throw ApiError(Failure::WrongShape, QStringLiteral("The document address is not a web address"));
    HttpRequest request;
    request.method = "GET";
    request.url = address;
    request.connectTimeout = kConnectLimit;
    request.overallTimeout = Http::defaultOverallTimeout;
    const HttpReply reply = co_await sendGuarded(std::move(request));
    // Only 200 counts as a download. Any other status throws, so an error page's bytes are not
    // returned as the document.
    if (reply.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("The document could not be downloaded (status %1)").arg(reply.status));
    co_return reply.body;
}

Json sendMailBody(const Session &session, const Json &documentId, const MailDraft &mail, const QString &replyTo,
                  const Json &attachmentUrl, DocumentKind kind)
{
    // The mail's keys differ from those of the invoice requests: "user_id" and "document_id" here,
    // "userid" and "id" there.
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["user_id"] = session.userId;
    body["document_id"] = documentId;
    body["to_email"] = mail.to.toStdString();
    body["subject"] = mail.subject.toStdString();
    body["message"] = mail.message.toStdString();
    body["document_type"] = kind == DocumentKind::Quotation ? "quotation" : "invoice";
    body["reply_to"] = replyTo.toStdString();
    body["attachment_url"] = attachmentUrl;
    return body;
}

namespace {
QCoro::Task<Json> quotationAttachment(Json quotation)
{
    const HttpReply reply = co_await pdfLinkReply(std::move(quotation), QString(), DocumentKind::Quotation);
    // The JSON is checked before the status because the reason for a refusal is read from it. An
    // error page that is not JSON therefore fails as NotJson, whatever its status.
    const std::optional<Json> decoded = reply.json();
    if (!decoded || !decoded->is_object())
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    // A mail without the document it announces is worse than none: say why and send nothing.
    if (reply.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("The PDF could not be attached: ")
                                             + messageOr(*decoded, QStringLiteral("Failed to get PDF URL")));
    co_return json::at(*decoded, "url");
}
} // namespace

namespace {
// The body holds all but the attachment, whose address is fetched as the mail goes.
QCoro::Task<QString> sendMail(WriteKey key, Json body, Json document, DocumentKind kind)
{
    Json attachment;
    // The attachment's address is fetched before the post, so a failure here throws while no mail
    // has gone out. An invoice takes its public link, a quotation its PDF link.
    if (kind == DocumentKind::Quotation)
        attachment = co_await quotationAttachment(document);
    else
        attachment = (co_await publicLinks(document)).url;
    // Replaces the null that mailWrite left under this key.
    body["attachment_url"] = attachment;
    ReplyRules rules;
    rules.refused = QStringLiteral("Error sending email");
    const Json reply = co_await post(key, QStringLiteral("/crm/sendemail/"), std::move(body), rules);
    co_return json::messageText(reply);
}
} // namespace

// An invoice with id 5 gives "mail:invoice:5", which keeps an unresolved mail apart from the
// writes kept under "invoice:5".
QString mailKey(const Json &document, DocumentKind kind)
{
    return QStringLiteral("mail:") + (kind == DocumentKind::Quotation ? QStringLiteral("quotation:") : QStringLiteral("invoice:"))
        + Id::fromJson(json::at(document, "id")).text();
}

api::Write<QString> mailWrite(const Json &document, const MailDraft &mail, DocumentKind kind)
{
    // The session, the typed texts and the reply-to preference are fixed when the write is made.
    // The whole document is captured below as well, because fetching the attachment needs its id
    // and number.
    const Json body = sendMailBody(Session::current(), json::at(document, "id"), mail, prefs::email.get(), Json(), kind);
    return api::Write<QString>(
        api::declared::mailDocument, mailKey(document, kind), body,
        [document, kind](WriteKey key, Json sent) { return sendMail(key, std::move(sent), document, kind); }, api::Look(),
        [](const Json &) { return QString(); });
}

} // namespace api::invoicing
