#pragma once
// The table model every list shows: rows of server records with declared columns, of which it
// exposes the current page of its query (search, filters, sort, page). New rows arrive in one
// reset; views draw from cached texts, never from the JSON.
#include <QAbstractTableModel>
#include "core/list/ListQuery.h"
#include "core/list/RecordSet.h"

class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        RowRole = Qt::UserRole + 1,  // the whole row, a Json (QVariant::fromValue)
        RecordNumberRole,            // the row's position among all rows, before search and sort
    };

    explicit RecordTableModel(std::vector<list::Column> columns, QObject *parent = nullptr);

    // Replaces every row in one reset; the query (search, sort, page) stays.
    void setRows(list::Rows rows);
    // Changes to the query made from now until the next setRows() only take effect with the new
    // rows: a page that adjusts its filters to a load filters and sorts its rows once, not once
    // for the rows about to go and again for the new ones.
    void deferQueryUntilRows() { m_queryDeferred = true; }
    const list::Rows &allRows() const { return m_records.rows(); }
    const list::RecordSet &records() const { return m_records; }

    // What a screen reader says for a row (its first column's Qt::AccessibleTextRole): every
    // column's text unless the page says more, as a card shows more than its columns.
    // The function gets the records and the row's number among them (its texts are cached there).
    using AccessibleText = std::function<QString(const list::RecordSet &records, int record)>;
    void setAccessibleText(AccessibleText text) { m_accessibleText = std::move(text); }

    const list::ListQuery &query() const { return m_query; }
    void setQuery(list::ListQuery query);
    // Each of these re-applies the query; a new search, filter or page size goes back to page 1.
    void setSearchText(const QString &text);
    void setFilter(const QString &name, list::ListQuery::Filter filter);
    void removeFilter(const QString &name);
    void setPageSize(int size);
    void setPageIndex(int index);

    // The outcome of the query: totals and the page actually shown.
    int filteredCount() const { return m_page.filteredCount; }
    int pageCount() const { return m_page.pageCount; }
    int pageIndex() const { return m_page.pageIndex; }

    // A row of the current page, copied.
    Json rowAt(int row) const { return m_records.rows()[size_t(m_page.rows[size_t(row)])]; }
    // Its place among all rows (allRows()).
    int recordNumberAt(int row) const { return m_page.rows[size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A header click sorts every row that passes the search, then shows the first page.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // The totals or the page shown changed (after every reset).
    void pageChanged();

private:
    void reapply();

    list::RecordSet m_records;
    list::ListQuery m_query;
    list::ListPage m_page;
    AccessibleText m_accessibleText;
    bool m_queryDeferred = false;
};

