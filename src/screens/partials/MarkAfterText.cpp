#include "screens/partials/MarkAfterText.h"

#include <QApplication>
#include <QWidget>

namespace {
// A widget draws its mark first in its own direction: the opposite of the window's puts it last.
void turn(QWidget *widget, Qt::LayoutDirection window)
{
    widget->setLayoutDirection(window == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
}
} // namespace

void markAfterText(QWidget *widget)
{
    turn(widget, QApplication::layoutDirection());
    // A widget with a direction of its own no longer follows the window's: it is told.
    QObject::connect(qApp, &QGuiApplication::layoutDirectionChanged, widget,
                     [widget](Qt::LayoutDirection window) { turn(widget, window); });
}
