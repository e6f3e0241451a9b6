#pragma once
// The page of a "/social_callback" link: the browser hands the web sign-in back to the program
// with a token in the address; the page trades it for a session and lets the user go on to
// "/home" or back to "/login".
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Json.h"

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
    QCoro::Task<void> _callTokenLoginAndHandle(QString token);
    QCoro::Task<bool> _storeAndMarkSuccess(Json reply, QString token);
    void refresh();

    QString m_routeName;
    std::optional<QString> m_status;
    std::optional<QString> m_error;
    bool m_success = false;
    bool m_done = false;
    QLabel *m_statusLabel;
    QLabel *m_errorLabel;
    QPushButton *m_home;
};
