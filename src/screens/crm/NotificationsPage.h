#pragma once
// The organisation's messages and the API host's notifications, in two tabs with a read-state
// filter each, one search, a sort, and a composer for new messages under both. While open it
// checks for new unread items every minute.
#include <QList>
#include <QSet>
#include <optional>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include "api/Writes.h"
#include "api/crm/Messages.h"
#include "core/Json.h"
#include "core/Translations.h"
#include "core/crm/Inbox.h"

class CheckedWrites;
class LoadFailedView;
class PageTasks;
class QLineEdit;
class QPlainTextEdit;
class QModelIndex;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QToolButton;
class QListWidget;
class InboxModel;
class UnresolvedDrafts;

class NotificationsPage : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsPage(QWidget *parent = nullptr);

    // Told when an earlier message's head row is pressed while another is being written.
    static QString takeUpWithheldText();
    // The check runs every minute; tests shorten it before opening the page.
    static void setPollIntervalForTests(std::chrono::milliseconds interval);
    // Registers the periodic background task once (a second page opening leaves it as it is).
    static void registerBackgroundTask();

    QString translate(const QString &key) const { return _translations.translateText(key); }
    int currentTab() const;
    void setCurrentTab(int tab);
    // Each tab's items as the user sees them listed: in the page's order, read marks applied,
    // removed ones gone (before the filter and the search).
    const inbox::Items &messages() const { return _messages; }
    const inbox::Items &notifications() const { return _notifications; }
    const QList<Json> &users() const { return _users; }
    const QList<Json> &partners() const { return _partners; }
    int unreadMessages() const { return _unreadMessages; }
    int unreadNotifications() const { return _unreadNotifications; }
    QString messagesFilter() const { return _messagesFilter; }
    QString notificationsFilter() const { return _notificationsFilter; }
    const QList<Json> &selectedRecipients() const { return _selectedRecipients; }
    QPlainTextEdit *composer() const { return _messageController; }
    bool isSending() const { return _isSending; }

    QList<Json> _displayedMessages() const;
    QList<Json> _displayedNotifications() const;
    void _setActiveFilter(const QString &filter);
    void _sortItems(const QString &sortBy);
    void _setSearchText(const QString &text);
    void _initializeData();
    void _refreshData();
    void _handleMessageTap(const Json &item);
    void _handleNotificationTap(const Json &item);
    void _markAsRead(const Json &id, const QString &kind);
    // A mark, archive or delete of the item whose outcome is not known: its actions are withheld
    // (and it stays shown as it was) until the look decides it.
    bool itemChangeUnresolved(const Json &id, bool messages) const;
    void _archiveItem(const Json &id, const QString &kind);
    void _deleteItem(const Json &id, const QString &kind);
    void _pollUnreadMessages();
    void _sendMessage(const QString &text);
    void _prepareReply(const Json &item);
    void _showRecipientSelector(bool shown);
    // Ticks (or unticks) a user or partner as a recipient, by its position in its list.
    void _toggleRecipient(const QString &type, int index, bool on);
    void _showMessageActions(const Json &item);

protected:
    // A press on a row's menu button opens the row's menu rather than the row.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_buildAppBar();
    QWidget *_buildTab(bool messages);
    QWidget *_buildRecipientSelector();
    QWidget *_buildMessageInput();
    void _loadUsers();
    void _loadPartners();
    void _render();
    void _renderRecipients();
    void _replaceLists(api::crm::Inbox inbox);
    // A tab whose list held entries but none that could be read: its failure shows, never "no messages".
    bool _allUnreadable(int tab) const;
    QString _unreadableText(int tab) const;
    bool _optimisticMarkAsReadLocal(const Json &id, const QString &kind);
    void _removeItem(const Json &id, const QString &kind, bool archive);
    // An item's read mark, archive or deletion left unknown (the page left meanwhile) is shown again.
    void _showUnresolvedItemWrites();
    // A read mark or removal is shown once the host has it so; an outcome left unknown, once
    // decided, offers the item's actions again. Writes of other kinds leave the lists as they are.
    void _itemWriteChanged(const QString &declId, const QString &record);
    void _reportCounts();
    void _showErrorSnackBar(const QString &text);
    void _openRow(bool messages, const QModelIndex &index);
    void _rowMenu(bool messages, const QPoint &at);
    QString _sender(const Json &item) const;

    enum Request { Load, Poll, Users, Partners, Send, MarkRead, Remove, Receipt };
    PageTasks *_tasks = nullptr;
    Translations _translations;
    // The rows as read, with the order, removals and read marks of this screen beside them.
    inbox::Items _messages, _notifications;
    QList<Json> _users, _partners;
    int _unreadMessages = 0;
    int _unreadNotifications = 0;
    QString _sortBy = QStringLiteral("datetime");
    QString _messagesFilter = QStringLiteral("unread");
    QString _notificationsFilter = QStringLiteral("unread");
    QList<Json> _selectedRecipients;
    bool _isSending = false;
    bool _isRefreshing = false;
    bool _loaded = false;  // the inbox was read once: a later failure keeps it
    int _unreadable[2] = {0, 0};  // entries of each tab's list, as last read, that are no item
    void _loadFailed(const QString &text);
    // A message of this composer whose outcome is not known yet takes no new message: Send is
    // withheld. A message of an earlier composer heads the lists, and is taken up from there.
    void _offerSend();
    // Sent (or found): the composer is emptied only while it holds what was sent; other typing is kept.
    std::function<void(api::Nothing)> _messageSent(QString text);
    // Takes up a new message of an earlier composer whose outcome is not known yet: the composer
    // shows what was sent and the check of it.
    // Nothing is taken up over a message being written: the user is told to send or clear it.
    void _takeUpDraft(const QString &draft);
    UnresolvedDrafts *_drafts = nullptr;
    CheckedWrites *_writes = nullptr;
    QSet<QString> _unknownItemWrites;  // read marks and removals left unknown: declaration and record
    QTimer _pollTimer;

    QTabBar *_tabBar = nullptr;
    QStackedWidget *_tabs = nullptr;
    QListView *_lists[2] = {nullptr, nullptr};
    InboxModel *_models[2] = {nullptr, nullptr};
    QWidget *_empty[2] = {nullptr, nullptr};
    QStackedWidget *_tabStates[2] = {nullptr, nullptr};
    LoadFailedView *_failed[2] = {nullptr, nullptr};
    QLineEdit *_searchController = nullptr;
    QToolButton *_searchToggle = nullptr;
    QPlainTextEdit *_messageController = nullptr;
    QPushButton *_sendButton = nullptr;
    QWidget *_sendBusy = nullptr;
    QWidget *_chips = nullptr;
    QWidget *_selector = nullptr;
    QListWidget *_userList = nullptr;
    QListWidget *_partnerList = nullptr;
    QToolButton *_addRecipients = nullptr;
};
