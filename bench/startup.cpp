// Start-up benchmark: time from process start to the first painted root window, and peak memory.
// The parent starts the program's window in a child process several times (warm runs after the
// first) and reports the median; the child measures from the parent's clock reading just before
// it was started, on the monotonic clock that both share. See bench/README.md.
#include "app/AppRoot.h"
#include "app/Startup.h"
#include "services/NotificationProvider.h"

#include "PeakMemory.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

class PaintProbe : public QObject {
public:
    explicit PaintProbe(qint64 t0) : m_t0(t0) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            const double ms = double(monotonicNs() - m_t0) / 1e6;
            QTimer::singleShot(0, [ms] {
                std::printf("%.2f %.1f\n", ms, peakKiB() / 1024.0);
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
    } else {
        NotificationProvider::instance();
        registerRoutes();
        auto root = std::make_unique<AppRoot>();
        root->start();
        window = std::move(root);
    }
    window->installEventFilter(&probe);
    window->show();
    return app.exec();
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
    const bool emptyWindow = app.arguments().contains(QStringLiteral("--empty"));
    const int runs = 7;
    QList<double> times;
    QList<double> peaks;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        QStringList args{QStringLiteral("--child-t0"), QString()};
        if (emptyWindow)
            args << QStringLiteral("--empty");
        args[1] = QString::number(monotonicNs());  // read as late as possible, just before the start
        child.start(QCoreApplication::applicationFilePath(), args);
        if (!child.waitForFinished(30000)) {
            std::fprintf(stderr, "the window did not paint within 30 s\n");
            return 1;
        }
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 2) {
            std::fprintf(stderr, "unexpected output from the child\n");
            return 1;
        }
        if (run > 0) {  // the first run warms the caches
            times << fields[0].toDouble();
            peaks << fields[1].toDouble();
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(peaks.begin(), peaks.end());
    std::printf("%s: first paint %.1f ms after process start (median of %lld warm runs, %.1f–%.1f); "
                "peak memory %.1f MiB\n",
                emptyWindow ? "empty Qt window" : "Tarvel Accounting", times[times.size() / 2],
                qlonglong(times.size()), times.first(), times.last(), peaks[peaks.size() / 2]);
    return 0;
}
