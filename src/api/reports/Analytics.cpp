#include "api/reports/Analytics.h"

#include <QDebug>
#include <algorithm>
#include "core/AppError.h"

namespace api::reports {

namespace {
// The names the debug log gives the reports.
const char *logName(Report report)
{
    switch (report) {
    case Report::Sales: return "sales";
    case Report::Stock: return "stock";
    case Report::Invoices: return "invoice";
    case Report::Aging: return "aging";
    case Report::ProfitLoss: return "P&L";
    }
    return "";
}

struct Outcome {
    std::optional<Json> reply;
    QString failure;
    int unreadable = 0;
};

bool holdsAPlainValue(const Json &entry)
{
    return std::any_of(entry.begin(), entry.end(), [](const Json &member) { return !member.is_null() && !member.is_structured(); });
}

// One report whose failure is kept rather than raised, so that the others are drawn alone.
QCoro::Task<Outcome> tryReport(Report report, QString period)
{
    Outcome outcome;
    try {
        outcome.reply = co_await loadReport(report, period);
        outcome.unreadable = takeOutUnreadable(*outcome.reply);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error loading %1 analytics:").arg(QLatin1String(logName(report)))
                           << QString::fromUtf8(e.what());
        outcome.failure = QStringLiteral("Error loading %1 analytics: %2").arg(QLatin1String(logName(report)), errorText(e));
    }
    co_return outcome;
}

// Made outside the coroutine below: GCC 12 refuses some brace lists inside one.
std::array<QCoro::Task<Outcome>, 5> startAll(const QString &period)
{
    return {tryReport(Report::Sales, period), tryReport(Report::Stock, period), tryReport(Report::Invoices, period),
            tryReport(Report::Aging, period), tryReport(Report::ProfitLoss, period)};
}
} // namespace

QString reportPath(Report report)
{
    return QStringLiteral("/reports/analytics/") + QLatin1String(analysisType(report));
}

const char *analysisType(Report report)
{
    switch (report) {
    case Report::Sales: return "sales";
    case Report::Stock: return "stock";
    case Report::Invoices: return "invoices";
    case Report::Aging: return "aging";
    case Report::ProfitLoss: return "profit_loss";
    }
    return "";
}

Json analyticsBody(const Session &session, Report report, const QString &period)
{
    Json range = Json::object();
    range["type"] = period.toStdString();
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    body["analysis_type"] = analysisType(report);
    body["range"] = std::move(range);
    return body;
}

QCoro::Task<Json> loadReport(Report report, QString period)
{
    const HttpReply reply = co_await postRaw(reportPath(report), analyticsBody(Session::current(), report, period), Repeatable);
    // Sizes only: a report's body is the organisation's business figures.
    qDebug().noquote() << "Analytics reply" << reportPath(report) << reply.status << reply.body.size() << "bytes";
    ReplyRules rules;
    // A refusal tells the host's own "message"; without one (or with no JSON at all) its status.
    rules.decodeFirst = false;
    rules.refused = QStringLiteral("The report could not be loaded (status %1)").arg(reply.status);
    rules.objectRequired = true;
    Json body = readReply(reply, rules);
    // Every report carries its headline figures: a reply without them is no report of zeros.
    if (!json::at(body, "metrics").is_object())
        throw ApiError(Failure::WrongShape, QStringLiteral("The report's figures could not be read"));
    co_return body;
}

int takeOutUnreadable(Json &report)
{
    int unreadable = 0;
    for (Json &member : report) {
        if (!member.is_array())
            continue;
        Json kept = Json::array();
        for (Json &entry : member) {
            if (entry.is_object() && !holdsAPlainValue(entry))
                ++unreadable;
            else
                kept.push_back(std::move(entry));
        }
        member = std::move(kept);
    }
    return unreadable;
}

QCoro::Task<ReportReplies> loadAllReports(QString period)
{
    // Tasks start as they are made: all five are under way before the first is awaited.
    std::array<QCoro::Task<Outcome>, 5> running = startAll(period);
    ReportReplies replies;
    for (size_t i = 0; i < running.size(); ++i) {
        Outcome outcome = co_await std::move(running[i]);
        replies.replies[i] = std::move(outcome.reply);
        replies.failures[i] = std::move(outcome.failure);
        replies.unreadable[i] = outcome.unreadable;
    }
    co_return replies;
}

} // namespace api::reports
