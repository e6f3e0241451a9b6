/*
 * Runs a periodic task of 900 seconds within milliseconds by dividing the timeouts, and checks
 * that the first run waits for the initial delay and a second follows after the period.
 */
#include "testkit/TestRegistry.h"
#include "core/Http.h"
#include "platform/TaskScheduler.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

class TaskSchedulerTest : public QObject {
    Q_OBJECT
private slots:
    void firstRunWaitsForTheInitialDelay()
    {
        // 900 s become 90 ms.
        Timeouts::setDivisorForTests(10000);
        // The divisor is global. The guard resets it even when a failed check returns early from
        // the test.
        auto restore = qScopeGuard([] { Timeouts::setDivisorForTests(1); });
        InProcessTaskScheduler scheduler;
        QElapsedTimer clock;
        QList<qint64> runs;
        scheduler.initialize([&](const QString &task) {
            if (task == QLatin1String("poll"))
                runs << clock.elapsed();
            return true;
        });
        // Started before registering, so the measured time covers the whole delay.
        clock.start();
        scheduler.registerPeriodicTask(QStringLiteral("unique"), QStringLiteral("poll"), std::chrono::seconds(900),
                                       std::chrono::seconds(900));
        QTRY_VERIFY(!runs.isEmpty());
        // Coarse timers may fire up to 5 % early.
        QVERIFY2(runs[0] >= 85, qPrintable(QString::number(runs[0])));
        QTRY_COMPARE(runs.size(), 2);  // and again after the period
        scheduler.cancelByUniqueName(QStringLiteral("unique"));
    }
};
TARVEL_TEST(TaskSchedulerTest)

#include "tst_task_scheduler.moc"
