// Leaving the application writes what caches held back: the open sales of the till are kept
// when another window takes over or the program quits.
#include "testkit/TestRegistry.h"
#include "app/LifecycleHook.h"
#include "core/DeferredWrite.h"
#include "core/Preferences.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

// Checks that the hook on the application flushes a scheduled DeferredWrite when the application
// is deactivated, hidden or about to quit, and leaves it pending when the application becomes
// active. Both tests schedule a write whose producer counts its calls, then invoke the
// application's signal, so the count straight afterwards tells whether the hook acted.
class LifecycleHookTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installLifecycleHook(*qApp); }

    void leavingWritesAtOnce_data()
    {
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<int>("state");
        QTest::newRow("another window takes over") << QByteArray("applicationStateChanged") << int(Qt::ApplicationInactive);
        QTest::newRow("hidden") << QByteArray("applicationStateChanged") << int(Qt::ApplicationHidden);
        // -1 stands for a signal without an argument. Qt's application states are not negative, so
        // the test can branch on the sign.
        QTest::newRow("quitting") << QByteArray("aboutToQuit") << -1;
    }
    void leavingWritesAtOnce()
    {
        QFETCH(QByteArray, signal);
        QFETCH(int, state);
        int produced = 0;
        DeferredWrite write([&produced] {
            ++produced;
            return QVariantMap{{QStringLiteral("lifecycle_probe"), produced}};
        });
        write.schedule();
        // A direct call emits the signal before it returns, so the checks below see what the
        // signal itself caused, without an event loop in which a later write could run.
        if (state >= 0)
            QMetaObject::invokeMethod(qApp, signal.constData(), Qt::DirectConnection,
                                      Q_ARG(Qt::ApplicationState, Qt::ApplicationState(state)));
        else
            QMetaObject::invokeMethod(qApp, signal.constData(), Qt::DirectConnection);
        QCOMPARE(produced, 1);
        QVERIFY(!write.isPending());
        QCOMPARE(Preferences::instance().getInt(QStringLiteral("lifecycle_probe")), std::optional<qint64>(1));
    }

    void comingBackWritesNothing()
    {
        int produced = 0;
        DeferredWrite write([&produced] {
            ++produced;
            return QVariantMap();
        });
        write.schedule();
        QMetaObject::invokeMethod(qApp, "applicationStateChanged", Qt::DirectConnection,
                                  Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
        QCOMPARE(produced, 0);
        QVERIFY(write.isPending());
    }
};

TARVEL_TEST(LifecycleHookTest)
#include "tst_lifecycle_hook.moc"
