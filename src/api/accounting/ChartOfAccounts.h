#pragma once
// "/accounting/coa": the organisation's chart of accounts, journals and taxes, the one call every
// screen that books or picks an account makes. Each list holds one element whose "tree" lists the
// entries (core/accounting/ChartTrees.h reads them).
#include <QList>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "core/accounting/JournalBrowsing.h"

#include <array>

namespace api::accounting {

struct ChartOfAccounts {
    Json coa = Json::array();
    Json journals = Json::array();
    Json taxes = Json::array();
    // An organisation without accounts, journals or taxes cannot book anything yet.
    bool isComplete() const { return !coa.empty() && !journals.empty() && !taxes.empty(); }
    // The entries of each list's first tree.
    QList<Json> accountEntries() const;
    QList<Json> journalEntries() const;
    QList<Json> taxEntries() const;
};

// The body: "org_id" (empty text when unset).
Json chartBody(const Session &session);
// A read, repeated when the connection drops. A status other than 200 fails as Refused with
// "Failed to load the organisation's accounts"; a list that is neither a list nor missing as WrongShape.
QCoro::Task<ChartOfAccounts> loadChart(Limits limits = Limits{});
// The same reply as the journal browser's three tabs, "coa", "journals" and "taxes" in that order:
// each list's rows, on the same terms.
using ChartTabs = std::array<::accounting::journals::TabList, 3>;
QCoro::Task<ChartTabs> loadChartTabs();

} // namespace api::accounting
