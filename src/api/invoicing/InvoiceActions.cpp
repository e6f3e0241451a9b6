#include "api/invoicing/InvoiceActions.h"
#include "api/ObjectList.h"

#include "core/AppConfig.h"
#include "core/PreferenceKeys.h"
#include "core/WebAddress.h"
#include "core/invoicing/DocumentTexts.h"
#include "core/invoicing/StatusActions.h"

#include <QUrlQuery>

using namespace std::chrono_literals;

namespace api::invoicing {

namespace {
const QString kActionPath = QStringLiteral("/invoicing/getinvoice");
constexpr std::chrono::milliseconds kConnectLimit = 25000ms;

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
    for (const char *key : {hostKey, documentKey})
        if (key)
            if (const Json &value = json::at(document, key); !value.is_null())
                return value;
    return "";
}

// The keys shared by the duplicate and the refund, from "partner" to "invoicetype".
void addHeader(Json &body, const Json &document)
{
    const Json &partner = json::at(document, "partner");
    if (!partner.is_object())
        throw ApiError(Failure::WrongShape, QStringLiteral("The document has no partner"));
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
    url.setQuery(encoded, QUrl::StrictMode);
    return url;
}

Limits lineFetchLimits() { return Limits{kConnectLimit, Http::defaultOverallTimeout}; }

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

Json flagBody(const Session &session, const Json &document, const char *flag)
{
    Json body = sessionStart(session, document);
    body[flag] = true;
    return body;
}

Json duplicateBody(const Session &session, const Json &document)
{
    Json body = flagBody(session, document, "duplicate_invoice");
    addHeader(body, document);
    return body;
}

Json refundBody(const Session &session, const Json &document, const QString &reason)
{
    Json body = flagBody(session, document, "refund_invoice");
    body["refund_reason"] = reason.trimmed().toStdString();
    addHeader(body, document);
    body["invoice_prefix"] = ::invoicing::refundPrefix(json::str(document, "invoicetype")).toStdString();
    return body;
}

QCoro::Task<ActionReply> postAction(Json body, QString refusedText)
{
    ReplyRules rules;
    rules.refused = refusedText;
    const Json reply = co_await post(kActionPath, std::move(body), rules);
    ActionReply result;
    result.message = json::messageText(reply);
    const Json &invoice = json::at(reply, "invoice");
    result.invoice = invoice.is_object() ? invoice : Json(nullptr);
    co_return result;
}

Json lineFetchBody(const Session &session, const Id &documentId)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    body["id"] = documentId.toJsonOrEmpty();
    return body;
}

QCoro::Task<std::vector<Json>> fetchLines(Id documentId)
{
    const HttpReply reply = co_await postRaw(kActionPath, lineFetchBody(Session::current(), documentId),
                                             lineFetchLimits(), Repeatable);
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load invoice");
    const Json decoded = readReply(reply, rules);
    std::vector<Json> lines;
    // A reply without the invoice is no invoice without lines.
    const Json invoice = objectOrEmpty(decoded, "invoice");
    const Json &items = json::at(invoice, "items");
    if (items.is_array())
        for (const Json &line : items)
            lines.push_back(line);
    co_return lines;
}

QUrl pdfLinkAddress(const Json &document, const QString &invoiceTemplate, DocumentKind kind)
{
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
    co_return co_await sendGuarded(std::move(request));
}
} // namespace

QCoro::Task<QUrl> pdfLink(Json document, QString invoiceTemplate, QString refusedText, DocumentKind kind)
{
    const HttpReply reply = co_await pdfLinkReply(std::move(document), std::move(invoiceTemplate), kind);
    ReplyRules rules;
    rules.refused = refusedText;
    const Json decoded = readReply(reply, rules);
    const QUrl address(json::str(decoded, "url"));
    if (!isWebAddress(address))
        throw ApiError(Failure::WrongShape, QStringLiteral("The reply has no document address"));
    co_return address;
}

QUrl publicLinkAddress(const Json &document) { return withQuery(QStringLiteral("/sales/getinvoice"), documentQuery(document)); }

QCoro::Task<PublicLinks> publicLinks(Json document)
{
    std::exception_ptr failure;
    HttpReply reply;
    try {
        reply = co_await RequestHelper::makeRequest(publicLinkAddress(document), Json::object(), true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowAsApiError(failure);
    const std::optional<Json> decoded = reply.json();
    if (!decoded || !decoded->is_object())
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    PublicLinks links;
    links.url = json::at(*decoded, "url");
    links.shareLink = json::str(*decoded, "share_link");
    co_return links;
}

QCoro::Task<QByteArray> downloadDocument(QUrl address)
{
    if (!isWebAddress(address))
        throw ApiError(Failure::WrongShape, QStringLiteral("The document address is not a web address"));
    HttpRequest request;
    request.method = "GET";
    request.url = address;
    request.connectTimeout = kConnectLimit;
    request.overallTimeout = Http::defaultOverallTimeout;
    const HttpReply reply = co_await sendGuarded(std::move(request));
    if (reply.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("The document could not be downloaded (status %1)").arg(reply.status));
    co_return reply.body;
}

Json sendMailBody(const Session &session, const Json &documentId, const MailDraft &mail, const QString &replyTo,
                  const Json &attachmentUrl, DocumentKind kind)
{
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

QCoro::Task<QString> sendDocumentMail(Json document, MailDraft mail, DocumentKind kind)
{
    Json attachment;
    if (kind == DocumentKind::Quotation)
        attachment = co_await quotationAttachment(document);
    else
        attachment = (co_await publicLinks(document)).url;
    const Json body = sendMailBody(Session::current(), json::at(document, "id"), mail, prefs::email.get(), attachment, kind);
    ReplyRules rules;
    rules.refused = QStringLiteral("Error sending email");
    const Json reply = co_await post(QStringLiteral("/crm/sendemail/"), body, rules);
    co_return json::messageText(reply);
}

} // namespace api::invoicing
