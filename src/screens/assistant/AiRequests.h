#pragma once
// The assistant's full-screen page: the topic grid until a topic is chosen, then the
// conversation with its answer buttons and suggested questions, and an input row.
#include <QList>
#include <QWidget>
#include "screens/assistant/AssistantConversation.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QFrame;
class MessageBubble;
class TopicGrid;
class OfflineNote;

class AiRequests : public QWidget {
    Q_OBJECT
public:
    struct Topic {
        QString key;
        QString label;
        char32_t icon;  // icon font code point (solid)
    };
    // The topics of the grid, in order.
    static const QList<Topic> &topics();
    static char32_t _getScopeIcon(const QString &key);

    explicit AiRequests(assistant::LaunchArguments launch = {}, QWidget *parent = nullptr);

    assistant::AssistantConversation *conversation() const { return m_conversation; }
    const assistant::LaunchArguments &launchArguments() const { return m_conversation->launch(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildHeader();
    QWidget *_buildConnectionStatus();
    QWidget *_buildScopeSelector();
    QWidget *_buildChatMessages();
    QWidget *_buildLoadingIndicator();
    QWidget *_buildInputArea();
    void rebuild();
    void syncMessages();
    void _scrollToBottom();
    void send();

    assistant::AssistantConversation *m_conversation = nullptr;
    QFrame *m_status = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_statusText = nullptr;
    QStackedWidget *m_body = nullptr;
    OfflineNote *m_accountNote = nullptr;
    TopicGrid *m_grid = nullptr;
    QScrollArea *m_messagesArea = nullptr;
    QVBoxLayout *m_messagesLayout = nullptr;
    QList<MessageBubble *> m_bubbles;
    QWidget *m_thinking = nullptr;
    QLineEdit *m_input = nullptr;
    QToolButton *m_send = nullptr;
};
