#include "api/accounting/Payments.h"
#include "api/ObjectList.h"
#include "api/crm/Partners.h"
#include "core/AppError.h"
#include "core/OffThread.h"

#include <chrono>

using namespace std::chrono_literals;

namespace api::accounting {

namespace {
const QString kRegister = QStringLiteral("/accounting/registerpayment");

Json sessionBody(const Session &session)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    return body;
}

// A 200 reply's body; any other status fails with the reply's "message" or the fallback.
Json acceptedReply(const HttpReply &reply, const char *fallback)
{
    ReplyRules rules;
    rules.refused = QString::fromLatin1(fallback);
    return readReply(reply, rules);
}
} // namespace

Json historyBody(const Session &session, const Id &partnerId, const Id &invoiceId)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["get_history"] = true;
    body["partner_id"] = partnerId.toJsonOrEmpty();
    body["invoiceid"] = invoiceId.toJsonOrEmpty();
    return body;
}

QCoro::Task<std::optional<PaymentHistory>> loadHistory(Id partnerId, Id invoiceId)
{
    const HttpReply reply = co_await readList(kRegister, historyBody(Session::current(), partnerId, invoiceId));
    if (reply.status != 200)
        co_return std::nullopt;
    ReplyRules rules;
    rules.objectRequired = true;
    const Json body = readReply(reply, rules);
    PaymentHistory history;
    history.unattached = objectList(body, "unattachedpayments");
    history.attached = objectList(body, "attachedpayments");
    co_return history;
}

Json registrationBody(const Session &session, const NewPayment &p)
{
    Json body = sessionBody(session);
    const bool forInvoice = !p.invoiceId.isEmpty();
    body["pay_invoice"] = forInvoice;
    body["pay_partner"] = !forInvoice;
    body["invoiceid"] = p.invoiceId.toJsonOrEmpty();
    body["journalid"] = p.journalId.toJson();
    body["paymentamount"] = p.amount.toJson();
    body["paymentstate"] = p.direction.toStdString();
    body["partner_id"] = p.partnerId.toJsonOrEmpty();
    body["paymentmemo"] = p.memo.trimmed().toStdString();
    body["paymentdatetime"] = p.dateTime.trimmed().toStdString();
    body["paytradeaccount"] = nullptr;
    return body;
}

QCoro::Task<QString> registerPayment(NewPayment payment)
{
    const HttpReply reply = co_await postOnce(kRegister, registrationBody(Session::current(), payment));
    const Json body = acceptedReply(reply, "Failed to register payment");
    co_return messageOr(body, QStringLiteral("Payment registered successfully"));
}

Json allocationBody(const Session &session, const Id &invoiceId, const Id &journalId, const Id &paymentEntryId,
                    const QString &direction)
{
    Json body = sessionBody(session);
    body["allocate_payment"] = true;
    body["invoiceid"] = invoiceId.toJsonOrEmpty();
    body["journalid"] = journalId.toJson();
    body["paymentjournalid"] = paymentEntryId.toJson();
    body["paymentstate"] = (direction.isEmpty() ? QStringLiteral("inbound") : direction).toStdString();
    return body;
}

QCoro::Task<void> allocatePayment(Id invoiceId, Id journalId, Id paymentEntryId, QString direction)
{
    const HttpReply reply = co_await postOnce(
        kRegister, allocationBody(Session::current(), invoiceId, journalId, paymentEntryId, direction));
    acceptedReply(reply, "Failed to register payment");
}

Json unreconcileBody(const Session &session, qint64 journalEntry)
{
    Json body = sessionBody(session);
    body["unreconcile"] = true;
    body["journalentry"] = journalEntry;
    return body;
}

QCoro::Task<QString> unreconcilePayment(qint64 journalEntry)
{
    const HttpReply reply = co_await postOnce(kRegister, unreconcileBody(Session::current(), journalEntry));
    const Json body = acceptedReply(reply, "Failed to unreconcile payment");
    co_return messageOr(body, QStringLiteral("Payment unreconciled successfully"));
}

Json paymentListBody(const Session &session, const QString &userId, const QString &searchText, const QString &paymentType)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["search_key"] = searchText.trimmed().toStdString();
    body["userid"] = userId.toStdString();
    body["paymenttype"] = paymentType.toStdString();
    return body;
}

PaymentList readPaymentList(const Json &reply)
{
    const Json &entries = json::at(reply, "entries");
    if (!entries.is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    PaymentList list;
    list.entries.reserve(qsizetype(entries.size()));
    for (const Json &entry : entries) {
        try {
            if (!entry.is_object())
                throw AppError(QStringLiteral("Invalid journal entry format"));
            list.entries << JournalEntry::fromJson(entry);
        } catch (const AppError &) {
            ++list.unreadable;
        }
    }
    return list;
}

QCoro::Task<PaymentList> loadPayments(QString searchText, QString paymentType)
{
    const QString userId = co_await api::crm::userIdOrUsername();
    const Json body = paymentListBody(Session::current(), userId, searchText, paymentType);
    const HttpReply reply = co_await readList(QStringLiteral("/accounting/journals/entries"), body,
                                              Limits{49000ms, Http::defaultOverallTimeout});
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load payments");
    rules.objectRequired = true;
    Json decoded = readReply(reply, rules);
    PaymentList list = readPaymentList(decoded);
    // Read into records, the reply is of no more use; the page shows them while it is freed.
    offthread::release(std::move(decoded));
    co_return list;
}

} // namespace api::accounting
