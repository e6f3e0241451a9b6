/*
 * Builds the assistant page and keeps it in step with an AssistantConversation, which holds the
 * state: connection, topic, messages and input. User actions are passed to the conversation, and
 * its changed signal leads back to rebuild(), which reads that state afresh and updates the
 * widgets. A stacked body shows either the topic tiles or the chat, depending on whether a topic
 * is selected. The conversation must exist before the builders run, since they connect to it, and
 * the widgets must exist before the first rebuild().
 */
#include "screens/assistant/AiRequests.h"
#include "app/Navigator.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/Icons.h"
#include "core/StandardOrg.h"
#include "screens/assistant/MessageBubble.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/OfflineNote.h"
#include "screens/partials/Theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using assistant::AssistantConversation;
using assistant::ChatMessage;

namespace {
// The QPointer is passed by value, so the coroutine's frame has its own copy, as it has of org,
// which must live across the await. If the page is gone by the time this starts, org gets a null
// parent.
QCoro::Task<QString> refreshSession(QPointer<QWidget> page)
{
    StandardOrg org(page.data());
    co_await org.loadUserData();
    co_return org.failure();
}

// The button shows only an icon, so the tip doubles as its accessible name. It has no parent yet;
// the layout it is added to gives it one.
QToolButton *headerButton(char32_t icon, const QString &tip, const char *name)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setIcon(Icons::icon(icon));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoRaise(true);
    return button;
}
} // namespace

// Tiles that keep a 1.2 : 1 shape and a maximum width that depends on the screen's width.
class TopicGrid : public QWidget {
public:
    static constexpr int spacing = 16;
    explicit TopicGrid(QWidget *parent = nullptr) : QWidget(parent)
    {
        // Its height follows its width, which the scroll area around it asks before it sizes it:
        // a height set from inside a resize made a scroll bar come and go without end at narrow
        // widths (the page crashed at 400 px).
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Adding a tile doesn't position it; the next resize or setScreenWidth() does. Tiles are added
    // before the grid is shown, as a child added to a visible widget stays hidden until show().
    void addTile(QToolButton *tile)
    {
        tile->setParent(this);
        m_tiles << tile;
        updateGeometry();
    }
    // The screen's width changes the widest tile allowed even when the grid's own width stays the
    // same and no resize event comes, so the tiles are placed here as well.
    void setScreenWidth(int width)
    {
        m_screenWidth = width;
        updateGeometry();
        place();
    }
    bool hasHeightForWidth() const override { return true; }
    // Must use the same gridFor() as place(), or the tiles would not fit the height asked for.
    // Eight tiles at width 800 on an 800 screen make 3 columns of 256 by 213, so (8 + 3 - 1) / 3 =
    // 3 rows and 3 * 213 + 2 * 16 = 671. With no tiles there are 0 rows, and qMax keeps the height
    // at 0 instead of -16.
    int heightForWidth(int width) const override
    {
        const Grid g = gridFor(width);
        const int rows = int((m_tiles.size() + g.columns - 1) / g.columns);
        return rows * g.tileHeight + qMax(rows - 1, 0) * spacing;
    }
    QSize sizeHint() const override { return {260, heightForWidth(260)}; }
    QSize minimumSizeHint() const override { return {40, 0}; }

protected:
    // Only the children move here; the grid's own size is left alone, so a resize can't set off
    // another.
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    struct Grid {
        int columns;
        double tileWidth;
        int tileHeight;
    };
    Grid gridFor(int width) const
    {
        width = qMax(width, 1);
        // From 600 up a tile may be 260 wide; below that, half the screen less 24, but at least
        // 40. A 400 screen allows 176, so a grid 368 wide gets ceil(368 / 192) = 2 columns, each
        // (368 - 16) / 2 = 176.
        const double maxExtent = m_screenWidth >= 600 ? 260.0 : qMax(m_screenWidth / 2.0 - 24.0, 40.0);
        // At least one column, since callers divide by this number.
        const int columns = qMax(1, int(std::ceil(width / (maxExtent + spacing))));
        const double tileWidth = qMin(maxExtent, (width - spacing * (columns - 1)) / double(columns));
        return {columns, tileWidth, int(tileWidth / 1.2)};
    }
    // Fills row by row: with 3 columns, tile 4 lands in row 1, column 1. Tile widths stay
    // fractional until the final position, so rounding doesn't add up across a row.
    void place()
    {
        const Grid g = gridFor(width());
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int row = i / g.columns;
            const int column = i % g.columns;
            m_tiles[i]->setGeometry(int(column * (g.tileWidth + spacing)), row * (g.tileHeight + spacing), int(g.tileWidth),
                                    g.tileHeight);
        }
    }
    QList<QToolButton *> m_tiles;
    int m_screenWidth = 800;
};

// Built on first use and kept for the program's life, so the reference stays valid. The order is
// the order of the tiles, and the key is what selectScope() receives.
const QList<AiRequests::Topic> &AiRequests::topics()
{
    static const QList<Topic> list = {
        {QStringLiteral("sales"), QStringLiteral("Sales Assistant"), Icons::ChartLine},
        {QStringLiteral("invoices"), QStringLiteral("Invoice Processing"), Icons::Receipt},
        {QStringLiteral("reports"), QStringLiteral("Reporting Assistant"), Icons::ChartBar},
        {QStringLiteral("accounting"), QStringLiteral("Accounting Assistant"), Icons::BuildingColumns},
        {QStringLiteral("newaccounts"), QStringLiteral("New Accounts"), Icons::UserPlus},
        {QStringLiteral("helptopics"), QStringLiteral("Help Topics"), Icons::CircleQuestion},
        {QStringLiteral("tickets"), QStringLiteral("Ticket Management"), Icons::Headset},
        {QStringLiteral("create_record"), QStringLiteral("Create Record"), Icons::Comment},
    };
    return list;
}

// An unknown key gets the comment icon, the same one "create_record" has.
char32_t AiRequests::_getScopeIcon(const QString &key)
{
    for (const Topic &t : topics())
        if (t.key == key)
            return t.icon;
    return Icons::Comment;
}

AiRequests::AiRequests(assistant::LaunchArguments launch, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("aiRequests"));
    m_conversation = new AssistantConversation(std::move(launch), this);
    // The lambda holds a QPointer, not a bare pointer, so a refresh asked for after the page is
    // destroyed sees null. The work is done in a free coroutine, which doesn't depend on the
    // lambda's captures staying alive.
    m_conversation->setSessionRefresh([page = QPointer<QWidget>(this)] { return refreshSession(page); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildHeader());
    layout->addWidget(_buildConnectionStatus());
    // The account read failed: the assistant works from what this machine holds (the greeting's
    // name, the organisation), and says so.
    m_accountNote = new OfflineNote(this);
    m_accountNote->setObjectName(QStringLiteral("accountNote"));
    // Nothing is left to do when the read finishes: its outcome arrives through the accountUnread
    // and accountRead signals below.
    connect(m_accountNote, &OfflineNote::retryRequested, this, [this] { QCoro::connect(m_conversation->refreshAccount(), this, [] {}); });
    connect(m_conversation, &AssistantConversation::accountUnread, this,
            [this](const QString &why) { m_accountNote->showText(QStringLiteral("The account could not be read: %1").arg(why)); });
    connect(m_conversation, &AssistantConversation::accountRead, m_accountNote, &OfflineNote::clear);
    layout->addWidget(m_accountNote);
    m_body = new QStackedWidget;
    // The order matters: rebuild() selects these by index, 0 for the topics and 1 for the chat.
    m_body->addWidget(_buildScopeSelector());
    m_body->addWidget(_buildChatMessages());
    layout->addWidget(m_body, 1);
    layout->addWidget(_buildInputArea());

    connect(m_conversation, &AssistantConversation::changed, this, &AiRequests::rebuild);
    // Typing already went from the field to the conversation, so the same text may come back here.
    // Setting it again would move the cursor to the end while the user edits in the middle.
    connect(m_conversation, &AssistantConversation::inputChanged, this, [this](const QString &text) {
        if (m_input->text() != text)
            m_input->setText(text);
    });
    connect(m_conversation, &AssistantConversation::errorShown, this,
            [this](const QString &text) { MessageBar::showError(this, text, 3000); });
    connect(m_conversation, &AssistantConversation::scrollToEndRequested, this, &AiRequests::_scrollToBottom);

    // The first pass fills in the status, placeholder and enabled state, which the builders leave
    // blank. The data is started last, so that signals it sends find every widget and connection
    // in place.
    rebuild();
    m_conversation->_initializeData();
}

QWidget *AiRequests::_buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    auto *menu = headerButton(Icons::Bars, QStringLiteral("Select new topic"), "selectTopicButton");
    connect(menu, &QToolButton::clicked, m_conversation, &AssistantConversation::reset);
    auto *title = new QLabel(QStringLiteral("AI Assistant"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    auto *reconnect = headerButton(Icons::RotateRight, QStringLiteral("Reconnect"), "reconnectButton");
    connect(reconnect, &QToolButton::clicked, this, [this] { m_conversation->_connectWebSocket(); });
    auto *exit = headerButton(Icons::Xmark, QStringLiteral("Exit"), "exitButton");
    connect(exit, &QToolButton::clicked, this, [this] { BackControl::goBack(this); });
    BackControl::showWhilePageBelow(exit, this);
    row->addWidget(menu);
    row->addWidget(title, 1);
    row->addWidget(reconnect);
    row->addWidget(exit);
    return header;
}

// Builds the empty strip only; its colours, icon and text are set by rebuild(), which needs all
// three members made here.
QWidget *AiRequests::_buildConnectionStatus()
{
    m_status = new QFrame;
    m_status->setObjectName(QStringLiteral("connectionStatus"));
    auto *row = new QHBoxLayout(m_status);
    row->setContentsMargins(12, 4, 12, 4);
    m_statusIcon = new QLabel;
    m_statusIcon->setObjectName(QStringLiteral("connectionIcon"));
    m_statusText = new QLabel;
    m_statusText->setObjectName(QStringLiteral("connectionText"));
    row->addWidget(m_statusIcon);
    row->addWidget(m_statusText, 1);
    return m_status;
}

QWidget *AiRequests::_buildScopeSelector()
{
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("scopeSelector"));
    // Lets the content follow the viewport's width, from which the grid works out its columns and
    // height; a grid taller than the view then scrolls.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    auto *heading = new QLabel(QStringLiteral("Select a Topic"));
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    column->addWidget(heading);
    m_grid = new TopicGrid;
    m_grid->setObjectName(QStringLiteral("topicGrid"));
    for (const Topic &topic : topics()) {
        auto *tile = new QToolButton;
        tile->setObjectName(QStringLiteral("topic_") + topic.key);
        tile->setIcon(Icons::icon(topic.icon));
        tile->setIconSize(QSize(32, 32));
        tile->setText(topic.label);
        tile->setAccessibleName(topic.label);
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setStyleSheet(QStringLiteral("font-size: 15px;"));
        tile->setFocusPolicy(Qt::StrongFocus);
        const QString key = topic.key;
        connect(tile, &QToolButton::clicked, this, [this, key] { m_conversation->selectScope(key); });
        m_grid->addTile(tile);
    }
    column->addWidget(m_grid);
    // Takes the spare height, so that the tiles stay at the top.
    column->addStretch(1);
    area->setWidget(content);
    return area;
}

QWidget *AiRequests::_buildChatMessages()
{
    auto *holder = new QWidget;
    auto *stack = new QGridLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    m_messagesArea = new QScrollArea;
    m_messagesArea->setObjectName(QStringLiteral("chatMessages"));
    m_messagesArea->setWidgetResizable(true);
    m_messagesArea->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    m_messagesLayout = new QVBoxLayout(content);
    // This stretch stays the last item in the layout: syncMessages() inserts bubbles before it,
    // which keeps a short chat at the top.
    m_messagesLayout->addStretch(1);
    m_messagesArea->setWidget(content);
    stack->addWidget(m_messagesArea, 0, 0);
    // Sharing cell 0, 0 with the messages lays the panel over them, centred, without taking room
    // from the chat.
    stack->addWidget(_buildLoadingIndicator(), 0, 0, Qt::AlignCenter);
    return holder;
}

QWidget *AiRequests::_buildLoadingIndicator()
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("thinkingPanel"));
    // The selector names this one frame, so the background and rounded corners don't spread to the
    // label, which is a QFrame too.
    panel->setStyleSheet(QStringLiteral("QFrame#thinkingPanel { background: %1; border-radius: 10px; }")
                             .arg(Theme::css(Theme::Role::Overlay)));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 16, 20, 16);
    auto *spinner = new QProgressBar;
    // An equal minimum and maximum of 0 make the bar show endless motion instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(80);
    spinner->setAccessibleName(QStringLiteral("Thinking..."));
    auto *text = new QLabel(QStringLiteral("Thinking..."));
    text->setObjectName(QStringLiteral("thinkingText"));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::OnPrimary)));
    column->addWidget(spinner, 0, Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignCenter);
    panel->hide();
    m_thinking = panel;
    return panel;
}

QWidget *AiRequests::_buildInputArea()
{
    auto *area = new QWidget;
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(12, 8, 12, 12);
    m_input = new QLineEdit;
    m_input->setObjectName(QStringLiteral("messageInput"));
    m_input->setAccessibleName(QStringLiteral("Message"));
    // The conversation gets the text on each change, which is why send() passes none along.
    connect(m_input, &QLineEdit::textChanged, m_conversation, &AssistantConversation::setInput);
    connect(m_input, &QLineEdit::returnPressed, this, &AiRequests::send);
    m_send = new QToolButton;
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setIconSize(QSize(20, 20));
    m_send->setToolTip(QStringLiteral("Send"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    m_send->setFocusPolicy(Qt::StrongFocus);
    connect(m_send, &QToolButton::clicked, this, &AiRequests::send);
    row->addWidget(m_input, 1);
    row->addWidget(m_send);
    return area;
}

// Both Enter and the button end here, and the input's enabled state, set by rebuild(), decides for
// both.
void AiRequests::send()
{
    if (m_input->isEnabled())
        m_conversation->_sendMessage();
}

// Reads the whole state on each call and keeps none of its own, so it can run after any change and
// as often as needed.
void AiRequests::rebuild()
{
    const bool connected = m_conversation->isConnected();
    const bool connecting = m_conversation->isConnecting();
    const bool hasTopic = m_conversation->selectedScope().has_value();

    const QColor onStatus = Theme::color(Theme::Role::OnPrimary);
    m_status->setStyleSheet(QStringLiteral("QFrame#connectionStatus { background: %1; } QLabel { color: %2; }")
                                .arg(Theme::css(connected ? Theme::Role::SuccessFill : Theme::Role::ErrorFill),
                                     Theme::css(onStatus)));
    m_statusIcon->setPixmap(Icons::pixmap(connected ? Icons::Link : Icons::LinkSlash, Icons::Style::Solid, 14, onStatus));
    // Connected wins over connecting. While connecting, the strip still has the error colour and
    // the unlinked icon, and only the words differ from disconnected.
    m_statusText->setText(connected ? QStringLiteral("Connected to server")
                          : connecting ? QStringLiteral("Connecting...")
                                       : QStringLiteral("Disconnected"));
    m_statusText->setAccessibleName(m_statusText->text());

    m_body->setCurrentIndex(hasTopic ? 1 : 0);
    syncMessages();
    m_thinking->setVisible(m_conversation->isWaiting());
    // Keeps the panel above the scroll area that shares its cell.
    m_thinking->raise();

    // With a topic chosen, input is blocked only while a connection is being made; when
    // disconnected it stays usable, though the send icon below is then grey.
    const bool usable = hasTopic && (connected || !connecting);
    m_input->setEnabled(usable);
    m_send->setEnabled(usable);
    m_input->setPlaceholderText(hasTopic ? QStringLiteral("Type your message...")
                                         : QStringLiteral("Please select a topic first..."));
    m_send->setIcon(Icons::icon(Icons::PaperPlane, Icons::Style::Solid,
                                Theme::color(hasTopic && connected ? Theme::Role::Info : Theme::Role::StatusGrey)));
}

// Bubbles match messages by position, and only the counts are compared. A longer list gets bubbles
// for its tail and leaves the earlier ones as they are; a shorter one starts over, so going from 5
// messages to 2 drops all five bubbles and makes two. A different conversation must therefore pass
// through a shorter list to be shown.
void AiRequests::syncMessages()
{
    const QList<ChatMessage> &messages = m_conversation->messages();
    if (messages.size() < m_bubbles.size()) {
        // Deletion waits for the event loop, because a click on a bubble's suggested query can
        // lead here while that bubble is still handling it.
        for (MessageBubble *bubble : std::as_const(m_bubbles))
            bubble->deleteLater();
        // The bubbles leave the layout at once, not when they are deleted, so that count() is
        // right for the inserts below.
        for (MessageBubble *bubble : std::as_const(m_bubbles))
            m_messagesLayout->removeWidget(bubble);
        m_bubbles.clear();
    }
    for (qsizetype i = m_bubbles.size(); i < messages.size(); ++i) {
        auto *bubble = new MessageBubble(messages.at(i), [this](const QString &query) {
            m_conversation->_sendSuggestedQuery(query);
        });
        // A bubble may take 70% of the page: 560 on a page 800 wide. resizeEvent() repeats this
        // for bubbles that already exist.
        bubble->setMaximumBubbleWidth(int(width() * 0.7));
        // Count less one is the place just before the stretch: index 0 when it is alone, 2 after
        // two bubbles.
        m_messagesLayout->insertWidget(m_messagesLayout->count() - 1, bubble);
        m_bubbles << bubble;
    }
}

void AiRequests::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The grid is told the page's width, not its own, as its limit of 600 is about the whole page.
    m_grid->setScreenWidth(width());
    for (MessageBubble *bubble : std::as_const(m_bubbles))
        bubble->setMaximumBubbleWidth(int(width() * 0.7));
}

// The wait gives the layout time to take in a new bubble; the scroll bar's maximum is read only
// afterwards, or the scroll would stop at the old end.
void AiRequests::_scrollToBottom()
{
    if (!m_messagesArea->isVisible())
        return;
    QTimer::singleShot(100, this, [this] {
        // Checked again because the user may have gone back to the topics during the wait.
        if (!m_messagesArea->isVisible())
            return;
        QScrollBar *bar = m_messagesArea->verticalScrollBar();
        // With no start value set, the animation begins wherever the bar stands now. It deletes
        // itself when it ends, and the page owns it until then.
        auto *animation = new QPropertyAnimation(bar, "value", this);
        animation->setDuration(300);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}
