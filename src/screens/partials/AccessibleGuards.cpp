#include "screens/partials/AccessibleGuards.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace {

// A scroll area as Qt presents it (its viewport, the containers of the scroll bars that show,
// its corner widget), answering nothing for a child that is not there.
class ScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea *area) : QAccessibleWidget(area, QAccessible::Client) {}

    int childCount() const override { return int(shown().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QWidgetList children = shown();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return int(shown().indexOf(qobject_cast<QWidget *>(child->object())));
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (QWidget *child : shown())
            if (child->isVisible() && QRect(child->mapToGlobal(QPoint(0, 0)), child->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(child);
        return nullptr;
    }

private:
    QAbstractScrollArea *area() const { return static_cast<QAbstractScrollArea *>(widget()); }
    QWidgetList shown() const
    {
        QWidgetList children;
        if (QWidget *viewport = area()->viewport())
            children << viewport;
        for (QScrollBar *bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()})
            if (bar && bar->isVisible() && bar->parentWidget())
                children << bar->parentWidget();
        if (QWidget *corner = area()->cornerWidget(); corner && corner->isVisible())
            children << corner;
        return children;
    }
};

QAccessibleInterface *guardFactory(const QString &className, QObject *object)
{
    // Only the classes Qt itself gives the unchecked scroll-area interface; views, text boxes and
    // the other scroll areas have interfaces of their own that check.
    if ((className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea")) && object
        && object->isWidgetType())
        return new ScrollAreaAccessible(static_cast<QAbstractScrollArea *>(object));
    return nullptr;
}

} // namespace

void installAccessibleGuards()
{
    static const bool installed = [] {
        QAccessible::installFactory(guardFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
