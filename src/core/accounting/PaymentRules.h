#pragma once
// The rules of registering a payment and of the payment history panel, apart from the screen:
// which direction an invoice pays in, when an invoice is settled, which journals take payments,
// what an amount may be, and how a history entry is shown.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include "core/Id.h"
#include "core/Json.h"
#include "core/Money.h"

namespace accounting {

// "inbound" for customer invoices and supplier credit notes, "outbound" for supplier bills and
// customer credit notes; "inbound" for any other type.
QString paymentDirectionFor(const QString &invoiceType);

// The invoice's "due_amount" read as a number; missing or unreadable counts as 0.
double dueAmountOf(const Json &invoice);
// An invoice with nothing left to pay: due 0 or less, or missing. A due amount that is not a
// number leaves the invoice open.
bool isSettled(const Json &invoice);
// The due amount as the field and the card start with: its text as sent, "0.00" when absent.
QString dueAmountText(const Json &invoice);

// "SUPP.PAY.<id>" for a supplier, "CUST.PAY.<id>" otherwise.
QString partnerMemo(const QString &partnerType, const Json &partnerId);
// A partner's kind: its "partner_type", or "customer" when it has none.
QString partnerTypeOf(const Json &partner);

// The journals that take payments: "type" bank or cash, in any case, in their order.
QList<Json> paymentJournals(const QList<Json> &journals);

// The amount as typed: above 0 with at most two decimals; nothing otherwise (NaN, infinities,
// text, 0, negative amounts, a third decimal).
std::optional<Money> paymentAmount(const QString &text);

// The messages the form shows; empty when the value is acceptable.
QString journalError(const Id &journal);
QString amountError(const QString &text);
QString memoError(const QString &memo);

// One payment of the history or of the unattached list, as its card shows it.
struct PaymentCard {
    QString title;        // "journalname", else "Payment"
    QString description;  // "journalreference" (history) or "journallabel" (unattached), else "No Description"
    QString date;         // "dd/MM/yyyy"; the text as sent when it is no ISO date
    QString amount;       // two decimals
    bool credit = false;  // the credit is shown (green), else the debit (red)
    bool bank = false;    // "journaltype" bank, in any case
};
PaymentCard paymentCard(const Json &entry, bool history);
// A history entry's journal entry id; nothing when it has no usable one (0 or unreadable), so no
// unreconcile is offered for it.
std::optional<qint64> journalEntryOf(const Json &entry);
// An unattached payment's own id, as the allocation sends it back; nothing for an entry listed
// without a usable one (missing, null, empty, "null" or 0), so no allocation is offered for it.
std::optional<Id> paymentIdOf(const Json &entry);

// What a payment found that way says to the user: "A payment of R 100.00 was registered at 10:02"
// (its amount in the organisation's currency; its time, or "on" its day when the host sent a date
// alone).
// `sent`: the date and time the registration sent, which the entry's time is read against (listed
// as sent, it is told at the time typed).
QString paymentFoundText(const Json &entry, const QString &sent = {});

} // namespace accounting
