/*
 * Filters dropdown entries by a search text and serves the kept ones as list rows. The model
 * stores the entries, a hash from value to shown text, and the positions that survive the search;
 * a row number is an index into those positions, not into the entries. Both setters rebuild the
 * positions inside a model reset, so the view does not see rows of an older list.
 */
#include "core/DropdownEntries.h"
#include "core/Lists.h"

namespace dropdown {

QString shownText(const QList<DropdownEntry> &entries, const std::optional<QString> &value)
{
    if (!value)
        return QString();
    const auto entry = firstWhereOrNull(entries, [&](const DropdownEntry &e) { return e.value == *value; });
    return entry ? entry->text : QString();
}

QHash<QString, QString> shownTexts(const QList<DropdownEntry> &entries)
{
    QHash<QString, QString> texts;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)  // backwards: the first entry wins
        texts.insert(it->value, it->text);
    return texts;
}

bool matches(const QString &value, const QString &shown, const QString &search)
{
    return search.isEmpty() || value.contains(search, Qt::CaseInsensitive)
        || shown.contains(search, Qt::CaseInsensitive);
}

// Entries that share a value are kept or left out together. With "kg" listed as "Kilogram" and
// again as "Kilo bag", the search "gram" keeps both rows and "bag" keeps neither.
QList<int> kept(const QList<DropdownEntry> &entries, const QString &search)
{
    // An item is shown by the first entry of its value, so that is the text searched too.
    const QHash<QString, QString> firstText = shownTexts(entries);
    QList<int> rows;
    for (int i = 0; i < entries.size(); ++i) {
        const QString &value = entries.at(i).value;
        if (matches(value, firstText.value(value), search))
            rows << i;
    }
    return rows;
}

} // namespace dropdown

void DropdownModel::setEntries(const QList<DropdownEntry> &entries)
{
    beginResetModel();
    m_entries = entries;
    m_shown = dropdown::shownTexts(m_entries);
    // The current search is applied again, because the old positions could point past the end of
    // the new entries.
    m_kept = dropdown::kept(m_entries, m_search);
    endResetModel();
}

void DropdownModel::setSearch(const QString &search)
{
    beginResetModel();
    m_search = search;
    m_kept = dropdown::kept(m_entries, m_search);
    endResetModel();
}

QString DropdownModel::valueAt(int row) const
{
    // With positions 2 and 5 kept, row 1 is entry 5; a row outside the kept ones gives an empty
    // text.
    return row >= 0 && row < m_kept.size() ? m_entries.at(m_kept.at(row)).value : QString();
}

// The list is flat, so a valid parent has no rows.
int DropdownModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_kept.size()); }

QVariant DropdownModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_kept.size())
        return {};
    const QString value = m_entries.at(m_kept.at(index.row())).value;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_shown.value(value);
    case ValueRole:
        return value;
    default:
        return {};
    }
}
