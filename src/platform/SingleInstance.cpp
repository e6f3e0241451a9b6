#include "platform/SingleInstance.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_path(std::move(socketPath)), m_lock(m_path + QStringLiteral(".lock"))
{
    // Held for the whole run: only a lock whose process is gone is stale, however old it is.
    m_lock.setStaleLockTime(0);
    // Only this user may connect: another account must not push links into our session.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->canReadLine()) {
                    // A link is one short line: a peer that sends more without ending it is
                    // dropped rather than buffered without end.
                    if (peer->bytesAvailable() > maximumMessageBytes)
                        peer->abort();
                    return;
                }
                const QString message = QString::fromUtf8(peer->readLine(maximumMessageBytes)).trimmed();
                peer->disconnectFromServer();
                emit messageReceived(message);
            });
        }
    });
}

QString SingleInstance::defaultSocketPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("tarvel-accounting.socket"));
}

bool SingleInstance::forwardToRunning(const QString &message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray line = message.toUtf8();
    line.replace('\n', ' ');
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.waitForDisconnected(timeoutMs);
    return true;
}

SingleInstance::Claim SingleInstance::claim(const QString &message, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (m_lock.tryLock(0)) {
            listen();
            return Claim::First;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            // No lock can be made here (the folder refuses it): the socket alone decides, and a
            // socket that answers is never taken over.
            qWarning().noquote() << "The single-copy lock could not be taken:" << m_lock.fileName();
            if (forwardToRunning(message))
                return Claim::Forwarded;
            if (!m_server.listen(m_path))
                qWarning().noquote() << "Links cannot be handed to this copy:" << m_server.errorString();
            return Claim::First;
        }
        if (forwardToRunning(message, 500))
            return Claim::Forwarded;
        if (deadline.hasExpired()) {
            qWarning() << "Tarvel Accounting is already running but does not answer";
            return Claim::Refused;
        }
        QThread::msleep(100);
    }
}

bool SingleInstance::listen()
{
    // Only the holder of the lock gets here: a socket file left is a copy's that ended without
    // removing it, never a live copy's.
    QLocalServer::removeServer(m_path);
    if (m_server.listen(m_path))
        return true;
    qWarning().noquote() << "Links cannot be handed to this copy:" << m_server.errorString();
    return false;
}
