/*
 * Answers views from m_page, the result of running m_query over m_records. A change to the query
 * is stored in m_query first and then goes through reapply(), which computes the page again inside
 * a model reset. m_page.rows holds record numbers, so the page has to be made anew whenever the
 * records are replaced, or data() would look up numbers belonging to the old rows.
 */
#include "core/list/RecordTableModel.h"

RecordTableModel::RecordTableModel(std::vector<list::Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_records(std::move(columns))
{
}

void RecordTableModel::setRows(list::Rows rows)
{
    // Cleared before pageChanged() goes out, so a slot that changes the query is not held back.
    // The query is applied here directly, which brings in the changes deferred until now.
    m_queryDeferred = false;
    beginResetModel();
    m_records.setRows(std::move(rows));
    m_page = m_query.apply(m_records);
    endResetModel();
    emit pageChanged();
}

void RecordTableModel::reapply()
{
    // The change stays in m_query; until setRows() the old page remains and no signal is sent.
    if (m_queryDeferred)
        return;
    beginResetModel();
    m_page = m_query.apply(m_records);
    endResetModel();
    emit pageChanged();
}

void RecordTableModel::setQuery(list::ListQuery query)
{
    m_query = std::move(query);
    reapply();
}

void RecordTableModel::setSearchText(const QString &text)
{
    m_query.search = text;
    m_query.pageIndex = 0;
    reapply();
}

void RecordTableModel::setFilter(const QString &name, list::ListQuery::Filter filter)
{
    m_query.filters[name] = std::move(filter);
    m_query.pageIndex = 0;
    reapply();
}

void RecordTableModel::removeFilter(const QString &name)
{
    // An unknown name keeps the page index and spares views a reset, which would drop their
    // selection.
    if (m_query.filters.erase(name) == 0)
        return;
    m_query.pageIndex = 0;
    reapply();
}

void RecordTableModel::setPageSize(int size)
{
    m_query.pageSize = size;
    m_query.pageIndex = 0;
    reapply();
}

void RecordTableModel::setPageIndex(int index)
{
    m_query.pageIndex = index;
    reapply();
}

void RecordTableModel::sort(int column, Qt::SortOrder order)
{
    m_query.sortColumn = column;
    m_query.sortOrder = order;
    m_query.pageIndex = 0;
    reapply();
}

int RecordTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_page.rows.size());
}

int RecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_records.columnCount();
}

QVariant RecordTableModel::data(const QModelIndex &index, int role) const
{
    // The [] lookups below check no bounds, so an index out of range or from another model has to
    // stop here.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // With m_page.rows holding 7, 2, 9, view row 1 is record 2.
    const int record = m_page.rows[size_t(index.row())];
    const list::Column &column = m_records.columns()[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return m_records.text(record, index.column());
    case Qt::ToolTipRole: {
        // Escaped inside a rich-text marker, so a server text that looks like markup shows as written.
        const QString &text = m_records.text(record, index.column());
        if (!column.toolTip || text.isEmpty())
            return {};
        return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
    }
    case Qt::TextAlignmentRole:
        return int(column.alignment);
    case Qt::AccessibleTextRole:
        // Views read a row by its first cell, which says the whole row; the others say their own.
        if (index.column() != 0)
            return m_records.text(record, index.column());
        return m_accessibleText ? m_accessibleText(m_records, record) : m_records.wholeText(record);
    case RowRole:
        // Returns a whole record by value, read again on each call when the rows are packed,
        // unlike the cached texts.
        return QVariant::fromValue(m_records.rows()[size_t(record)]);
    case RecordNumberRole:
        return record;
    default:
        return {};
    }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The base class numbers vertical sections from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_records.columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const list::Column &column = m_records.columns()[size_t(section)];
    if (role == Qt::DisplayRole)
        return column.title;
    if (role == Qt::TextAlignmentRole)
        return int(column.alignment);
    return {};
}

QHash<int, QByteArray> RecordTableModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
    names.insert(RowRole, "row");
    names.insert(RecordNumberRole, "recordNumber");
    return names;
}
