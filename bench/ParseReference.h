#pragma once
// The reference every list benchmark measures itself against: parsing the same reply bytes with
// nlohmann::ordered_json and nothing else. A list cannot show its rows faster than it can read
// them, so each list figure is printed beside that parse, measured in the same run, with the
// ratio of the two, at 1,000, 10,000 and 100,000 rows.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Timing.h"
#include "PeakMemory.h"

// 1,000, 10,000 and 100,000 rows, or the counts given on the command line ("bench-products 10000").
inline QList<int> benchmarkRowCounts(int argc, char **argv)
{
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        if (const int n = QByteArray(argv[i]).toInt(); n > 0)
            counts << n;
    return counts.isEmpty() ? QList<int>{1000, 10000, 100000} : counts;
}

// Fewer runs for the largest replies: their figures vary less and take longest.
inline int runsFor(int rows) { return rows >= 100000 ? 3 : 5; }

// The median time of a bare parse of the bytes.
inline double bareParseMs(const QByteArray &body, int runs)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        const auto parsed = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd());
        times << elapsedMs(clock);
        if (parsed.is_discarded())
            std::fprintf(stderr, "the reply did not parse\n");
    }
    return median(times);
}

inline void printRatioHeader(const char *figure)
{
    std::printf("%10s  %10s  %16s  %14s  %6s\n", "rows", "reply MiB", figure, "bare parse ms", "ratio");
}

inline void printRatioRow(int rows, const QByteArray &body, double figureMs, double parseMs)
{
    std::printf("%10d  %10.1f  %16.1f  %14.1f  %5.2fx\n", rows, body.size() / 1048576.0, figureMs, parseMs,
                parseMs > 0 ? figureMs / parseMs : 0.0);
}

// Where a list's first paint goes: reading the reply into records (the parse included), building
// the page's rows and model, and the rest up to the paint.
struct Phases {
    QList<double> firstPaint, read, rows;
};

inline void printPhases(const Phases &f)
{
    std::printf("%10s  reading %.1f ms, rows %.1f ms, paint %.1f ms\n", "", median(f.read), median(f.rows),
                median(f.firstPaint) - median(f.read) - median(f.rows));
}

// The whole table of a list benchmark: at each count the reply built once, the list's runs
// (`run(body, count, phases)` records each run's phases), the parse of the same bytes beside
// them, then the peak memory.
template <typename Body, typename Run>
void printListTable(int argc, char **argv, Body replyBody, Run run)
{
    printRatioHeader("first paint ms");
    for (int count : benchmarkRowCounts(argc, argv)) {
        const QByteArray body = replyBody(count);
        const int runs = runsFor(count);
        Phases f;
        for (int i = 0; i < runs; ++i)
            run(body, count, f);
        printRatioRow(count, body, median(f.firstPaint), bareParseMs(body, runs));
        printPhases(f);
    }
    std::printf("peak memory %.1f MiB\n", peakKiB() / 1024.0);
}
