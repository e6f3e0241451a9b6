#include "screens/assistant/AssistantConversation.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/Dates.h"
#include "core/Http.h"
#include "core/Preferences.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QUuid>
#include <QWebSocket>
#include <qcoro/qcorosignal.h>

namespace assistant {

namespace {
using namespace std::chrono_literals;

QString preference(const char *key, const QString &fallback)
{
    return Preferences::instance().getString(QLatin1String(key)).value_or(fallback);
}

// application/x-www-form-urlencoded: everything but the unreserved characters is escaped,
// a blank becomes "+".
QByteArray formEncode(const QString &value)
{
    QByteArray encoded = QUrl::toPercentEncoding(value);
    encoded.replace("%20", "+");
    return encoded;
}

ChatMessage errorReply(const QString &text, const QDateTime &now)
{
    ChatMessage m;
    m.text = text;
    m.timestamp = now;
    m.isError = true;
    return m;
}

Reply unreadable(const QString &why)
{
    Reply r;
    r.kind = Reply::Kind::Unreadable;
    r.detail = why;
    return r;
}

// An optional text member: missing or null gives nothing; another type is a fault.
bool optionalText(const Json &object, const char *key, std::optional<QString> &out)
{
    const Json &v = json::at(object, key);
    if (v.is_null())
        return true;
    if (!v.is_string())
        return false;
    out = json::qstr(v.get<std::string>());
    return true;
}
} // namespace

ConversationTimings ConversationTimings::standard()
{
    return {Timeouts::scale(120s), Timeouts::scale(5s), Timeouts::scale(60s), Timeouts::scale(5s)};
}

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
// Pure pieces

QString AssistantConversation::newSessionId()
{
    quint8 bytes[16];
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes),
                                         reinterpret_cast<quint32 *>(bytes + 16));
    bytes[6] = (bytes[6] & 0x0f) | 0x40;  // version 4
    bytes[8] = (bytes[8] & 0x3f) | 0x80;  // RFC 4122 variant
    const QByteArray raw(reinterpret_cast<const char *>(bytes), 16);
    return QUuid::fromRfc4122(raw).toString(QUuid::WithoutBraces).toLower();
}

QUrl AssistantConversation::connectionUrl(const QString &socketBase, const QString &token, const QString &language,
                                          const QString &userid, const QString &sessionId)
{
    QByteArray query;
    query += "Authorization=" + formEncode(token);
    query += "&language=" + formEncode(language);
    query += "&userid=" + formEncode(userid);
    query += "&session-id=" + formEncode(sessionId);
    QUrl url(socketBase);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

Json AssistantConversation::question(const QuestionFields &f)
{
    Json q = Json::object();
    q["scope"] = f.scope.toStdString();
    q["Authorization"] = f.token.toStdString();
    q["org_id"] = f.orgId.toStdString();
    q["prompt"] = f.prompt.toStdString();
    q["language"] = f.language.toStdString();
    q["userid"] = f.userid.toStdString();
    q["data_scope"] = f.dataScope ? *f.dataScope : Json(nullptr);
    Json table = Json::array();
    table.push_back(json::from(f.dataTable));
    q["data_table"] = table;
    Json context = Json::object();
    context["user"] = f.firstName.value_or(QStringLiteral("User")).toStdString();
    context["timestamp"] = sendTimestamp(f.sentAt).toStdString();
    q["context"] = context;
    return q;
}

Json AssistantConversation::ping()
{
    Json p = Json::object();
    p["type"] = "ping";
    return p;
}

QString AssistantConversation::sendTimestamp(const QDateTime &local)
{
    // The clock gives milliseconds only, so the microsecond digits are always zero and omitted.
    return local.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

Reply AssistantConversation::classify(const QString &frame, const QDateTime &now)
{
    const auto parsed = json::parse(frame.toUtf8());
    if (!parsed)
        return unreadable(QStringLiteral("the frame is not JSON"));
    const Json &data = *parsed;
    if (!data.is_object())
        return unreadable(QStringLiteral("the frame is not a JSON object"));

    if (data.contains("error")) {
        Reply r;
        r.kind = Reply::Kind::ErrorReply;
        r.message = errorReply(json::text(data["error"]), now);
        return r;
    }
    const Json &type = json::at(data, "type");
    const QString typeText = type.is_string() ? json::qstr(type.get<std::string>()) : QString();

    if (typeText == QLatin1String("response")) {
        const Json &text = json::at(data, "data");
        if (!text.is_string())
            return unreadable(QStringLiteral("\"data\" is not text"));
        const Json &stamp = json::at(data, "timestamp");
        if (!stamp.is_string())
            return unreadable(QStringLiteral("\"timestamp\" is not text"));
        const auto when = dates::parseIso(json::qstr(stamp.get<std::string>()));
        if (!when)
            return unreadable(QStringLiteral("\"timestamp\" is not a date and time"));

        ChatMessage m;
        m.text = json::qstr(text.get<std::string>());
        m.timestamp = *when;
        const auto actions = _parseActions(json::at(data, "actions"));
        if (!actions)
            return unreadable(QStringLiteral("\"actions\" is not a list of actions with a display text"));
        const auto queries = _parseSuggestedQueries(json::at(data, "queries"));
        if (!queries)
            return unreadable(QStringLiteral("\"queries\" is not a list"));
        m.actions = *actions;
        m.suggestedQueries = *queries;
        Reply r;
        r.kind = Reply::Kind::Answer;
        r.message = m;
        return r;
    }
    if (typeText == QLatin1String("pong")) {
        Reply r;
        r.kind = Reply::Kind::Pong;
        return r;
    }
    if (typeText == QLatin1String("error")) {
        const Json &message = json::at(data, "message");
        Reply r;
        r.kind = Reply::Kind::ServerError;
        r.detail = message.is_null() ? QStringLiteral("Unknown error") : json::text(message);
        return r;
    }
    return {};
}

std::optional<QList<MessageAction>> AssistantConversation::_parseActions(const Json &actions)
{
    QList<MessageAction> parsed;
    if (actions.is_null())
        return parsed;
    if (!actions.is_array())
        return std::nullopt;
    for (const Json &a : actions) {
        const Json &display = json::at(a, "display");
        if (!display.is_string())
            return std::nullopt;
        MessageAction action;
        action.display = json::qstr(display.get<std::string>());
        if (!optionalText(a, "web_link", action.webLink) || !optionalText(a, "app_link", action.appLink))
            return std::nullopt;
        parsed << action;
    }
    return parsed;
}

std::optional<QStringList> AssistantConversation::_parseSuggestedQueries(const Json &queries)
{
    QStringList parsed;
    if (queries.is_null())
        return parsed;
    if (!queries.is_array())
        return std::nullopt;
    for (const Json &q : queries)
        parsed << json::text(q);
    return parsed;
}

QString AssistantConversation::greeting(const std::optional<QString> &firstName)
{
    if (firstName && !firstName->isEmpty())
        return QStringLiteral("Hello ") + *firstName + QStringLiteral("! How may I help you?");
    return QStringLiteral("Hello! How may I help you?");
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

QCoro::Task<void> AssistantConversation::_initializeData()
{
    QPointer<AssistantConversation> self(this);
    const int generation = ++m_generation;
    if (m_refresh) {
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
    if (old && old->state() != QAbstractSocket::UnconnectedState)
        co_await qCoro(old.data(), &QWebSocket::disconnected);
}

void AssistantConversation::retire(QWebSocket *channel, std::chrono::milliseconds closeWait)
{
    // The channel outlives the conversation until its close completes, or is cut after a while.
    channel->disconnect();
    channel->setParent(nullptr);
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
