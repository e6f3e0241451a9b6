#pragma once
// One row of the journal browser or its search, as a list item: icon, name, then the code (the
// description on the taxes tab) and a tax's rate. The row itself rides along for opening it.
#include <QStandardItem>
#include "core/Json.h"

namespace journalrows {

constexpr int RowRole = Qt::UserRole + 1;
// `key` is "coa", "journals" or "taxes"; a search row shows the code of a tax, the tab its description.
QStandardItem *item(const char *key, const Json &row, bool forSearch);
// A date from the host in the organisation's pattern; "" for none, the text itself when unreadable.
QString shownDate(const Json &value);

} // namespace journalrows
