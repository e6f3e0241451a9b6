/*
 * Builds a round button and keeps a button at the foot of its page. floatAtFoot makes a
 * FootKeeper, which filters the page's events and moves the button at once and again when the
 * event loop next turns. The keeper is the button's child and goes with it. floatingButton only
 * builds and styles the button, so its position has to be set separately.
 */
#include "screens/partials/FloatingButton.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/Theme.h"
#include "screens/partials/WriteCheckView.h"

namespace {
// Watches the page for what moves its foot. The page's layout settles after the events that
// announce it, so the button is placed once the events of the moment are handled.
class FootKeeper : public QObject {
public:
    // The button must already be on its page, because the filter is installed on the parent it has
    // at this moment.
    FootKeeper(QWidget *button, int margin) : QObject(button), m_button(button), m_margin(margin)
    {
        button->parentWidget()->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Resize && type != QEvent::LayoutRequest && type != QEvent::LayoutDirectionChange)
            return false;
        place();
        // Many events in one turn share a single deferred placement. The flag is cleared before
        // place() runs, so an event that placement causes can queue another.
        if (!m_queued) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] {
                m_queued = false;
                place();
            });
        }
        // The page still has to handle the event itself.
        return false;
    }

private:
    void place()
    {
        QWidget *page = m_button ? m_button->parentWidget() : nullptr;
        if (!page)
            return;
        // On a page 360 wide, a button 56 wide with margin 16 stands at x 288, or at 16 right to
        // left.
        const int x = page->layoutDirection() == Qt::RightToLeft ? m_margin : page->width() - m_button->width() - m_margin;
        m_button->move(x, floatingFoot(page) - m_button->height() - m_margin);
        m_button->raise();
    }

    QPointer<QWidget> m_button;
    int m_margin = 16;
    bool m_queued = false;
};
} // namespace

void floatAtFoot(QWidget *button, int margin) { new FootKeeper(button, margin); }

QToolButton *floatingButton(QWidget *page, char32_t icon, const QString &name, const QString &objectName)
{
    auto *button = new QToolButton(page);
    button->setObjectName(objectName);
    button->setIcon(Icons::icon(icon, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
    button->setIconSize(QSize(22, 22));
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setFixedSize(56, 56);
    // The radius is half the fixed size of 56 set above; the two must change together.
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 28px; }").arg(Theme::css(Theme::Role::Primary)));
    MessageBar::keepClear(button);
    return button;
}
