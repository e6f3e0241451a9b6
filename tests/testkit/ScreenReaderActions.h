#pragma once
// What a screen reader does to a control: it takes one of the actions the control's accessible
// interface offers, through that interface, as the accessibility bus passes it on.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>

namespace testkit {

// Takes the named action of an accessible object; false when it does not offer it.
inline bool takeAccessibleAction(QAccessibleInterface *object, const QString &action)
{
    QAccessibleActionInterface *actions = object ? object->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(action))
        return false;
    actions->doAction(action);
    return true;
}

// "Toggle" on a check box, radio button or switch: its state changes without a click.
inline bool toggleAccessibly(QAbstractButton *box)
{
    return takeAccessibleAction(QAccessible::queryAccessibleInterface(box), QAccessibleActionInterface::toggleAction());
}

// "Press" on a row of a list; false when the row is not there or offers no "Press".
inline bool pressRowAccessibly(QAbstractItemView *view, int row)
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    return takeAccessibleAction(list ? list->child(row) : nullptr, QAccessibleActionInterface::pressAction());
}

} // namespace testkit
