#pragma once
// A row of a list as a user chooses it: a single click in its cell, or Enter on the current row.
#include <QAbstractItemView>
#include <QTest>

namespace testkit {

// Scrolls the row into view and clicks the middle of its cell; false when the row is not there.
inline bool clickRow(QAbstractItemView *view, int row, int column = 0)
{
    const QModelIndex index = view->model()->index(row, column);
    if (!index.isValid())
        return false;
    view->scrollTo(index);
    const QRect cell = view->visualRect(index);
    if (cell.isEmpty())
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    return true;
}

// Makes the row current and presses Enter in the list, as from the keyboard.
inline bool pressEnterOnRow(QAbstractItemView *view, int row, int column = 0)
{
    const QModelIndex index = view->model()->index(row, column);
    if (!index.isValid())
        return false;
    view->setFocus();
    view->setCurrentIndex(index);
    QTest::keyClick(view, Qt::Key_Return);
    return true;
}

} // namespace testkit
