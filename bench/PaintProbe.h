#pragma once
// What the list benchmarks share: a probe that notes a widget's first paint, the median of a
// run's figures, and milliseconds from a clock.
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <algorithm>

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

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double elapsedMs(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e6; }
