#pragma once
// One row of the journal browser or its search, as a list item: icon, name, then the code (the
// description on the taxes tab) and a tax's rate. The row itself rides along for opening it.
#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <vector>
#include "core/Json.h"
#include "core/list/Rows.h"

class CardDelegate;
class QObject;
class RecordTableModel;

namespace journalrows {

constexpr int RowRole = Qt::UserRole + 1;

// The rows of a tab of the browser, or of its search, as list items: icon, name, then the code (on
// the taxes tab the description; a search shows a tax's code). `key` is "coa", "journals" or
// "taxes". A text or an icon is made only when the list draws or reads its row, so a chart of
// many thousands opens at once.
class TabRows : public QAbstractListModel {
public:
    TabRows(const char *key, bool forSearch, QObject *parent);
    void setRows(list::Rows rows);
    const list::Rows &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const char *m_key = nullptr;
    bool m_forSearch = false;
    list::Rows m_rows;
    mutable Json m_scratch;  // the row last read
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
