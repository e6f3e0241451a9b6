#pragma once
// How a row of any list opens: one click (or tap) on it, or Enter on the current row, as
// everywhere in the program. A double click opens it once, not twice, and the view's own
// `activated` (what a screen reader's default action and the keyboard reach) opens it too.
//
//     onRowActivated(view, [this](const QModelIndex &index) { open(model->rowAt(index.row())); });
#include <QModelIndex>
#include <functional>

class QAbstractItemView;

void onRowActivated(QAbstractItemView *view, std::function<void(const QModelIndex &index)> chosen);
