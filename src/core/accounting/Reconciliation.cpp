/*
 * Balances one transaction against two lists, invoice lines and counterpart lines, and turns the
 * result into a request body. Lines enter through addInvoice and addCounterpart, which fix their
 * column and signs, so the totals are plain sums worked out afresh on each call. The partner ties
 * into the invoice list: setPartner empties it, so a partner has to be set before its invoices are
 * added. validationBody does not consult refusal, so the caller asks that first.
 */
#include "core/accounting/Reconciliation.h"
#include "core/Decimal.h"

namespace accounting {

namespace {
Money magnitude(Money m) { return m.isNegative() ? -m : m; }

// The result points into the caller's list, so it holds only while that list is alive and
// unchanged. With duplicate ids the first entry wins.
const Json *entryWithId(const QList<Json> &entries, const QString &id)
{
    for (const Json &entry : entries)
        if (json::str(entry, "id") == id)
            return &entry;
    return nullptr;
}
} // namespace

Money Reconciliation::allocated() const
{
    Money sum;
    for (const InvoiceMatch &line : m_invoices)
        sum += line.amount;
    // Counterparts store a magnitude, so the sign has to come back from the column here; invoice
    // amounts already carry theirs.
    for (const CounterpartMatch &line : m_counterparts)
        sum += line.signedAmount();
    return sum;
}

Money Reconciliation::taxTotal() const
{
    Money sum;
    for (const InvoiceMatch &line : m_invoices)
        sum += line.tax;
    for (const CounterpartMatch &line : m_counterparts)
        sum += line.tax;
    return sum;
}

InvoiceMatch Reconciliation::matchInvoice(const Json &invoice)
{
    const Money total = Money::fromJson(json::at(invoice, "invoicetotal"));
    const Money tax = Money::fromJson(json::at(invoice, "tax_amount"));
    const QString type = json::str(invoice, "invoicetype");
    InvoiceMatch line{invoice, total, tax, QStringLiteral("Debit")};
    // The sign stored in the total is dropped for known types: a creditout of 50.00 or of -50.00
    // both give -50.00 in Credit.
    if (type == u"invoiceout" || type == u"creditin") {
        line.amount = magnitude(total);
    } else if (type == u"creditout" || type == u"invoicein") {
        line.amount = -magnitude(total);
        line.column = QStringLiteral("Credit");
    }
    // The tax goes the way its invoice goes: a credit's tax is never sent as a debit.
    line.tax = line.amount.isNegative() ? -magnitude(tax) : magnitude(tax);
    return line;
}

bool Reconciliation::addInvoice(const Json &invoice)
{
    const QString id = json::str(invoice, "id");
    // Ids are compared as text, so 7 and "7" count as the same invoice.
    for (const InvoiceMatch &line : m_invoices)
        if (json::str(line.invoice, "id") == id)
            return false;
    m_invoices << matchInvoice(invoice);
    return true;
}

void Reconciliation::addCounterpart(const QString &journalId, const QString &taxId, Money amount, const QString &memo,
                                    const QList<Json> &accounts, const QList<Json> &taxes)
{
    CounterpartMatch line;
    line.journalId = journalId;
    const Json *account = entryWithId(accounts, journalId);
    line.journalName = account ? json::str(*account, "name") : QStringLiteral("Unknown Journal");
    line.taxId = taxId;
    line.memo = memo;
    line.amount = magnitude(amount);
    line.column = amount.isNegative() ? QStringLiteral("Credit") : QStringLiteral("Debit");
    // A tax id not found among the entries gives zero tax, yet the id stays on the line and is
    // sent.
    const Json *tax = taxId.isEmpty() ? nullptr : entryWithId(taxes, taxId);
    // The tax is taken from the magnitude and signed afterwards: -50.00 with a 10 percent tax is
    // stored as 50.00, Credit, tax -5.00.
    const Money taxAmount = tax ? line.amount.percentage(Decimal::fromJson(json::at(*tax, "amount"))) : Money();
    line.tax = line.column == u"Credit" ? -taxAmount : taxAmount;
    m_counterparts << line;
}

void Reconciliation::removeInvoice(int index)
{
    // Indexes are positions in the current list, so a removal shifts the later ones down; one out
    // of range does nothing.
    if (index >= 0 && index < m_invoices.size())
        m_invoices.removeAt(index);
}

void Reconciliation::removeCounterpart(int index)
{
    if (index >= 0 && index < m_counterparts.size())
        m_counterparts.removeAt(index);
}

void Reconciliation::setPartner(std::optional<Json> partner)
{
    m_partner = std::move(partner);
    // Setting the same partner again clears the lines too.
    m_invoices.clear();
}

std::optional<QString> Reconciliation::refusal() const
{
    // Without a partner, 99.99 allocated of 100.00 passes and 99.98 does not. With one, any
    // remainder passes.
    if (magnitude(remaining()) > Money::fromCents(1) && !m_partner)
        return QStringLiteral("banking.transaction_must_be_balanced");
    if (!m_invoices.isEmpty() && !m_partner)
        return QStringLiteral("banking.select_partner_for_invoices");
    // Reached with nothing listed only when the transaction itself is within a cent of zero; a
    // larger one has already been refused as unbalanced.
    if (m_invoices.isEmpty() && m_counterparts.isEmpty() && !m_partner)
        return QStringLiteral("banking.add_at_least_one_transaction");
    return std::nullopt;
}

Json Reconciliation::validationBody(const std::string &orgId, const std::string &userId, const Json &transactionId) const
{
    Json body = Json::object();
    body["org_id"] = orgId;
    body["userid"] = userId;
    body["action"] = "validate_transaction";
    body["transaction_id"] = transactionId;
    body["partner"] = m_partner ? json::at(*m_partner, "id") : Json(nullptr);
    Json transactions = Json::array();
    for (const InvoiceMatch &line : m_invoices) {
        Json t = Json::object();
        t["type"] = "invoice";
        t["id"] = json::at(line.invoice, "id");
        // An invoice's amount goes out signed, while a counterpart's below is a magnitude whose
        // direction is only in its column. The tax is signed in both.
        t["amount"] = line.amount.toJson();
        t["tax_amount"] = line.tax.toJson();
        t["transaction_column"] = line.column.toStdString();
        transactions.push_back(std::move(t));
    }
    Json counterparts = Json::array();
    for (const CounterpartMatch &line : m_counterparts) {
        Json c = Json::object();
        c["journal_id"] = line.journalId.toStdString();
        c["tax_id"] = line.taxId.toStdString();
        c["amount"] = line.amount.toJson();
        c["tax_amount"] = line.tax.toJson();
        c["transaction_column"] = line.column.toStdString();
        c["memo"] = line.memo.toStdString();
        counterparts.push_back(std::move(c));
    }
    body["transactions"] = std::move(transactions);
    body["counterparts"] = std::move(counterparts);
    return body;
}

} // namespace accounting
