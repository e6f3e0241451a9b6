/*
 * Turns a left-button release, three keys and an assistive-technology press into one signal,
 * activated(). The widget handles mouse and keyboard itself, while an accessibility wrapper built
 * by a factory covers the third route and emits the signal on the widget's behalf. Constructing
 * the first frame registers that factory with Qt.
 */
#include "screens/partials/ClickableFrame.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// A frame something acts on is a button to assistive technology, and its press goes where a
// click goes; one nobody listens to stays a plain frame.
class ClickableFrameAccessible : public QAccessibleWidget {
public:
    explicit ClickableFrameAccessible(ClickableFrame *frame) : QAccessibleWidget(frame, QAccessible::Button) {}

    QStringList actionNames() const override
    {
        return frame()->isEnabled() && frame()->isActionable() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && frame()->isEnabled())
            emit frame()->activated();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    ClickableFrame *frame() const { return static_cast<ClickableFrame *>(widget()); }
};

QAccessibleInterface *clickableFrameFactory(const QString &className, QObject *object)
{
    // Qt asks with the object's own class name and then with those of its base classes, so a
    // subclass reaches this wrapper too. Null leaves the object to other factories.
    if (className == QLatin1String("ClickableFrame") && object && object->isWidgetType())
        return new ClickableFrameAccessible(static_cast<ClickableFrame *>(object));
    return nullptr;
}
} // namespace

ClickableFrame::ClickableFrame(QWidget *parent) : QFrame(parent)
{
    // A function-local static runs its initializer once, so later frames do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(clickableFrameFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ClickableFrame::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must land inside the frame, so dragging off before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit activated();
    else
        QFrame::mouseReleaseEvent(event);
}

void ClickableFrame::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit activated();
        break;
    default:
        QFrame::keyPressEvent(event);
    }
}
