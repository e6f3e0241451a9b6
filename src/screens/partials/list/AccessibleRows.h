#pragma once
// The rows of a list as a screen reader acts on them. Qt offers a list row only "Toggle", which
// selects it: a tile that sells when clicked, or a printer row that is chosen when clicked, could
// not be used from a screen reader. Here each row offers "Press", which does what a click on the
// row does, and, when the list has them, the row's further actions by name ("Test Print",
// "Remove"), which do what their buttons on the row do.
//
//     pressableRows(view, {.press = [this](const QModelIndex &index) { sell(index.row()); }});
//
// The view's interface answers for its rows itself, and never for a row past the end (the list
// may have shrunk while a reader still holds an older count).
#include <QModelIndex>
#include <QStringList>
#include <functional>

class QAbstractItemView;

struct RowActions {
    std::function<void(const QModelIndex &index)> press;
    // The further actions a row offers, and what one of them does.
    std::function<QStringList(const QModelIndex &index)> names;
    std::function<void(const QModelIndex &index, const QString &name)> act;
};

void pressableRows(QAbstractItemView *view, RowActions actions);
