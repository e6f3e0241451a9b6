#include "core/list/ListQuery.h"
#include "core/list/RecordSet.h"

#include <algorithm>

namespace list {

RowFilter RowFilter::onMember(std::string key, Test test)
{
    RowFilter filter;
    filter.m_member = std::move(key);
    filter.m_test = std::move(test);
    return filter;
}

ListPage ListQuery::apply(const RecordSet &records) const
{
    const QString needle = search.trimmed().toCaseFolded();
    std::vector<int> matching;
    matching.reserve(size_t(records.rowCount()));
    // Packed rows are read only where a filter or a sort key not yet made needs them: a member
    // alone for a filter of one member, each into its own value, and a row whole only for a
    // filter that takes the whole row.
    const bool sorts = !arrange && sortColumn >= 0 && sortColumn < records.columnCount();
    const Rows &rows = records.rows();
    Json rowScratch;
    Json memberScratch;
    for (int r = 0; r < records.rowCount(); ++r) {
        if (!needle.isEmpty() && !records.contains(r, needle))
            continue;
        const Json *whole = nullptr;
        const bool passes = std::all_of(filters.begin(), filters.end(), [&](const auto &named) {
            const RowFilter &f = named.second;
            if (!f)
                return true;
            if (!f.member().empty())
                return f.passes(rows.member(size_t(r), f.member(), memberScratch));
            if (!whole)
                whole = &rows.row(size_t(r), rowScratch);
            return f.passes(*whole);
        });
        if (!passes)
            continue;
        matching.push_back(r);
        // While a row read whole is at hand: a second walk over every row's JSON costs as much again.
        if (sorts && whole)
            records.prepareSortKey(r, sortColumn, *whole);
        else if (sorts)
            records.prepareSortKey(r, sortColumn);
    }
    // The page's own arrangement may leave rows out, so it comes before they are counted.
    if (arrange)
        arrange(records, matching);

    ListPage page;
    page.filteredCount = int(matching.size());
    if (pageSize <= 0) {
        if (!arrange)
            records.sort(matching, sortColumn, sortOrder);
        page.rows = std::move(matching);
        return page;
    }
    page.pageCount = std::max(1, (page.filteredCount + pageSize - 1) / pageSize);
    page.pageIndex = std::clamp(pageIndex, 0, page.pageCount - 1);
    // Only the pages up to the one shown need their order.
    if (!arrange)
        records.sort(matching, sortColumn, sortOrder, size_t(page.pageIndex + 1) * size_t(pageSize));
    const auto first = matching.begin() + std::min<qsizetype>(qsizetype(page.pageIndex) * pageSize, page.filteredCount);
    const auto last = matching.begin() + std::min<qsizetype>(qsizetype(page.pageIndex + 1) * pageSize, page.filteredCount);
    page.rows.assign(first, last);
    return page;
}

} // namespace list
