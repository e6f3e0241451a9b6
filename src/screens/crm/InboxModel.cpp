#include "screens/crm/InboxModel.h"

#include "core/crm/Inbox.h"

InboxModel::InboxModel(QObject *parent) : QAbstractListModel(parent) {}

void InboxModel::show(const QList<Json> *items, std::vector<int> rows)
{
    beginResetModel();
    m_items = items;
    m_rows = std::move(rows);
    endResetModel();
}

const Json &InboxModel::rowAt(int row) const
{
    static const Json none;
    if (!m_items || row < 0 || size_t(row) >= m_rows.size() || m_rows[size_t(row)] >= m_items->size())
        return none;
    return m_items->at(m_rows[size_t(row)]);
}

QList<Json> InboxModel::shownItems() const
{
    QList<Json> items;
    for (int row = 0; row < rowCount(); ++row)
        items << rowAt(row);
    return items;
}

int InboxModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant InboxModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Json &item = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return json::str(item, "message");
    case Qt::AccessibleTextRole:
        return m_spoken ? m_spoken(item) : inbox::itemText(item);
    default:
        return {};
    }
}
