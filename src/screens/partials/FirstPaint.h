#pragma once
// Work a window does not need in order to show itself (the session check behind the home
// page's loading view, the window's icon) waits until it has shown.
#include <functional>

class QWidget;

// Runs `action` on the turn of the event loop after `widget` first paints. The widget is looked
// at on the next turn, once its page has been placed and its window shown: unless it is then
// visible on a window that is not exposed yet, the action runs at once. It also runs when the
// widget is hidden before painting, and after a second at the latest (a window started
// minimised paints only when it is restored). Nothing runs once the widget is gone.
void afterFirstPaint(QWidget *widget, std::function<void()> action);
