// The shared test runner runs many classes in one process. A crash in a class after the first
// must end the run at once, told once: run-crash-probe.sh starts this executable with
// TARVEL_CRASH_PROBE set and checks that. Without it, both classes pass.
#include "testkit/TestRegistry.h"

#include <QTest>
#include <cstdlib>

class RunnerFirstClassTest : public QObject {
    Q_OBJECT
private slots:
    void runs() { QVERIFY(true); }
};

class RunnerCrashingClassTest : public QObject {
    Q_OBJECT
private slots:
    void crashesWhenAsked()
    {
        if (std::getenv("TARVEL_CRASH_PROBE")) {
            volatile int *nowhere = nullptr;
            *nowhere = 1;
        }
        QVERIFY(true);
    }
};

// Registered in this order: the crash comes in the second class the process runs.
TARVEL_TEST(RunnerFirstClassTest)
TARVEL_TEST(RunnerCrashingClassTest)

#include "tst_crash_probe.moc"
