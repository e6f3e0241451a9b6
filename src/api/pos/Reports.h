#pragma once
// What the point of sale's managers read: the dashboard's sessions ("/pointofsale/dashboard") and
// the sales summary over a range of days ("/pointofsale/report"). Both only read.
#include <QList>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "core/pos/PosSession.h"
#include "core/pos/SalesReport.h"

namespace api::pos {

// {"action": "dashboard", "org_id"}: no type, no user.
Json dashboardBody(const Session &session);
// The reply's "sessions" in reply order; a reply without the list fails as WrongShape (never none
// for a reply that was not read). A refusal fails as Refused.
QCoro::Task<QList<::pos::PosSession>> loadDashboard();

// {"action": "report", "report_type": "sales", "org_id", "start_date", "end_date"}: the moments
// in local time without a zone, with milliseconds.
Json salesReportBody(const Session &session, const ::pos::ReportRange &range);
// A refusal fails as Refused; a reply that is not an object as WrongShape.
QCoro::Task<::pos::SalesReport> loadSalesReport(::pos::ReportRange range);

} // namespace api::pos
