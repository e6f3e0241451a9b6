#pragma once
// What a list shows of its rows: the search text, the filters a page adds, the sort and the page.
// Applied in one order: rows that pass the search and every filter, then sorted over all of
// them (stable), then the slice of the current page. Sorting before paging matters: page 1 of a
// list sorted by amount holds the largest amounts of all rows, not of the first page.
#include <QString>
#include <Qt>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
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

// A filter of a list's rows. Most test one member of a row: named, that member is all the test is
// given (null where the row has none), read alone, so that a walk over many packed rows never reads
// one whole for it. A test that needs more of the row is given the whole row.
class RowFilter {
public:
    using Test = std::function<bool(const Json &)>;
    RowFilter() = default;
    // A test of the whole row.
    template <typename F, typename = std::enable_if_t<std::is_invocable_r_v<bool, const F &, const Json &>>>
    RowFilter(F test) : m_test(std::move(test))  // NOLINT: any test of a row is a filter as it stands
    {
    }
    // A test of the row's member `key` alone.
    static RowFilter onMember(std::string key, Test test);

    // The member tested; empty when the test takes the whole row.
    const std::string &member() const { return m_member; }
    bool passes(const Json &value) const { return m_test(value); }
    // Without a test every row passes, and nothing is read for it.
    explicit operator bool() const { return bool(m_test); }

private:
    std::string m_member;
    Test m_test;
};

struct ListQuery {
    using Filter = RowFilter;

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
