#pragma once
// The view of one message of the assistant's conversation: avatar, sender, text and time, the
// answer's action buttons and its suggested follow-up questions. Keeps no state of its own.
#include <QWidget>
#include <functional>
#include "screens/assistant/AssistantConversation.h"

class QFrame;
class QLabel;

class MessageBubble : public QWidget {
    Q_OBJECT
public:
    using QueryCallback = std::function<void(const QString &)>;
    MessageBubble(const assistant::ChatMessage &message, QueryCallback onSuggestedQuery, QWidget *parent = nullptr);

    // The bubble is at most this wide (a share of the screen's width).
    void setMaximumBubbleWidth(int width);

    static QString _formatTimestamp(const QDateTime &timestamp);
    // A route of the route table opens on top of the assistant; otherwise an http(s) address
    // opens in the browser; anything else does nothing.
    static void _handleAction(QWidget *context, const assistant::MessageAction &action);

private:
    QWidget *_buildSuggestedQueries(const QStringList &queries);
    QFrame *m_bubble = nullptr;
    QLabel *m_text = nullptr;
    QueryCallback m_onSuggestedQuery;
};
