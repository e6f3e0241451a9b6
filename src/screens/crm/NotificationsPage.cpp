/*
 * Runs the two-tab inbox page: it builds the widgets, loads the inbox, users and partners, and
 * redraws both tabs from the lists it holds. A loaded reply goes through _replaceLists(), which
 * stores the items, counts the unread ones and ends in _render(); filters, search, sorting and tab
 * changes also end in _render(), so that one method decides what is visible. The models are handed
 * the addresses of the page's own lists plus row positions, so a change to a list must be followed
 * by a render. Index 0 means messages and index 1 notifications in the tab bar, the stack and the
 * per-tab arrays.
 */
#include "screens/crm/NotificationsPage.h"

#include "api/crm/Messages.h"
#include "api/organisation/Users.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/crm/Inbox.h"
#include "platform/TaskScheduler.h"
#include "screens/crm/InboxDelegate.h"
#include "screens/crm/InboxModel.h"
#include "screens/crm/MessageDetailScreen.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/MessageBar.h"
#include "api/WriteCatalog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/UnresolvedDrafts.h"
#include "screens/partials/list/RowActivation.h"
#include "services/NotificationProvider.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

using namespace api::crm;

namespace {
// In milliseconds, so 60000 is one minute. The constructor copies it into the page's timer, so a
// later change reaches pages opened afterwards and not one that is already open.
std::chrono::milliseconds g_pollInterval{60000};

// Draws the tab icon with its unread count. A count of zero or less gives the bare icon; 5 and 99
// are written as they are in 10 pixel type, while 100 becomes "99+" in 7 pixel type so that three
// characters still fit the circle.
QIcon badgeIcon(char32_t glyph, int count)
{
    QPixmap icon = Icons::pixmap(glyph, Icons::Style::Solid, 20);
    if (count <= 0)
        return QIcon(icon);
    // The canvas is wider than the glyph: the glyph sits at (2, 2) and the 16 pixel circle starts
    // at x = 16 and ends at the right edge, 16 + 16 = 32, overlapping the glyph's upper right
    // corner.
    QPixmap out(32, 24);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPixmap(2, 2, icon);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::color(Theme::Role::ErrorFill));
    p.drawEllipse(QRect(16, 0, 16, 16));
    QFont f;
    f.setPixelSize(count > 99 ? 7 : 10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Theme::color(Theme::Role::OnPrimary));
    p.drawText(QRect(16, 0, 16, 16), Qt::AlignCenter, count > 99 ? QStringLiteral("99+") : QString::number(count));
    return QIcon(out);
}
} // namespace

void NotificationsPage::setPollIntervalForTests(std::chrono::milliseconds interval) { g_pollInterval = interval; }

void NotificationsPage::registerBackgroundTask()
{
    TaskScheduler &scheduler = BackgroundTasks::instance();
    // Keyed by the unique name, so a second call returns before the scheduler is initialized or
    // given the task again.
    if (scheduler.isRegistered(QLatin1String(NotificationProvider::taskUniqueName)))
        return;
    scheduler.initialize(&NotificationProvider::callbackDispatcher);
    scheduler.registerPeriodicTask(QLatin1String(NotificationProvider::taskUniqueName),
                                   QLatin1String(NotificationProvider::taskName), std::chrono::seconds(900),
                                   std::chrono::seconds(0));
}

// The order of construction matters. _render() reads the tab bar, both tab stacks, the recipient
// selector and the composer, yet handlers connected early on already call it, so nothing here may
// change the search text or the current tab until all of them exist.
NotificationsPage::NotificationsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NotificationsPage"));
    _tasks = new PageTasks(this);
    _writes = new CheckedWrites(_tasks);
    connect(_writes, &CheckedWrites::unresolvedChanged, this, &NotificationsPage::_offerSend);
    connect(&api::PendingWrites::instance(), &api::PendingWrites::changed, this, &NotificationsPage::_itemWriteChanged);
    // One PageTasks object carries the page's different requests, so the kind is checked: only a
    // send starting or finishing affects whether Send can be offered.
    connect(_tasks, &PageTasks::busyChanged, this, [this](int kind, bool) {
        if (kind == Send)
            _offerSend();
    });
    // Must come before the first translate() call, which _buildAppBar() already makes for the
    // title and the tab labels.
    _translations.loadCurrent();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildAppBar());

    _searchController = new QLineEdit(this);
    _searchController->setObjectName(QStringLiteral("searchField"));
    _searchController->setPlaceholderText(translate(QStringLiteral("notifications.search_hint")));
    _searchController->setAccessibleName(_searchController->placeholderText());
    clearableField(_searchController);
    decorateField(_searchController, Icons::icon(Icons::MagnifyingGlass));
    // Starts hidden; the magnifier button in the title bar or _setSearchText() brings it up.
    _searchController->hide();
    connect(_searchController, &QLineEdit::textChanged, this, [this] { _render(); });
    layout->addWidget(_searchController);

    // New messages of earlier composers whose outcome is not known yet, each taken up from here.
    _drafts = new UnresolvedDrafts(
        api::declared::sendMessage,
        [](const api::Pending &pending) {
            return UnresolvedDrafts::sentText(tr("New message \u201C%1\u201D").arg(api::crm::messageDraftOf(pending.sent).text), pending);
        },
        {}, [this](const QString &draft) { _takeUpDraft(draft); }, this);
    _drafts->setOwnDraft(_writes->draft());
    layout->addWidget(_drafts);

    _tabs = new QStackedWidget(this);
    // Messages go in first so that the stack's indexes match those of the tab bar, whose index is
    // passed straight to setCurrentIndex() below.
    _tabs->addWidget(_buildTab(true));
    _tabs->addWidget(_buildTab(false));
    layout->addWidget(_tabs, 1);
    // Connected after both tabs are built because the handler uses _lists. QTabBar also emits
    // currentChanged when its first tab is added, which happened in _buildAppBar(), and that early
    // signal must not arrive here.
    connect(_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        _tabs->setCurrentIndex(index);
        _lists[index]->scrollToTop();
        // The add-recipients button depends on which tab is current, so a tab change needs a
        // render even though the items are the same.
        _render();
    });

    layout->addWidget(_buildRecipientSelector());
    layout->addWidget(_buildMessageInput());

    // The floating add-recipients button of the messages tab.
    _addRecipients = new QToolButton(this);
    _addRecipients->setObjectName(QStringLiteral("addRecipientsButton"));
    _addRecipients->setIcon(Icons::icon(Icons::UserPlus, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
    _addRecipients->setIconSize(QSize(22, 22));
    // This button is in no layout: its size is fixed here and _render() places it by hand. The
    // style's 26 pixel radius is half of 52, which makes it a circle, so the two numbers have to
    // change together.
    _addRecipients->setFixedSize(52, 52);
    _addRecipients->setAccessibleName(QStringLiteral("Select recipients"));
    _addRecipients->setToolTip(QStringLiteral("Select recipients"));
    _addRecipients->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 26px; }")
                                      .arg(Theme::css(Theme::Role::Primary)));
    connect(_addRecipients, &QToolButton::clicked, this, [this] { _showRecipientSelector(true); });
    MessageBar::keepClear(_addRecipients);

    // The interval is set here but the timer is started later, from the zero-delay callback at the
    // end of the constructor.
    _pollTimer.setInterval(g_pollInterval);
    connect(&_pollTimer, &QTimer::timeout, this, &NotificationsPage::_pollUnreadMessages);

    _offerSend();
    _showUnresolvedItemWrites();

    registerBackgroundTask();
    // The three loads are started one after another without waiting, and their answers may come in
    // any order. Each callback therefore redraws whatever depends on its own data.
    _initializeData();
    _loadUsers();
    _loadPartners();
    // After the first frame: the provider's settings, then the minute's check.
    QTimer::singleShot(0, this, [this] {
        // The provider's initialization is not waited for: the poll timer starts right after it
        // has been launched. With the page as the context object, the callback is dropped if the
        // page is destroyed first.
        QCoro::connect(NotificationProvider::instance().initialize(), this, [] {});
        _pollTimer.start();
    });
    // The lists are still empty here; this first pass sets the tab icons and places the floating
    // button before an answer arrives.
    _render();
}

QWidget *NotificationsPage::_buildAppBar()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("messagesAppBar"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const TitleBar top = makeTitleBar(this, translate(QStringLiteral("notifications.title")));
    QFrame *bar = top.bar;
    bar->setParent(header);
    column->addWidget(bar);
    QHBoxLayout *row = top.row;
    _searchToggle = new QToolButton(bar);
    _searchToggle->setObjectName(QStringLiteral("searchToggle"));
    _searchToggle->setIcon(Icons::icon(Icons::MagnifyingGlass));
    _searchToggle->setAutoRaise(true);
    _searchToggle->setAccessibleName(QStringLiteral("Search"));
    _searchToggle->setToolTip(QStringLiteral("Search"));
    // Opens or closes the search field. On closing, the text is cleared before the field is
    // hidden, which triggers a render through textChanged; otherwise the lists would stay filtered
    // by text the user can no longer see.
    connect(_searchToggle, &QToolButton::clicked, this, [this] {
        const bool show = !_searchController->isVisible();
        if (!show)
            _searchController->clear();
        _searchController->setVisible(show);
        _searchToggle->setIcon(Icons::icon(show ? Icons::Xmark : Icons::MagnifyingGlass));
        if (show)
            _searchController->setFocus();
    });
    row->addWidget(_searchToggle);

    auto *filter = new QToolButton(bar);
    filter->setObjectName(QStringLiteral("filterMenu"));
    filter->setIcon(Icons::icon(Icons::Filter));
    filter->setAutoRaise(true);
    filter->setPopupMode(QToolButton::InstantPopup);
    filter->setToolTip(QStringLiteral("Filter messages/notifications"));
    filter->setAccessibleName(QStringLiteral("Filter messages/notifications"));
    auto *filterMenu = new QMenu(filter);
    // The second string of each pair is the filter value that is stored and handed to
    // inbox::shownRows(); the first is just the label. A choice applies to the tab that is current
    // when it is made.
    for (const auto &[label, value] : {std::pair{"All", "all"}, {"Unread", "unread"}, {"Read", "read"}, {"Archived", "archived"}})
        filterMenu->addAction(QLatin1String(label), this, [this, v = QString::fromLatin1(value)] { _setActiveFilter(v); });
    filter->setMenu(filterMenu);
    row->addWidget(filter);

    auto *sort = new QToolButton(bar);
    sort->setObjectName(QStringLiteral("sortMenu"));
    sort->setIcon(Icons::icon(Icons::Sort));
    sort->setAutoRaise(true);
    sort->setPopupMode(QToolButton::InstantPopup);
    sort->setToolTip(QStringLiteral("Sort options"));
    sort->setAccessibleName(QStringLiteral("Sort options"));
    auto *sortMenu = new QMenu(sort);
    sortMenu->setToolTipsVisible(true);
    struct SortEntry {
        const char *key, *tip, *value;
    };
    // The value is the sort key given to the item list, separate from the translation key of the
    // label. Each action copies it into its own QString, so the lambda does not depend on this
    // temporary array.
    for (const SortEntry &e : {SortEntry{"sort.date", "Sort by newest first", "datetime"},
                               SortEntry{"sort.sender", "Sort by sender", "sender"},
                               SortEntry{"sort.message", "Sort by message content", "message"},
                               SortEntry{"sort.type", "Sort by type", "type"},
                               SortEntry{"sort.description", "Sort by description", "description"}}) {
        QAction *action = sortMenu->addAction(translate(QLatin1String(e.key)), this,
                                              [this, v = QString::fromLatin1(e.value)] { _sortItems(v); });
        action->setToolTip(QLatin1String(e.tip));
    }
    sort->setMenu(sortMenu);
    row->addWidget(sort);
    _tabBar = new QTabBar(header);
    _tabBar->setObjectName(QStringLiteral("messageTabs"));
    _tabBar->setExpanding(true);
    _tabBar->setDocumentMode(true);
    _tabBar->setIconSize(QSize(32, 24));  // room for the unread badge
    _tabBar->addTab(translate(QStringLiteral("notifications.messages")));
    _tabBar->addTab(translate(QStringLiteral("notifications.notifications")));
    _tabBar->setAccessibleName(QStringLiteral("Messages and notifications"));
    column->addWidget(_tabBar);
    return header;
}

// Builds one tab as a stack of three pages. _render() picks them by number, so the order of the
// addWidget() calls is fixed: 0 is the empty notice, 1 the list and 2 the failure view with its
// retry.
QWidget *NotificationsPage::_buildTab(bool messages)
{
    const int i = messages ? 0 : 1;
    auto *states = new QStackedWidget(this);
    _tabStates[i] = states;

    auto *empty = new QWidget(states);
    empty->setObjectName(messages ? QStringLiteral("noMessages") : QStringLiteral("noNotifications"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(16, 16, 16, 16);
    emptyLayout->addStretch();
    auto *icon = new QLabel(empty);
    icon->setPixmap(Icons::pixmap(messages ? Icons::EnvelopeOpen : Icons::BellSlash, Icons::Style::Solid, 64,
                                  Theme::color(Theme::Role::MutedText)));
    icon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(icon);
    emptyLayout->addSpacing(16);
    auto *title = plainLabel(translate(messages ? QStringLiteral("notifications.no_messages_title")
                                                : QStringLiteral("notifications.no_notifications_title")), empty);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(title);
    emptyLayout->addSpacing(8);
    auto *text = plainLabel(translate(messages ? QStringLiteral("notifications.no_messages_message")
                                               : QStringLiteral("notifications.no_notifications_message")), empty);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    emptyLayout->addWidget(text);
    emptyLayout->addStretch();
    states->addWidget(empty);
    _empty[i] = empty;

    auto *list = new QListView(states);
    list->setObjectName(messages ? QStringLiteral("messageList") : QStringLiteral("notificationList"));
    list->setAccessibleName(translate(messages ? QStringLiteral("notifications.messages")
                                               : QStringLiteral("notifications.notifications")));
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The model and the delegate are both children of the list, so they live and die with it, and
    // the model's spoken-text callback can hold the bare delegate pointer.
    auto *model = new InboxModel(list);
    list->setModel(model);
    // The sender is asked for through a callback instead of being stored with the row, so names
    // from a user list that loads after the inbox appear at the next repaint.
    auto *delegate = new InboxDelegate(messages, [this](const Json &item) { return _sender(item); }, list);
    list->setItemDelegate(delegate);
    model->setSpokenText([delegate](const Json &item) { return delegate->spokenText(item); });
    onRowActivated(list, [this, messages](const QModelIndex &index) { _openRow(messages, index); });
    connect(list, &QListView::customContextMenuRequested, this, [this, messages](const QPoint &at) { _rowMenu(messages, at); });
    // An item view gets its mouse events on the viewport, not on the list widget itself, so the
    // filter has to be installed there for eventFilter() to see presses on a row's menu button.
    list->viewport()->installEventFilter(this);
    // Pulling to refresh is F5 here.
    auto *refresh = new QShortcut(QKeySequence::Refresh, states);
    // Each tab has its own refresh shortcut. Limiting it to this stack and its children keeps the
    // two from both matching the same key press, which Qt would treat as ambiguous and activate
    // neither.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &NotificationsPage::_refreshData);
    states->addWidget(list);
    _lists[i] = list;
    _models[i] = model;
    // An inbox that could not be read is never shown as "no messages": its failure and "Retry".
    _failed[i] = failedView(QString(), states);
    connect(_failed[i], &LoadFailedView::retryRequested, this, &NotificationsPage::_refreshData);
    states->addWidget(_failed[i]);
    return states;
}

int NotificationsPage::currentTab() const { return _tabBar->currentIndex(); }

void NotificationsPage::setCurrentTab(int tab) { _tabBar->setCurrentIndex(tab); }

QString NotificationsPage::_sender(const Json &item) const
{
    // The name is looked up with the users loaded so far; an item for which no name is found is
    // shown as coming from "System".
    const QString name = inbox::senderName(item, _users);
    return name.isEmpty() ? QStringLiteral("System") : name;
}

QList<Json> NotificationsPage::_displayedMessages() const { return _models[0]->shownItems(); }

QList<Json> NotificationsPage::_displayedNotifications() const { return _models[1]->shownItems(); }

void NotificationsPage::_render()
{
    // Each tab shows its items where the page holds them, by their places in its list.
    const QString search = _searchController->text();
    // Filter and search yield row positions, not copies of items. The search text is shared by
    // both tabs, while each tab has its own filter, and both are recomputed on each pass, so the
    // hidden tab is up to date when it is switched to.
    _models[0]->show(&_messages, inbox::shownRows(_messages, _messagesFilter, search, true, _users));
    _models[1]->show(&_notifications, inbox::shownRows(_notifications, _notificationsFilter, search, false, _users));
    for (int i = 0; i < 2; ++i) {
        const bool none = _models[i]->rowCount() == 0;
        // A load error counts only until the inbox has been read once; after that _loaded
        // outweighs any error text and the old rows stay visible. The second condition is
        // independent of it: a list whose entries were all unreadable shows the failure page even
        // after a successful load.
        const bool failed = (!_loaded && !_failed[i]->errorText().isEmpty()) || _allUnreadable(i);
        // Failure wins over emptiness. With no rows and an error before the first load this gives
        // page 2, with no rows and no error page 0, and with at least one row and no failure page
        // 1.
        _tabStates[i]->setCurrentIndex(failed ? 2 : none ? 0 : 1);
    }
    _tabBar->setTabIcon(0, badgeIcon(Icons::Envelope, _unreadMessages));
    _tabBar->setTabIcon(1, badgeIcon(Icons::Bell, _unreadNotifications));
    _addRecipients->setVisible(currentTab() == 0 && !_selector->isVisible());
    // Puts the button 16 pixels from the right edge and 16 above the composer's container. On a
    // page 800 wide, x is 800 - 52 - 16 = 732. It depends on the current geometry, so it is worked
    // out again at each render.
    _addRecipients->move(width() - _addRecipients->width() - 16,
                         _messageController->parentWidget()->y() - _addRecipients->height() - 16);
    // The button overlaps the list, a sibling subtree, and must be stacked above it to be seen and
    // clicked.
    _addRecipients->raise();
}

void NotificationsPage::_setActiveFilter(const QString &filter)
{
    (currentTab() == 0 ? _messagesFilter : _notificationsFilter) = filter;
    _render();
}

void NotificationsPage::_setSearchText(const QString &text)
{
    _searchController->setVisible(true);
    // Setting a different text fires textChanged, which renders; setting the same text again
    // changes nothing, so no render is needed here.
    _searchController->setText(text);
}

void NotificationsPage::_sortItems(const QString &sortBy)
{
    // Sorts the list of the current tab and leaves the other one in its order.
    _sortBy = sortBy;
    const bool messages = currentTab() == 0;
    (messages ? _messages : _notifications).sort(sortBy, messages, QDateTime::currentDateTime());
    // The row positions the model holds refer to the order before the sort, so they have to be
    // recomputed at once.
    _render();
}

bool NotificationsPage::_allUnreadable(int tab) const
{
    // With three unreadable entries and no readable one this is true; with three unreadable and
    // one readable it is false, and the readable one is listed. A list that is simply empty has a
    // count of 0 and is not a failure.
    return _unreadable[tab] > 0 && (tab == 0 ? _messages : _notifications).empty();
}

QString NotificationsPage::_unreadableText(int tab) const
{
    return (tab == 0 ? QStringLiteral("%1 message(s) could not be read") : QStringLiteral("%1 notification(s) could not be read"))
        .arg(_unreadable[tab]);
}

// Takes over a freshly read inbox. The parameter shares its name with the inbox namespace, which
// is harmless: a name before :: is looked up only among namespaces and types.
void NotificationsPage::_replaceLists(api::crm::Inbox inbox)
{
    _messages = inbox::Items(std::move(inbox.messages));
    _notifications = inbox::Items(std::move(inbox.notifications));
    // The counters are still valid here, since just the two list members were moved out of the
    // reply and not the reply as a whole.
    _unreadable[0] = inbox.unreadableMessages;
    _unreadable[1] = inbox.unreadableNotifications;
    for (int tab = 0; tab < 2; ++tab)
        if (_allUnreadable(tab))
            _failed[tab]->setError(QStringLiteral("Error loading data: ") + _unreadableText(tab));
    // Counted over the whole lists, not the filtered rows, so the badges do not change with the
    // filter or the search. This has to precede _render(), which draws them.
    _unreadMessages = inbox::countUnread(_messages);
    _unreadNotifications = inbox::countUnread(_notifications);
    _render();
}

void NotificationsPage::_reportCounts()
{
    // Kept apart from _replaceLists() and called after it, so that the provider gets the counts of
    // the new lists.
    NotificationProvider::instance().updateUnreadCounts(_unreadMessages, _unreadNotifications);
}

void NotificationsPage::_showErrorSnackBar(const QString &text) { MessageBar::showError(this, text); }

void NotificationsPage::_initializeData()
{
    _tasks->latest<InboxReply>(
        Load, loadInbox(false),
        [this](InboxReply reply) {
            // Cleared on success and on failure alike; if either path left it set, _refreshData()
            // would ignore every later request.
            _isRefreshing = false;
            // A reply with another status leaves before the lists are touched, so the items
            // already shown are kept. A status of 503 reads "Error loading data: 503".
            if (reply.status != 200) {
                _loadFailed(QStringLiteral("Error loading data: ") + QString::number(reply.status));
                return;
            }
            // Set before _replaceLists(), because the render inside it reads this flag to decide
            // whether an earlier load error still counts.
            _loaded = true;
            _replaceLists(std::move(reply.inbox));
            _reportCounts();
            // Entries that could not be read are named, never left out without a word.
            QStringList unreadable;
            for (int tab = 0; tab < 2; ++tab)
                if (_unreadable[tab] > 0)
                    unreadable << _unreadableText(tab);
            // Problems in both tabs share one message, for example "Error loading data: 2
            // message(s) could not be read; 1 notification(s) could not be read".
            if (!unreadable.isEmpty())
                _showErrorSnackBar(QStringLiteral("Error loading data: ") + unreadable.join(QStringLiteral("; ")));
        },
        [this](const std::exception &e) {
            _isRefreshing = false;
            _loadFailed(QStringLiteral("Error loading data: ") + errorText(e));
        });
}

void NotificationsPage::_loadFailed(const QString &text)
{
    _showErrorSnackBar(text);
    // One request feeds both tabs, so both get the error text. Whether it is shown is left to
    // _render(), which keeps the lists if an earlier load succeeded.
    for (LoadFailedView *failed : _failed)
        failed->setError(text);
    _render();
}

void NotificationsPage::_refreshData()
{
    // A second refresh while one is running is dropped, not queued. The flag is set here and not
    // in _initializeData(), so a direct call to that method is not held back by it.
    if (_isRefreshing)
        return;
    _isRefreshing = true;
    _initializeData();
}

void NotificationsPage::_loadUsers()
{
    _tasks->latest<api::organisation::UserLists>(
        Users, api::organisation::loadUsers(),
        [this](api::organisation::UserLists lists) {
            // Users feed two places: the recipient list and the sender names, which the search can
            // also use. That is why both redraws follow.
            _users = QList<Json>(lists.allUsers.begin(), lists.allUsers.end());
            _renderRecipients();
            _render();
        },
        [](const std::exception &e) { qDebug().noquote() << "Error loading users:" << errorText(e); });
}

void NotificationsPage::_loadPartners()
{
    _tasks->latest<QList<Json>>(
        Partners, loadPartners(_searchController->text()),
        [this](QList<Json> partners) {
            // Partners appear among the recipients and play no part in _render(), so redrawing the
            // recipients is enough.
            _partners = std::move(partners);
            _renderRecipients();
        },
        [](const std::exception &e) { qDebug().noquote() << "Error loading partners:" << errorText(e); });
}
