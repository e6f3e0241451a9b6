/*
 * Lays out a help page with a title bar, a scrolling body of two cards and a bottom menu. A
 * question typed in the first card is added to a local list of bubbles and then passed to the
 * assistant screen, which is pushed over this page; no answer is written here. The second card
 * leads to the support tickets through the navigator and to web pages through the system's URL
 * launcher. Building the assistant card sets the message and input members that submitting a
 * question later uses.
 */
#include "screens/help/HelpPage.h"

#include "app/Navigator.h"
#include "core/AppConfig.h"
#include "platform/UrlLauncher.h"
#include "screens/assistant/AiRequests.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/Icons.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A list row: leading icon, title (and subtitle), trailing icon (0: none).
ClickableFrame *tile(char32_t leading, const QString &title, const QString &subtitle, char32_t trailing,
                     QWidget *parent)
{
    // Used for the assistant card's heading as well as for the clickable rows. The caller connects
    // `activated`, so a row does nothing by itself.
    auto *row = new ClickableFrame(parent);
    row->setAccessibleName(title);
    // Keeps the icon's character code readable on the row, since the label below holds only a
    // drawn pixmap.
    row->setProperty("glyph", uint(leading));
    // The colour is drawn into the pixmaps, so it has to be known before either icon is made.
    const QColor ink = parent->palette().color(QPalette::WindowText);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(16);
    auto *icon = new QLabel(row);
    icon->setPixmap(Icons::pixmap(leading, Icons::Style::Solid, 24, ink));
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(title, row));
    // Without a subtitle no label is added, so a row with a title alone carries no empty second
    // line.
    if (!subtitle.isEmpty()) {
        auto *sub = plainLabel(subtitle, row);
        sub->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(sub);
    }
    // The texts take all the spare width, which pushes a trailing icon to the right edge.
    layout->addLayout(texts, 1);
    if (trailing != 0) {
        auto *end = new QLabel(row);
        end->setPixmap(Icons::pixmap(trailing, Icons::Style::Solid, 20, ink));
        layout->addWidget(end);
    }
    return row;
}

} // namespace

// A bubble keeps its text in m_text as well as in the label, so askedQuestions() can read it back
// without searching child widgets.
help::ChatMessage::ChatMessage(const QString &text, bool isUser, QWidget *parent)
    : QWidget(parent), m_text(text), m_isUser(isUser)
{
    setObjectName(QStringLiteral("chatMessage"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    // The stretch takes the free space on the left, so a short question sits against the right
    // edge.
    row->addStretch();
    auto *bubble = plainLabel(text, this);
    bubble->setObjectName(QStringLiteral("chatBubble"));
    bubble->setWordWrap(true);
    bubble->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The palette colours are written into the style sheet as text, for example "#3366cc", so they
    // are fixed when the bubble is built.
    const QPalette pal = palette();
    bubble->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 8px;")
                              .arg(pal.color(QPalette::Highlight).name(), pal.color(QPalette::HighlightedText).name()));
    row->addWidget(bubble, 0, Qt::AlignRight);
}

HelpPage::HelpPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Title bar, with a way back when something lies below this page.
    const TitleBar bar = makeTitleBar(this, QStringLiteral("Help & Support"));
    bar.bar->setObjectName(QStringLiteral("helpTitleBar"));
    bar.row->setContentsMargins(4, 4, 16, 4);
    layout->addWidget(bar.bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 16, 16, 16);
    bodyLayout->setSpacing(16);
    bodyLayout->addWidget(_buildAssistantCard());
    bodyLayout->addWidget(_buildLinksCard());
    // Takes the height left over in a tall window, so the cards stay at the top at their natural
    // height.
    bodyLayout->addStretch();
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    auto *menu = new BottomMenuBar(_menuIndex, this);
    // Keeps the tapped index on the page; the menu itself was given the starting value when it was
    // built.
    connect(menu, &BottomMenuBar::tapped, this, [this](int index) { _menuIndex = index; });
    layout->addWidget(menu);
}

// Builds the heading, the list of asked questions and the input row. It must run before a question
// can be submitted, since it creates _messagesScroll, _messagesLayout and _questionController.
QWidget *HelpPage::_buildAssistantCard()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("assistantCard"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget *header = tile(Icons::CircleQuestion, QStringLiteral("Tarvel Help"), QStringLiteral("Find help on Tarvel"), 0,
                           frame);
    header->setFocusPolicy(Qt::NoFocus);  // a heading, not an action
    header->setCursor(Qt::ArrowCursor);
    layout->addWidget(header);

    _messagesScroll = new QScrollArea(frame);
    _messagesScroll->setObjectName(QStringLiteral("askedQuestions"));
    _messagesScroll->setWidgetResizable(true);
    // The height is fixed, so further questions scroll inside the card instead of pushing the
    // links down the page.
    _messagesScroll->setFixedHeight(200);
    auto *messages = new QWidget(_messagesScroll);
    _messagesLayout = new QVBoxLayout(messages);
    _messagesLayout->setContentsMargins(8, 0, 8, 0);
    _messagesLayout->setSpacing(0);
    // This stretch stays the last item of the layout: it holds the bubbles at the top while they
    // are few, and _handleSubmitted() inserts before it.
    _messagesLayout->addStretch();
    _messagesScroll->setWidget(messages);
    auto *messagesBox = new QWidget(frame);
    auto *messagesBoxLayout = new QVBoxLayout(messagesBox);
    messagesBoxLayout->setContentsMargins(8, 8, 8, 8);
    messagesBoxLayout->addWidget(_messagesScroll);
    layout->addWidget(messagesBox);

    auto *inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(8, 8, 8, 8);
    _questionController = new QLineEdit(frame);
    _questionController->setObjectName(QStringLiteral("questionField"));
    _questionController->setPlaceholderText(QStringLiteral("How do I create an invoice..."));
    _questionController->setAccessibleName(_questionController->placeholderText());
    // Return in the field and the Send button below lead to the same handler with the same text.
    connect(_questionController, &QLineEdit::returnPressed, this,
            [this] { _handleSubmitted(_questionController->text()); });
    inputRow->addWidget(_questionController, 1);
    auto *send = new QToolButton(frame);
    send->setObjectName(QStringLiteral("sendButton"));
    send->setIcon(Icons::icon(Icons::PaperPlane, Icons::Style::Solid, Theme::color(Theme::Role::PrimaryText)));
    send->setAccessibleName(QStringLiteral("Send"));
    send->setToolTip(QStringLiteral("Send"));
    connect(send, &QToolButton::clicked, this, [this] { _handleSubmitted(_questionController->text()); });
    inputRow->addWidget(send);
    layout->addLayout(inputRow);
    return frame;
}

QWidget *HelpPage::_buildLinksCard()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("linksCard"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ClickableFrame *tickets = tile(Icons::SupportAgent, QStringLiteral("Support Tickets"), QString(), Icons::ArrowRight, frame);
    tickets->setObjectName(QStringLiteral("supportTicketsTile"));
    connect(tickets, &ClickableFrame::activated, this, [this] {
        // The navigator is looked up at the click, not while the page is being built. If none is
        // found, the click does nothing.
        if (Navigator *nav = Navigator::of(this))
            nav->pushNamed(QStringLiteral("/support-tickets"));
    });
    layout->addWidget(tickets);

    struct Link {
        const char *title;
        const char *path;
        const char *name;
    };
    // Each entry becomes a row in this order. The last string is the row's object name, not
    // something the user sees.
    const Link links[] = {
        {"Documentation", "/docs.html", "documentationTile"},
        {"Terms of Service", "/terms.html", "termsTile"},
        {"Privacy Policy", "/privacy.html", "privacyTile"},
        {"Website", "", "websiteTile"},
    };
    for (const Link &link : links) {
        // A divider goes before each link, so the first one parts the links from the tickets row
        // and none follows the last.
        layout->addWidget(divider(frame));
        ClickableFrame *row = tile(Icons::Link, QString::fromLatin1(link.title), QString(), Icons::OpenOutside, frame);
        row->setObjectName(QString::fromLatin1(link.name));
        // The lambda takes its own copy of the path, because `links` is a local array that is gone
        // by the time a row is clicked.
        const QString path = QString::fromLatin1(link.path);
        connect(row, &ClickableFrame::activated, this, [this, path] { _openWebPage(path); });
        layout->addWidget(row);
    }
    return frame;
}

QUrl HelpPage::linkAddress(const QString &path) { return AppConfig::websiteUrl(path); }

void HelpPage::_openWebPage(const QString &path)
{
    const QUrl url = linkAddress(path);
    // A page the system cannot open is passed over without a word.
    if (Urls::instance().canLaunch(url))
        Urls::instance().launch(url);
}

// Records the question as a bubble, empties the field, then opens the assistant with the text. An
// empty text is dropped, so nothing is added or opened; the text is not trimmed. Both callers pass
// a temporary copy of the field's text, so `text` survives the clear() below.
void HelpPage::_handleSubmitted(const QString &text)
{
    if (text.isEmpty())
        return;
    auto *message = new help::ChatMessage(text, true, _messagesScroll->widget());
    _messages << message;
    // Inserts before the closing stretch to keep the questions in the order asked. With two
    // bubbles and the stretch the count is 3, so the new one goes in at index 2.
    _messagesLayout->insertWidget(_messagesLayout->count() - 1, message);
    _questionController->clear();
    // The scroll range grows only once the layout has taken in the new bubble, so the jump to the
    // end waits for the event loop. With the scroll area as context, the call is dropped if that
    // area is destroyed first.
    QTimer::singleShot(0, _messagesScroll, [scroll = _messagesScroll] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    });
    // The assistant opens over this page; the question stays here when the user comes back.
    assistant::LaunchArguments launch;
    launch.scope = QString::fromLatin1(assistantScope);
    launch.text = text;
    // The assistant page is created only when there is a navigator to take it; without one the
    // question still stays in the list.
    if (Navigator *nav = Navigator::of(this))
        nav->push(new AiRequests(std::move(launch)), QStringLiteral("/ai_chat"));
}

// Reads from _messages, which grows with each submitted question, so the result runs from oldest
// to newest and is empty before the first.
QStringList HelpPage::askedQuestions() const
{
    QStringList questions;
    for (const help::ChatMessage *m : _messages)
        questions << m->text();
    return questions;
}
