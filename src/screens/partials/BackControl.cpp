/*
 * Treats a navigator holding more than one route as having a page below, and uses that one test
 * both to show the arrow and to allow the pop. A page outside any navigator counts as having none.
 */
#include "screens/partials/BackControl.h"
#include "app/Navigator.h"

#include <QPointer>
#include <QTimer>

namespace {
bool hasPageBelow(QWidget *page)
{
    Navigator *nav = Navigator::of(page);
    return nav && nav->routeNames().size() > 1;
}
} // namespace

void BackControl::showWhilePageBelow(QWidget *control, QWidget *page)
{
    QPointer<QWidget> target(control);
    QPointer<QWidget> owner(page);
    auto update = [target, owner] {
        if (target && owner)
            target->setVisible(hasPageBelow(owner));
    };
    // With the control as context, its destruction cancels both the pending call and the
    // connection.
    QTimer::singleShot(0, control, [control, page, update] {
        update();
        if (Navigator *nav = Navigator::of(page))
            QObject::connect(nav, &Navigator::routeChanged, control, update);
    });
}

bool BackControl::goBack(QWidget *page, const QVariant &result)
{
    if (!hasPageBelow(page))
        return false;
    return Navigator::of(page)->popPage(page, result);
}
