/*
 * Asks the API host for a financial report and for the partners a report can be limited to. The
 * form becomes a request body, and a 200 reply becomes either a link or a message. Any other
 * status is raised as an ApiError, so callers see no half-filled answer.
 */
#include "api/reports/FinancialReports.h"
#include "api/ObjectList.h"

#include "api/crm/Partners.h"

namespace api::reports {

namespace {
const QString kGetPdf = QStringLiteral("/reports/getpdf");
}

Json reportBody(const Session &session, const ::reports::ReportForm &form)
{
    // A custom period sends its two dates and no type; any other sends its name and no dates, so a
    // date left over in the form cannot reach the host.
    Json range = Json::object();
    if (form.isCustom()) {
        range["from"] = ::reports::dateText(form.start).toStdString();
        range["to"] = ::reports::dateText(form.end).toStdString();
    } else {
        range["type"] = form.period.toStdString();
    }
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    body["report"] = form.reportType.toStdString();
    body["range"] = std::move(range);
    body["output"] = form.output.toStdString();
    body["action"] = "report";
    if (form.partnerId)
        body["partner_id"] = *form.partnerId;
    return body;
}

QCoro::Task<ReportAnswer> requestReport(::reports::ReportForm form)
{
    const HttpReply reply = co_await postRaw(kGetPdf, reportBody(Session::current(), form), Repeatable);
    if (reply.status != 200) {
        // An error body need not be JSON: without a decoded reply, or with an "error" that is not
        // text, the fixed wording is used.
        const std::optional<Json> decoded = reply.json();
        const Json &error = decoded ? json::at(*decoded, "error") : Json();
        const QString text = error.is_string() ? json::textOrEmpty(error) : QString();
        throw ApiError(Failure::Refused, text.isEmpty() ? QStringLiteral("Failed to generate report") : text);
    }
    ReplyRules rules;
    rules.objectRequired = true;
    const Json decoded = readReply(reply, rules);
    ReportAnswer answer;
    // The two fields exclude each other: message stays empty when there is a link.
    if (const Json &url = json::at(decoded, "url"); url.is_string())
        answer.url = json::textOrEmpty(url);
    else
        answer.message = messageOr(decoded, QStringLiteral("Report generated successfully"));
    co_return answer;
}

QCoro::Task<QList<Json>> reportPartners()
{
    const HttpReply reply = co_await readList(QStringLiteral("/crm/partners"), api::crm::allPartnersBody(Session::current()));
    if (reply.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("Failed to fetch partners"));
    ReplyRules rules;
    rules.objectRequired = true;
    Json decoded = readReply(reply, rules);
    co_return takeObjects(decoded, "partners");
}

} // namespace api::reports
