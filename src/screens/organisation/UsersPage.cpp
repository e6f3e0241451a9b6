/*
 * Shows the user's own entry, all members and an invitation form, and switches the whole page to a
 * busy indicator while a load or an invitation runs. A load hands the members to the list widgets,
 * and _showLists() then decides what is visible and sets the card heights from their number.
 * Editing a member opens another page and loads the lists again on return. Invitations go through
 * checked writes, so one whose answer never came is kept apart from one that failed and is sent
 * again only after a question.
 */
#include "screens/organisation/UsersPage.h"

#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "api/organisation/Users.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/organisation/EditUserPage.h"
#include "screens/organisation/OrganisationChrome.h"
#include "screens/organisation/UserRows.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/ResendQuestion.h"
#include "screens/partials/TitleBar.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kUsersMessageMs = 4000;

// The parameters are taken by value because the coroutine outlives the call that starts it. The
// page is held by a QPointer since it may be destroyed while the editor is open, so it is tested
// again after the wait. The lists are reloaded however the editor was left, as its result is not
// looked at.
QCoro::Task<void> editThenReload(QPointer<UsersPage> page, Json user)
{
    Navigator *navigator = Navigator::of(page);
    if (!navigator)
        co_return;
    co_await navigator->pushForResult(new EditUserPage(std::move(user)), QStringLiteral("/users/edit"));
    if (page)
        page->_loadOrganisations();
}
} // namespace

UsersPage::UsersPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UsersPage"));
    _tasks = new PageTasks(this);
    _writes = new CheckedWrites(_tasks);
    // Ends the busy state that sendInvite() starts, whatever the outcome, so the invitation
    // callbacks need not do it. Loads are left out here because their own callbacks switch the
    // page back.
    connect(_tasks, &PageTasks::busyChanged, this, [this](int kind, bool busy) {
        if (kind == Invite && !busy)
            _setLoading(false);
    });
    // Comes before _buildContent(), which translates its texts once, while the widgets are being
    // made.
    _translations.loadCurrent();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _states = new QStackedWidget(this);
    auto *busy = new QWidget(_states);
    auto *busyLayout = new QVBoxLayout(busy);
    auto *indicator = new LoadingIndicator(palette().color(QPalette::Highlight), 48, busy);
    indicator->setObjectName(QStringLiteral("usersLoading"));
    busyLayout->addWidget(indicator, 0, Qt::AlignCenter);
    // The order of these two pages matters: _setLoading() selects the indicator as index 0 and the
    // content as index 1.
    _states->addWidget(busy);
    _states->addWidget(_buildContent());
    layout->addWidget(_states);

    _setLoading(true);
    _loadOrganisations();
    // An invitation whose answer never came, sent from here before, shows as it was left.
    for (const QString &record : api::PendingWrites::instance().records(api::declared::inviteUser))
        if (const std::optional<api::Pending> pending = api::PendingWrites::instance().pending(api::declared::inviteUser, record))
            _writes->showIfUnresolved<QString>(Invite, api::organisation::inviteWrite(json::str(pending->sent, "invitee")),
                                               _inviteSent(), _inviteFailed());
}

int UsersPage::columnsFor(int width) { return cardGridColumns(width); }

// The height grows by 80 for each user: one user gives 340 and three give 500. An empty list has
// its own height of 350, since the formula would leave only 260.
int UsersPage::cellHeightFor(int users) { return users == 0 ? 350 : 80 * users + 260; }

QWidget *UsersPage::_buildContent()
{
    auto *content = new QWidget(_states);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const TitleBar top = makeTitleBar(this, translate(QStringLiteral("users.title")));
    top.bar->setParent(content);
    QFrame *bar = top.bar;
    bar->setObjectName(QStringLiteral("usersAppBar"));
    top.title->setObjectName(QStringLiteral("usersTitle"));
    QHBoxLayout *barLayout = top.row;
    auto *refresh = new QToolButton(bar);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setIcon(Icons::icon(Icons::RotateRight));
    refresh->setAutoRaise(true);
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, [this] { _loadOrganisations(); });
    barLayout->addWidget(refresh);
    layout->addWidget(bar);

    // The cards are only created here. _relayout() puts them into the grid once it knows the
    // page's width.
    _grid = addCardGridArea(content, layout, QStringLiteral("usersBody"));
    _usersCard = _buildUsersCard();
    _inviteCard = _buildInviteCard();

    auto *menu = new BottomMenuBar(_selectedIndex, content);
    connect(menu, &BottomMenuBar::tapped, this, [this, menu](int index) {
        _selectedIndex = index;
        menu->setSelectedIndex(index);
    });
    layout->addWidget(menu);
    return content;
}

QWidget *UsersPage::_heading(char32_t icon, const QString &key, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new QLabel(row);
    glyph->setPixmap(Icons::pixmap(icon, Icons::Style::Solid, 18, palette().color(QPalette::Highlight)));
    layout->addWidget(glyph);
    auto *text = plainLabel(translate(key), row);
    QFont bold = text->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    text->setFont(bold);
    layout->addWidget(text, 1);
    return row;
}

QWidget *UsersPage::_buildUsersCard()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("usersCard"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(_heading(Icons::User, QStringLiteral("users.my_profile"), frame));

    // The own entry sits in a strip 80 high that scrolls without scroll bars.
    _ownRows = new UserRows(frame);
    _ownRows->setObjectName(QStringLiteral("ownEntry"));
    _ownRows->setAccessibleName(translate(QStringLiteral("users.my_profile")));
    _ownRows->setFixedHeight(80);
    _ownRows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(_ownRows, &UserRows::editRequested, this, &UsersPage::_editUser);
    layout->addWidget(_ownRows);
    // As high as the strip above it, so swapping one for the other does not move the rest of the
    // card.
    _noProfile = plainLabel(translate(QStringLiteral("users.no_profile")), frame);
    _noProfile->setObjectName(QStringLiteral("noProfile"));
    _noProfile->setFixedHeight(80);
    _noProfile->setAlignment(Qt::AlignCenter);
    layout->addWidget(_noProfile);

    layout->addWidget(_heading(Icons::Users, QStringLiteral("users.all_users"), frame));
    _allRows = new UserRows(frame);
    _allRows->setObjectName(QStringLiteral("allUsers"));
    _allRows->setAccessibleName(translate(QStringLiteral("users.all_users")));
    connect(_allRows, &UserRows::editRequested, this, &UsersPage::_editUser);
    layout->addWidget(_allRows, 1);
    _noUsers = plainLabel(translate(QStringLiteral("users.no_users")), frame);
    _noUsers->setObjectName(QStringLiteral("noUsers"));
    _noUsers->setAlignment(Qt::AlignCenter);
    layout->addWidget(_noUsers, 1);
    // Lists that could not be read are never shown as "no users": their failure and "Retry".
    _failed = failedView(QString(), frame);
    // Retry runs the same load as the refresh button and replaces the content with the busy
    // indicator meanwhile.
    connect(_failed, &LoadFailedView::retryRequested, this, &UsersPage::_loadOrganisations);
    layout->addWidget(_failed, 1);
    _failed->hide();
    return frame;
}

QWidget *UsersPage::_buildInviteCard()
{
    QFrame *frame = card(this);
    frame->setObjectName(QStringLiteral("inviteCard"));
    outlineFields(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(_heading(Icons::UserPlus, QStringLiteral("users.invite_new"), frame));
    auto *label = plainLabel(translate(QStringLiteral("users.email_address")), frame);
    layout->addWidget(label);
    _email = new QLineEdit(frame);
    _email->setObjectName(QStringLiteral("inviteEmail"));
    _email->setAccessibleName(label->text());
    label->setBuddy(_email);
    // Enter in the field and the button share one path, so the same checks apply to both.
    connect(_email, &QLineEdit::returnPressed, this, &UsersPage::_sendInvite);
    layout->addWidget(_email);
    auto *send = new QPushButton(Icons::icon(Icons::PaperPlane), translate(QStringLiteral("users.send_invitation")), frame);
    send->setObjectName(QStringLiteral("sendInvitation"));
    send->setAccessibleName(send->text());
    connect(send, &QPushButton::clicked, this, &UsersPage::_sendInvite);
    layout->addWidget(send, 0, Qt::AlignLeft);
    layout->addStretch();
    return frame;
}

// The flag does more than choose the visible page: _editUser() also reads it and opens no editor
// while it is set.
void UsersPage::_setLoading(bool loading)
{
    _loading = loading;
    _states->setCurrentIndex(loading ? 0 : 1);
}

// Reads from the list's own model, so the result changes as soon as _allRows gets new users.
const list::Rows &UsersPage::allUsers() const { return _allRows->users(); }

// Until a first load succeeds, only the failure view can show. After that each list shows either
// its rows or its "none" label. A later failed load does not reset _loaded, so the earlier lists
// stay visible and only the message bar reports the error.
void UsersPage::_showLists()
{
    // The own entry is copied, as _myUser is still needed for the visibility tests below.
    _ownRows->setUsers(std::vector<Json>(_myUser.begin(), _myUser.end()));
    _ownRows->setVisible(_loaded && !_myUser.isEmpty());
    _noProfile->setVisible(_loaded && _myUser.isEmpty());
    _allRows->setVisible(_loaded && !allUsers().empty());
    _noUsers->setVisible(_loaded && allUsers().empty());
    _failed->setVisible(!_loaded);
    _relayout();
}

void UsersPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

// Called after each change of the lists and on every resize. The heights are always set, because
// the number of users can change while the width does not.
void UsersPage::_relayout()
{
    // The page's own width: the body may still be hidden behind the busy indicator.
    const int width = this->width();
    const int height = cellHeightFor(int(allUsers().size()));
    _usersCard->setFixedHeight(height);
    _inviteCard->setFixedHeight(height);
    const int columns = columnsFor(width);
    if (columns == _columns && _grid->count() == 2)
        return;
    // Reached only when the number of columns changes or the grid does not yet hold both cards, so
    // an ordinary resize does not rebuild the grid.
    _columns = columns;
    placeCardPair(_grid, _usersCard, _inviteCard, columns);
}

// Every way out of the two callbacks calls _showLists() and then _setLoading(false), so the
// content is up to date before it replaces the indicator. A new way out must do the same or the
// page stays busy.
void UsersPage::_loadOrganisations()
{
    _setLoading(true);
    _tasks->latest<api::organisation::UserLists>(
        Load, api::organisation::loadUsers(),
        [this](api::organisation::UserLists lists) {
            // Stays empty when everything was read. With five readable users and two unreadable
            // entries, the five are shown and the message counts two. With two unreadable entries
            // and nothing else, the load is treated as failed and the lists already held are kept.
            const QString unreadable =
                lists.unreadable > 0 ? QStringLiteral("%1 user(s) could not be read").arg(lists.unreadable) : QString();
            // Nothing but entries that could not be read: the load failed, as an unreadable reply does.
            if (lists.myUser.isEmpty() && lists.allUsers.empty() && lists.unreadable > 0) {
                _failed->setError(unreadable);
                _showLists();
                _setLoading(false);
                MessageBar::showError(this, unreadable, kUsersMessageMs);
                return;
            }
            if (!unreadable.isEmpty())
                MessageBar::showError(this, unreadable, kUsersMessageMs);
            _myUser = std::move(lists.myUser);
            // The members go to their list, which keeps the one copy of them.
            _allRows->setUsers(std::move(lists.allUsers));
            // Set after both lists are in place and before _showLists(), which needs the flag to
            // show them and takes the card height from the new number of users.
            _loaded = true;
            _showLists();
            _setLoading(false);
        },
        [this](const std::exception &e) {
            // The failure view gets its text even when it stays hidden because an earlier load
            // succeeded. The message bar shows the error in both cases.
            _failed->setError(QStringLiteral("Error loading Users: ") + errorText(e));
            _showLists();
            _setLoading(false);
            MessageBar::showError(this, QStringLiteral("Error loading Users: ") + errorText(e),
                             kUsersMessageMs);
        });
}

// Checks the input and asks if needed, while sendInvite() does the sending. Blanks around the
// address are dropped, so a field holding only blanks counts as empty.
void UsersPage::_sendInvite()
{
    const QString invitee = _email->text().trimmed();
    if (invitee.isEmpty()) {
        MessageBar::show(this, QStringLiteral("Please enter an email address"), MessageBar::Kind::Plain, kUsersMessageMs);
        return;
    }
    // Nothing is queued: while a task runs the request is dropped, and the address stays in the
    // field for another try.
    if (_tasks->isBusy())
        return;
    // Built here only for its declaration and record, by which an earlier invitation to the same
    // address is recognised. sendInvite() builds the write that is sent.
    const api::Write<QString> write = api::organisation::inviteWrite(invitee);
    // The host lists no invitations: an earlier one without an answer may have gone out, so only
    // the user can say to send it again.
    sendOrAskAgain(this, _tasks, Invite, write.decl(), write.record(),
                   QStringLiteral("An invitation to %1 may have been sent already: its answer never came. Send it again?").arg(invitee),
                   [this, invitee](bool again) { sendInvite(invitee, again); });
}

// Takes the address as an argument and does not read the field, so what is sent is the address the
// question named. The busy state set here ends in the busyChanged handler of the constructor.
void UsersPage::sendInvite(const QString &invitee, bool again)
{
    _setLoading(true);
    // Without an answer it may have gone out: never told as failed, and sending it again asks first.
    if (again)
        _writes->sendAgain<QString>(Invite, api::organisation::inviteWrite(invitee), _inviteSent(), _inviteFailed());
    else
        _writes->send<QString>(Invite, api::organisation::inviteWrite(invitee), _inviteSent(), _inviteFailed());
}

// Made by a function because the constructor needs the same callbacks for invitations left from
// before. The field is cleared only on success, so after a failure the address can be corrected or
// sent again.
std::function<void(QString)> UsersPage::_inviteSent()
{
    return [this](QString message) {
        _email->clear();
        MessageBar::show(this, message, MessageBar::Kind::Plain, kUsersMessageMs);
    };
}

std::function<void(const std::exception &)> UsersPage::_inviteFailed()
{
    return [this](const std::exception &e) { MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e), kUsersMessageMs); };
}

// The two flags keep a second activation from opening another editor, and keep an editor from
// opening over a load or an invitation in progress.
void UsersPage::_editUser(const Json &user)
{
    if (_editing || _loading)
        return;
    _editing = true;
    QPointer<UsersPage> self(this);
    // The coroutine gets its own copy of the user, since the reference is only good during the
    // signal. The flag is cleared once the coroutine ends, also when it found no navigator. With
    // the page as context, the callback does not run after the page is gone.
    QCoro::connect(editThenReload(self, user), this, [this] { _editing = false; });
}
