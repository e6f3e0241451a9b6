#pragma once
// "/accounting/registerpayment" (history, registration, allocation, unreconcile) and the payments
// list of "/accounting/journals/entries". The history and the list are reads and repeatable; the
// registration, the allocation and the unreconcile move money and are sent once: a dropped
// connection fails as NoAnswer, and the screen reads the history again before offering a retry.
#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "core/Id.h"
#include "core/Money.h"
#include "models/JournalEntry.h"

namespace api::accounting {

// "get_history" for a partner and an invoice (either may be no id: sent as "").
struct PaymentHistory {
    QList<Json> unattached;  // "unattachedpayments"
    QList<Json> attached;    // "attachedpayments"
};
Json historyBody(const Session &session, const Id &partnerId, const Id &invoiceId);
// Nothing when the host refuses (the screen keeps what it shows); not JSON fails as NotJson.
QCoro::Task<std::optional<PaymentHistory>> loadHistory(Id partnerId, Id invoiceId);

// One payment, for an invoice or for a partner alone.
struct NewPayment {
    Id invoiceId;          // no id: a payment for the partner alone
    Id journalId;
    Money amount;
    QString direction;     // "inbound" or "outbound"
    Id partnerId;
    QString memo;          // sent trimmed
    QString dateTime;      // "yyyy-MM-dd HH:mm", sent trimmed
};
Json registrationBody(const Session &session, const NewPayment &payment);
// The reply's "message", or "Payment registered successfully". A refusal fails as Refused with the
// reply's "message", or "Failed to register payment".
QCoro::Task<QString> registerPayment(NewPayment payment);

// Attaches an unallocated payment ("paymentjournalid", the entry's "id") to an invoice.
Json allocationBody(const Session &session, const Id &invoiceId, const Id &journalId, const Id &paymentEntryId,
                    const QString &direction);
// A refusal fails as Refused with the reply's "message", or "Failed to register payment".
QCoro::Task<void> allocatePayment(Id invoiceId, Id journalId, Id paymentEntryId, QString direction);

// Detaches the payment of a journal entry from its invoices ("journalentry" goes as an integer).
Json unreconcileBody(const Session &session, qint64 journalEntry);
// The reply's "message", or "Payment unreconciled successfully"; a refusal fails as Refused with
// the reply's "message", or "Failed to unreconcile payment".
QCoro::Task<QString> unreconcilePayment(qint64 journalEntry);

// The organisation's payments of one kind ("customer" or "supplier"). "userid" falls back to the
// signed-in user's name. A refusal, a reply that is not an object or one without "entries" fails;
// entries that cannot be read are left out and counted, so the page can say so.
struct PaymentList {
    QList<JournalEntry> entries;
    int unreadable = 0;
};
Json paymentListBody(const Session &session, const QString &userId, const QString &searchText, const QString &paymentType);
QCoro::Task<PaymentList> loadPayments(QString searchText, QString paymentType);
// The reply's "entries" read into records (the part of loadPayments that needs no host).
PaymentList readPaymentList(const Json &reply);

} // namespace api::accounting
