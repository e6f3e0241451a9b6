#include "api/pos/Reports.h"
#include "api/ObjectList.h"
#include "api/pos/Requests.h"

namespace api::pos {

Json dashboardBody(const Session &session) { return envelope(session, "dashboard"); }

QCoro::Task<QList<::pos::PosSession>> loadDashboard()
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load dashboard");
    rules.objectRequired = true;
    Json reply = co_await read(dashboardBody(Session::current()), rules);
    co_return recordList<::pos::PosSession>(std::move(reply), "sessions");
}

Json salesReportBody(const Session &session, const ::pos::ReportRange &range)
{
    Json body = Json::object();
    body["action"] = "report";
    body["report_type"] = "sales";
    body["org_id"] = session.orgId;
    body["start_date"] = ::pos::ReportRange::isoText(range.start).toStdString();
    body["end_date"] = ::pos::ReportRange::isoText(range.end).toStdString();
    return body;
}

QCoro::Task<::pos::SalesReport> loadSalesReport(::pos::ReportRange range)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to generate report");
    rules.objectRequired = true;
    const Json reply = co_await read(salesReportBody(Session::current(), range), rules);
    // A reply without its figures, or with one that does not read, is not a report of no sales:
    // it is refused, never shown as 0. A figure the host leaves out alone counts as 0.
    const Json &sales = json::at(reply, "total_sales");
    const Json &orders = json::at(reply, "total_orders");
    const bool salesRead = sales.is_null() || Money::read(sales);
    const bool ordersRead = orders.is_null() || orders.is_number()
                            || (orders.is_string() && json::parseWholeNumber(json::text(orders)));
    if ((sales.is_null() && orders.is_null()) || !salesRead || !ordersRead)
        throw ApiError(Failure::WrongShape, QStringLiteral("The report's figures could not be read"));
    co_return ::pos::SalesReport::fromJson(reply);
}

} // namespace api::pos
