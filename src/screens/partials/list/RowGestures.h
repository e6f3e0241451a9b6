#pragma once
// What a pointer and the keyboard do on a list of rows, as the list's own gestures: a tap (with
// its point in the viewport, so a page can tell which button of the row it hit), a long press
// (half a second held; its release is no tap), a context menu, and on the current row Enter,
// Space and the menu key (or Shift+F10). A screen reader's press on a row is Enter on it.
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>

class QListView;
class QTimer;

class RowGestures : public QObject {
    Q_OBJECT
public:
    explicit RowGestures(QListView *view);

signals:
    void tapped(const QModelIndex &index, const QPoint &viewportPos);
    void longPressed(const QModelIndex &index);
    void menuRequested(const QModelIndex &index, const QPoint &globalPos);
    void entered(const QModelIndex &index);
    void spacePressed(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListView *m_view;
    // Compared by address: the filter also sees events while the view is being destroyed, when
    // its own functions can no longer be called.
    QObject *m_viewport;
    QTimer *m_pressTimer;
    QPersistentModelIndex m_pressed;
    bool m_longPressed = false;
};
