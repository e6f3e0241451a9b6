#pragma once
// What a list shows of its rows: the search text, the filters a page adds, the sort and the page.
// Applied in one order: rows that pass the search and every filter, then sorted over all of
// them (stable), then the slice of the current page. Sorting before paging matters: page 1 of a
// list sorted by amount holds the largest amounts of all rows, not of the first page.
#include <QString>
#include <Qt>
#include <functional>
#include <map>
#include <vector>
#include "core/Json.h"

namespace list {

class RecordSet;

// The page sizes a list offers unless the page gives its own.
inline const std::vector<int> &defaultPageSizes()
{
    static const std::vector<int> sizes{10, 20, 50, 100};
    return sizes;
}

struct ListPage {
    std::vector<int> rows;  // row numbers in the record set, in display order
    int filteredCount = 0;  // rows that pass the search and the filters
    int pageCount = 1;      // at least 1, so that an empty list reads "Page 1 of 1"
    int pageIndex = 0;      // the page shown, from 0; a page past the end shows the last one
};

struct ListQuery {
    using Filter = std::function<bool(const Json &row)>;

    QString search;                       // case-insensitive, over the searchable columns
    std::map<QString, Filter> filters;    // by name, so a page can replace or drop one
    int sortColumn = -1;                  // -1: the order the rows came in
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    int pageSize = 20;                    // 0 or less: one page with every row
    int pageIndex = 0;
    // A page's own choice and order of rows, in place of the column sort: it gets the numbers of
    // the rows that pass the search and the filters, in the order the rows came, and leaves those
    // to show in the order shown. The rows stay where they are: nothing is copied to reorder them.
    using Arrange = std::function<void(const RecordSet &records, std::vector<int> &rowNumbers)>;
    Arrange arrange;

    ListPage apply(const RecordSet &records) const;
};

} // namespace list
