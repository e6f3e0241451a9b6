#include "core/list/ListQuery.h"
#include "core/list/RecordSet.h"

#include <algorithm>

namespace list {

ListPage ListQuery::apply(const RecordSet &records) const
{
    const QString needle = search.trimmed().toCaseFolded();
    std::vector<int> matching;
    matching.reserve(size_t(records.rowCount()));
    // Packed rows are read only where a filter or a sort key not yet made needs them, each into
    // this one value.
    const bool sorts = !arrange && sortColumn >= 0 && sortColumn < records.columnCount();
    Json scratch;
    for (int r = 0; r < records.rowCount(); ++r) {
        if (!needle.isEmpty() && !records.contains(r, needle))
            continue;
        if (filters.empty()) {
            matching.push_back(r);
            if (sorts)
                records.prepareSortKey(r, sortColumn);
            continue;
        }
        const Json &row = records.rows().row(size_t(r), scratch);
        if (!std::all_of(filters.begin(), filters.end(), [&](const auto &f) { return !f.second || f.second(row); }))
            continue;
        matching.push_back(r);
        // While the row is at hand: a second walk over every row's JSON costs as much again.
        if (sorts)
            records.prepareSortKey(r, sortColumn, row);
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
