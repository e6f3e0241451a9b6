// List pages benchmark: what a user waits for when a list page opens. Each list page (the pages of
// testkit/ListPages.h) is opened in a signed-in window against the fake host on the loopback, whose
// reply to the page's list read is the demo data's grown to 1,000, 10,000 and 100,000 rows (or the
// counts given); the clock runs from the opening, through the page's own request, the bytes
// arriving, its reader, model and view, to the first paint of a list with all of those rows. Beside
// it, in the same process, a bare parse of the same reply bytes, and the ratio of the two.
//
// Each page and count runs in a process of its own: its first opening is what a user meets after
// starting the program, and is printed apart from the median of the openings after it. Times are
// the process's CPU time (every thread: the request's, a large reply's decoding, the fake host's
// own writing) and the wall time beside it. See bench/README.md.
//
//     bench-listpages                        every list page at 1,000, 10,000 and 100,000 rows
//     bench-listpages /crm/partners 10000    the pages named (routes or screen names) at the counts given
//     bench-listpages --first-opening 1 100000
//                                            the first opening of one page alone, and its peak memory
//                                            in KiB (to follow with heaptrack: nothing else runs)
#include "core/Dates.h"
#include "core/Http.h"
#include "screens/invoicing/InvoicesPage.h"
#include "screens/sales/QuotationsPage.h"
#include "testkit/ListPages.h"

#include "DemoHarness.h"
#include "ParseReference.h"
#include "PeakMemory.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThreadPool>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A moment, on both clocks.
struct Stamp {
    qint64 wallNs = 0;
    double cpu = 0;
};

struct Clock {
    QElapsedTimer wall;
    double cpuStart = 0;
    void start()
    {
        cpuStart = cpuMs();
        wall.start();
    }
    Stamp now() const { return {wall.nsecsElapsed(), cpuMs() - cpuStart}; }
};

// Notes the first paint of any of the page's lists (or of what draws its rows) once the page holds
// all the rows.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget *page, const testkit::ListPage &list, int rows, const Clock &clock)
        : m_page(page), m_list(list), m_rows(rows), m_clock(clock)
    {
        for (QAbstractItemView *view : page->findChildren<QAbstractItemView *>())
            view->viewport()->installEventFilter(this);
        if (list.drawing)
            list.drawing(page)->installEventFilter(this);
    }
    std::optional<Stamp> at;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!at && event->type() == QEvent::Paint && m_list.rows(m_page) == m_rows)
            at = m_clock.now();
        return false;
    }

private:
    QWidget *m_page;
    const testkit::ListPage &m_list;
    int m_rows;
    const Clock &m_clock;
};

struct Figures {
    double wallMs = 0, cpuMs = 0;
};

// One opening of the page, to its first paint with every row; nothing when it never comes.
std::optional<Figures> openOnce(testkit::PageHarness &harness, const testkit::ListPage &list, int rows)
{
    Clock clock;
    clock.start();
    QWidget *page = testkit::openListPage(harness, list);
    if (!page)
        return std::nullopt;
    FirstPaint paint(page, list, rows, clock);
    // Painted, or given up: its requests ended half a minute ago and nothing painted the rows (a
    // reply refused for its size, a load that failed).
    QElapsedTimer idle;
    const bool painted = QTest::qWaitFor(
        [&paint, &idle] {
            if (Http::requestsInFlight() > 0)
                idle.invalidate();
            else if (!idle.isValid())
                idle.start();
            return paint.at.has_value() || (idle.isValid() && idle.elapsed() > 30000);
        },
        600000);
    if (!painted || !paint.at)
        return std::nullopt;
    const Figures figures{double(paint.at->wallNs) / 1e6, paint.at->cpu};
    // Back to an empty window: every page of this opening goes.
    while (!harness.navigator().pages().isEmpty() && harness.navigator().pop()) {
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    harness.settle();
    harness.api().clearRequests();
    // A closed list's rows are freed on a pooled thread: done before the next opening's clock
    // starts, so that no opening is charged with the one before it.
    QThreadPool::globalInstance()->waitForDone();
    return figures;
}

Figures bareParse(const QByteArray &body, int runs)
{
    QList<double> walls, cpus;
    for (int i = 0; i < runs; ++i) {
        Clock clock;
        clock.start();
        const auto parsed = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd());
        const Stamp done = clock.now();
        walls << double(done.wallNs) / 1e6;
        cpus << done.cpu;
        if (parsed.is_discarded())
            std::fprintf(stderr, "the reply did not parse\n");
    }
    return {median(walls), median(cpus)};
}

// In a fresh process: the first opening, then the others; prints one line of figures. With
// `firstParse`, only a bare parse of the reply, the first thing the process does with it: what the
// first opening in a fresh process compares with (both meet a heap and caches not yet warm).
enum class ChildMode { Openings, FirstParse, FirstOpening };

int runChild(int argc, char **argv, int index, int rows, ChildMode mode)
{
    dates::settleLocalZone();
    // The invoices and the quotations load again every minute: held off, so that an opening slow
    // enough to outlast it (under callgrind one takes minutes) is not charged with a second load.
    InvoicesPage::reloadInterval() = std::chrono::hours(24);
    QuotationsPage::reloadInterval() = std::chrono::hours(24);
    QApplication app(argc, argv);
    const std::unique_ptr<testkit::PageHarness> opened = demoHarness();
    if (!opened)
        return 1;
    testkit::PageHarness &harness = *opened;
    const testkit::ListPage list = testkit::listPages().value(index);
    harness.navigator();  // the window, shown before the clock runs
    const auto served = testkit::serveGrownList(harness.api(), list, testkit::Growth{rows, 0});
    if (mode == ChildMode::FirstParse) {
        std::printf("%.3f\n", bareParse(served->body, 1).cpuMs);
        return 0;
    }
    const int runs = mode == ChildMode::FirstOpening ? 0 : runsFor(rows);
    QList<Figures> openings;
    // The memory the first opening takes at its peak, above what the process held before it
    // (the window, and the host's copy of the reply it serves).
    resetPeak();
    const long before = residentKiB();
    long firstPeak = 0;
    for (int run = 0; run <= runs; ++run) {
        const std::optional<Figures> figures = openOnce(harness, list, rows);
        if (!figures) {
            std::fprintf(stderr, "%s never painted its %d rows\n", qPrintable(list.name()), rows);
            return 1;
        }
        if (run == 0)
            firstPeak = peakKiB() - before;
        openings << *figures;
    }
    if (mode == ChildMode::FirstOpening) {
        std::printf("%.3f %ld\n", openings.first().cpuMs, firstPeak);
        return 0;
    }
    QList<double> walls, cpus;
    for (qsizetype i = 1; i < openings.size(); ++i) {
        walls << openings[i].wallMs;
        cpus << openings[i].cpuMs;
    }
    const Figures parse = bareParse(served->body, runs);
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %lld %ld\n", openings.first().cpuMs, openings.first().wallMs, median(cpus),
                median(walls), parse.cpuMs, parse.wallMs, qlonglong(served->body.size()), firstPeak);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4) {
        const std::pair<const char *, ChildMode> modes[] = {
            {"--child", ChildMode::Openings}, {"--first-parse", ChildMode::FirstParse}, {"--first-opening", ChildMode::FirstOpening}};
        for (const auto &[flag, mode] : modes)
            if (std::strcmp(argv[1], flag) == 0)
                return runChild(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]), mode);
    }

    QCoreApplication app(argc, argv);
    QStringList named;
    for (const QString &argument : app.arguments().mid(1))
        if (argument.toInt() <= 0)
            named << argument;
    const QList<testkit::ListPage> pages = testkit::listPages();
    std::printf("list pages: opening to the first paint of every row, beside a bare parse of the same reply (CPU ms; wall ms)\n");
    std::printf("%-24s %8s %8s  %18s  %18s  %16s  %7s %7s  %11s %7s  %9s %6s\n", "page", "rows", "MiB", "first (fresh)", "median after",
                "bare parse", "first/", "median/", "first parse", "first/", "peak MiB", "peak/");
    for (int index = 0; index < pages.size(); ++index) {
        if (!named.isEmpty() && !named.contains(pages[index].page) && !named.contains(pages[index].name()))
            continue;
        for (int rows : benchmarkRowCounts(argc, argv)) {
            // One line of figures from a child of its own.
            const auto runOne = [&](const char *mode) -> QList<QByteArray> {
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(QCoreApplication::applicationFilePath(),
                            {QString::fromLatin1(mode), QString::number(index), QString::number(rows)});
                if (!child.waitForFinished(-1) || child.exitCode() != 0)
                    return {};
                return child.readAllStandardOutput().trimmed().split(' ');
            };
            const QList<QByteArray> f = runOne("--child");
            if (f.size() != 8) {
                std::printf("%-24s %8d  failed\n", qPrintable(pages[index].name()), rows);
                continue;
            }
            const QList<QByteArray> fresh = runOne("--first-parse");
            const double firstCpu = f[0].toDouble(), firstWall = f[1].toDouble(), cpu = f[2].toDouble(), wall = f[3].toDouble(),
                         parseCpu = f[4].toDouble(), parseWall = f[5].toDouble(), firstParse = fresh.value(0).toDouble();
            const double replyBytes = f[6].toDouble(), peakBytes = f[7].toDouble() * 1024.0;
            std::printf("%-24s %8d %8.1f  %8.1f; %7.1f  %8.1f; %7.1f  %7.1f; %6.1f  %6.2fx %6.2fx  %11.1f %6.2fx  %9.1f %5.2fx\n",
                        qPrintable(pages[index].name()), rows, replyBytes / 1048576.0, firstCpu, firstWall, cpu, wall, parseCpu,
                        parseWall, firstCpu / parseCpu, cpu / parseCpu, firstParse, firstParse > 0 ? firstCpu / firstParse : 0.0,
                        peakBytes / 1048576.0, peakBytes / replyBytes);
            std::fflush(stdout);
        }
    }
    return 0;
}
