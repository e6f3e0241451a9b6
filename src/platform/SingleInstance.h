#pragma once
// One running copy per user: a later copy (started by a link of the program's own scheme, or by
// the user) hands its link to the running one and ends, so that two copies never write the same
// preferences and session store over each other.
#include <QLocalServer>
#include <QObject>
#include <QString>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // socketPath: where the running copy listens (the user's runtime folder by default).
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);

    static QString defaultSocketPath();
    // The longest message taken; a peer that sends more without a line end is dropped.
    static constexpr qint64 maximumMessageBytes = 64 * 1024;

    // True when a running copy took the message; this copy should then end.
    bool forwardToRunning(const QString &message, int timeoutMs = 1000);
    // Becomes the copy that later ones hand their links to.
    bool listen();

signals:
    void messageReceived(const QString &message);

private:
    QString m_path;
    QLocalServer m_server;
};
