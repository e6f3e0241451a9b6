#include "screens/partials/FirstPaint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// Watches the widget for its first paint; owned by the widget, gone once the action has run.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget *widget, std::function<void()> action) : QObject(widget), m_action(std::move(action))
    {
        widget->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { fire(); });
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // After the paint has finished: the action may do a second's work.
        if (event->type() == QEvent::Paint || event->type() == QEvent::Hide)
            QTimer::singleShot(0, this, [this] { fire(); });
        return false;
    }

private:
    void fire()
    {
        if (!m_action)
            return;
        const std::function<void()> action = std::exchange(m_action, nullptr);
        deleteLater();
        action();
    }

    std::function<void()> m_action;
};

bool waitsForItsPaint(QWidget *widget)
{
    const QWidget *window = widget->window();
    return widget->isVisible() && !(window->windowHandle() && window->windowHandle()->isExposed());
}

} // namespace

void afterFirstPaint(QWidget *widget, std::function<void()> action)
{
    QTimer::singleShot(0, widget, [self = QPointer<QWidget>(widget), action = std::move(action)]() mutable {
        if (!self)
            return;
        if (waitsForItsPaint(self))
            new FirstPaintWatch(self, std::move(action));
        else
            action();
    });
}
