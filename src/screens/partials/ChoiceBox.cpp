#include "screens/partials/ChoiceBox.h"

#include <QKeyEvent>
#include <QWheelEvent>

ChoiceBox::ChoiceBox(QWidget *parent) : QComboBox(parent) {}

void ChoiceBox::wheelEvent(QWheelEvent *event)
{
    event->ignore();  // passed on to the scrolling page
}

void ChoiceBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        showPopup();  // the keyboard reaches the list, where a choice is made
        return;
    case Qt::Key_Space:
    case Qt::Key_F4:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        QComboBox::keyPressEvent(event);
        return;
    default:
        // Typing would jump to a matching row and choose it.
        if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
            event->ignore();
            return;
        }
        QComboBox::keyPressEvent(event);
    }
}
