#include "api/invoicing/DocumentCopies.h"
#include "api/crm/PartnerActivity.h"
#include "core/Http.h"
#include "core/Id.h"
#include "core/invoicing/InvoiceListRules.h"
#include "core/sales/QuotationListRules.h"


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

// Lists the partner's documents again after the write went unanswered and fails with what is new.
QCoro::Task<void> lookForCopy(std::optional<std::vector<Json>> before, Json partnerId, CopyOf copy, bool quotations)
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
    throw CopyNotAnswered(documentsSince(*before, *now, copy, quotations), true);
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
// Lists the partner's documents, sends the write, and without its answer looks for the copy.
template <typename Reply>
QCoro::Task<Reply> postCopy(QCoro::Task<Reply> (*write)(Json, QString), Json body, QString refusedText, CopyOf copy,
                            bool quotations)
{
    const Json partnerId = json::at(body, "partner");
    const std::optional<std::vector<Json>> before = co_await documentsBefore(partnerId, quotations);
    std::optional<Reply> reply;
    std::exception_ptr failure;
    try {
        reply = co_await write(std::move(body), refusedText);
    } catch (...) {
        failure = std::current_exception();
    }
    if (reply)
        co_return std::move(*reply);
    if (!isNoAnswer(failure))
        std::rethrow_exception(failure);
    co_await lookForCopy(before, partnerId, copy, quotations);
    throw CopyNotAnswered(std::vector<Json>(), false);  // not reached: the look always fails
}
} // namespace

QCoro::Task<::invoicing::InvoiceRecord> saveInvoiceLookedFor(Json body)
{
    const QString id = json::textOrEmpty(json::at(body, "id"));
    if (!id.isEmpty())
        co_return co_await saveInvoice(std::move(body));
    const Json partnerId = json::at(body, "partner");
    const QString number = json::str(body, "invoicenumber");
    const std::optional<std::vector<Json>> before = co_await documentsBefore(partnerId, false);
    std::optional<::invoicing::InvoiceRecord> saved;
    std::exception_ptr failure;
    try {
        saved = co_await saveInvoice(std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (saved)
        co_return std::move(*saved);
    if (!isNoAnswer(failure))
        std::rethrow_exception(failure);
    std::optional<std::vector<Json>> now;
    if (before) {
        try {
            now = co_await partnerDocuments(partnerId, false);
        } catch (const std::exception &) {
            // Still unknown.
        }
    }
    if (!now)
        throw CopyNotAnswered(std::vector<Json>(), false);
    std::vector<Json> found;
    for (const Json &row : documentsSince(*before, *now, CopyOf::Refund, false))
        if (json::str(row, "invoicenumber") == number)
            found.push_back(row);
    throw CopyNotAnswered(std::move(found), true);
}

QCoro::Task<ActionReply> postInvoiceCopy(Json body, QString refusedText, CopyOf copy)
{
    return postCopy<ActionReply>(&postAction, std::move(body), std::move(refusedText), copy, false);
}

QCoro::Task<api::sales::ActionReply> postQuotationCopy(Json body, QString refusedText)
{
    return postCopy<api::sales::ActionReply>(&api::sales::postAction, std::move(body), std::move(refusedText), CopyOf::Duplicate, true);
}

} // namespace api::invoicing
