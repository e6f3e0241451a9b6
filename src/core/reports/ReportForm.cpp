/*
 * Fills the fixed choice lists of the report form and carries out its rules. The lists are static,
 * built on first use, and handed out by reference. The setters and pickers keep type, partner,
 * period and dates consistent as they change, while startError and endError only look at the
 * result and return a text for the user, empty when there is nothing to say. The partner functions
 * read names out of loose JSON.
 */
#include "core/reports/ReportForm.h"

namespace reports {

const std::vector<Choice> &reportTypes()
{
    static const std::vector<Choice> types = {
        {QStringLiteral("General Ledger"), QStringLiteral("general_ledger")},
        {QStringLiteral("Trial Balance"), QStringLiteral("trial_balance")},
        {QStringLiteral("Balance Sheet"), QStringLiteral("balance_sheet")},
        {QStringLiteral("Profit & Loss"), QStringLiteral("profit_and_loss")},
        {QStringLiteral("Income & Expenditure"), QStringLiteral("income_expenditure")},
        {QStringLiteral("Partner Age Analysis"), QStringLiteral("partner_age")},
        {QStringLiteral("Partner Ledger"), QStringLiteral("partner_ledger")},
        {QStringLiteral("Customer Outstanding Statement"), QStringLiteral("customer_statement")},
        {QStringLiteral("VAT/TAX Report"), QStringLiteral("vat")},
        {QStringLiteral("Sales and Purchases Journal"), QStringLiteral("sales_purchases_journal")},
    };
    return types;
}

const std::vector<Choice> &reportPeriods()
{
    static const std::vector<Choice> periods = {
        {QStringLiteral("This Month"), QStringLiteral("this_month")},
        {QStringLiteral("This Year"), QStringLiteral("this_year")},
        {QStringLiteral("Last 7 Days"), QStringLiteral("7_days")},
        {QStringLiteral("Fiscal Year"), QStringLiteral("fiscal_year")},
        {QStringLiteral("Custom"), QStringLiteral("custom")},
    };
    return periods;
}

const std::vector<Choice> &reportOutputs()
{
    static const std::vector<Choice> outputs = {
        {QStringLiteral("PDF"), QStringLiteral("pdf")},
        {QStringLiteral("Excel"), QStringLiteral("excel")},
        {QStringLiteral("CSV"), QStringLiteral("csv")},
    };
    return outputs;
}

bool isPartnerReport(const QString &reportType)
{
    return reportType == QLatin1String("partner_age") || reportType == QLatin1String("partner_ledger")
        || reportType == QLatin1String("customer_statement");
}

namespace {
// Only a null "name" gives way to "partnername": an empty "name" is kept as it is, so such a
// partner is searched by an empty text.
QString searchedName(const Json &partner)
{
    const Json &name = json::at(partner, "name");
    return name.is_null() ? json::str(partner, "partnername") : json::textOrEmpty(name);
}
} // namespace

QString partnerName(const Json &partner)
{
    // The placeholder needs both fields to be null. A name that is present but empty stays empty.
    const QString name = searchedName(partner);
    return name.isEmpty() && json::at(partner, "name").is_null() && json::at(partner, "partnername").is_null()
        ? QStringLiteral("Partner")
        : name;
}

// Uses searchedName, not partnerName, so typing "part" does not find nameless partners through
// their placeholder. An empty typed text matches everyone.
bool partnerMatches(const Json &partner, const QString &typed)
{
    return searchedName(partner).toLower().contains(typed.toLower());
}

QString dateText(const std::optional<QDate> &date)
{
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void ReportForm::setReportType(const QString &type)
{
    reportType = type;
    partnerId.reset();
}

void ReportForm::setPeriod(const QString &code)
{
    // Must be set before the test, because isCustom reads it.
    period = code;
    if (!isCustom())
        start.reset(), end.reset();
}

// With the end on 5 March, picking 10 March as start makes both 10 March, a one-day range.
void ReportForm::pickStart(const QDate &date)
{
    start = date;
    if (end && *end < date)
        end = date;
}

void ReportForm::pickEnd(const QDate &date)
{
    end = date;
    if (start && *start > date)
        start = date;
}

QString ReportForm::startError() const
{
    return isCustom() && !start ? QStringLiteral("Select start date") : QString();
}

QString ReportForm::endError() const
{
    if (!isCustom())
        return {};
    if (!end)
        return QStringLiteral("Select end date");
    // The pickers never leave the dates crossed, but both are public fields that can be set
    // directly. Equal dates pass.
    if (start && *end < *start)
        return QStringLiteral("End date must be after start date");
    return {};
}

} // namespace reports
