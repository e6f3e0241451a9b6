/*
 * Turns a document's date text and a payment-term code into a due date, and lists the terms to
 * choose from. dueDate reads the date first and gives nothing when that fails. Otherwise it adds
 * the days termDays finds, and because termDays falls back to 0, an unknown term falls due on the
 * document date itself.
 */
#include "core/invoicing/DueDates.h"

#include <QStringList>
#include "core/invoicing/InvoiceTotals.h"

namespace invoicing {

namespace {
std::optional<int> leadingNumber(const QString &part, bool wholePart)
{
    int end = 0;
    while (end < part.size() && part.at(end).unicode() >= '0' && part.at(end).unicode() <= '9')
        ++end;
    // At most six digits keeps toInt well inside int's range. Year and month must be digits to
    // their end; the day may have a tail.
    if (end == 0 || end > 6 || (wholePart && end != part.size()))
        return std::nullopt;
    return part.left(end).toInt();
}
} // namespace

std::optional<QDate> readDocumentDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'-');
    if (parts.size() < 3)
        return std::nullopt;
    const auto year = leadingNumber(parts.at(0), true);
    const auto month = leadingNumber(parts.at(1), true);
    // Whatever follows the day's digits (a time, a further "-part") is ignored.
    const auto day = leadingNumber(parts.at(2), false);
    if (!year || !month || !day || *year < 1)
        return std::nullopt;
    // Counting on from 1 January is what makes the rollover work: "2024-13-05" adds 12 months and
    // 4 days and gives 5 January 2025, and a day of 0 gives the last day of the month before.
    const QDate date = QDate(*year, 1, 1).addMonths(*month - 1).addDays(*day - 1);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString dateText(QDate date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

int termDays(const std::vector<Json> &terms, const std::optional<QString> &code)
{
    if (!code)
        return 0;
    for (const Json &term : terms) {
        if (json::text(json::at(term, "code")) != *code)
            continue;
        const QuantityReading days = readQuantity(json::at(term, "days"));
        // The range check comes before the cast to int. The first term with the code decides, so a
        // later duplicate is not tried.
        if (!days.readable || days.value > 100000 || days.value < -100000)
            return 0;
        return int(days.value);
    }
    return 0;
}

std::optional<QDate> dueDate(const QString &documentDate, const std::vector<Json> &terms,
                             const std::optional<QString> &code)
{
    const std::optional<QDate> date = readDocumentDate(documentDate);
    if (!date)
        return std::nullopt;
    return date->addDays(termDays(terms, code));
}

QList<DropdownEntry> termEntries(const std::vector<Json> &terms)
{
    QList<DropdownEntry> entries;
    for (const Json &term : terms)
        entries << DropdownEntry{json::text(json::at(term, "code")), json::str(term, "paylabel")};
    return entries;
}

QString partnerTermCode(const Json &partner)
{
    // A null under the first key moves on to the second, but an empty text counts as a code and is
    // returned.
    for (const char *key : {"paymentTermId", "payment_term_id"})
        if (const Json &code = json::at(partner, key); !code.is_null())
            return json::text(code);
    return QStringLiteral("COD");
}

} // namespace invoicing
