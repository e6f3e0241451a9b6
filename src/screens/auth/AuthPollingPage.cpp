/*
 * Polls on a timer for the token of a browser sign-in, then exchanges that token and stores the
 * session. Control runs one way: tick counts and starts poll, poll hands a token to
 * _completeTokenLogin, and the answer goes to _signInWith, which stores it and opens "/home". The
 * running timer doubles as the state "still waiting": poll drops a reply that finds it stopped, so
 * whatever ends the wait must stop it. Polling starts with construction.
 */
#include "screens/auth/AuthPollingPage.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "screens/auth/WebSignIn.h"
#include "api/auth/TokenLogin.h"
#include "screens/auth/WebSignInFlow.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/Icons.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Read when polling starts, so a test has to set it before it constructs the page.
std::chrono::milliseconds g_interval{3000};
constexpr int kSecondsPerTick = 3;  // counts ticks, not wall time
constexpr int kLimitSeconds = 120;
}

void AuthPollingPage::setPollIntervalForTests(std::chrono::milliseconds interval) { g_interval = interval; }

AuthPollingPage::AuthPollingPage(QString clientId, QWidget *parent)
    : QWidget(parent), m_clientId(std::move(clientId))
{
    auto *layout = new QVBoxLayout(this);

    auto *titleBar = new QHBoxLayout;
    auto *closeX = new QToolButton(this);
    closeX->setIcon(Icons::icon(Icons::Xmark));
    closeX->setAccessibleName(QStringLiteral("Close"));
    closeX->setToolTip(QStringLiteral("Close"));
    connect(closeX, &QToolButton::clicked, this, &AuthPollingPage::close);
    auto *title = new QLabel(QStringLiteral("Completing sign-in..."), this);
    makeWebSignInTitle(title);
    titleBar->addWidget(closeX);
    titleBar->addWidget(title, 1);
    layout->addLayout(titleBar);

    const WebSignInStatus labels = addWebSignInStatus(this, layout);
    m_statusLabel = labels.status;
    m_errorLabel = labels.error;

    auto *closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setAccessibleName(QStringLiteral("Close"));
    connect(closeButton, &QPushButton::clicked, this, &AuthPollingPage::close);
    layout->addWidget(closeButton);

    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    // An exchange without an answer is told at once: the sign-in is begun again, or sent again
    // from its check.
    m_writes->setAfterLook([this](api::Told told) {
        if (told == api::Told::Unknown)
            setError(QStringLiteral("The server did not answer the sign-in: begin the sign-in again"));
    });

    setStatus(QStringLiteral("Waiting for browser sign-in to complete..."));
    connect(&m_timer, &QTimer::timeout, this, &AuthPollingPage::tick);
    _startPolling();
}

AuthPollingPage::~AuthPollingPage() { m_timer.stop(); }

void AuthPollingPage::_startPolling()
{
    m_timer.setInterval(g_interval);
    m_timer.start();
}

void AuthPollingPage::stopPolling() { m_timer.stop(); }

void AuthPollingPage::close()
{
    stopPolling();
    if (Navigator *nav = Navigator::of(this))
        nav->popPage(this);
}

void AuthPollingPage::setStatus(const QString &text)
{
    m_status = text;
    m_statusLabel->setText(text);
}

void AuthPollingPage::setError(const QString &text)
{
    m_error = text;
    m_errorLabel->setText(text);
    m_errorLabel->setVisible(!text.isEmpty());
}

void AuthPollingPage::tick()
{
    m_elapsed += kSecondsPerTick;
    // The limit itself is still polled: tick 40 brings the count to 120 and asks once more, tick
    // 41 brings it to 123 and gives up. A shortened interval changes none of these counts.
    if (m_elapsed > kLimitSeconds) {
        stopPolling();
        setStatus(QStringLiteral("Timed out"));
        setError(QStringLiteral("Timed out waiting for sign-in."));
        return;
    }
    setStatus(QStringLiteral("Checking status (%1s)...").arg(m_elapsed));
    poll();  // not awaited: polls may overlap, each reply is handled when it arrives
}

QCoro::Task<void> AuthPollingPage::poll()
{
    // The page may be destroyed while the request is out; the pointer then turns null and the
    // coroutine must leave without touching a member.
    QPointer<AuthPollingPage> self(this);
    const auto reply = co_await api::auth::pollSignIn(websignin::pollAddress(m_clientId), websignin::connectTimeout);
    // A reply that arrives once polling has ended (token found, error, time-out) is stale.
    if (!self || !m_timer.isActive())
        co_return;
    // The timer is still running here, so a lost reply costs one round and the next tick asks
    // again.
    if (!reply) {
        setStatus(QStringLiteral("No response; retrying..."));
        co_return;
    }
    if (reply->status == 200) {
        const auto body = reply->json();
        if (!body || !body->is_object()) {
            setStatus(QStringLiteral("Unexpected response format."));
            co_return;
        }
        const Json &token = json::at(*body, "token");
        const QString text = json::textOrEmpty(token);
        // A 200 without a token means the sign-in is not finished; polling goes on, as it does
        // after an unreadable body or a 202.
        if (text.isEmpty()) {
            setStatus(QStringLiteral("Awaiting completion..."));
            co_return;
        }
        // Stopped before the exchange, so replies still under way from overlapping polls find the
        // timer inactive and are dropped.
        stopPolling();
        setStatus(QStringLiteral("Completing sign-in..."));
        _completeTokenLogin(text);
        co_return;
    }
    if (reply->status == 202) {
        setStatus(QStringLiteral("Pending..."));
        co_return;
    }
    // A status other than 200 and 202 ends the wait: a 500 shows "Polling error: 500" and no
    // further poll follows.
    setError(QStringLiteral("Polling error: %1").arg(reply->status));
    stopPolling();
}

void AuthPollingPage::_completeTokenLogin(const QString &token)
{
    // The flag is not reset, even when the exchange fails, so this method sends one token in the
    // life of the page.
    if (m_tokenLoginStarted)
        return;
    m_tokenLoginStarted = true;
    websignin::clearPending();  // this sign-in is finished here; no link may complete it again
    QPointer<AuthPollingPage> self(this);
    setStatus(QStringLiteral("Logging in with token..."));
    // Through the page's writes: answered, the reply is read; without an answer the token may be
    // spent, and the check offers "Send again" and "It was not done" (no read shows a token spent).
    m_writes->send<HttpReply>(
        Exchange, api::auth::tokenLoginWrite(token, websignin::localeText().toUtf8(), false, websignin::connectTimeout),
        [self, token](HttpReply reply) {
            if (self)
                self->_signInWith(reply, token);
        },
        [self](const std::exception &) {
            if (self)
                self->setError(QStringLiteral("token_login failed: no response"));
        });
}

void AuthPollingPage::_signInWith(const HttpReply &reply, const QString &token)
{
    if (reply.status != 200) {
        setError(QStringLiteral("token_login failed: ") + QString::number(reply.status));
        return;
    }
    const auto body = reply.json();
    if (!body) {
        setError(QStringLiteral("Network error during token login"));
        return;
    }
    setError(QString());
    // The work takes copies of the body and token and returns a text: empty when the session was
    // stored, otherwise the reason, shown as it is.
    m_tasks->exclusive<QString>(
        Store, [body = *body, token] { return websignin::storeTokenLogin(body, token, false); },
        [this](const QString &notStored) {
            if (!notStored.isEmpty()) {
                setError(notStored);
                return;
            }
            // Goes on only while this page is on top, so a user who has moved to another page is
            // not pulled away to "/home".
            if (Navigator *nav = Navigator::of(this); nav && nav->currentPage() == this)
                nav->replaceNamed(QStringLiteral("/home"));
        },
        [this](const std::exception &e) { setError(::errorText(e)); });
}
