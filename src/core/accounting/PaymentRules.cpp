#include "core/accounting/PaymentRules.h"
#include "core/HostMoments.h"
#include "core/Dates.h"
#include "core/Id.h"
#include "core/Money.h"

#include <cmath>


namespace accounting {

QString paymentDirectionFor(const QString &invoiceType)
{
    if (invoiceType == u"invoicein" || invoiceType == u"creditout")
        return QStringLiteral("outbound");
    return QStringLiteral("inbound");
}

double dueAmountOf(const Json &invoice)
{
    const Json &due = json::at(invoice, "due_amount");
    if (due.is_null())
        return 0;
    return json::parseNumber(json::text(due)).value_or(0);
}

bool isSettled(const Json &invoice)
{
    // A due amount that is there but is not a number ("NaN", "n/a") tells nothing of what is
    // owed: the invoice stays open for a payment rather than be taken as paid.
    const Json &due = json::at(invoice, "due_amount");
    if (due.is_null())
        return true;
    const std::optional<double> amount = json::parseNumber(json::text(due));
    if (!amount || std::isnan(*amount))
        return false;
    return *amount <= 0;
}

QString dueAmountText(const Json &invoice)
{
    const Json &due = json::at(invoice, "due_amount");
    return due.is_null() ? QStringLiteral("0.00") : json::text(due);
}

QString partnerMemo(const QString &partnerType, const Json &partnerId)
{
    return (partnerType == u"supplier" ? QStringLiteral("SUPP.PAY.") : QStringLiteral("CUST.PAY.")) + json::textOrEmpty(partnerId);
}

QString partnerTypeOf(const Json &partner)
{
    const QString type = json::str(partner, "partner_type");
    return type.isEmpty() ? QStringLiteral("customer") : type;
}

QList<Json> paymentJournals(const QList<Json> &journals)
{
    QList<Json> taking;
    for (const Json &journal : journals) {
        const QString type = json::str(journal, "type").toLower();
        if (type == u"bank" || type == u"cash")
            taking << journal;
    }
    return taking;
}

std::optional<Money> paymentAmount(const QString &text)
{
    // json::parseNumber refuses NaN and infinities; Decimal keeps every typed decimal, so a third
    // one is seen rather than rounded away (the amount booked must be the one typed).
    if (!json::parseNumber(text.trimmed()))
        return std::nullopt;
    const std::optional<Decimal> typed = Decimal::parse(text.trimmed());
    if (!typed || typed->scale() > 2)
        return std::nullopt;
    const Money amount = Money::fromDecimal(*typed);
    if (!amount.isPositive())
        return std::nullopt;
    return amount;
}

QString journalError(const Id &journal)
{
    return journal.isEmpty() ? QStringLiteral("Please select a journal") : QString();
}

QString amountError(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter an amount");
    return paymentAmount(text) ? QString() : QStringLiteral("Please enter a valid number");
}

QString memoError(const QString &memo) { return memo.isEmpty() ? QStringLiteral("Please enter a memo") : QString(); }

PaymentCard paymentCard(const Json &entry, bool history)
{
    PaymentCard card;
    card.title = json::str(entry, "journalname");
    if (card.title.isEmpty())
        card.title = QStringLiteral("Payment");
    card.description = json::str(entry, history ? "journalreference" : "journallabel");
    if (card.description.isEmpty())
        card.description = QStringLiteral("No Description");
    card.date = dates::formatIsoText(json::str(entry, "journaldate"), QStringLiteral("dd/MM/yyyy"));
    const Money credit = Money::fromJson(json::at(entry, "journalcredit"));
    card.credit = credit.isPositive();
    card.amount = money::fixed2(card.credit ? credit : Money::fromJson(json::at(entry, "journaldebit")));
    card.bank = json::str(entry, "journaltype").toLower() == u"bank";
    return card;
}

std::optional<qint64> journalEntryOf(const Json &entry)
{
    const Json &value = json::at(entry, "journalentry");
    const std::optional<qint64> id = value.is_number_integer() ? std::optional<qint64>(value.get<qint64>())
                                                              : json::parseWholeNumber(json::textOrEmpty(value));
    if (!id || *id == 0)
        return std::nullopt;
    return id;
}

std::optional<Id> paymentIdOf(const Json &entry)
{
    const Id id = Id::fromJson(json::at(entry, "id"));
    const QString text = id.text().trimmed();
    if (id.isNull() || text.isEmpty() || text == QLatin1String("null") || text == QLatin1String("0"))
        return std::nullopt;
    return id;
}

QString paymentFoundText(const Json &entry, const QString &sent)
{
    const Money credit = Money::fromJson(json::at(entry, "journalcredit"));
    const Money amount = credit.isPositive() ? credit : Money::fromJson(json::at(entry, "journaldebit"));
    const QString when = json::str(entry, "journaldate");
    const std::optional<QDate> day = dates::parseIsoDate(when);
    // The time as the user's clock reads it: the instant its comparison with what was sent read
    // (the time typed when it is listed as sent, else by its zone or as the host's UTC); a date
    // alone ("2024-03-02") carries no time of day to tell.
    const std::optional<QDateTime> moment = when.trimmed().size() > 10 ? dates::listedMoment(sent, when) : std::nullopt;
    const QString time = moment ? dates::formatDate(*moment, QStringLiteral("HH:mm")) : QString();
    const QString at = !time.isEmpty() ? QStringLiteral("at ") + time
                       : day           ? QStringLiteral("on ") + day->toString(QStringLiteral("dd/MM/yyyy"))
                                       : QString();
    QString text = QStringLiteral("A payment of %1 was registered").arg(money::formatCurrency(amount));
    if (!at.isEmpty())
        text += QLatin1Char(' ') + at;
    return text;
}

} // namespace accounting
