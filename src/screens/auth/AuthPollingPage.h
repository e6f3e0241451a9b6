#pragma once
// The page that waits while the user signs in in the browser: it asks the API host every few
// seconds whether the sign-in of its client id has finished, gives up after 120 s, and trades
// the token it receives for a session ("token login") before opening "/home".
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <qcoro/qcorotask.h>
#include "core/Http.h"

class CheckedWrites;
class PageTasks;

class AuthPollingPage : public QWidget {
    Q_OBJECT
public:
    explicit AuthPollingPage(QString clientId, QWidget *parent = nullptr);
    ~AuthPollingPage() override;

    // Time between two polls (3 s); tests shorten it.
    static void setPollIntervalForTests(std::chrono::milliseconds interval);

    QString statusText() const { return m_status; }
    QString errorText() const { return m_error; }
    bool isPolling() const { return m_timer.isActive(); }
    int elapsedSeconds() const { return m_elapsed; }

private:
    void _startPolling();
    void tick();
    QCoro::Task<void> poll();
    // The token exchanged for a session through the page's writes, once.
    void _completeTokenLogin(const QString &token);
    void _signInWith(const HttpReply &reply, const QString &token);
    void stopPolling();
    void close();
    void setStatus(const QString &text);
    void setError(const QString &text);

    QString m_clientId;
    QString m_status;
    QString m_error;
    QTimer m_timer;
    int m_elapsed = 0;
    bool m_tokenLoginStarted = false;
    enum Request { Exchange, Store };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_errorLabel = nullptr;
};
