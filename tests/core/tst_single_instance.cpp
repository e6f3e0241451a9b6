#include "testkit/TestRegistry.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void laterCopyHandsItsLinkOver()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("app.socket"));
        SingleInstance first(path);
        QCOMPARE(first.claim(QString(), 200), SingleInstance::Claim::First);  // nobody runs yet
        QSignalSpy spy(&first, &SingleInstance::messageReceived);

        // The second copy's client runs in this thread too, so answer from a nested loop.
        bool forwarded = false;
        QTimer::singleShot(0, [&] {
            SingleInstance second(path);
            forwarded = second.forwardToRunning(QStringLiteral("tarvel-accounting://social_callback?token=abc"), 2000);
        });
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("tarvel-accounting://social_callback?token=abc"));
    }

    void peerWithoutALineEndIsDroppedPastTheLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("app.socket"));
        SingleInstance instance(path);
        QCOMPARE(instance.claim(QString(), 200), SingleInstance::Claim::First);
        QSignalSpy spy(&instance, &SingleInstance::messageReceived);
        QLocalSocket peer;
        peer.connectToServer(path);
        QVERIFY(peer.waitForConnected(2000));
        peer.write(QByteArray(100 * 1024, 'x'));
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(spy.count(), 0);
    }

    void staleSocketFileIsTakenOver()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("app.socket"));
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance instance(path);
        QCOMPARE(instance.claim(QString(), 200), SingleInstance::Claim::First);
        QLocalSocket peer;
        peer.connectToServer(path);
        QVERIFY(peer.waitForConnected(2000));
    }

    // A copy that finds the lock held never takes the socket over, even when nothing answers on
    // it yet: it waits for the running copy, and gives up without touching it.
    void aHeldLockIsNeverTakenOver()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("app.socket"));
        QLockFile running(path + QStringLiteral(".lock"));
        QVERIFY(running.tryLock(0));
        QFile starting(path);  // the running copy's socket, not listening yet
        QVERIFY(starting.open(QIODevice::WriteOnly));
        starting.close();
        SingleInstance later(path);
        QCOMPARE(later.claim(QStringLiteral("link"), 300), SingleInstance::Claim::Refused);
        QVERIFY(QFileInfo::exists(path));
    }

    // Two copies of the program started at the same instant, again and again: one runs, the other
    // hands its link over and ends, and the one that runs keeps its socket (a third copy's link
    // reaches it). The one that runs is then killed, leaving its lock and socket behind for the
    // next round to take over.
    void twoCopiesStartedTogetherRunOnce()
    {
        // CTest names the program; run by hand, it sits one folder above the tests.
        QString program = qEnvironmentVariable("TARVEL_PROGRAM");
        if (program.isEmpty())
            program = QCoreApplication::applicationDirPath() + QStringLiteral("/../tarvel-accounting");
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString runtime = home.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TARVEL_API_BASE"), QStringLiteral("http://127.0.0.1:9"));
        environment.insert(QStringLiteral("TARVEL_SOCKET_BASE"), QStringLiteral("ws://127.0.0.1:9"));
        const auto copy = [&](const QStringList &arguments = {}) {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(environment);
            process->setStandardOutputFile(QProcess::nullDevice());
            process->setStandardErrorFile(QProcess::nullDevice());
            process->start(program, arguments);
            return process;
        };
        const auto running = [](const std::unique_ptr<QProcess> &p) { return p->state() != QProcess::NotRunning; };
        for (int round = 0; round < 12; ++round) {
            auto first = copy();
            auto second = copy();
            QVERIFY(first->waitForStarted() && second->waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(!running(first) || !running(second), 60000);
            QProcess &ended = running(first) ? *second : *first;
            std::unique_ptr<QProcess> &runs = running(first) ? first : second;
            QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
            QCOMPARE(ended.exitCode(), 0);
            QVERIFY2(running(runs), qPrintable(QStringLiteral("round %1: both copies ended").arg(round)));
            auto third = copy({QStringLiteral("tarvel-accounting://home")});
            QVERIFY(third->waitForFinished(60000));
            QCOMPARE(third->exitCode(), 0);
            QVERIFY(running(runs));
            runs->kill();
            QVERIFY(runs->waitForFinished(60000));
        }
    }
};
TARVEL_TEST(SingleInstanceTest)

#include "tst_single_instance.moc"
