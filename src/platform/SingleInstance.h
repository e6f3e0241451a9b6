#pragma once
// One running copy per user: a later copy (started by a link of the program's own scheme, or by
// the user) hands its link to the running one and ends, so that two copies never write the same
// preferences and session store over each other. Which copy runs is settled by a lock file
// beside the socket, taken before the socket is touched: two copies started at the same instant
// cannot both take it, and the socket of a live copy is never removed.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // socketPath: where the running copy listens (the user's runtime folder by default); the
    // lock is the same path with ".lock" after it.
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);

    static QString defaultSocketPath();
    // The longest message taken; a peer that sends more without a line end is dropped.
    static constexpr qint64 maximumMessageBytes = 64 * 1024;

    enum class Claim {
        First,      // this copy runs, and later ones hand it their links
        Forwarded,  // a running copy took the message: this copy ends
        Refused,    // a copy runs but never answered in the time given: this copy ends all the same
    };
    // Settles which copy runs. A copy that finds the lock held waits for the running copy's
    // socket (it may be starting this very moment) up to waitMs.
    Claim claim(const QString &message, int waitMs = 10000);

    // True when a running copy took the message.
    bool forwardToRunning(const QString &message, int timeoutMs = 1000);

signals:
    void messageReceived(const QString &message);

private:
    bool listen();

    QString m_path;
    QLockFile m_lock;
    QLocalServer m_server;
};
