#pragma once
// What the list benchmarks share: a probe that notes a widget's first paint (and, through
// Timing.h, the median of a run's figures and milliseconds from a clock).
#include "Timing.h"
#include <QEvent>
#include <QCoreApplication>
#include <QObject>
#include <QWidget>

class PaintProbe : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Shows `shown` at 1200 x 800 and, once it has settled, has the probe watch `painted` (a list's
// viewport) for its next paint.
inline void showAndWatch(QWidget *shown, QWidget *painted, PaintProbe &probe)
{
    shown->resize(1200, 800);
    shown->show();
    QCoreApplication::processEvents();
    painted->installEventFilter(&probe);
}

inline void waitForPaint(const PaintProbe &probe)
{
    while (!probe.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
