// Start-up benchmark: time from process start to the first painted root window, and peak memory.
// Run: build/bench/bench-startup (offscreen or under Xvfb); see bench/README.md.
#include "app/AppRoot.h"
#include "app/Startup.h"
#include "services/NotificationProvider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {
// Milliseconds since the process started, from the kernel's own start time.
double sinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    QFile uptimeFile(QStringLiteral("/proc/uptime"));
    uptimeFile.open(QIODevice::ReadOnly);
    const double uptime = uptimeFile.readAll().split(' ').value(0).toDouble();
    const double ticks = double(sysconf(_SC_CLK_TCK));
    const double started = fields.value(21).toDouble() / ticks;
    return (uptime - started) * 1000.0;
}

long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

class PaintProbe : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !done) {
            done = true;
            QTimer::singleShot(0, [] {
                std::printf("first paint: %.1f ms after process start; peak memory %.1f MiB\n",
                            sinceProcessStart(), peakKiB() / 1024.0);
                QApplication::quit();
            });
        }
        return false;
    }
    bool done = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool emptyWindow = app.arguments().contains(QStringLiteral("--empty"));
    PaintProbe probe;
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
