/*
 * Presents a chosen selection of a shared item list as a flat Qt list model. show() swaps in the
 * list and the places to display, and the readers translate a row into a place before asking the
 * list for the item.
 */
#include "screens/crm/InboxModel.h"

#include "core/crm/Inbox.h"

InboxModel::InboxModel(QObject *parent) : QAbstractListModel(parent) {}

void InboxModel::show(const inbox::Items *items, std::vector<size_t> places)
{
    beginResetModel();
    m_items = items;
    m_places = std::move(places);
    endResetModel();
}

const Json &InboxModel::rowAt(int row, Json &scratch) const
{
    static const Json none;
    // Checks the row against the places, then the place against the list, so an index out of range
    // at either step gives a null item.
    if (!m_items || row < 0 || size_t(row) >= m_places.size() || !m_items->holds(m_places[size_t(row)]))
        return none;
    return m_items->row(m_places[size_t(row)], scratch);
}

const Json &InboxModel::memberAt(int row, std::string_view key, Json &scratch) const
{
    static const Json none;
    if (!m_items || row < 0 || size_t(row) >= m_places.size() || !m_items->holds(m_places[size_t(row)]))
        return none;
    return m_items->member(m_places[size_t(row)], key, scratch);
}

Json InboxModel::rowAt(int row) const
{
    Json scratch;
    const Json &item = rowAt(row, scratch);
    // An item that was read into the local is returned by name, which can move it; otherwise the
    // reference points elsewhere and is copied.
    if (&item == &scratch)
        return scratch;
    return item;
}

QList<Json> InboxModel::shownItems() const
{
    QList<Json> items;
    for (int row = 0; row < rowCount(); ++row)
        items << rowAt(row);
    return items;
}

// A flat list has no children below a row.
int InboxModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_places.size()); }

QVariant InboxModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    Json scratch;
    const Json &item = rowAt(index.row(), scratch);
    switch (role) {
    case Qt::DisplayRole:
        return json::str(item, "message");
    case Qt::AccessibleTextRole:
        return m_spoken ? m_spoken(item) : inbox::itemText(item);
    default:
        return {};
    }
}
