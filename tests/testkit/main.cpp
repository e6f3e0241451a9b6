#include "testkit/TestRegistry.h"
#include "testkit/TestEnvironment.h"
#include "core/Http.h"
#ifndef TARVEL_WIDGET_FREE_TESTS
#include "screens/partials/AccessibleGuards.h"
#endif

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
// The signals Qt Test's crash handler takes over while a class runs.
constexpr std::array kHandledSignals{SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGPIPE, SIGTERM};
} // namespace

namespace {
// The folder of tests/ a class was registered from: "partners" for .../tests/partners/tst_x.cpp.
QString folderOf(const char *file)
{
    const QString path = QString::fromUtf8(file);
    const qsizetype end = path.lastIndexOf(QLatin1Char('/'));
    return path.left(end).section(QLatin1Char('/'), -1);
}
} // namespace

// Runs every registered test class; "-class Name" picks one, "-folder area" those of one folder
// of tests/ (several folders share a program), other arguments go to Qt Test.
int main(int argc, char **argv)
{
#ifdef TARVEL_WIDGET_FREE_TESTS
    // Area clients and other widget-free code are tested without a GUI application, which
    // shows that they need none.
    QCoreApplication app(argc, argv);
#else
    QApplication app(argc, argv);
    installAccessibleGuards();
#endif
    testkit::prepareEnvironment();
    QStringList args = app.arguments();
    const auto option = [&args](const QString &name) {
        QString value;
        const qsizetype at = args.indexOf(name);
        if (at >= 0 && at + 1 < args.size()) {
            value = args.at(at + 1);
            args.remove(at, 2);
        }
        return value;
    };
    const QString only = option(QStringLiteral("-class"));
    const QString folder = option(QStringLiteral("-folder"));
    // Ignored from the start, so the actions restored below keep it ignored.
    testkit::ignoreBrokenPipes();
    // Each run of Qt Test's crash handler hands a signal on to the handler it found when its class
    // began. From the second class on, that is the first class's handler, left installed, and a
    // crash then goes round between them for ever, printing "Received signal" until the time
    // limit (gigabytes of log). Every class starts from the actions the process began with, so a
    // crash is told once and ends the run.
    std::array<struct sigaction, kHandledSignals.size()> initialActions{};
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i)
        sigaction(kHandledSignals[i], nullptr, &initialActions[i]);
    int failures = 0;
    int ran = 0;
    for (const auto &reg : testkit::registry()) {
        if (!only.isEmpty() && only != QLatin1String(reg.name))
            continue;
        if (!folder.isEmpty() && folder != folderOf(reg.file))
            continue;
        for (std::size_t i = 0; i < kHandledSignals.size(); ++i)
            sigaction(kHandledSignals[i], &initialActions[i], nullptr);
        QObject *test = reg.make();
        ++ran;
        failures += QTest::qExec(test, args);
        delete test;
        // Requests a class left out would wait on hosts that are gone: ended here, they neither
        // reach the next class nor stay behind as memory when the run ends.
        Http::endAll();
    }
    // A choice that names no class is a mistake (a folder moved, a class renamed): it must not
    // pass as a run of nothing.
    if (ran == 0) {
        const QString asked = only.isEmpty() ? QStringLiteral("in tests/%1").arg(folder) : QStringLiteral("named %1").arg(only);
        std::fprintf(stderr, "No test class %s\n", qPrintable(asked));
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
