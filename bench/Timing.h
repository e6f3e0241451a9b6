#pragma once
// The median of a run's figures and milliseconds from a clock, for benchmarks with or without
// widgets.
#include <QElapsedTimer>
#include <QList>
#include <algorithm>

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double elapsedMs(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e6; }
