// Start-up benchmark: time from process start to the first painted root window, and memory.
// The parent starts the program's window in a child process several times (warm runs after the
// first) and reports the medians; the child measures from the parent's clock reading just before
// it was started, on the monotonic clock that both share, and reads its own CPU time (its user
// and system time since it was started) and memory when the window has painted. See bench/README.md.
#include "app/AppRoot.h"
#include "app/Startup.h"

#include "PeakMemory.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

namespace {
qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

class PaintProbe : public QObject {
public:
    explicit PaintProbe(qint64 t0) : m_t0(t0) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            const double ms = double(monotonicNs() - m_t0) / 1e6;
            const double cpu = cpuMs();
            QTimer::singleShot(0, [ms, cpu] {
                std::printf("%.2f %.2f %.1f %.1f\n", ms, cpu, peakKiB() / 1024.0, residentKiB() / 1024.0);
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return false;
    }

private:
    qint64 m_t0;
    bool m_done = false;
};

int runChild(int argc, char **argv, qint64 t0, bool emptyWindow)
{
    QApplication app(argc, argv);
    PaintProbe probe(t0);
    std::unique_ptr<QWidget> window;
    if (emptyWindow) {
        window = std::make_unique<QWidget>();
        window->installEventFilter(&probe);
        window->show();
    } else {
        // As the program starts, less its settings checks and the single-instance socket.
        setUpApplication();
        setUpServices(app);
        auto root = std::make_unique<AppRoot>();
        root->installEventFilter(&probe);
        root->show();
        root->start();
        window = std::move(root);
    }
    return app.exec();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct StartFigures {
    double wall = 0, cpu = 0;
};

// Seven starts of the window in a child process each; prints the medians of the warm ones.
std::optional<StartFigures> measureStartup(bool emptyWindow)
{
    const int runs = 7;
    QList<double> times;
    QList<double> cpu;
    QList<double> peaks;
    QList<double> resident;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        QStringList args{QStringLiteral("--child-t0"), QString()};
        if (emptyWindow)
            args << QStringLiteral("--empty");
        args[1] = QString::number(monotonicNs());  // read as late as possible, just before the start
        child.start(QCoreApplication::applicationFilePath(), args);
        if (!child.waitForFinished(30000)) {
            std::fprintf(stderr, "the window did not paint within 30 s\n");
            return std::nullopt;
        }
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 4) {
            std::fprintf(stderr, "unexpected output from the child\n");
            return std::nullopt;
        }
        if (run > 0) {  // the first run warms the caches
            times << fields[0].toDouble();
            cpu << fields[1].toDouble();
            peaks << fields[2].toDouble();
            resident << fields[3].toDouble();
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("%s: first paint %.1f ms after process start (median of %lld warm runs, %.1f–%.1f), "
                "%.1f ms of CPU; peak memory %.1f MiB, resident %.1f MiB at the first paint\n",
                emptyWindow ? "empty Qt window" : "Tarvel Accounting", median(times), qlonglong(times.size()),
                times.first(), times.last(), median(cpu), median(peaks), median(resident));
    return StartFigures{median(times), median(cpu)};
}
} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--child-t0") == 0)
            return runChild(argc, argv, std::atoll(argv[i + 1]), std::find_if(argv, argv + argc, [](const char *a) {
                return std::strcmp(a, "--empty") == 0;
            }) != argv + argc);

    QCoreApplication app(argc, argv);
    // The program's window, then an empty one: the ratio of the two is the figure that compares.
    // With --empty, the empty window alone.
    const bool emptyOnly = app.arguments().contains(QStringLiteral("--empty"));
    std::optional<StartFigures> program;
    if (!emptyOnly && !(program = measureStartup(false)))
        return 1;
    const std::optional<StartFigures> empty = measureStartup(true);
    if (!empty)
        return 1;
    if (program)
        std::printf("ratio to the empty window: %.2fx wall, %.2fx CPU\n", program->wall / empty->wall, program->cpu / empty->cpu);
    return 0;
}
