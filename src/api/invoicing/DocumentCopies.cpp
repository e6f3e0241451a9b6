#include "api/invoicing/DocumentCopies.h"
#include "api/crm/PartnerActivity.h"
#include "core/Http.h"
#include "core/Id.h"
#include "core/invoicing/InvoiceListRules.h"
#include "core/sales/QuotationListRules.h"
#include "api/sales/QuotationEditor.h"

#include <functional>

namespace api::invoicing {

namespace {
std::optional<QString> partnerText(const Json &partnerId)
{
    return partnerId.is_null() ? std::nullopt : std::optional<QString>(json::text(partnerId));
}

QCoro::Task<std::vector<Json>> partnerDocuments(Json partnerId, bool quotations)
{
    if (quotations)
        co_return co_await ::crm::fetchPartnerQuotations(partnerText(partnerId));
    co_return co_await ::crm::fetchPartnerInvoices(partnerText(partnerId));
}

// The partner's documents before the write goes out; nothing when they cannot be read (the write
// still goes: a refund is not held up by the list, but its outcome then cannot be looked for).
QCoro::Task<std::optional<std::vector<Json>>> documentsBefore(Json partnerId, bool quotations)
{
    std::optional<std::vector<Json>> listed;
    try {
        listed = co_await partnerDocuments(partnerId, quotations);
    } catch (const std::exception &) {
        // Left unknown: the write goes without it.
    }
    co_return listed;
}

// Lists the partner's documents again after the write went unanswered and fails with what is new
// and kept by the write's own content.
QCoro::Task<void> lookForCopy(std::optional<std::vector<Json>> before, Json partnerId, CopyOf copy, bool quotations,
                              std::function<bool(const Json &)> keep)
{
    if (!before)
        throw CopyNotAnswered(std::vector<Json>(), false);
    std::optional<std::vector<Json>> now;
    try {
        now = co_await partnerDocuments(partnerId, quotations);
    } catch (const std::exception &) {
        // Still unknown: the user is told to check, as for any write without an answer.
    }
    if (!now)
        throw CopyNotAnswered(std::vector<Json>(), false);
    std::vector<Json> found;
    for (const Json &row : documentsSince(*before, *now, copy, quotations))
        if (!keep || keep(row))
            found.push_back(row);
    throw CopyNotAnswered(std::move(found), true);
}
} // namespace

CopyNotAnswered::CopyNotAnswered(std::vector<Json> found, bool looked)
    : ApiError(Failure::NoAnswer, NoAnswerError::text()), m_found(std::move(found)), m_looked(looked)
{
}

std::vector<Json> documentsSince(const std::vector<Json> &before, const std::vector<Json> &now, CopyOf copy, bool quotations)
{
    std::vector<Json> found;
    for (const Json &row : recordsNotIn(QList<Json>(before.begin(), before.end()), QList<Json>(now.begin(), now.end()))) {
        const QString status = quotations ? ::sales::QuotationRecord::statusOf(row) : ::invoicing::rowStatus(row);
        if (copy == CopyOf::Duplicate && status.toLower() != QLatin1String("draft"))
            continue;
        found.push_back(row);
    }
    return found;
}

namespace {
// Lists the partner's documents, sends the write, and without its answer looks for the document
// it made.
template <typename Reply>
QCoro::Task<Reply> postCopy(std::function<QCoro::Task<Reply>(Json)> write, Json body, CopyOf copy, bool quotations,
                            std::function<bool(const Json &)> keep = {})
{
    const Json partnerId = json::at(body, "partner");
    const std::optional<std::vector<Json>> before = co_await documentsBefore(partnerId, quotations);
    std::optional<Reply> reply;
    std::exception_ptr failure;
    try {
        reply = co_await write(std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (reply)
        co_return std::move(*reply);
    if (!isNoAnswer(failure))
        std::rethrow_exception(failure);
    co_await lookForCopy(before, partnerId, copy, quotations, std::move(keep));
    throw CopyNotAnswered(std::vector<Json>(), false);  // not reached: the look always fails
}
} // namespace

QCoro::Task<::invoicing::InvoiceRecord> saveInvoiceLookedFor(Json body)
{
    if (!json::textOrEmpty(json::at(body, "id")).isEmpty())
        return saveInvoice(std::move(body));
    const QString number = json::str(body, "invoicenumber");
    // Like a refund, the invoice saved may be listed in any status; it is told by its number.
    return postCopy<::invoicing::InvoiceRecord>([](Json sent) { return saveInvoice(std::move(sent)); }, std::move(body),
                                                CopyOf::Refund, false,
                                                [number](const Json &row) { return json::str(row, "invoicenumber") == number; });
}

QCoro::Task<Json> saveQuotationLookedFor(Json body)
{
    if (!json::textOrEmpty(json::at(body, "id")).isEmpty())
        return api::sales::saveQuotation(std::move(body));
    const QString number = json::str(body, "quotenumber");
    return postCopy<Json>([](Json sent) { return api::sales::saveQuotation(std::move(sent)); }, std::move(body), CopyOf::Refund,
                          true, [number](const Json &row) { return number.isEmpty() || json::str(row, "quotenumber") == number; });
}

RemovalNotAnswered::RemovalNotAnswered(bool gone, bool looked)
    : ApiError(Failure::NoAnswer, NoAnswerError::text()), m_gone(gone), m_looked(looked)
{
}

namespace {
// Sends the deletion; without its answer looks whether the partner still lists the document.
template <typename Reply>
QCoro::Task<Reply> removeLookedFor(std::function<QCoro::Task<Reply>()> write, Id id, Json partnerId)
{
    std::optional<Reply> reply;
    std::exception_ptr failure;
    try {
        reply = co_await write();
    } catch (...) {
        failure = std::current_exception();
    }
    if (reply)
        co_return std::move(*reply);
    if (!isNoAnswer(failure))
        std::rethrow_exception(failure);
    std::optional<std::vector<Json>> now;
    try {
        now = co_await partnerDocuments(partnerId, false);
    } catch (const std::exception &) {
        // Still unknown: the user is told to check.
    }
    if (!now)
        throw RemovalNotAnswered(false, false);
    throw RemovalNotAnswered(!recordWithId(QList<Json>(now->begin(), now->end()), id), true);
}
} // namespace

QCoro::Task<ActionReply> postInvoiceRemoval(Json body, QString refusedText, Json partnerId)
{
    const Id id = Id::fromJson(json::at(body, "id"));
    return removeLookedFor<ActionReply>([body = std::move(body), refusedText] { return postAction(body, refusedText); }, id,
                                        std::move(partnerId));
}

QCoro::Task<QString> deleteInvoiceLookedFor(Id id, Json partnerId)
{
    return removeLookedFor<QString>([id] { return deleteInvoice(id); }, id, std::move(partnerId));
}

QCoro::Task<ActionReply> postInvoiceCopy(Json body, QString refusedText, CopyOf copy)
{
    return postCopy<ActionReply>([refusedText](Json sent) { return postAction(std::move(sent), refusedText); }, std::move(body), copy,
                                 false);
}

QCoro::Task<api::sales::ActionReply> postQuotationCopy(Json body, QString refusedText)
{
    return postCopy<api::sales::ActionReply>(
        [refusedText](Json sent) { return api::sales::postAction(std::move(sent), refusedText); }, std::move(body), CopyOf::Duplicate,
        true);
}

} // namespace api::invoicing
