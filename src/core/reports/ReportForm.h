#pragma once
// The financial report form without its widgets: the report types, periods and outputs it
// offers, the choices the user has made, the rules that tie them together (a new report type
// drops the chosen partner, a period other than "custom" drops the dates, picked dates never
// cross), the date checks run on "Download Report", and the partner search.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>
#include "core/Json.h"
#include "core/reports/AnalyticsFormats.h"

namespace reports {

const std::vector<Choice> &reportTypes();
// The form's periods; its seven-day code is "7_days" (the analytics page's is "last_7_days").
const std::vector<Choice> &reportPeriods();
const std::vector<Choice> &reportOutputs();

// The report types that are asked for one partner.
bool isPartnerReport(const QString &reportType);

// A partner's name as the search shows it: "name", else "partnername", else "Partner".
QString partnerName(const Json &partner);
// Whether the partner's "name" (else "partnername") holds the typed text, ignoring case; a
// partner with neither matches only an empty text.
bool partnerMatches(const Json &partner, const QString &typed);
// A date as the form's fields show it, "2024-03-05"; "" for none.
QString dateText(const std::optional<QDate> &date);

struct ReportForm {
    QString reportType = QStringLiteral("general_ledger");
    QString period = QStringLiteral("this_year");
    QString output = QStringLiteral("pdf");
    std::optional<QDate> start, end;
    std::optional<Json> partnerId;  // as the partner list gave it

    bool isCustom() const { return period == QLatin1String("custom"); }
    // A new report type; the chosen partner goes.
    void setReportType(const QString &type);
    // A period other than "custom" clears both dates.
    void setPeriod(const QString &code);
    // A start after the end moves the end to it; an end before the start moves the start.
    void pickStart(const QDate &date);
    void pickEnd(const QDate &date);
    // The texts under "From" and "To" when "Download Report" is pressed; empty when fine.
    QString startError() const;
    QString endError() const;
    bool isValid() const { return startError().isEmpty() && endError().isEmpty(); }
};

} // namespace reports
