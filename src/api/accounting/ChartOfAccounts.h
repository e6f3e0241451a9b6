#pragma once
// "/accounting/coa": the organisation's chart of accounts, journals and taxes, the one call every
// screen that books or picks an account makes. Each list holds one element whose "tree" lists the
// entries (core/accounting/ChartTrees.h reads them).
#include <QList>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "core/accounting/JournalBrowsing.h"

#include <array>
#include <initializer_list>

namespace api::accounting {

// The chart's three lists, in the reply's order.
enum class ChartList { Accounts, Journals, Taxes };
// Whether an entry of a chart's tree, the organisation's or a template's, is a record its choice
// can show: a plain "code" or "name" of an account or a journal ("4000 - Sales"), a "name" or an
// "amount" of a tax ("VAT at 15%"). An entry with none of them would be a blank choice.
bool showsAsChoice(const Json &entry, ChartList list);

struct ChartOfAccounts {
    Json coa = Json::array();
    Json journals = Json::array();
    Json taxes = Json::array();
    // By list, in ChartList's order: the entries of its trees that are no record or show nothing
    // (see showsAsChoice), left out of them, for the pages to tell.
    std::array<int, 3> unreadable{};
    // An organisation without accounts, journals or taxes cannot book anything yet.
    bool isComplete() const { return !coa.empty() && !journals.empty() && !taxes.empty(); }
    // The entries of each list's first tree.
    QList<Json> accountEntries() const;
    QList<Json> journalEntries() const;
    QList<Json> taxEntries() const;
    // What a page that shows the lists given tells of theirs: "N of the chart's accounts and taxes
    // could not be read"; empty when none.
    QString unreadableText(std::initializer_list<ChartList> shown = {ChartList::Accounts, ChartList::Journals, ChartList::Taxes}) const;
};

// The body: "org_id" (empty text when unset).
Json chartBody(const Session &session);
// A read, repeated when the connection drops. A status other than 200 fails as Refused with
// "Failed to load the organisation's accounts"; a list that is neither a list nor missing as
// WrongShape, and so does one whose records show neither a "name" nor a "country_code" (the rows
// the set-up lists them by), naming how many.
QCoro::Task<ChartOfAccounts> loadChart(Limits limits = Limits{});
// The same reply as the journal browser's three tabs, "coa", "journals" and "taxes" in that order:
// each list's rows, on the same terms.
using ChartTabs = std::array<::accounting::journals::TabList, 3>;
QCoro::Task<ChartTabs> loadChartTabs();

} // namespace api::accounting
