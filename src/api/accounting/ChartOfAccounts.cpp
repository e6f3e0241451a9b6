#include "api/accounting/ChartOfAccounts.h"
#include "api/ObjectList.h"
#include "core/accounting/ChartTrees.h"

namespace api::accounting {

namespace {
ChartOfAccounts readChart(const HttpReply &reply)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load the organisation's accounts");
    rules.decodeFirst = false;
    if (reply.status != 200)
        throw ApiError(Failure::Refused, rules.refused);
    Json body = readReply(reply, rules);
    // Each list of charts is read whole, its first chart (the one the pages show) a record whose
    // tree is a list, or the reply could not be read: a reply without one never stands for an
    // empty chart. The tree's entries that are not records are the pages' to count and name.
    ChartOfAccounts chart;
    const std::pair<const char *, Json *> lists[] = {{"coa", &chart.coa}, {"journals", &chart.journals}, {"taxes", &chart.taxes}};
    for (const auto &[key, list] : lists) {
        Json &given = member(body, key);
        if (given.is_null())
            continue;
        refuseUnlessRecords(given);
        if (!given.empty())
            if (const Json &tree = json::at(given.front(), "tree"); !tree.is_null() && !tree.is_array())
                throw ApiError(Failure::WrongShape, unexpectedReplyText());
        *list = std::move(given);  // a journal's entries can be many thousands: moved, not copied
    }
    return chart;
}
} // namespace

QCoro::Task<ChartTabs> loadChartTabs()
{
    ChartOfAccounts chart = readChart(co_await readList(QStringLiteral("/accounting/coa"), chartBody(Session::current())));
    namespace j = ::accounting::journals;
    co_return ChartTabs{j::takeTab(chart.coa), j::takeTab(chart.journals), j::takeTab(chart.taxes)};
}

QList<Json> ChartOfAccounts::accountEntries() const { return ::accounting::treeEntries(coa); }
QList<Json> ChartOfAccounts::journalEntries() const { return ::accounting::treeEntries(journals); }
QList<Json> ChartOfAccounts::taxEntries() const { return ::accounting::treeEntries(taxes); }

Json chartBody(const Session &session)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    return body;
}

QCoro::Task<ChartOfAccounts> loadChart(Limits limits)
{
    // The chart brings every journal's entries: a list that grows with the business.
    const HttpReply reply =
        co_await readList(QStringLiteral("/accounting/coa"), chartBody(Session::current()), limits);
    co_return readChart(reply);
}

} // namespace api::accounting
