#pragma once
// The assistant's conversation over its one WebSocket: connection and its address, questions,
// pings, reconnection, the answer timer and the records replies turn into. No widgets: the
// screen shows what this holds and forwards what the user does.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Json.h"

class QWebSocket;

namespace assistant {

// One button offered with an answer.
struct MessageAction {
    QString display;
    std::optional<QString> webLink;
    std::optional<QString> appLink;
};

// One entry of the conversation.
struct ChatMessage {
    QString text;
    bool isUser = false;
    QDateTime timestamp;
    QList<MessageAction> actions;
    QStringList suggestedQueries;
    bool isError = false;
};

// What an opener hands the assistant; fixed for the screen's lifetime.
struct LaunchArguments {
    std::optional<QString> scope;      // topic key; none: the topic grid
    std::optional<QString> text;       // first question, sent once connected
    std::optional<Json> dataScope;     // sent with every question as "data_scope"
    std::optional<QString> dataTable;  // sent as the single element of "data_table"
};

// What one frame from the server asks of the conversation.
struct Reply {
    enum class Kind { ErrorReply, Answer, Pong, ServerError, Ignored, Unreadable };
    Kind kind = Kind::Ignored;
    ChatMessage message;  // ErrorReply and Answer
    QString detail;       // ServerError: the text to show after "Server error: "; Unreadable: why
};

struct ConversationTimings {
    std::chrono::milliseconds ping;       // keep-alive period
    std::chrono::milliseconds reconnect;  // delay after a drop
    std::chrono::milliseconds answer;     // how long a question waits for its reply
    std::chrono::milliseconds closeWait;  // how long a replaced channel may take to close
    // The production durations, divided by the test divisor of Timeouts.
    static ConversationTimings standard();
};

class AssistantConversation : public QObject {
    Q_OBJECT
public:
    // Brings the session up to date before connecting; may end the session (no record left).
    // Answers why the account could not be read, or nothing when it was (or the session ended).
    using SessionRefresh = std::function<QCoro::Task<QString>()>;

    // The longest message taken from the socket; a longer one ends the connection.
    static constexpr qint64 maximumMessageBytes = 1024 * 1024;

    explicit AssistantConversation(LaunchArguments launch, QObject *parent = nullptr);
    // Stops every timer and closes the channel without waiting; nothing is reported afterwards.
    ~AssistantConversation() override;

    void setTimings(const ConversationTimings &timings) { m_timings = timings; }
    const ConversationTimings &timings() const { return m_timings; }
    void setSessionRefresh(SessionRefresh refresh) { m_refresh = std::move(refresh); }

    // --- Pure pieces ---
    // A version 4 UUID from the system's secure random source, lower case, 8-4-4-4-12.
    static QString newSessionId();
    // The socket base with the four form-encoded query parameters, in order.
    static QUrl connectionUrl(const QString &socketBase, const QString &token, const QString &language,
                              const QString &userid, const QString &sessionId);
    struct QuestionFields {
        QString scope, token, orgId, prompt, language, userid;
        std::optional<Json> dataScope;
        std::optional<QString> dataTable;
        std::optional<QString> firstName;
        QDateTime sentAt;
    };
    static Json question(const QuestionFields &fields);
    static Json ping();
    // Local date and time without zone: 2024-05-01T09:03:07.250
    static QString sendTimestamp(const QDateTime &local);
    static Reply classify(const QString &frame, const QDateTime &now);
    // Missing or null gives an empty list; anything malformed gives nothing.
    static std::optional<QList<MessageAction>> _parseActions(const Json &actions);
    static std::optional<QStringList> _parseSuggestedQueries(const Json &queries);
    static QString greeting(const std::optional<QString> &firstName);

    // --- State ---
    const QList<ChatMessage> &messages() const { return m_messages; }
    std::optional<QString> selectedScope() const { return m_scope; }
    const LaunchArguments &launch() const { return m_launch; }
    bool isConnected() const { return m_connected; }
    bool isConnecting() const { return m_connecting; }
    bool isWaiting() const { return m_waiting; }
    bool isReconnectScheduled() const { return m_reconnectTimer.isActive(); }
    QString sessionId() const { return m_sessionId; }
    QString input() const { return m_input; }
    void setInput(const QString &text);

    // --- Operations ---
    QCoro::Task<void> _initializeData();
    QCoro::Task<void> _connectWebSocket();
    QCoro::Task<void> _sendMessage();
    QCoro::Task<void> _sendSuggestedQuery(QString query);
    void selectScope(const QString &key);
    // Empties the conversation and starts again with a new session id.
    void reset();
    // Reads the account again (after accountUnread): accountUnread or accountRead tells how it went.
    QCoro::Task<void> refreshAccount();

signals:
    void changed();                          // flags, messages or scope
    void inputChanged(const QString &text);  // the conversation wrote the input field
    void errorShown(const QString &text);    // for the red message bar
    void scrollToEndRequested();
    void accountUnread(const QString &why);  // the session refresh failed: the page says so
    void accountRead();

private:
    QCoro::Task<void> _closeConnection();
    void _createWebSocketChannel(const QUrl &url);
    void _handleMessage(const QString &frame);
    void _handleError(const QString &error);
    void _handleDisconnect();
    void _scheduleReconnect();
    void _startPingTimer();
    void _sendPing();
    void _startResponseTimer();
    void flushPending();
    // Sends now when open, holds the frame until the handshake completes when opening.
    bool sendFrame(const QByteArray &frame, QString *error);
    void _showError(const QString &text);
    static void retire(QWebSocket *channel, std::chrono::milliseconds closeWait);

    LaunchArguments m_launch;
    ConversationTimings m_timings;
    SessionRefresh m_refresh;

    QList<ChatMessage> m_messages;
    std::optional<QString> m_scope;
    std::optional<QString> m_initialQuestion;
    QString m_input;
    bool m_connected = false;
    bool m_connecting = false;
    bool m_waiting = false;
    QString m_sessionId;
    QPointer<QWebSocket> m_channel;
    QList<QByteArray> m_pending;  // frames written before the handshake completed
    int m_generation = 0;         // each initialisation supersedes the one before

    QTimer m_reconnectTimer;
    QTimer m_pingTimer;
    QTimer m_answerTimer;
};

} // namespace assistant
