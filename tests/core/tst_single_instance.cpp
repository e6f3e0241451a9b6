#include "testkit/TestRegistry.h"
#include "platform/SingleInstance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void laterCopyHandsItsLinkOver()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("app.socket"));
        SingleInstance first(path);
        QVERIFY(!first.forwardToRunning(QString(), 200));  // nobody runs yet
        QVERIFY(first.listen());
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
        QVERIFY(instance.listen());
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
        QVERIFY(instance.listen());
    }
};
TARVEL_TEST(SingleInstanceTest)

#include "tst_single_instance.moc"
