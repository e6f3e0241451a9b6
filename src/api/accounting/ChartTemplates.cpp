/*
 * Fetches the journal, tax and chart templates of one country and sends the chosen ones to the
 * host as the organisation's set-up, along with its accounting defaults. A list is taken only when
 * each template in it can be shown, so what is offered matches what is later sent. The three
 * writes share one pattern: a body fixed when the write is made, sendSetup to post it, and a look
 * that reads the organisation back when no answer comes. An outcome found by looking becomes the
 * same SetupReply an answered post gives, so callers handle both alike.
 */
#include "api/accounting/ChartTemplates.h"
#include "api/WriteCatalog.h"
#include "api/ObjectList.h"
#include "api/accounting/ChartOfAccounts.h"
#include "core/accounting/ChartSetup.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"

#include <algorithm>
#include <array>

namespace api::accounting {

namespace {
// Whether a template can be offered: a record that shows its country (the set-up lists a template
// by its country's name and code), each of whose rows is one its row shows. A template with a row
// that shows nothing is no template either: applied, it would send rows nobody saw.
bool isReadableTemplate(const Json &templ, ChartList rows)
{
    static const std::array<const char *, 2> country{"country_name", "country_code"};
    if (!holdsKeys(templ) || !showsAny(templ, country))
        return false;
    // A tree that is no list leaves no rows to check and passes, as does an empty one.
    const Json &entries = ::accounting::setup::treeList(templ);
    return !entries.is_array() || std::all_of(entries.begin(), entries.end(), [rows](const Json &row) { return showsAsChoice(row, rows); });
}

// Why a 200 body is no list of templates of the kind; empty when it is one.
QString unreadableTemplates(const Json &body, TemplateKind kind)
{
    if (!body.is_array())
        return unexpectedReplyText();
    const ChartList rows = kind == TemplateKind::Journals ? ChartList::Journals : kind == TemplateKind::Taxes ? ChartList::Taxes : ChartList::Accounts;
    // Templates are counted here, not rows: of three templates, one with two blank rows gives "1
    // of the list's entries could not be read".
    const auto unreadable = std::count_if(body.begin(), body.end(), [rows](const Json &templ) { return !isReadableTemplate(templ, rows); });
    return unreadable > 0 ? QStringLiteral("%1 of the list's entries could not be read").arg(unreadable) : QString();
}

// Does not throw on the status: a refusal with a JSON object comes back as an ordinary SetupReply
// holding the status and the host's message. Only a body that is no JSON, or no object, fails.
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

// The country is taken by value because the coroutine still needs it after each suspension. The
// reads go one after another and are judged only once all three are in, so a read that throws ends
// the whole load.
QCoro::Task<TemplateLists> loadTemplates(QString country)
{
    const TemplateKind order[] = {TemplateKind::Journals, TemplateKind::Taxes, TemplateKind::Charts};
    HttpReply replies[3];
    for (int i = 0; i < 3; ++i)
        replies[i] = co_await readList(QStringLiteral("/accounting/jsonfetch/"), templateBody(order[i], country));
    TemplateLists lists;
    std::optional<Json> *targets[] = {&lists.journals, &lists.taxes, &lists.charts};
    for (int i = 0; i < 3; ++i) {
        // A refused list is skipped without an error: its target stays unset, which differs from a
        // list that came back empty.
        if (replies[i].status != 200)
            continue;
        const std::optional<Json> body = replies[i].json();
        // The first unreadable list stops the loop, so its error is not overwritten by a later
        // list. Lists before it stay filled: with bad taxes, the journals are kept and the charts
        // stay unset.
        lists.error = body ? unreadableTemplates(*body, order[i]) : QStringLiteral("The reply is not JSON");
        if (!lists.error.isEmpty())
            break;
        *targets[i] = *body;
    }
    co_return lists;
}

// A journal or tax that was not chosen leaves its key out of the body altogether, rather than
// sending null.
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

// The record goes under "coa" for journals and taxes too; only the path from submissionPath tells
// the host which kind it is.
Json templateSubmissionBody(const Session &session, const Json &record)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["coa"] = record;
    return body;
}

// The six keys are written whatever the form holds, and other keys of the form are not sent.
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

namespace setupwrites {
QCoro::Task<SetupReply> sendSetup(WriteKey key, QString path, Json body)
{
    const HttpReply reply = co_await postRaw(key, std::move(path), std::move(body));
    co_return readSetupReply(reply);
}

// The organisation's chart read again lists accounts: the chart was applied (the journals and
// taxes sent with it are the host's to add; an organisation may have had them before).
QCoro::Task<bool> chartHolds(Json)
{
    // loadChart throws on a refusal, so false here means the host did answer, with a list that is
    // missing or empty.
    const ChartOfAccounts chart = co_await loadChart();
    co_return !chart.coa.empty();
}

QCoro::Task<bool> templateHolds(Json, TemplateKind kind)
{
    const ChartOfAccounts chart = co_await loadChart();
    co_return kind == TemplateKind::Journals ? !chart.journals.empty() : !chart.taxes.empty();
}

// Nothing is returned when the user data was read but holds no "organisation" object; a failed
// refresh throws instead, so the two are not confused.
QCoro::Task<std::optional<Json>> organisationAsRead(Json)
{
    StandardOrg session;
    const std::optional<Json> user = co_await session.loadUserData();
    // A refresh that failed shows nothing of the organisation: the outcome stays unknown.
    if (!user)
        throw AppError(session.failure().isEmpty() ? QStringLiteral("The session could not be refreshed") : session.failure());
    const Json &organisation = json::at(*user, "organisation");
    co_return organisation.is_object() ? std::optional<Json>(organisation) : std::nullopt;
}

// Stands in for the answer that never came: status 200 with no message, as the host's own text is
// unknown.
SetupReply appliedReply(const Json &) { return SetupReply{200, QString()}; }
} // namespace setupwrites

api::Write<SetupReply> chartWrite(Json chart, std::optional<Json> journal, std::optional<Json> tax)
{
    api::Look look;
    look.done = setupwrites::chartHolds;
    // The path is copied into the sender below, which runs after this function has returned.
    const QString path = submissionPath(TemplateKind::Charts);
    api::Write<SetupReply> write(
        api::declared::submitChart, QStringLiteral("chart"), chartSubmissionBody(Session::current(), chart, journal, tax),
        [path](WriteKey key, Json body) { return setupwrites::sendSetup(key, path, std::move(body)); }, std::move(look),
        setupwrites::appliedReply);
    // Since a refusal arrives as a normal reply, the write has to be told which replies count as
    // one.
    write.answerRefuses([](const SetupReply &reply) { return !reply.ok(); });
    return write;
}

api::Write<SetupReply> templateWrite(TemplateKind kind, Json record)
{
    api::Look look;
    look.done = [kind](Json sent) { return setupwrites::templateHolds(std::move(sent), kind); };
    const QString path = submissionPath(kind);
    api::Write<SetupReply> write(
        api::declared::submitTemplate, templatePrefix(kind), templateSubmissionBody(Session::current(), record),
        [path](WriteKey key, Json body) { return setupwrites::sendSetup(key, path, std::move(body)); }, std::move(look),
        setupwrites::appliedReply);
    write.answerRefuses([](const SetupReply &reply) { return !reply.ok(); });
    return write;
}

api::Write<SetupReply> defaultsWrite(Json form)
{
    api::Look look;
    // The fields sent sit under "info" while the organisation read back holds them at its top, so
    // the comparison starts from there.
    look.content.sentRoot = "/info";
    look.content.leave({"org_id"}, outcome::reason::ownId);
    // Taxes and accounts are chosen by their ids: 1 is never 12.
    look.content.kind({"currency", "sales_tax", "purchases_tax", "product_cost_of_goods", "product_sales"}, outcome::As::Id);
    look.record = setupwrites::organisationAsRead;
    api::Write<SetupReply> write(
        api::declared::accountingDefaults, QStringLiteral("organisation"), organisationInfoBody(Session::current(), form),
        [](WriteKey key, Json body) { return setupwrites::sendSetup(key, QStringLiteral("/organisation/update/info"), std::move(body)); },
        std::move(look), setupwrites::appliedReply);
    write.answerRefuses([](const SetupReply &reply) { return !reply.ok(); });
    return write;
}

} // namespace api::accounting
