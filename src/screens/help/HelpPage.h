#pragma once
// The ways to get help: a question box that hands the question to the assistant, the support
// tickets, and the product's documentation, terms, privacy policy and web site.
#include <QList>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;
class QScrollArea;

namespace help {
// One asked question, drawn as a right-aligned bubble in the theme's primary colour.
class ChatMessage : public QWidget {
    Q_OBJECT
public:
    ChatMessage(const QString &text, bool isUser, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    bool isUser() const { return m_isUser; }

private:
    QString m_text;
    bool m_isUser;
};
}

class HelpPage : public QWidget {
    Q_OBJECT
public:
    explicit HelpPage(QWidget *parent = nullptr);

    // The assistant's scope for questions asked here.
    static constexpr const char *assistantScope = "helptopics";
    // The pages of the product web site the link tiles open; an empty path is the home page.
    static QUrl linkAddress(const QString &path);

    // Records the question and opens the assistant with it; empty text does nothing.
    void _handleSubmitted(const QString &text);

    QStringList askedQuestions() const;
    int menuIndex() const { return _menuIndex; }

private:
    QWidget *_buildAssistantCard();
    QWidget *_buildLinksCard();
    void _openWebPage(const QString &path);

    int _menuIndex = 0;
    QLineEdit *_questionController = nullptr;
    QList<help::ChatMessage *> _messages;
    QScrollArea *_messagesScroll = nullptr;
    QVBoxLayout *_messagesLayout = nullptr;
};
