#pragma once
// One row of the journal browser or its search, as a list item: icon, name, then the code (the
// description on the taxes tab) and a tax's rate. The row itself rides along for opening it.
#include <QStandardItem>
#include "core/Json.h"

class CardDelegate;
class QObject;
class RecordTableModel;

namespace journalrows {

constexpr int RowRole = Qt::UserRole + 1;
// `key` is "coa", "journals" or "taxes"; a search row shows the code of a tax, the tab its description.
QStandardItem *item(const char *key, const Json &row, bool forSearch);
// A date from the host in the organisation's pattern; "" for none, the text itself when unreadable.
QString shownDate(const Json &value);

// One journal's entries and items as its page lists them: the records in a model (an entry's
// amount and an item's amount are their second column), drawn as cards.
RecordTableModel *entryModel(QObject *parent);
RecordTableModel *itemModel(QObject *parent);
CardDelegate *entryCards(QObject *parent);
CardDelegate *itemCards(QObject *parent);

} // namespace journalrows
