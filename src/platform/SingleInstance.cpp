#include "platform/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_path(std::move(socketPath))
{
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

bool SingleInstance::listen()
{
    if (m_server.listen(m_path))
        return true;
    // A copy that crashed leaves its socket file behind; nobody answered on it above.
    QLocalServer::removeServer(m_path);
    return m_server.listen(m_path);
}
