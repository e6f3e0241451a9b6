#pragma once
// The page of a "/social_callback" link: the browser hands the web sign-in back to the program
// with a token in the address; the page trades it for a session and lets the user go on to
// "/home" or back to "/login".
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Http.h"
#include "core/Json.h"

class CheckedWrites;
class PageTasks;

class SocialCallbackPage : public QWidget {
    Q_OBJECT
public:
    // routeName: the whole route name with its query, as the link asked for it.
    explicit SocialCallbackPage(QString routeName = {}, QWidget *parent = nullptr);

    QString statusText() const { return m_status.value_or(QString()); }
    QString errorText() const { return m_error.value_or(QString()); }
    bool succeeded() const { return m_success; }
    // Finishes when the page has reached its final state (tests wait on it).
    QCoro::Task<void> finished();

signals:
    void processed();

private:
    QCoro::Task<void> _processCallback();
    // The token exchanged through the page's writes: refused (or failed before it went out), it is
    // tried once more in the address; without an answer the check offers "Send again" and "It was
    // not done", and nothing goes by itself.
    void _exchange(QString token, bool asQuery);
    void _handleExchange(const HttpReply &reply, const QString &token, bool asQuery);
    void _failed(const QString &error);
    // The page has reached a state that waits for the user.
    void _finish();
    void refresh();

    enum Request { Exchange, ExchangeAsQuery, Store };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;

    QString m_routeName;
    std::optional<QString> m_status;
    std::optional<QString> m_error;
    bool m_success = false;
    bool m_done = false;
    QLabel *m_statusLabel;
    QLabel *m_errorLabel;
    QPushButton *m_home;
};
