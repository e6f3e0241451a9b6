#include "api/accounting/Payments.h"
#include "api/ObjectList.h"
#include "api/WriteCatalog.h"
#include "api/crm/Partners.h"
#include "core/AppError.h"
#include "core/OffThread.h"
#include "core/accounting/PaymentRules.h"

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

QCoro::Task<PaymentHistory> loadHistory(Id partnerId, Id invoiceId)
{
    const HttpReply reply = co_await readList(kRegister, historyBody(Session::current(), partnerId, invoiceId));
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load payments");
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

QString paymentEntryKey(const Json &entry)
{
    if (const QString id = outcome::idField(entry); !id.isEmpty())
        return id;
    const std::optional<qint64> journalEntry = ::accounting::journalEntryOf(entry);
    return journalEntry ? QStringLiteral("journalentry:%1").arg(*journalEntry) : QString();
}

QString allocationKey(const Id &paymentEntryId, const Id &invoiceId)
{
    return QStringLiteral("payment:") + paymentEntryId.text() + QStringLiteral("|invoice:") + invoiceId.text();
}

bool registrationFor(const Json &sent, const Id &invoiceId, const Id &partnerId)
{
    const Id sentInvoice = Id::fromJson(json::at(sent, "invoiceid"));
    if (!invoiceId.isEmpty())
        return sentInvoice == invoiceId;
    return sentInvoice.isEmpty() && Id::fromJson(json::at(sent, "partner_id")) == partnerId;
}

namespace paymentwrites {
QCoro::Task<QString> sendRegistration(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, kRegister, std::move(body));
    const Json answer = acceptedReply(reply, "Failed to register payment");
    co_return messageOr(answer, QStringLiteral("Payment registered successfully"));
}


// The payments a registration may have made: an invoice's, those the history lists attached to
// it (a payment of the partner not attached to it, or another invoice's, is never its outcome); a
// partner's, those it lists unattached.
QCoro::Task<std::vector<Json>> sentHistory(Json sent)
{
    const Id invoice = Id::fromJson(json::at(sent, "invoiceid"));
    const PaymentHistory history = co_await loadHistory(Id::fromJson(json::at(sent, "partner_id")), invoice);
    const QList<Json> &entries = invoice.isEmpty() ? history.unattached : history.attached;
    co_return std::vector<Json>(entries.begin(), entries.end());
}

// The amount and its direction: money in is the entry's credit, money out its debit; the other
// side holds nothing. A colleague's payment of the same amount the other way is not this one.
std::optional<bool> sameAmount(const Json &sent, const Json &entry)
{
    if (!entry.contains("journalcredit") && !entry.contains("journaldebit"))
        return std::nullopt;
    const bool out = json::str(sent, "paymentstate").compare(QLatin1String("outbound"), Qt::CaseInsensitive) == 0;
    const Json &side = json::at(entry, out ? "journaldebit" : "journalcredit");
    const Money other = Money::fromJson(json::at(entry, out ? "journalcredit" : "journaldebit"));
    return !other.isPositive() && outcome::sameValue(json::at(sent, "paymentamount"), side, outcome::As::Amount);
}

// The memo is the history's reference, or the label of a payment not attached to an invoice.
std::optional<bool> sameMemo(const Json &sent, const Json &entry)
{
    const Json &memo = json::at(sent, "paymentmemo");
    std::optional<bool> same;
    for (const char *key : {"journalreference", "journallabel"})
        if (const Json &listed = json::at(entry, key); !listed.is_null()) {
            if (outcome::sameValue(memo, listed, outcome::As::Text))
                return true;
            same = false;
        }
    return same;
}

QString entryText(const Json &entry)
{
    const ::accounting::PaymentCard card = ::accounting::paymentCard(entry, !json::at(entry, "journalreference").is_null());
    return QStringLiteral("%1, %2, %3, %4").arg(card.date, card.title, card.description, card.amount);
}

// The payment allocated is attached once the history lists it attached: by its "id" when the
// attached entry has one, else by its journal entry (the history lists attached payments by
// "journalentry"). Still offered among the unattached, it was not allocated. Anything else (gone
// from the unattached list and not recognised among the attached) is not known: an entry
// without an "id" never makes an allocation "not done".
QCoro::Task<bool> attachedIn(Json sent, std::optional<qint64> journalEntry)
{
    const PaymentHistory history = co_await loadHistory(Id::fromJson(json::at(sent, "partner_id")), Id::fromJson(json::at(sent, "invoiceid")));
    const QString id = json::text(json::at(sent, "paymentjournalid"));
    const auto isIt = [&](const Json &entry) {
        if (const QString listed = json::textOrEmpty(json::at(entry, "id")); !listed.isEmpty() && listed == id)
            return true;
        return journalEntry && ::accounting::journalEntryOf(entry) == journalEntry;
    };
    for (const Json &entry : history.attached)
        if (isIt(entry))
            co_return true;
    for (const Json &entry : history.unattached)
        if (isIt(entry))
            co_return false;
    throw AppError(QStringLiteral("The payment is listed neither attached nor available"));
}

QCoro::Task<bool> detachedInHistory(Json sent, Id partnerId, Id invoiceId)
{
    const PaymentHistory history = co_await loadHistory(partnerId, invoiceId);
    const std::optional<qint64> entry = ::accounting::journalEntryOf(sent);
    for (const Json &listed : history.attached)
        if (::accounting::journalEntryOf(listed) == entry)
            co_return false;
    co_return true;
}

QCoro::Task<bool> detachedInPayments(Json sent, QString paymentType)
{
    const PaymentList list = co_await loadPayments(QString(), paymentType);
    const std::optional<qint64> entry = ::accounting::journalEntryOf(sent);
    for (const Json &row : list.entries)
        if (const JournalEntry payment = JournalEntry::fromJson(row); entry && payment.id == *entry)
            co_return !payment.hasAttachedInvoice();
    co_return false;
}
} // namespace paymentwrites

api::Write<QString> registrationWrite(NewPayment payment, QString journalName)
{
    api::Look look;
    // The history lists a payment by its journal's name, its date, its memo and its amount on the
    // side of its direction.
    look.content.leave({"org_id", "userid"}, outcome::reason::session);
    look.content.leave({"pay_invoice", "pay_partner"}, outcome::reason::verb);
    look.content.leave({"paytradeaccount"}, "always null: the history lists no trade account of a payment");
    look.content.leave({"invoiceid", "partner_id"},
                       "the invoice and partner whose payment history the look reads: an invoice's payment among those attached to it");
    look.content.leave({"journalid"}, "the host lists the journal by its name: compared as \"journalname\"");
    look.content.leave({"paymentamount", "paymentstate"}, "compared by the check below: the amount on the side of its direction");
    // The date field holds a time of day: a colleague's payment of the same day is another payment.
    look.content.kind({"paymentdatetime"}, outcome::As::Moment).alsoAs("paymentdatetime", {"journaldate"});
    look.content.alsoAs("paymentmemo", {"journalreference", "journallabel"});
    look.content.checks = {paymentwrites::sameAmount};
    if (!journalName.isEmpty())
        look.also["journalname"] = journalName.toStdString();
    look.idOf = paymentEntryKey;
    look.list = paymentwrites::sentHistory;
    const QString sentAt = payment.dateTime.trimmed();
    const auto found = [sentAt](const Json &entry) { return ::accounting::paymentFoundText(entry, sentAt); };
    api::Write<QString> write(api::declared::registerPayment, QString(),
                              registrationBody(Session::current(), payment), paymentwrites::sendRegistration, std::move(look), found);
    write.describedBy(paymentwrites::entryText, found);
    return write;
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

namespace paymentwrites {
QCoro::Task<api::Nothing> sendAllocation(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, kRegister, std::move(body));
    acceptedReply(reply, "Failed to register payment");
    co_return api::Nothing{};
}
} // namespace paymentwrites

api::Write<api::Nothing> allocationWrite(Id invoiceId, Id journalId, Id paymentEntryId, QString direction, Id partnerId,
                                         std::optional<qint64> journalEntry)
{
    Json body = allocationBody(Session::current(), invoiceId, journalId, paymentEntryId, direction);
    api::Look look;
    // The payment's journal entry is kept with the write: a history that lists its entries without
    // "id" shows the payment by it, also when the screen is opened again after a restart.
    if (journalEntry)
        look.also["journalentry"] = *journalEntry;
    look.done = [partnerId](Json sent) {
        sent["partner_id"] = partnerId.toJsonOrEmpty();
        const std::optional<qint64> entry = ::accounting::journalEntryOf(sent);
        return paymentwrites::attachedIn(std::move(sent), entry);
    };
    return api::Write<api::Nothing>(api::declared::allocatePayment, allocationKey(paymentEntryId, invoiceId), std::move(body),
                                    paymentwrites::sendAllocation, std::move(look), [](const Json &) { return api::Nothing{}; });
}

Json unreconcileBody(const Session &session, qint64 journalEntry)
{
    Json body = sessionBody(session);
    body["unreconcile"] = true;
    body["journalentry"] = journalEntry;
    return body;
}

namespace paymentwrites {
QCoro::Task<QString> sendUnreconcile(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, kRegister, std::move(body));
    const Json answer = acceptedReply(reply, "Failed to unreconcile payment");
    co_return messageOr(answer, QStringLiteral("Payment unreconciled successfully"));
}

api::Write<QString> unreconcileWith(qint64 journalEntry, api::Look look)
{
    return api::Write<QString>(api::declared::unreconcilePayment, QStringLiteral("journalentry:%1").arg(journalEntry),
                               unreconcileBody(Session::current(), journalEntry), sendUnreconcile, std::move(look),
                               [](const Json &) { return QStringLiteral("Payment unreconciled successfully"); });
}
} // namespace paymentwrites

api::Write<QString> unreconcileWrite(qint64 journalEntry, Id partnerId, Id invoiceId)
{
    api::Look look;
    look.done = [partnerId, invoiceId](Json sent) { return paymentwrites::detachedInHistory(std::move(sent), partnerId, invoiceId); };
    return paymentwrites::unreconcileWith(journalEntry, std::move(look));
}

api::Write<QString> unreconcileListedWrite(qint64 journalEntry, QString paymentType)
{
    api::Look look;
    look.done = [paymentType](Json sent) { return paymentwrites::detachedInPayments(std::move(sent), paymentType); };
    return paymentwrites::unreconcileWith(journalEntry, std::move(look));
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

ListRecords paymentEntries()
{
    return ListRecords("entries", [](const Json &entry) {
        try {
            JournalEntry::fromJson(entry);
            return true;
        } catch (const AppError &) {
            return false;
        }
    });
}

PaymentList readPaymentList(Json reply, const ListRecords &entries)
{
    // A reply without its list of payments is none: null no less than missing.
    const auto found = reply.is_object() ? reply.find("entries") : reply.end();
    if (found == reply.end() || found->is_null())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    RecordRows taken = entries.take(reply);
    offthread::release(std::move(reply));
    return PaymentList{std::move(taken.rows), taken.unreadable};
}

QCoro::Task<PaymentList> loadPayments(QString searchText, QString paymentType)
{
    const QString userId = co_await api::crm::userIdOrUsername();
    const Json body = paymentListBody(Session::current(), userId, searchText, paymentType);
    const ListRecords entries = paymentEntries();
    const HttpReply reply = co_await readList(QStringLiteral("/accounting/journals/entries"), body,
                                              Limits{49000ms, Http::defaultOverallTimeout}, entries);
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load payments");
    rules.objectRequired = true;
    PaymentList list = readPaymentList(readReply(reply, rules), entries);
    co_return list;
}

} // namespace api::accounting
