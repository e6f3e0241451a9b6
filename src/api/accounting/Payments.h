#pragma once
// "/accounting/registerpayment" (history, registration, allocation, unreconcile) and the payments
// list of "/accounting/journals/entries". The history and the list are reads and repeatable; the
// registration, the allocation and the unreconcile move money: each is a value (api/Writes.h)
// only the write routine sends, once, whose outcome is looked for in the history when its answer
// never comes, and kept across restarts while it is not known.
#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/ObjectList.h"
#include "api/Writes.h"
#include "core/Id.h"
#include "core/Money.h"
#include "core/list/Rows.h"
#include "models/JournalEntry.h"

namespace api::accounting {

// "get_history" for a partner and an invoice (either may be no id: sent as "").
struct PaymentHistory {
    QList<Json> unattached;  // "unattachedpayments"
    QList<Json> attached;    // "attachedpayments"
};
Json historyBody(const Session &session, const Id &partnerId, const Id &invoiceId);
// A refusal fails as Refused with the reply's "message", or "Failed to load payments" (never an
// empty history); not JSON fails as NotJson.
QCoro::Task<PaymentHistory> loadHistory(Id partnerId, Id invoiceId);
// How a history entry is known: its "id", or its "journalentry" when it has none.
QString paymentEntryKey(const Json &entry);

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
// reply's "message", or "Failed to register payment". Without an answer: a payment in the
// partner's (and invoice's) history that was not listed before it went out, with the amount,
// memo, day and journal (`journalName`, as the history names it) sent; found, the answer is
// what the history shows of it ("A payment of R 100.00 was registered at 10:02"). A new payment is
// its form's own: kept under the form's draft, never under its invoice or partner, so that a second
// form registers a payment of its own while the first is not known.
api::Write<QString> registrationWrite(NewPayment payment, QString journalName = {});
// Whether a registration left unresolved (what it sent) is one for this invoice, or for a payment
// of this partner not attached to an invoice: the payment screen opened for them takes it up.
bool registrationFor(const Json &sent, const Id &invoiceId, const Id &partnerId);

// What an allocation is kept under until its outcome is known: the payment and the invoice it is
// attached to (the same payment offered on another invoice's screen is another write).
QString allocationKey(const Id &paymentEntryId, const Id &invoiceId);

// Attaches an unallocated payment ("paymentjournalid", the entry's "id") to an invoice.
Json allocationBody(const Session &session, const Id &invoiceId, const Id &journalId, const Id &paymentEntryId,
                    const QString &direction);
// A refusal fails as Refused with the reply's "message", or "Failed to register payment". Without
// an answer, the history of the partner and the invoice read again: done when it lists the payment
// attached (by its "id", or by its journal entry, `journalEntry`, when the attached entries have
// no "id"), not done when it still lists it among the unattached, otherwise not known.
api::Write<api::Nothing> allocationWrite(Id invoiceId, Id journalId, Id paymentEntryId, QString direction, Id partnerId,
                                         std::optional<qint64> journalEntry = std::nullopt);

// Detaches the payment of a journal entry from its invoices ("journalentry" goes as an integer).
Json unreconcileBody(const Session &session, qint64 journalEntry);
// The reply's "message", or "Payment unreconciled successfully"; a refusal fails as Refused with
// the reply's "message", or "Failed to unreconcile payment". Without an answer, the payment read
// again no longer attached: in the history of the partner and the invoice, or (from the payments
// list) among the payments of that type.
api::Write<QString> unreconcileWrite(qint64 journalEntry, Id partnerId, Id invoiceId);
api::Write<QString> unreconcileListedWrite(qint64 journalEntry, QString paymentType);

// The organisation's payments of one kind ("customer" or "supplier"). "userid" falls back to the
// signed-in user's name. A refusal, a reply that is not an object or one without "entries" fails;
// entries that cannot be read are left out and counted, so the page can say so.
struct PaymentList {
    list::Rows entries;  // each reads as a JournalEntry
    int unreadable = 0;
};
Json paymentListBody(const Session &session, const QString &userId, const QString &searchText, const QString &paymentType);
QCoro::Task<PaymentList> loadPayments(QString searchText, QString paymentType);
// The list of a reply's payments: "entries", whose records are those that read as a JournalEntry.
ListRecords paymentEntries();
// The reply's "entries" taken as the payments (the part of loadPayments that needs no host): those
// `entries` read as the reply was decoded, when it read them. What is left of the reply is handed
// to another thread to be freed.
PaymentList readPaymentList(Json reply, const ListRecords &entries = paymentEntries());

} // namespace api::accounting
