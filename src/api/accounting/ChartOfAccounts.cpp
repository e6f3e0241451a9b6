#include "api/accounting/ChartOfAccounts.h"
#include "api/ObjectList.h"
#include "core/accounting/ChartSetup.h"
#include "core/accounting/ChartTrees.h"

#include <array>

namespace api::accounting {

namespace {
const QString kChart = QStringLiteral("/accounting/coa");
const char *const kLists[] = {"coa", "journals", "taxes"};

// The reply's body once its rules hold.
Json checkedChart(const HttpReply &reply)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load the organisation's accounts");
    rules.decodeFirst = false;
    if (reply.status != 200)
        throw ApiError(Failure::Refused, rules.refused);
    Json body = readReply(reply, rules);
    // Each list of charts is read whole, its first chart (the one the pages show) a record whose
    // tree is a list, or the reply could not be read: a reply without one never stands for an
    // empty chart. A chart that shows nothing the set-up lists it by refuses the reply too:
    // left out, the next chart's tree would stand for the organisation's. The trees' entries
    // that are no records, or show nothing, are counted where the trees are read.
    for (const char *key : kLists) {
        Json &given = member(body, key);
        if (given.is_null())
            continue;
        refuseUnlessShowing(given, {"name", "country_code"});
        if (!given.empty())
            if (const Json &tree = json::at(given.front(), "tree"); !tree.is_null() && !tree.is_array())
                throw ApiError(Failure::WrongShape, unexpectedReplyText());
    }
    return body;
}

// Leaves out of each chart's tree the entries its choices could not show, counting them.
int takeOutUnshown(Json &charts, ChartList list)
{
    int unreadable = 0;
    for (Json &chart : charts)
        if (Json *entries = ::accounting::setup::treeList(chart); entries && entries->is_array())
            unreadable += int(std::erase_if(entries->get_ref<Json::array_t &>(), [list](const Json &entry) { return !showsAsChoice(entry, list); }));
    return unreadable;
}

ChartOfAccounts readChart(const HttpReply &reply)
{
    Json body = checkedChart(reply);
    ChartOfAccounts chart;
    Json *lists[] = {&chart.coa, &chart.journals, &chart.taxes};
    for (size_t i = 0; i < 3; ++i)
        if (Json &given = member(body, kLists[i]); !given.is_null()) {
            *lists[i] = std::move(given);  // a journal's entries can be many thousands: moved, not copied
            chart.unreadable[i] = takeOutUnshown(*lists[i], ChartList(i));
        }
    return chart;
}
} // namespace

QCoro::Task<ChartTabs> loadChartTabs()
{
    namespace j = ::accounting::journals;
    // Each tab's rows are read as the reply is decoded: a chart of many thousands is never held
    // whole as decoded values.
    std::vector<ListRecords> trees;
    for (const char *key : kLists)
        trees.emplace_back(std::vector<json::Step>{key, json::firstEntry, "tree"}, j::isRow);
    Json body = checkedChart(co_await readList(kChart, chartBody(Session::current()), Limits{}, trees));
    ChartTabs tabs;
    for (size_t i = 0; i < tabs.size(); ++i) {
        const Json &list = json::at(body, kLists[i]);
        tabs[i].given = list.is_array() && !list.empty();
        // A first chart without a tree has no rows.
        if (!tabs[i].given || json::at(list.front(), "tree").is_null())
            continue;
        RecordRows taken = trees[i].take(body);
        tabs[i].rows = std::move(taken.rows);
        tabs[i].unreadable = taken.unreadable;
    }
    co_return tabs;
}

bool showsAsChoice(const Json &entry, ChartList list)
{
    static const std::array<const char *, 2> codeAndName{"code", "name"}, nameAndRate{"name", "amount"};
    return holdsKeys(entry) && showsAny(entry, list == ChartList::Taxes ? nameAndRate : codeAndName);
}

QString ChartOfAccounts::unreadableText(std::initializer_list<ChartList> shown) const
{
    static const char *const names[] = {"accounts", "journals", "taxes"};
    int count = 0;
    QStringList lists;
    for (ChartList list : shown) {
        count += unreadable[size_t(list)];
        lists << QLatin1String(names[size_t(list)]);
    }
    if (count == 0)
        return {};
    const QString last = lists.takeLast();
    const QString named = lists.isEmpty() ? last : lists.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("%1 of the chart's %2 could not be read").arg(count).arg(named);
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
        co_await readList(kChart, chartBody(Session::current()), limits);
    co_return readChart(reply);
}

} // namespace api::accounting
