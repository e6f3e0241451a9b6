#include "screens/pos/rewards/LoyaltyManagerScreen.h"

#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "core/pos/PosRecords.h"
#include "core/AppError.h"
#include "core/Id.h"
#include "core/PreferenceKeys.h"
#include "core/list/RecordTableModel.h"
#include "core/pos/RewardCards.h"
#include "screens/accounting/BankingCards.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/WriteCheckView.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/UnresolvedDrafts.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/RowGestures.h"
#include "screens/pos/rewards/RewardCardPainting.h"
#include "screens/pos/rewards/RewardDialogs.h"
#include "screens/pos/rewards/RewardPageParts.h"
#include "services/RewardServices.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
enum LoyaltyTask { Load, AddMember, AdjustFirst };
constexpr char32_t kUserPlus = Icons::UserPlus;

// A new member's write as its body was sent (looked for, shown or sent again as it went).
api::Write<std::optional<Json>> additionSent(const Json &sent)
{
    return LoyaltyService::instance().createLoyaltyMember(json::str(sent, "email"), json::str(sent, "name"), prefs::orgId.get(),
                                                          json::str(sent, "phone"));
}
} // namespace

LoyaltyManagerScreen::LoyaltyManagerScreen(QWidget *parent)
    : QWidget(parent), _tasks(new PageTasks(this)), _rules(LoyaltyService::instance().getLoyaltyConfig())
{
    _writes = new CheckedWrites(_tasks);
    // A change found or decided by a look is shown as the host holds it now: the balance a look
    // read may hold more than this screen's own change.
    _writes->setAfterLook([this](api::Told) { _loadData(); });
    // A write whose answer was lost is shown across the foot of the page: a dialog that sent it
    // closes, so that "Check again" and "Send again" can be reached (what was sent is kept). One
    // still out keeps its dialog: refused, what was typed is there for another try.
    connect(_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        const std::optional<api::Pending> pending =
            api::PendingWrites::instance().pending(api::declared::createMember, api::draftKey(_writes->draft()));
        if (_adding && pending && pending->state != api::Pending::State::Out)
            _adding->accept();
    });
    setObjectName(QStringLiteral("LoyaltyManagerScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTitleBar(this, QStringLiteral("Loyalty Management")).bar);

    _tabs = new QTabWidget(this);
    _tabs->setDocumentMode(true);
    _tabs->addTab(buildMembersTab(), Icons::icon(Icons::Users), QStringLiteral("Members"));
    _tabs->addTab(buildSettingsTab(), Icons::icon(Icons::Gear), QStringLiteral("Settings"));
    _body = new rewards::LoadingBody(_tabs, this);
    layout->addWidget(_body, 1);
    _body->installEventFilter(this);

    // The floating add button belongs to the Members tab.
    _addMember = new QToolButton(this);
    _addMember->setIcon(Icons::icon(kUserPlus, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
    _addMember->setIconSize(QSize(22, 22));
    _addMember->setFixedSize(56, 56);
    _addMember->setObjectName(QStringLiteral("addMember"));
    _addMember->setToolTip(QStringLiteral("Add Member"));
    _addMember->setAccessibleName(QStringLiteral("Add Member"));
    _addMember->setFocusPolicy(Qt::StrongFocus);
    _addMember->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 28px; border: none; }"
                                             "QToolButton:focus { border: 2px solid %2; }")
                                  .arg(Theme::css(Theme::Role::Primary), Theme::css(Theme::Role::Text)));
    connect(_addMember, &QToolButton::clicked, this, &LoyaltyManagerScreen::_showAddMemberDialog);
    MessageBar::keepClear(_addMember);
    // Adding waits for a list that was read: after a failed load the members may all be there.
    connect(_tabs, &QTabWidget::currentChanged, this, [this](int tab) { _addMember->setVisible(tab == 0 && _loaded); });
    _addMember->hide();

    _loadData();
}

bool LoyaltyManagerScreen::isLoading() const { return _body->isLoading(); }

QString LoyaltyManagerScreen::emptyText() const { return _list->emptyText(); }
QList<Json> LoyaltyManagerScreen::members() const { return _list->records(); }
QList<Json> LoyaltyManagerScreen::shownMembers() const { return _list->shown(); }
int LoyaltyManagerScreen::memberCount() const { return _list->count(); }
QLineEdit *LoyaltyManagerScreen::searchField() const { return _list->searchField(); }
QListView *LoyaltyManagerScreen::memberList() const { return _list->view(); }

QWidget *LoyaltyManagerScreen::buildMembersTab()
{
    _model = rewards::memberModel(this);
    _list = new rewards::RewardList(
        {QStringLiteral("Search members"), QStringLiteral("Name, email, or phone"), QStringLiteral("Loyalty members"),
         Icons::Users, {QStringLiteral("No loyalty members yet"), QStringLiteral("Add your first loyalty member to get started")},
         {QStringLiteral("No members found"), QStringLiteral("Try adjusting your search criteria")}},
        _model, rewards::memberCards(this), &pos::memberMatches, this);
    connect(_list, &rewards::RewardList::retryRequested, this, &LoyaltyManagerScreen::_loadData);
    // New members of earlier forms whose outcome is not known yet head the list, each taken up
    // again from its row; this page's own is shown at its foot.
    _drafts = new UnresolvedDrafts(
        api::declared::createMember,
        UnresolvedDrafts::namedBy(QStringLiteral("New loyalty member \u201C%1\u201D"), "name"),
        {}, [this](const QString &draft) { takeUpDraft(draft); }, this);
    _drafts->setOwnDraft(_writes->draft());
    QListView *view = _list->view();
    auto *gestures = new RowGestures(view);
    connect(gestures, &RowGestures::tapped, this, [this, view](const QModelIndex &index, const QPoint &at) {
        const Json member = _model->rowAt(index.row());
        switch (rewards::memberPartAt(view->visualRect(index), at, view->layoutDirection())) {
        case rewards::MemberPart::AddPoints: _showAdjustPointsDialog(member, true); break;
        case rewards::MemberPart::RemovePoints: _showAdjustPointsDialog(member, false); break;
        case rewards::MemberPart::Card: _showMemberDetails(member); break;
        }
    });
    connect(gestures, &RowGestures::entered, this, [this](const QModelIndex &index) { _showMemberDetails(_model->rowAt(index.row())); });
    connect(gestures, &RowGestures::menuRequested, this,
            [this](const QModelIndex &index, const QPoint &at) { showRowMenu(index.row(), at); });
    auto *tab = new QWidget(this);
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_drafts);
    column->addWidget(_list, 1);
    return tab;
}

QWidget *LoyaltyManagerScreen::buildSettingsTab()
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    QLabel *heading = plainLabel(QStringLiteral("Loyalty Program Configuration"), content);
    setTitleFont(heading);
    column->addWidget(heading);

    QString group;
    QFormLayout *rows = nullptr;
    for (const pos::SettingsRow &row : pos::loyaltySettingsRows(_rules)) {
        if (row.group != group) {
            group = row.group;
            QFrame *box = card(content);
            auto *boxLayout = new QVBoxLayout(box);
            QLabel *title = plainLabel(group, box);
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            boxLayout->addWidget(title);
            rows = new QFormLayout;
            rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            boxLayout->addLayout(rows);
            column->addWidget(box);
        }
        QLabel *value = plainLabel(row.value, content);
        value->setObjectName(row.label);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setAccessibleName(row.label);
        rows->addRow(plainLabel(row.label, content), value);
    }
    auto *edit = new QPushButton(QStringLiteral("Edit Configuration"), content);
    edit->setObjectName(QStringLiteral("editConfiguration"));
    connect(edit, &QPushButton::clicked, this,
            [this] { MessageBar::show(this, QStringLiteral("Loyalty configuration editor coming soon")); });
    column->addWidget(edit);
    column->addStretch();
    scroll->setWidget(content);
    return scroll;
}

void LoyaltyManagerScreen::_loadData()
{
    _tasks->latest<list::Rows>(
        Load, api::pos::listLoyaltyMembers(prefs::orgId.get()),
        [this](list::Rows members) {
            _list->setRecords(std::move(members));
            _loaded = true;
            _body->showContent();
            _addMember->setVisible(_tabs->currentIndex() == 0);
            placeAddButton();
            showUnresolved();
        },
        [this](const std::exception &e) {
            // Never "No loyalty members yet" for a list that could not be read: it invites adding
            // members who are already there.
            _list->showFailure(QStringLiteral("Error loading loyalty members: ") + errorText(e));
            _body->showContent();
        });
}

void LoyaltyManagerScreen::_showAddMemberDialog()
{
    // This page's addition not known yet is looked for rather than typed a second time.
    if (additionUnresolved()) {
        const std::optional<api::Pending> pending =
            api::PendingWrites::instance().pending(api::declared::createMember, api::draftKey(_writes->draft()));
        sendAddition(additionSent(pending ? pending->sent : Json::object()));
        return;
    }
    auto *dialog = new AddMemberDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &AddMemberDialog::submitted, this, [this, dialog] {
        _adding = dialog;
        if (sendAddition(LoyaltyService::instance().createLoyaltyMember(dialog->email(), dialog->name(), prefs::orgId.get(), dialog->phone())))
            dialog->setBusy(true);
    });
    dialog->open();
}

bool LoyaltyManagerScreen::sendAddition(api::Write<std::optional<Json>> write)
{
    return _writes->send<std::optional<Json>>(
        AddMember, std::move(write),
        [this](std::optional<Json> member) {
            if (_adding)
                _adding->setBusy(false);
            if (!member) {
                // What was typed stays in the open dialog for another try.
                MessageBar::showError(this, QStringLiteral("Failed to add loyalty member"));
                return;
            }
            if (_adding)
                _adding->accept();
            added(*member);
        },
        [this](const std::exception &e) {
            if (_adding)
                _adding->setBusy(false);
            // The host's refusal in its own words ("Failed to add loyalty member" when it gives none).
            MessageBar::showError(this, api::isRefusal(e) ? dynamic_cast<const api::ApiError &>(e).message()
                                                          : QStringLiteral("Error: ") + errorText(e));
        });
}

void LoyaltyManagerScreen::_showAdjustPointsDialog(const Json &member, bool add)
{
    const Json id = json::at(member, "id");
    // A member the host lists without an id cannot be named in a write: its points are not moved from here.
    if (!pos::isRecordId(id)) {
        MessageBar::showError(this, QStringLiteral("This member's points cannot be changed here: the server lists the member without an id"));
        return;
    }
    // Points whose answer was lost are looked for first: they are never moved a second time blindly.
    if (CheckedWrites::isUnresolved(add ? api::declared::addPoints : api::declared::redeemPoints, pointsRecord(id))) {
        adjustPoints(id, 0, add);
        return;
    }
    auto *dialog = new AdjustPointsDialog(member, add, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, id, add] { adjustPoints(id, dialog->points(), add); });
    dialog->open();
}

QString LoyaltyManagerScreen::pointsRecord(const Json &memberId) { return QStringLiteral("member:") + json::text(memberId); }

void LoyaltyManagerScreen::adjustPoints(Json memberId, qint64 points, bool add)
{
    // The dialog has closed; another member's adjustment may start before this one has its
    // answer, but not a second one of this member: points are not a value that may be sent twice.
    const QString key = Id::fromJson(memberId).text();
    if (!_adjustKinds.contains(key))
        _adjustKinds.insert(key, AdjustFirst + int(_adjustKinds.size()));
    const LoyaltyService &service = LoyaltyService::instance();
    const bool started = _writes->send<bool>(
        _adjustKinds.value(key),
        add ? service.addLoyaltyPoints(prefs::orgId.get(), memberId, points) : service.redeemLoyaltyPoints(prefs::orgId.get(), memberId, points),
        [this, memberId, points, add](bool accepted) {
            if (!accepted) {
                MessageBar::showError(this, add ? QStringLiteral("Failed to add points") : QStringLiteral("Failed to remove points"));
                return;
            }
            if (points == 0)
                _loadData();  // found by a check: the balance as the host holds it now
            else
                _list->editRecords([&](QList<Json> &members) { pos::applyPoints(members, memberId, points, add); });
            MessageBar::showSuccess(this, add ? QStringLiteral("Points added successfully") : QStringLiteral("Points removed successfully"));
        },
        [this, add](const std::exception &e) {
            MessageBar::showError(this, api::isRefusal(e) ? api::withHostWords(add ? QStringLiteral("Failed to add points")
                                                                                   : QStringLiteral("Failed to remove points"),
                                                                               e)
                                                          : QStringLiteral("Error: ") + errorText(e));
        });
    if (!started)
        MessageBar::showError(this, QStringLiteral("The member's last change of points has not been answered yet"));
}

bool LoyaltyManagerScreen::additionUnresolved() const { return _writes->isUnresolvedHere(api::declared::createMember); }

void LoyaltyManagerScreen::takeUpDraft(const QString &draft)
{
    if (_tasks->isBusy(AddMember))
        return;
    const std::optional<api::Pending> pending = _drafts->takeUp(*_writes, draft);
    if (!pending)
        return;
    _tabs->setCurrentIndex(0);
    _writes->showIfUnresolved<std::optional<Json>>(AddMember, additionSent(pending->sent), [this](std::optional<Json> member) {
        if (member)
            added(*member);
    });
}

void LoyaltyManagerScreen::showUnresolved()
{
    // A write shown already stays as it is, with what its press will do.
    if (_writes->view()->shows() != WriteCheckView::Shows::Nothing)
        return;
    const QString orgId = prefs::orgId.get();
    _writes->showIfUnresolved<std::optional<Json>>(AddMember, LoyaltyService::instance().createLoyaltyMember({}, {}, orgId, {}),
                                                   [this](std::optional<Json> member) {
                                                       if (member)
                                                           added(*member);
                                                   });
    // The members with points out are found from the unresolved writes: asked member by member,
    // a list of 100,000 cost more than reading it.
    const QSet<QString> adding = CheckedWrites::unresolvedRecords({&api::declared::addPoints});
    const QSet<QString> redeeming = CheckedWrites::unresolvedRecords({&api::declared::redeemPoints});
    if (adding.isEmpty() && redeeming.isEmpty())
        return;
    for (const Json &member : _list->rows()) {
        const Json &id = json::at(member, "id");
        const QString record = pointsRecord(id);
        for (const bool add : {true, false}) {
            if (!(add ? adding : redeeming).contains(record))
                continue;
            const LoyaltyService &service = LoyaltyService::instance();
            _writes->showIfUnresolved<bool>(
                AdjustFirst, add ? service.addLoyaltyPoints(orgId, id, 0) : service.redeemLoyaltyPoints(orgId, id, 0),
                [this](bool) { _loadData(); });
            return;
        }
    }
}

void LoyaltyManagerScreen::_showMemberDetails(const Json &member)
{
    const pos::MemberCard card = pos::memberCard(member);
    auto *dialog = new RewardDetailsDialog(card.name,
                                           {QStringLiteral("Email: ") + card.email, QStringLiteral("Phone: ") + card.phone,
                                            QStringLiteral("Points: ") + json::textOrEmpty(json::at(member, "points")),
                                            QStringLiteral("Total Spent: ") + card.totalSpent,
                                            QStringLiteral("Member Since: ") + card.memberSince},
                                           false, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void LoyaltyManagerScreen::showRowMenu(int row, QPoint globalPos)
{
    const Json member = _model->rowAt(row);
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A member the host lists without an id cannot be named in a write: nothing is offered that needs one.
    if (pos::isRecordId(json::at(member, "id"))) {
        menu->addAction(QStringLiteral("Add Points"), this, [this, member] { _showAdjustPointsDialog(member, true); });
        menu->addAction(QStringLiteral("Remove Points"), this, [this, member] { _showAdjustPointsDialog(member, false); });
    }
    menu->addAction(QStringLiteral("Details"), this, [this, member] { _showMemberDetails(member); });
    menu->popup(globalPos);
}

void LoyaltyManagerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

bool LoyaltyManagerScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _body && _addMember && event->type() == QEvent::Resize)
        placeAddButton();
    return QWidget::eventFilter(watched, event);
}

void LoyaltyManagerScreen::placeAddButton()
{
    // Over the foot of the list, not of the page: a write's check view below the list keeps its
    // buttons clear of it.
    const QRect body = _body->geometry();
    _addMember->move(body.right() - _addMember->width() - 20 + 1, body.bottom() - _addMember->height() - 20 + 1);
    _addMember->raise();
}

void LoyaltyManagerScreen::added(const Json &member)
{
    _list->searchField()->clear();
    _list->editRecords([&member](QList<Json> &members) {
        if (!members.contains(member))
            members << member;
    });
    MessageBar::showSuccess(this, QStringLiteral("Loyalty member added successfully"));
}
