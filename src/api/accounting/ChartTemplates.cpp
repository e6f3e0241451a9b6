#include "api/accounting/ChartTemplates.h"

namespace api::accounting {

namespace {
// A 200 body that is a list of records.
bool isRecordList(const Json &body)
{
    if (!body.is_array())
        return false;
    for (const Json &entry : body)
        if (!entry.is_object())
            return false;
    return true;
}

SetupReply readSetupReply(const HttpReply &reply)
{
    const std::optional<Json> body = reply.json();
    if (!body)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    if (!body->is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return SetupReply{reply.status, json::messageText(*body)};
}

QString submissionPath(TemplateKind kind)
{
    switch (kind) {
    case TemplateKind::Charts: return QStringLiteral("/accounting/submit-coa/");
    case TemplateKind::Journals: return QStringLiteral("/accounting/submit-journal/");
    case TemplateKind::Taxes: break;
    }
    return QStringLiteral("/accounting/submit-taxes/");
}
} // namespace

QString templatePrefix(TemplateKind kind)
{
    switch (kind) {
    case TemplateKind::Journals: return QStringLiteral("journals");
    case TemplateKind::Taxes: return QStringLiteral("taxes");
    case TemplateKind::Charts: break;
    }
    return QStringLiteral("chart_of_accounts");
}

Json templateBody(TemplateKind kind, const QString &country)
{
    Json body = Json::object();
    body["prefix"] = templatePrefix(kind).toStdString();
    body["country"] = country.toStdString();
    body["search_key"] = country.toStdString();
    return body;
}

QCoro::Task<TemplateLists> loadTemplates(QString country)
{
    const TemplateKind order[] = {TemplateKind::Journals, TemplateKind::Taxes, TemplateKind::Charts};
    HttpReply replies[3];
    for (int i = 0; i < 3; ++i)
        replies[i] = co_await readList(QStringLiteral("/accounting/jsonfetch/"), templateBody(order[i], country));
    TemplateLists lists;
    std::optional<Json> *targets[] = {&lists.journals, &lists.taxes, &lists.charts};
    for (int i = 0; i < 3; ++i) {
        if (replies[i].status != 200)
            continue;
        const std::optional<Json> body = replies[i].json();
        if (!body || !isRecordList(*body)) {
            lists.error = body ? unexpectedReplyText() : QStringLiteral("The reply is not JSON");
            break;
        }
        *targets[i] = *body;
    }
    co_return lists;
}

Json chartSubmissionBody(const Session &session, const Json &chart, const std::optional<Json> &journal,
                         const std::optional<Json> &tax)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["coa"] = chart;
    if (journal)
        body["journals"] = *journal;
    if (tax)
        body["taxes"] = *tax;
    return body;
}

Json templateSubmissionBody(const Session &session, const Json &record)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["coa"] = record;
    return body;
}

Json organisationInfoBody(const Session &session, const Json &form)
{
    Json info = Json::object();
    for (const char *key : {"currency", "sales_tax", "purchases_tax", "product_cost_of_goods", "product_sales", "financial_year_end"})
        info[key] = json::str(form, key).toStdString();
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["info"] = std::move(info);
    return body;
}

QCoro::Task<SetupReply> submitChart(Json chart, std::optional<Json> journal, std::optional<Json> tax)
{
    const HttpReply reply = co_await postOnce(submissionPath(TemplateKind::Charts),
                                              chartSubmissionBody(Session::current(), chart, journal, tax));
    co_return readSetupReply(reply);
}

QCoro::Task<SetupReply> submitTemplate(TemplateKind kind, Json record)
{
    const HttpReply reply = co_await postOnce(submissionPath(kind), templateSubmissionBody(Session::current(), record));
    co_return readSetupReply(reply);
}

QCoro::Task<SetupReply> updateOrganisationInfo(Json form)
{
    const HttpReply reply = co_await postOnce(QStringLiteral("/organisation/update/info"),
                                              organisationInfoBody(Session::current(), form));
    co_return readSetupReply(reply);
}

} // namespace api::accounting
