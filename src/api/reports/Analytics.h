#pragma once
// The five analytics reports the API host computes for a period ("/reports/analytics/..."),
// asked for together by the business analytics page.
#include <QString>
#include <array>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"

namespace api::reports {

enum class Report { Sales, Stock, Invoices, Aging, ProfitLoss };
inline constexpr std::array<Report, 5> kReports = {Report::Sales, Report::Stock, Report::Invoices, Report::Aging,
                                                   Report::ProfitLoss};

QString reportPath(Report report);          // "/reports/analytics/sales" …
const char *analysisType(Report report);    // "sales", "stock", "invoices", "aging", "profit_loss"

// Keys in order: org_id, userid, analysis_type, range {"type": period}.
Json analyticsBody(const Session &session, Report report, const QString &period);

// One report: the reply object of a 200 answer. Any other status fails as Refused with the
// host's "message", else naming the status; a 200 body that is not a JSON object (a list, text)
// fails as NotJson or WrongShape.
QCoro::Task<Json> loadReport(Report report, QString period);

// Takes out of a report's lists the entries that hold nothing a chart or table could show (a map
// without a single plain value: every figure and label renamed, removed or nested), which would
// be drawn as zeros; answers how many there were.
int takeOutUnreadable(Json &report);

// The five replies of one load, in the order of kReports; a report that failed has none, and
// the text of its failure instead (also written to the debug log). Each report's entries that
// could not be read are counted (takeOutUnreadable), for the page to tell.
struct ReportReplies {
    std::array<std::optional<Json>, 5> replies;
    std::array<QString, 5> failures;
    std::array<int, 5> unreadable{};
};
// The five requests run together; this ends when the last of them has.
QCoro::Task<ReportReplies> loadAllReports(QString period);

} // namespace api::reports
