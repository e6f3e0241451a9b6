/*
 * Turns the token of a callback address into a stored session. The constructor builds the widgets
 * and starts _processCallback(), which finds a token, takes the pending mark and hands the token
 * to _exchange(). A usable reply goes through _handleExchange() to the store task, and a failed or
 * refused exchange is tried a second time in the other form. Outcomes are kept in m_status,
 * m_error and m_success, which refresh() copies to the widgets, and _finish() announces the final
 * state.
 */
#include "screens/auth/SocialCallbackPage.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "platform/LaunchAddress.h"
#include "screens/auth/WebSignIn.h"
#include "api/auth/TokenLogin.h"
#include "screens/auth/WebSignInFlow.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/PageTasks.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

SocialCallbackPage::SocialCallbackPage(QString routeName, QWidget *parent)
    : QWidget(parent), m_routeName(std::move(routeName)), m_tasks(new PageTasks(this)), m_writes(new CheckedWrites(m_tasks))
{
    // No read shows a token spent: an exchange without an answer is told at once, with "Send
    // again" and "It was not done".
    m_writes->setAfterLook([this](api::Told told) {
        // Unknown ends the page in the error state, so a caller waiting in finished() is released.
        if (told == api::Told::Unknown)
            _failed(QStringLiteral("The server did not answer the sign-in: begin the sign-in again"));
    });
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Social sign-in"), this);
    makeWebSignInTitle(title);
    layout->addWidget(title);

    const WebSignInStatus labels = addWebSignInStatus(this, layout);
    m_statusLabel = labels.status;
    m_errorLabel = labels.error;

    auto *buttons = new QHBoxLayout;
    auto *login = new QPushButton(QStringLiteral("Back to Login"), this);
    login->setAccessibleName(login->text());
    connect(login, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->replaceNamed(QStringLiteral("/login"));
    });
    m_home = new QPushButton(QStringLiteral("Proceed to Home"), this);
    m_home->setAccessibleName(m_home->text());
    connect(m_home, &QPushButton::clicked, this, [this] {
        if (!m_success)
            return;
        if (Navigator *nav = Navigator::of(this))
            nav->replaceNamed(QStringLiteral("/home"));
    });
    buttons->addWidget(login);
    buttons->addWidget(m_home);
    layout->addLayout(buttons);

    refresh();
    // The coroutine runs at once inside the constructor, so the labels and m_home must exist by
    // now. With no token it even emits processed() here, before a caller can connect to the
    // signal.
    _processCallback();
}

void SocialCallbackPage::refresh()
{
    m_statusLabel->setText(m_status.value_or(QStringLiteral("Working...")));
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    m_home->setEnabled(m_success);
}

QCoro::Task<void> SocialCallbackPage::finished()
{
    // The signal may already have been emitted, and waiting for it then would not end.
    if (m_done)
        co_return;
    co_await qCoro(this, &SocialCallbackPage::processed);
}

QCoro::Task<void> SocialCallbackPage::_processCallback()
{
    QPointer<SocialCallbackPage> self(this);
    m_status = QStringLiteral("Processing sign-in...");
    m_error.reset();
    m_success = false;
    refresh();

    // The address the program was opened at; a link followed inside the program carries the
    // same address as its route name.
    QString token = websignin::tokenFromAddress(LaunchAddress::current());
    // The launch address wins; the route name is read only when that address holds no token.
    if (token.isEmpty() && !m_routeName.isEmpty())
        token = websignin::tokenFromAddress(QUrl(m_routeName));

    // The token is tested first, so an address without one leaves the pending mark in place for a
    // later callback.
    if (token.isEmpty()) {
        m_status = QStringLiteral("Missing token");
        m_error = QStringLiteral("No token present in redirect (query or fragment).");
    } else if (!websignin::takePending()) {
        // Only a sign-in that this program started may end in a session: a link from elsewhere
        // must not sign the user in to somebody else's account.
        qDebug() << "Web sign-in: a callback arrived with no sign-in pending";
        m_status = QStringLiteral("Error");
        m_error = QStringLiteral("No web sign-in was started from this program.");
    } else {
        m_status = QStringLiteral("Verifying sign-in...");
        refresh();
        _exchange(token, false);
        co_return;
    }
    _finish();
}

void SocialCallbackPage::_finish()
{
    // Set before the signal, so a slot that calls finished() from processed() returns at once.
    m_done = true;
    refresh();
    emit processed();
}

void SocialCallbackPage::_failed(const QString &error)
{
    m_success = false;
    m_status = QStringLiteral("Error");
    m_error = error;
    _finish();
}

void SocialCallbackPage::_exchange(QString token, bool asQuery)
{
    // The answer can come after the page is closed, so the handlers reach it only through this
    // pointer.
    QPointer<SocialCallbackPage> self(this);
    const api::Write<HttpReply> write = api::auth::tokenLoginWrite(token, websignin::localeText().toUtf8(), asQuery, websignin::connectTimeout);
    m_writes->send<HttpReply>(
        asQuery ? ExchangeAsQuery : Exchange, write,
        [self, token, asQuery](HttpReply reply) {
            if (self)
                self->_handleExchange(reply, token, asQuery);
        },
        [self, token, asQuery](const std::exception &) {
            if (!self)
                return;
            // The flag limits the attempts to two: false leads to one more send with true, and a
            // failure with true is final.
            if (!asQuery)
                self->_exchange(token, true);
            else
                self->_failed(QStringLiteral("token_login attempts failed"));
        });
}

void SocialCallbackPage::_handleExchange(const HttpReply &reply, const QString &token, bool asQuery)
{
    // A status other than 200 takes the same two steps as a failed send.
    if (reply.status != 200) {
        if (!asQuery)
            _exchange(token, true);
        else
            _failed(QStringLiteral("token_login attempts failed"));
        return;
    }
    const auto body = reply.json();
    if (!body || !body->is_object()) {
        _failed(QStringLiteral("Social login processing error"));
        return;
    }
    // The reply is a reference that may end with this call, so the task takes its own copies of
    // the body and the token.
    m_tasks->exclusive<QString>(
        Store, [body = *body, token] { return websignin::storeTokenLogin(body, token, true); },
        [this](const QString &notStored) {
            // The store task answers with an empty string on success and otherwise with the text
            // to show.
            if (!notStored.isEmpty()) {
                _failed(notStored);
                return;
            }
            m_success = true;
            m_status = QStringLiteral("Sign-in successful");
            m_error.reset();
            _finish();
        },
        [this](const std::exception &e) { _failed(::errorText(e)); });
}
