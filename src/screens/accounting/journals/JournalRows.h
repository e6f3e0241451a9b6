#pragma once
// One row of the journal browser or its search, as a list item: icon, name, then the code (the
// description on the taxes tab) and a tax's rate. The row itself rides along for opening it.
#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QStandardItem>
#include <vector>
#include "core/Json.h"

class CardDelegate;
class QObject;
class RecordTableModel;

namespace journalrows {

constexpr int RowRole = Qt::UserRole + 1;
// `key` is "coa", "journals" or "taxes"; a search row shows the code of a tax, the tab its description.
QStandardItem *item(const char *key, const Json &row, bool forSearch);

// A tab of the browser: the same items as `item` makes for the tab, from the rows where they
// stand in the page's data (which must outlive them until the next setRows). A text or an icon is
// made only when the list draws or reads its row, so a chart of many thousands opens at once.
class TabRows : public QAbstractListModel {
public:
    TabRows(const char *key, QObject *parent);
    void setRows(std::vector<const Json *> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const char *m_key;
    std::vector<const Json *> m_rows;
    mutable QHash<char32_t, QIcon> m_icons;  // one per glyph: most rows share a handful
};
// A date from the host in the organisation's pattern; "" for none, the text itself when unreadable.
QString shownDate(const Json &value);

// One journal's entries and items as its page lists them: the records in a model (an entry's
// amount and an item's amount are their second column), drawn as cards.
RecordTableModel *entryModel(QObject *parent);
RecordTableModel *itemModel(QObject *parent);
CardDelegate *entryCards(QObject *parent);
CardDelegate *itemCards(QObject *parent);

} // namespace journalrows
