/*
 * Runs the assistant's dialogue with its server through coroutines, timers and socket signals that
 * share one object's state. Initialisation refreshes the account, checks that a user record
 * exists, draws a session id and opens the channel; the first question or a greeting follows.
 * Frames coming back are classified, then appended to the message list or reported by signal.
 * Errors and disconnects meet in _scheduleReconnect, whose timer leads back to _connectWebSocket.
 * The object may be destroyed while a coroutine is suspended, so resumed code checks a QPointer
 * before touching members.
 */
#include "screens/assistant/AssistantConversation.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/Dates.h"
#include "core/Http.h"
#include "core/Preferences.h"

#include <QDebug>
#include <QWebSocket>
#include <qcoro/qcorosignal.h>

namespace assistant {

namespace {
using namespace std::chrono_literals;

// The fallback stands in for a missing value only: a stored empty string comes back as it is.
QString preference(const char *key, const QString &fallback)
{
    return Preferences::instance().getString(QLatin1String(key)).value_or(fallback);
}

} // namespace

// The values are positional and follow the struct's order: ping 120 s, reconnect 5 s, answer 60 s,
// closeWait 5 s, before scaling. Reordering the fields of ConversationTimings would silently swap
// durations.
ConversationTimings ConversationTimings::standard()
{
    return {Timeouts::scale(120s), Timeouts::scale(5s), Timeouts::scale(60s), Timeouts::scale(5s)};
}

// m_scope and m_initialQuestion are copied out of m_launch, not out of the moved-from parameter,
// so m_launch must stay declared before them. The copies change with the conversation while
// m_launch keeps what the opener passed.
AssistantConversation::AssistantConversation(LaunchArguments launch, QObject *parent)
    : QObject(parent), m_launch(std::move(launch)), m_timings(ConversationTimings::standard()),
      m_scope(m_launch.scope), m_initialQuestion(m_launch.text)
{
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (!m_connected && !m_connecting)
            _connectWebSocket();
    });
    connect(&m_pingTimer, &QTimer::timeout, this, &AssistantConversation::_sendPing);
    m_answerTimer.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] {
        if (!m_waiting)
            return;
        m_waiting = false;
        emit changed();
        _showError(QStringLiteral("No response received from server"));
    });
}

AssistantConversation::~AssistantConversation()
{
    m_reconnectTimer.stop();
    m_pingTimer.stop();
    m_answerTimer.stop();
    if (m_channel)
        retire(m_channel, m_timings.closeWait);
}

// ---------------------------------------------------------------------------------------------
// Operations

void AssistantConversation::setInput(const QString &text)
{
    if (m_input == text)
        return;
    m_input = text;
    emit inputChanged(text);
}

void AssistantConversation::selectScope(const QString &key)
{
    m_scope = key;
    emit changed();
}

// A failure returned as text and a thrown std::exception end in the same signal, so a caller
// awaiting this needs no catch for them. Without a refresh function neither signal is emitted.
QCoro::Task<void> AssistantConversation::refreshAccount()
{
    if (!m_refresh)
        co_return;
    QPointer<AssistantConversation> self(this);
    QString failure;
    try {
        failure = co_await m_refresh();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        emit accountRead();
    } else {
        qDebug().noquote() << "Session refresh failed:" << failure;
        emit accountUnread(failure);
    }
}

// A run takes a new generation number and compares it when it resumes. If run 1 is suspended when
// reset() starts run 2, run 1 finds 1 against 2 and stops, so it neither draws another session id
// nor greets a second time.
QCoro::Task<void> AssistantConversation::_initializeData()
{
    QPointer<AssistantConversation> self(this);
    const int generation = ++m_generation;
    if (m_refresh) {
        // A failed refresh has been announced by accountUnread and does not stop the start: the
        // stored record decides below.
        co_await refreshAccount();
        if (!self || generation != m_generation)
            co_return;
    }
    // A refresh that ended the session leaves no record: there is nothing to connect with, and
    // trying again every few seconds would not bring one back.
    try {
        co_await DatabaseHelper::instance().fetchUserbyid();
    } catch (const std::exception &e) {
        qDebug().noquote() << "No session for the assistant:" << errorText(e);
        co_return;
    }
    if (!self || generation != m_generation)
        co_return;

    // Drawn only after a record was found, because an empty id is what tells _scheduleReconnect
    // not to retry. Reconnects reuse this id; the next successful initialisation replaces it.
    m_sessionId = newSessionId();
    co_await _connectWebSocket();
    if (!self || generation != m_generation)
        co_return;

    if (!m_initialQuestion) {
        if (m_messages.isEmpty() && m_scope) {
            ChatMessage hello;
            hello.text = greeting(Preferences::instance().getString(QStringLiteral("first_name")));
            hello.timestamp = QDateTime::currentDateTime();
            m_messages << hello;
            emit changed();
        }
        co_return;
    }
    qDebug() << "Initial query provided:" << m_initialQuestion->size() << "characters";
    // Runs from the event loop after this coroutine has finished. A reset in between clears the
    // question, hence the second test, and the call is dropped if the object is gone by then.
    QTimer::singleShot(0, this, [this] {
        if (!m_initialQuestion)
            return;
        const QString first = *m_initialQuestion;
        m_initialQuestion.reset();  // sent once
        setInput(first);
        _sendMessage();
    });
}

QCoro::Task<void> AssistantConversation::_connectWebSocket()
{
    // m_connecting acts as the lock: it is set before the first wait, so a second call made during
    // that wait returns here and no two channels are built side by side.
    if (m_connecting)
        co_return;
    QPointer<AssistantConversation> self(this);
    m_connecting = true;
    emit changed();
    try {
        const QString userid = preference("userid", QString());
        const QString language = preference("language", QStringLiteral("en"));
        const User user = co_await DatabaseHelper::instance().fetchUserbyid();
        if (!self)
            co_return;
        co_await _closeConnection();
        if (!self)
            co_return;
        qDebug() << "Connecting to WebSocket...";
        // The address carries the bearer token: it is never written to any log.
        _createWebSocketChannel(connectionUrl(AppConfig::socketBase(), user.token, language, userid, m_sessionId));
        if (!m_connecting)  // the channel failed at once and has been reported
            co_return;
        _startPingTimer();
        // Set once open() has been called, while the handshake may still be running. That is why
        // sendFrame goes by the socket's own state and holds frames back until flushPending.
        m_connected = true;
        m_connecting = false;
        emit changed();
        qDebug() << "WebSocket connected successfully";
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qDebug().noquote() << "WebSocket connection failed: " + errorText(e);
        _handleError(errorText(e));
    }
}

void AssistantConversation::_createWebSocketChannel(const QUrl &url)
{
    auto *channel = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Frames are outside input: a longer message ends the connection instead of filling memory.
    channel->setMaxAllowedIncomingMessageSize(maximumMessageBytes);
    channel->setMaxAllowedIncomingFrameSize(maximumMessageBytes);
    m_channel = channel;
    connect(channel, &QWebSocket::textMessageReceived, this, &AssistantConversation::_handleMessage);
    connect(channel, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &) {
        m_waiting = false;
        m_answerTimer.stop();
        qDebug() << "Error parsing WebSocket message: the frame is not text";
        emit changed();
    });
    connect(channel, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, channel](QAbstractSocket::SocketError) { _handleError(channel->errorString()); });
    connect(channel, &QWebSocket::disconnected, this, &AssistantConversation::_handleDisconnect);
    connect(channel, &QWebSocket::connected, this, &AssistantConversation::flushPending);
    channel->open(QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode));
}

QCoro::Task<void> AssistantConversation::_closeConnection()
{
    m_pingTimer.stop();
    if (!m_channel)
        co_return;
    QPointer<QWebSocket> old = m_channel.data();
    m_channel = nullptr;
    // The old channel's late reports must not touch the state of the one that replaces it.
    old->disconnect(this);
    if (old->state() == QAbstractSocket::UnconnectedState) {
        old->deleteLater();
        co_return;
    }
    retire(old, m_timings.closeWait);
    // retire drops all connections of the channel, so the wait has to be set up after it. The
    // state is read again because close() may have finished at once, and a signal already emitted
    // would not wake the coroutine.
    if (old && old->state() != QAbstractSocket::UnconnectedState)
        co_await qCoro(old.data(), &QWebSocket::disconnected);
}

void AssistantConversation::retire(QWebSocket *channel, std::chrono::milliseconds closeWait)
{
    // The channel outlives the conversation until its close completes, or is cut after a while.
    channel->disconnect();
    channel->setParent(nullptr);
    // Connected after the disconnect() above, which would remove it too. The timer has the channel
    // as its context, so once the channel is deleted the abort no longer runs.
    connect(channel, &QWebSocket::disconnected, channel, &QObject::deleteLater);
    QTimer::singleShot(closeWait, channel, [channel] {
        channel->abort();
        channel->deleteLater();
    });
    channel->close(QWebSocketProtocol::CloseCodeNormal);
}

void AssistantConversation::_handleMessage(const QString &frame)
{
    // The size only: a frame carries the user's business data.
    qDebug() << "Received WebSocket message:" << frame.size() << "characters";
    Reply reply = classify(frame, QDateTime::currentDateTime());
    // Pong and Ignored leave the answer timer running, so a keep-alive reply does not hide a
    // missing answer. ErrorReply becomes an entry in the conversation, while ServerError is only
    // reported through errorShown.
    switch (reply.kind) {
    case Reply::Kind::ErrorReply:
    case Reply::Kind::Answer:
        m_messages << reply.message;
        m_waiting = false;
        m_answerTimer.stop();
        emit changed();
        emit scrollToEndRequested();
        break;
    case Reply::Kind::Pong:
        qDebug() << "Received pong from server";
        break;
    case Reply::Kind::ServerError:
        m_waiting = false;
        m_answerTimer.stop();
        emit changed();
        _showError(QStringLiteral("Server error: ") + reply.detail);
        break;
    case Reply::Kind::Unreadable:
        m_waiting = false;
        m_answerTimer.stop();
        qDebug().noquote() << "Error parsing WebSocket message: " + reply.detail;
        emit changed();
        break;
    case Reply::Kind::Ignored:
        break;
    }
}

void AssistantConversation::_handleError(const QString &error)
{
    qDebug().noquote() << "WebSocket error: " + error;
    _showError(QStringLiteral("Connection error: ") + error);
    m_connected = false;
    m_connecting = false;
    emit changed();
    _scheduleReconnect();
}

void AssistantConversation::_handleDisconnect()
{
    qDebug() << "WebSocket connection closed";
    m_connected = false;
    m_connecting = false;
    emit changed();
    _scheduleReconnect();
}

void AssistantConversation::_scheduleReconnect()
{
    // Without a session id there was no session to connect with: another attempt in a few
    // seconds would fail the same way, for ever.
    if (m_sessionId.isEmpty()) {
        qDebug() << "No session id: the assistant does not try again by itself";
        return;
    }
    // start() on a running timer restarts it, so an error followed by a disconnect leads to one
    // attempt: reports at 0 s and 1 s give a single reconnect at 6 s with the unscaled delay of 5
    // s.
    m_reconnectTimer.start(m_timings.reconnect);
}

void AssistantConversation::_startPingTimer()
{
    m_pingTimer.start(m_timings.ping);
}

void AssistantConversation::_sendPing()
{
    if (!m_connected || !m_channel)
        return;
    QString error;
    if (!sendFrame(json::dump(ping()), &error))
        qDebug().noquote() << "Error sending ping: " + error;
}

void AssistantConversation::_startResponseTimer()
{
    m_answerTimer.start(m_timings.answer);
}

// True also covers a frame that is merely queued, so it does not prove delivery. Queued frames are
// kept when the opening fails and go out on the next channel that connects; reset() discards them.
bool AssistantConversation::sendFrame(const QByteArray &frame, QString *error)
{
    if (!m_channel) {
        *error = QStringLiteral("Not connected to server");
        return false;
    }
    switch (m_channel->state()) {
    case QAbstractSocket::ConnectedState:
        if (m_channel->sendTextMessage(QString::fromUtf8(frame)) < 0) {
            *error = m_channel->errorString();
            return false;
        }
        return true;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
        m_pending << frame;
        return true;
    default:
        *error = QStringLiteral("The connection is closed");
        return false;
    }
}

void AssistantConversation::flushPending()
{
    if (!m_channel)
        return;
    const QList<QByteArray> frames = std::exchange(m_pending, {});
    for (const QByteArray &frame : frames)
        m_channel->sendTextMessage(QString::fromUtf8(frame));
}

// The input stays in place through the early returns and is cleared only once the question is in
// the list, so a user who must pick a topic first keeps the typed text.
QCoro::Task<void> AssistantConversation::_sendMessage()
{
    if (m_input.isEmpty())
        co_return;
    QPointer<AssistantConversation> self(this);
    if (!m_connected) {
        _showError(QStringLiteral("Connecting to server..."));
        co_await _connectWebSocket();
        if (!self)
            co_return;
        if (!m_connected) {
            _showError(QStringLiteral("Unable to send message: Not connected to server"));
            co_return;
        }
    }
    if (!m_scope) {
        _showError(QStringLiteral("Please select a topic first"));
        co_return;
    }
    User user;
    try {
        user = co_await DatabaseHelper::instance().fetchUserbyid();
    } catch (const std::exception &e) {
        if (self)
            _showError(errorText(e));
        co_return;
    }
    // Input and topic are tested again because a reset or a second send may have run during the
    // wait. Of two quick sends the first clears the input and the second stops here, so the
    // question goes out once.
    if (!self || m_input.isEmpty() || !m_scope)
        co_return;

    const QDateTime now = QDateTime::currentDateTime();
    QuestionFields fields;
    fields.scope = *m_scope;
    fields.token = user.token;
    fields.orgId = preference("org_id", QString());
    fields.prompt = m_input;
    fields.language = preference("language", QStringLiteral("en"));
    fields.userid = preference("userid", QString());
    fields.dataScope = m_launch.dataScope;
    fields.dataTable = m_launch.dataTable;
    fields.firstName = Preferences::instance().getString(QStringLiteral("first_name"));
    fields.sentAt = now;
    const QByteArray frame = json::dump(question(fields));

    ChatMessage mine;
    mine.text = m_input;
    mine.isUser = true;
    mine.timestamp = now;
    m_messages << mine;
    m_waiting = true;
    setInput(QString());
    emit changed();
    _startResponseTimer();
    emit scrollToEndRequested();

    QString error;
    if (sendFrame(frame, &error)) {
        qDebug() << "Message sent successfully";
    } else {
        qDebug().noquote() << "Error sending message: " + error;
        _showError(QStringLiteral("Failed to send message. Please try again."));
        // The failed frame was not queued, so the new connection does not repeat it: the user has
        // to ask again.
        _connectWebSocket();
    }
}

QCoro::Task<void> AssistantConversation::_sendSuggestedQuery(QString query)
{
    setInput(query);
    co_await _sendMessage();
}

void AssistantConversation::reset()
{
    m_messages.clear();
    // The topic goes back to none, not to m_launch.scope, while the data scope and table of the
    // launch still accompany later questions.
    m_scope.reset();
    m_initialQuestion.reset();
    m_pending.clear();
    setInput(QString());
    m_waiting = false;
    m_answerTimer.stop();
    emit changed();
    _initializeData();
}

void AssistantConversation::_showError(const QString &text)
{
    emit errorShown(text);
}

} // namespace assistant
