/*
 * Builds one entry of the assistant's conversation as a widget: a picture, a sender name and a
 * tinted bubble with text, time and action buttons, with suggested questions below. The
 * constructor lays everything out once from the message, and setMaximumBubbleWidth later fits the
 * bubble to the space available. Clicks leave by two ways: a suggestion is handed to the callback
 * given at construction, while an action goes to _handleAction, which opens a page of the program
 * or a web address.
 */
#include "screens/assistant/MessageBubble.h"
#include "app/Navigator.h"
#include "core/WebAddress.h"
#include "platform/UrlLauncher.h"
#include "screens/partials/FlowLayout.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using assistant::ChatMessage;
using assistant::MessageAction;

namespace {
// The radius of 16 is half of the fixed 32 px side, which makes the square a circle; change both
// together. The label has no parent until a layout takes it.
QLabel *avatar(const QString &text, Theme::Role background)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("avatar"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(32, 32);
    label->setStyleSheet(QStringLiteral("border-radius: 16px; color: %1; font-weight: bold; background: %2;")
                             .arg(Theme::css(Theme::Role::OnPrimary), Theme::css(background)));
    return label;
}
} // namespace

MessageBubble::MessageBubble(const ChatMessage &message, QueryCallback onSuggestedQuery, QWidget *parent)
    : QWidget(parent), m_onSuggestedQuery(std::move(onSuggestedQuery))
{
    setObjectName(QStringLiteral("messageBubble"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 4);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    outer->addLayout(row);

    // isUser is tested before isError here and for the name and tint below; the error colour of
    // the text depends on isError alone.
    QLabel *picture = message.isUser ? avatar(QString(), Theme::Role::NeutralFill)
                      : message.isError ? avatar(QStringLiteral("!"), Theme::Role::ErrorFill)
                                        : avatar(QStringLiteral("T"), Theme::Role::InfoFill);
    if (message.isUser)
        picture->setPixmap(Icons::pixmap(Icons::User, Icons::Style::Solid, 16, Theme::color(Theme::Role::OnPrimary)));
    picture->setAccessibleName(message.isUser ? tr("You") : message.isError ? tr("Error") : tr("Tarvel"));

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *sender = new QLabel(message.isUser ? QStringLiteral("You")
                              : message.isError ? QStringLiteral("Error")
                                                : QStringLiteral("Tarvel"));
    sender->setObjectName(QStringLiteral("senderLabel"));
    sender->setTextFormat(Qt::PlainText);
    sender->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: bold;"));
    column->addWidget(sender, 0, message.isUser ? Qt::AlignRight : Qt::AlignLeft);

    m_bubble = new QFrame;
    m_bubble->setObjectName(QStringLiteral("bubble"));
    const Theme::Role tint = message.isUser ? Theme::Role::InfoSurface
                             : message.isError ? Theme::Role::ErrorSurface
                                               : Theme::Role::NeutralSurface;
    // The selector names this one frame because QLabel derives from QFrame: a plain QFrame rule
    // would also give the labels inside the rounded background.
    m_bubble->setStyleSheet(QStringLiteral("QFrame#bubble { background: %1; border-radius: 12px; }").arg(Theme::css(tint)));
    auto *inside = new QVBoxLayout(m_bubble);
    inside->setContentsMargins(12, 8, 12, 8);

    auto *text = new QLabel(message.text);
    m_text = text;
    text->setObjectName(QStringLiteral("messageText"));
    text->setTextFormat(Qt::PlainText);  // the server's and the user's text is never markup
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setAccessibleName(message.text);
    if (message.isError)
        text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    inside->addWidget(text);

    auto *time = new QLabel(_formatTimestamp(message.timestamp));
    time->setObjectName(QStringLiteral("messageTime"));
    time->setTextFormat(Qt::PlainText);
    time->setStyleSheet(QStringLiteral("font-size: 10px; color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    inside->addWidget(time, 0, Qt::AlignRight);

    // An error entry shows neither actions nor suggestions, even if the message holds some.
    if (!message.isError && !message.actions.isEmpty()) {
        auto *actions = new QWidget;
        auto *wrap = new FlowLayout(6, 6, actions);
        for (const MessageAction &action : message.actions) {
            auto *button = new QPushButton(Icons::icon(Icons::OpenOutside), action.display);
            button->setObjectName(QStringLiteral("actionButton"));
            button->setAccessibleName(action.display);
            // The action is captured by value: the message is a reference that need not outlive
            // the constructor, while a click comes later.
            connect(button, &QPushButton::clicked, this, [this, action] { _handleAction(this, action); });
            wrap->addWidget(button);
        }
        inside->addWidget(actions);
    }
    column->addWidget(m_bubble);

    // The stretch pushes the user's own entries to the right and the others to the left, with the
    // picture on the outer side.
    if (message.isUser) {
        row->addStretch(1);
        row->addLayout(column);
        row->addWidget(picture, 0, Qt::AlignTop);
    } else {
        row->addWidget(picture, 0, Qt::AlignTop);
        row->addLayout(column);
        row->addStretch(1);
    }

    // Added below the row, not inside the bubble, so the chips are not bound by the bubble's
    // maximum width.
    if (!message.isError && !message.suggestedQueries.isEmpty())
        outer->addWidget(_buildSuggestedQueries(message.suggestedQueries));
}

// A width of 400 leaves 376 for text after the two 12 px margins: a text 150 px wide gets 150, a
// long one wraps and gets at most 376. Below 80 the limit stops shrinking, which leaves 56 for
// text. Call it again for a new width, since both limits come from the width passed in.
void MessageBubble::setMaximumBubbleWidth(int width)
{
    const int widest = qMax(width, 80);
    m_bubble->setMaximumWidth(widest);
    // A wrapped label asks for a narrow column of its own accord: the text is given the width it
    // needs on as few lines as the widest bubble allows, so a bubble grows with its text.
    const QMargins margins = m_bubble->layout()->contentsMargins();
    const int room = qMax(widest - margins.left() - margins.right(), 40);
    const QRect needed = m_text->fontMetrics().boundingRect(QRect(0, 0, room, QWIDGETSIZE_MAX),
                                                            Qt::TextWordWrap, m_text->text());
    // A single word wider than the room can give a larger rectangle; the cap keeps the minimum
    // within the bubble.
    m_text->setMinimumWidth(qMin(needed.width(), room));
}

QWidget *MessageBubble::_buildSuggestedQueries(const QStringList &queries)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("suggestedQueries"));
    auto *layout = new QVBoxLayout(box);
    // The 40 px indent equals the picture's 32 plus the row spacing of 8, so the chips line up
    // with the bubble of an answer.
    layout->setContentsMargins(40, 4, 0, 0);
    auto *headingRow = new QHBoxLayout;
    auto *bulb = new QLabel;
    bulb->setPixmap(Icons::pixmap(Icons::Lightbulb, Icons::Style::Solid, 14, Theme::color(Theme::Role::Highlight)));
    auto *heading = new QLabel(QStringLiteral("Suggested queries:"));
    heading->setTextFormat(Qt::PlainText);
    headingRow->addWidget(bulb);
    headingRow->addWidget(heading, 1);
    layout->addLayout(headingRow);
    auto *chips = new QWidget;
    auto *wrap = new FlowLayout(6, 6, chips);
    for (const QString &query : queries) {
        auto *chip = new QPushButton(Icons::icon(Icons::Comment, Icons::Style::Regular), query);
        chip->setObjectName(QStringLiteral("suggestionChip"));
        chip->setAccessibleName(query);
        chip->setStyleSheet(QStringLiteral("border-radius: 12px; padding: 4px 10px; background: %1;")
                                .arg(Theme::css(Theme::Role::InfoSurface)));
        // The chip keeps its own copy of the query, and without a callback a click does nothing.
        connect(chip, &QPushButton::clicked, this, [this, query] {
            if (m_onSuggestedQuery)
                m_onSuggestedQuery(query);
        });
        wrap->addWidget(chip);
    }
    layout->addWidget(chips);
    return box;
}

QString MessageBubble::_formatTimestamp(const QDateTime &timestamp)
{
    // Shown in the timestamp's own zone without conversion: 2024-05-01T09:03:07 gives 09:03.
    return timestamp.toString(QStringLiteral("HH:mm"));
}

void MessageBubble::_handleAction(QWidget *context, const MessageAction &action)
{
    // An app link takes precedence and ends the handling whatever comes of it: for an unknown page
    // the web link is not tried instead.
    if (action.appLink) {
        // Only names of the route table: a server-sent link never reaches a generated route.
        if (!RouteTable::instance().contains(*action.appLink)) {
            qDebug().noquote() << "The assistant offered a link to no known page:" << *action.appLink;
            return;
        }
        if (Navigator *navigator = Navigator::of(context))
            navigator->pushNamed(*action.appLink);
        return;
    }
    if (action.webLink) {
        // Strict parsing does not repair malformed text, and an address that isWebAddress turns
        // down is dropped silently.
        const QUrl url(*action.webLink, QUrl::StrictMode);
        if (isWebAddress(url))
            Urls::instance().launch(url);
    }
}
