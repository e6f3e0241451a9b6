#pragma once
// What a bank transaction is matched with before it is validated: invoice lines (signed by the
// kind of invoice) and counterpart postings to accounts with an optional tax, the partner, and
// how much of the transaction is still unallocated. Amounts are Money; the body of the
// validation is built here so the page only shows and sends it.
#include <QList>
#include <QString>
#include <optional>
#include "core/Json.h"
#include "core/Money.h"

namespace accounting {

struct InvoiceMatch {
    Json invoice;        // as the detail or the invoice search gave it
    Money amount;        // signed: what the invoice adds to the allocated total
    Money tax;           // the invoice's tax, with the same sign as the amount
    QString column;      // "Debit" or "Credit"
};

struct CounterpartMatch {
    QString journalId;
    QString journalName;  // "Unknown Journal" when the account is not among the entries
    QString taxId;        // "" without a tax
    QString memo;
    Money amount;         // the magnitude
    QString column;       // "Debit" for 0 or more, else "Credit"
    Money tax;            // signed like the column
    Money signedAmount() const { return column == u"Credit" ? -amount : amount; }
};

class Reconciliation {
public:
    // The transaction's amount as the detail gives it (unreadable or missing: 0).
    explicit Reconciliation(Money transactionAmount = Money()) : m_amount(transactionAmount) {}

    Money transactionAmount() const { return m_amount; }
    Money allocated() const;
    Money taxTotal() const;
    Money remaining() const { return m_amount - allocated(); }

    const QList<InvoiceMatch> &invoices() const { return m_invoices; }
    const QList<CounterpartMatch> &counterparts() const { return m_counterparts; }
    const std::optional<Json> &partner() const { return m_partner; }

    // The line an invoice makes, by its type: invoices out and credits in are debits, the others
    // credits; an unknown type keeps the total's sign as a debit.
    static InvoiceMatch matchInvoice(const Json &invoice);
    // False (nothing added) when the invoice is already listed.
    bool addInvoice(const Json &invoice);
    // The account and tax are looked up among the entries by "id" as text.
    void addCounterpart(const QString &journalId, const QString &taxId, Money amount, const QString &memo,
                        const QList<Json> &accounts, const QList<Json> &taxes);
    void removeInvoice(int index);
    void removeCounterpart(int index);
    // A new partner (or none): the invoice lines go, the counterparts stay.
    void setPartner(std::optional<Json> partner);

    // Why the reconciliation cannot be sent yet, as a translation key; nothing when it can:
    // unbalanced by more than a cent without a partner, invoices without a partner, or nothing
    // at all.
    std::optional<QString> refusal() const;
    // "org_id", "userid", "action", "transaction_id", "partner", "transactions", "counterparts".
    Json validationBody(const std::string &orgId, const std::string &userId, const Json &transactionId) const;

private:
    Money m_amount;
    QList<InvoiceMatch> m_invoices;
    QList<CounterpartMatch> m_counterparts;
    std::optional<Json> m_partner;
};

} // namespace accounting
