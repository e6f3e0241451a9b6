/*
 * Turns raw mouse, context-menu and key events of a list view into row signals. One event filter
 * sits on both the viewport, where the pointer events arrive, and the view, where the keys do. A
 * press remembers its row and starts the timer; whichever comes first, timeout or release, decides
 * between a long press and a tap. Keys act on the current row.
 */
#include "screens/partials/list/RowGestures.h"
#include "screens/partials/list/AccessibleRows.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QTimer>

RowGestures::RowGestures(QListView *view) : QObject(view), m_view(view), m_viewport(view->viewport()), m_pressTimer(new QTimer(this))
{
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(500);
    connect(m_pressTimer, &QTimer::timeout, this, [this] {
        // The index is persistent, so a row removed while it is held turns invalid here and the
        // long press is dropped.
        if (!m_pressed.isValid())
            return;
        m_longPressed = true;
        emit longPressed(m_pressed);
    });
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
    // A screen reader's press on a row is Enter on it: the row becomes current, then opens.
    pressableRows(view, {.press = [this](const QModelIndex &index) { emit entered(index); }});
}

bool RowGestures::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            m_pressed = m_view->indexAt(mouse->position().toPoint());
            m_longPressed = false;
            if (mouse->button() == Qt::LeftButton && m_pressed.isValid())
                m_pressTimer->start();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressTimer->stop();
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
            // Read before the flag is cleared: after a long press this release must not count as a
            // tap too.
            const bool wasLong = m_longPressed;
            m_longPressed = false;
            if (mouse->button() == Qt::LeftButton && index.isValid() && !wasLong)
                emit tapped(index, mouse->position().toPoint());
            // A release on a row is kept from the view; one on empty space still reaches it.
            return index.isValid();
        } else if (event->type() == QEvent::ContextMenu) {
            auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            const QModelIndex index = m_view->indexAt(menuEvent->pos());
            if (index.isValid()) {
                emit menuRequested(index, menuEvent->globalPos());
                return true;
            }
        }
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_view->currentIndex();
        // With no current row the key goes on to the view.
        if (!current.isValid())
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            emit entered(current);
            return true;
        }
        if (key->key() == Qt::Key_Space) {
            emit spacePressed(current);
            return true;
        }
        if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() & Qt::ShiftModifier)) {
            // The keyboard has no pointer position, so the menu opens at the row's centre, in
            // global coordinates as for the mouse.
            emit menuRequested(current, m_view->viewport()->mapToGlobal(m_view->visualRect(current).center()));
            return true;
        }
    }
    return false;
}
