#include "screens/pos/rewards/VoucherManagerScreen.h"

#include "api/ApiError.h"
#include "core/AppError.h"
#include "core/Id.h"
#include "core/PreferenceKeys.h"
#include "core/list/RecordTableModel.h"
#include "core/pos/RewardCards.h"
#include "screens/accounting/BankingCards.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/list/RowGestures.h"
#include "screens/pos/rewards/RewardCardPainting.h"
#include "screens/pos/rewards/RewardDialogs.h"
#include "screens/pos/rewards/RewardPageParts.h"
#include "screens/pos/rewards/VoucherCreateForm.h"
#include "services/RewardServices.h"

#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
enum VoucherTask { LoadVouchers, CreateVoucher, DeactivateVoucher };
constexpr char32_t kGift = 0xF06B;
constexpr char32_t kBan = Icons::Ban;

api::pos::VoucherDraft draftOf(const pos::VoucherEntry &entry)
{
    return {entry.code, entry.description, entry.expiryDate, entry.minimumAmount, entry.type, entry.usageLimit, entry.value};
}
} // namespace

VoucherManagerScreen::VoucherManagerScreen(QWidget *parent)
    : QWidget(parent), _tasks(new PageTasks(this)), _writes(new CheckedWrites(_tasks, [this] { _loadData(); }))
{
    setObjectName(QStringLiteral("VoucherManagerScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTitleBar(this, QStringLiteral("Voucher Management")).bar);

    _tabs = new QTabWidget(this);
    _tabs->setDocumentMode(true);
    _tabs->addTab(buildListTab(), Icons::icon(kGift), QStringLiteral("Active Vouchers"));
    _form = new VoucherCreateForm(_tabs);
    connect(_form, &VoucherCreateForm::createRequested, this, &VoucherManagerScreen::_createVoucher);
    _tabs->addTab(_form, Icons::icon(Icons::CreditCard), QStringLiteral("Create Voucher"));
    _body = new rewards::LoadingBody(_tabs, this);
    layout->addWidget(_body, 1);
    _loadData();
}

bool VoucherManagerScreen::isLoading() const { return _body->isLoading(); }

QString VoucherManagerScreen::emptyText() const { return _list->emptyText(); }
QList<Json> VoucherManagerScreen::vouchers() const { return _list->records(); }
QList<Json> VoucherManagerScreen::shownVouchers() const { return _list->shown(); }
int VoucherManagerScreen::voucherCount() const { return _list->count(); }
QLineEdit *VoucherManagerScreen::searchField() const { return _list->searchField(); }
QListView *VoucherManagerScreen::voucherList() const { return _list->view(); }

QWidget *VoucherManagerScreen::buildListTab()
{
    _model = rewards::voucherModel(this);
    _list = new rewards::RewardList(
        {QStringLiteral("Search vouchers"), QStringLiteral("Code or description"), QStringLiteral("Vouchers"), kGift,
         {QStringLiteral("No vouchers yet"), QStringLiteral("Create your first voucher to get started")},
         {QStringLiteral("No vouchers found"), QStringLiteral("Try adjusting your search criteria")}},
        _model, rewards::voucherCards(this), &pos::voucherMatches, this);
    connect(_list, &rewards::RewardList::retryRequested, this, &VoucherManagerScreen::_loadData);
    QListView *view = _list->view();
    auto *gestures = new RowGestures(view);
    connect(gestures, &RowGestures::tapped, this, [this, view](const QModelIndex &index, const QPoint &at) {
        const Json voucher = _model->rowAt(index.row());
        const QRect item = view->visualRect(index);
        if (rewards::voucherPartAt(item, at) == rewards::VoucherPart::Menu)
            showRowMenu(voucher, view->viewport()->mapToGlobal(rewards::voucherPartRect(item, rewards::VoucherPart::Menu).bottomLeft()),
                        false);
        else
            _showVoucherDetails(voucher);
    });
    connect(gestures, &RowGestures::entered, this, [this](const QModelIndex &index) { _showVoucherDetails(_model->rowAt(index.row())); });
    connect(gestures, &RowGestures::menuRequested, this,
            [this](const QModelIndex &index, const QPoint &at) { showRowMenu(_model->rowAt(index.row()), at, true); });
    return _list;
}

void VoucherManagerScreen::_loadData()
{
    _tasks->latest<QList<Json>>(
        LoadVouchers, VoucherService::instance().getVouchers(prefs::orgId.get()),
        [this](QList<Json> vouchers) {
            _list->setRecords(std::move(vouchers));
            _body->showContent();
            showRereadCreation();
            _writes->settle();
        },
        [this](const std::exception &e) {
            // Never "No vouchers yet" for a list that could not be read.
            _list->showFailure(QStringLiteral("Error loading vouchers: ") + errorText(e));
            _body->showContent();
        });
}

void VoucherManagerScreen::showRowMenu(const Json &voucher, QPoint globalPos, bool withDetails)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (withDetails)
        menu->addAction(QStringLiteral("Details"), this, [this, voucher] { _showVoucherDetails(voucher); });
    menu->addAction(Icons::icon(Icons::Pen), QStringLiteral("Edit"), this,
                    [this] { MessageBar::show(this, QStringLiteral("Voucher editor coming soon")); });
    menu->addAction(Icons::icon(kBan), QStringLiteral("Deactivate"), this, [this, voucher] { _deactivateVoucher(voucher); });
    menu->popup(globalPos);
}

void VoucherManagerScreen::_showVoucherDetails(const Json &voucher)
{
    auto *dialog = new RewardDetailsDialog(QStringLiteral("Voucher Details"), pos::voucherDetailLines(voucher), true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void VoucherManagerScreen::_deactivateVoucher(const Json &voucher)
{
    auto *dialog = new DeactivateVoucherDialog(json::str(voucher, "code"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &DeactivateVoucherDialog::confirmed, this, [this, dialog, id = json::at(voucher, "id")] {
        QPointer<DeactivateVoucherDialog> open(dialog);
        const bool started = _writes->send<bool>(
            DeactivateVoucher, Id::fromJson(id).text(), [&] { return api::pos::deactivateVoucher(id, prefs::orgId.get()); },
            [this, id, open](bool done) {
                if (open)
                    open->accept();
                if (!done) {
                    MessageBar::showError(this, QStringLiteral("Failed to deactivate voucher"));
                    return;
                }
                _list->editRecords([&id](QList<Json> &vouchers) { pos::markVoucherInactive(vouchers, id); });
                MessageBar::showSuccess(this, QStringLiteral("Voucher deactivated successfully"));
            },
            [this, open](const std::exception &e) {
                if (open)
                    open->accept();
                MessageBar::showError(this, errorText(e));
            },
            [this, id, open] {
                // The vouchers read again: the voucher no longer active was deactivated.
                if (open)
                    open->accept();
                const std::optional<Json> voucher = recordWithId(_list->records(), Id::fromJson(id));
                if (voucher && json::str(*voucher, "pos_status") != QLatin1String("active"))
                    MessageBar::showSuccess(this, QStringLiteral("Voucher deactivated successfully"));
                else
                    MessageBar::showError(this, QStringLiteral("The voucher was not deactivated: it can be deactivated again"));
            });
        if (started)
            dialog->setBusy(true);
    });
    dialog->open();
}

void VoucherManagerScreen::_createVoucher()
{
    const auto read = pos::readVoucherForm(_form->form());
    if (const QString *refusal = std::get_if<QString>(&read)) {
        MessageBar::showError(this, *refusal);
        return;
    }
    const api::pos::VoucherDraft draft = draftOf(std::get<pos::VoucherEntry>(read));
    const UnansweredCreation attempt{draft.code, _list->records()};
    const bool started = _writes->send<std::optional<Json>>(
        CreateVoucher, QStringLiteral("create"), [&] { return VoucherService::instance().createVoucher(draft, prefs::orgId.get()); },
        [this](std::optional<Json> voucher) {
            _form->setBusy(false);
            if (!voucher) {
                MessageBar::showError(this, QStringLiteral("Failed to create voucher"));  // the form keeps its entries
                return;
            }
            created(*voucher);
        },
        [this, attempt](const std::exception &e) {
            if (api::isNoAnswer(e)) {
                // The form waits, with its entries, for the vouchers as the host lists them.
                _unansweredCreation = attempt;
                MessageBar::showError(this, errorText(e));
                return;
            }
            _form->setBusy(false);
            MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e));
        });
    if (started)
        _form->setBusy(true);
}

void VoucherManagerScreen::created(const Json &voucher)
{
    _list->searchField()->clear();
    _list->editRecords([&voucher](QList<Json> &vouchers) {
        if (!vouchers.contains(voucher))
            vouchers << voucher;
    });
    _tabs->setCurrentIndex(0);
    _form->clear();
    _form->setBusy(false);
    MessageBar::showSuccess(this, QStringLiteral("Voucher created successfully"));
}

void VoucherManagerScreen::showRereadCreation()
{
    if (!_unansweredCreation)
        return;
    const UnansweredCreation attempt = *std::exchange(_unansweredCreation, std::nullopt);
    if (const std::optional<Json> voucher = recordMadeWith(attempt.listedBefore, _list->records(), "code", attempt.code)) {
        created(*voucher);
        return;
    }
    _form->setBusy(false);
    MessageBar::showError(this, QStringLiteral("No voucher was created: it can be created again"));
}
