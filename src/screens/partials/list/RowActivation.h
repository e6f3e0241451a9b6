#pragma once
// How a row of any list opens: one click (or tap) on it, or Enter on the current row, as
// everywhere in the program. A double click opens it once, not twice, and a screen reader's
// "Press" on the row opens it too (pressableRows).
//
//     onRowActivated(view, [this](const QModelIndex &index) { open(model->rowAt(index.row())); });
#include <QModelIndex>
#include <functional>

class QAbstractItemView;

void onRowActivated(QAbstractItemView *view, std::function<void(const QModelIndex &index)> chosen);
