#include "screens/pos/rewards/LoyaltyManagerScreen.h"

#include "api/ApiError.h"
#include "core/AppError.h"
#include "core/Id.h"
#include "core/PreferenceKeys.h"
#include "core/list/RecordTableModel.h"
#include "core/pos/RewardCards.h"
#include "screens/accounting/BankingCards.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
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
#include <QToolButton>
#include <QVBoxLayout>

namespace {
enum LoyaltyTask { Load, AddMember, AdjustFirst };
constexpr char32_t kUserPlus = Icons::UserPlus;
} // namespace

LoyaltyManagerScreen::LoyaltyManagerScreen(QWidget *parent)
    : QWidget(parent), _tasks(new PageTasks(this)), _rules(LoyaltyService::instance().getLoyaltyConfig())
{
    _writes = new CheckedWrites(_tasks, [this] { _loadData(); });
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
    QListView *view = _list->view();
    auto *gestures = new RowGestures(view);
    connect(gestures, &RowGestures::tapped, this, [this, view](const QModelIndex &index, const QPoint &at) {
        const Json member = _model->rowAt(index.row());
        switch (rewards::memberPartAt(view->visualRect(index), at)) {
        case rewards::MemberPart::AddPoints: _showAdjustPointsDialog(member, true); break;
        case rewards::MemberPart::RemovePoints: _showAdjustPointsDialog(member, false); break;
        case rewards::MemberPart::Card: _showMemberDetails(member); break;
        }
    });
    connect(gestures, &RowGestures::entered, this, [this](const QModelIndex &index) { _showMemberDetails(_model->rowAt(index.row())); });
    connect(gestures, &RowGestures::menuRequested, this,
            [this](const QModelIndex &index, const QPoint &at) { showRowMenu(index.row(), at); });
    return _list;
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
    _tasks->latest<QList<Json>>(
        Load, api::pos::listLoyaltyMembers(prefs::orgId.get()),
        [this](QList<Json> members) {
            _list->setRecords(std::move(members));
            _loaded = true;
            _body->showContent();
            _addMember->setVisible(_tabs->currentIndex() == 0);
            placeAddButton();
            showRereadAddition();
            _writes->settle();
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
    auto *dialog = new AddMemberDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &AddMemberDialog::submitted, this, [this, dialog] {
        const UnansweredAddition attempt{dialog, dialog->email(), _list->records()};
        const bool started = _writes->send<std::optional<Json>>(
            AddMember, QStringLiteral("add"),
            [&] { return LoyaltyService::instance().createLoyaltyMember(dialog->email(), dialog->name(), prefs::orgId.get(), dialog->phone()); },
            [this, dialog = QPointer<AddMemberDialog>(dialog)](std::optional<Json> member) {
                if (dialog)
                    dialog->setBusy(false);
                if (!member) {
                    // What was typed stays in the open dialog for another try.
                    MessageBar::showError(this, QStringLiteral("Failed to add loyalty member"));
                    return;
                }
                if (dialog)
                    dialog->accept();
                added(*member);
            },
            [this, attempt](const std::exception &e) {
                if (api::isNoAnswer(e)) {
                    // The dialog waits, with what was typed, for the members as the host lists them.
                    _unansweredAddition = attempt;
                    MessageBar::showError(this, errorText(e));
                    return;
                }
                if (attempt.dialog)
                    attempt.dialog->setBusy(false);
                MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e));
            });
        if (started)
            dialog->setBusy(true);
    });
    dialog->open();
}

void LoyaltyManagerScreen::_showAdjustPointsDialog(const Json &member, bool add)
{
    auto *dialog = new AdjustPointsDialog(member, add, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, dialog, id = json::at(member, "id"), add] { adjustPoints(id, dialog->points(), add); });
    dialog->open();
}

void LoyaltyManagerScreen::adjustPoints(Json memberId, qint64 points, bool add)
{
    // The dialog has closed; another member's adjustment may start before this one has its
    // answer, but not a second one of this member: points are not a value that may be sent twice.
    const QString key = Id::fromJson(memberId).text();
    if (!_adjustKinds.contains(key))
        _adjustKinds.insert(key, AdjustFirst + int(_adjustKinds.size()));
    const std::optional<Json> member = recordWithId(_list->records(), Id::fromJson(memberId));
    const qint64 before = member ? json::toInt(json::at(*member, "points")) : 0;
    const QString done = add ? QStringLiteral("Points added successfully") : QStringLiteral("Points removed successfully");
    const bool started = _writes->send<bool>(
        _adjustKinds.value(key), key,
        [&] {
            const LoyaltyService &service = LoyaltyService::instance();
            return add ? service.addLoyaltyPoints(prefs::orgId.get(), memberId, points)
                       : service.redeemLoyaltyPoints(prefs::orgId.get(), memberId, points);
        },
        [this, memberId, points, add, done](bool accepted) {
            if (!accepted) {
                MessageBar::showError(this, add ? QStringLiteral("Failed to add points") : QStringLiteral("Failed to remove points"));
                return;
            }
            _list->editRecords([&](QList<Json> &members) { pos::applyPoints(members, memberId, points, add); });
            MessageBar::showSuccess(this, done);
        },
        {},
        [this, memberId, before, points, add, done] {
            // The member read again: points moved by what was sent were adjusted, points as
            // they were were not; anything else is told as it stands, to be checked first.
            const std::optional<Json> read = recordWithId(_list->records(), Id::fromJson(memberId));
            const qint64 now = read ? json::toInt(json::at(*read, "points")) : before;
            if (read && now == before + (add ? points : -points))
                MessageBar::showSuccess(this, done);
            else if (read && now == before)
                MessageBar::showError(this, add ? QStringLiteral("No points were added: they can be added again")
                                                : QStringLiteral("No points were removed: they can be removed again"));
            else
                MessageBar::showError(this, QStringLiteral("The member has %1 points now: check them before changing them again").arg(now));
        });
    if (!started && !_writes->isUnsettled(key))
        MessageBar::showError(this, QStringLiteral("The member's last change of points has not been answered yet"));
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
    menu->addAction(QStringLiteral("Add Points"), this, [this, member] { _showAdjustPointsDialog(member, true); });
    menu->addAction(QStringLiteral("Remove Points"), this, [this, member] { _showAdjustPointsDialog(member, false); });
    menu->addAction(QStringLiteral("Details"), this, [this, member] { _showMemberDetails(member); });
    menu->popup(globalPos);
}

void LoyaltyManagerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void LoyaltyManagerScreen::placeAddButton()
{
    _addMember->move(width() - _addMember->width() - 20, height() - _addMember->height() - 20);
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

void LoyaltyManagerScreen::showRereadAddition()
{
    if (!_unansweredAddition)
        return;
    const UnansweredAddition attempt = *std::exchange(_unansweredAddition, std::nullopt);
    if (const std::optional<Json> member = recordMadeWith(attempt.listedBefore, _list->records(), "email", attempt.email)) {
        if (attempt.dialog)
            attempt.dialog->accept();
        added(*member);
        return;
    }
    if (attempt.dialog)
        attempt.dialog->setBusy(false);
    MessageBar::showError(this, QStringLiteral("No member was added: it can be added again"));
}
