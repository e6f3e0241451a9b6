#include "screens/pos/rewards/VoucherManagerScreen.h"

#include "core/AppError.h"
#include "core/PreferenceKeys.h"
#include "core/list/RecordTableModel.h"
#include "core/pos/RewardCards.h"
#include "screens/accounting/BankingCards.h"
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

VoucherManagerScreen::VoucherManagerScreen(QWidget *parent) : QWidget(parent), _tasks(new PageTasks(this))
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

QString VoucherManagerScreen::emptyText() const { return _listStack->emptyText(); }

QWidget *VoucherManagerScreen::buildListTab()
{
    auto *tab = new QWidget(this);
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(12, 12, 12, 12);
    _search = rewards::searchField(QStringLiteral("Search vouchers"), QStringLiteral("Code or description"), tab);
    connect(_search, &QLineEdit::textChanged, this, &VoucherManagerScreen::_filterVouchers);
    column->addWidget(_search);

    _model = rewards::voucherModel(this);
    _list = banking::cardList(_model, rewards::voucherCards(this), QStringLiteral("Vouchers"), tab);
    auto *gestures = new RowGestures(_list);
    connect(gestures, &RowGestures::tapped, this, [this](const QModelIndex &index, const QPoint &at) {
        const Json voucher = _model->rowAt(index.row());
        const QRect item = _list->visualRect(index);
        if (rewards::voucherPartAt(item, at) == rewards::VoucherPart::Menu)
            showRowMenu(voucher, _list->viewport()->mapToGlobal(rewards::voucherPartRect(item, rewards::VoucherPart::Menu).bottomLeft()),
                        false);
        else
            _showVoucherDetails(voucher);
    });
    connect(gestures, &RowGestures::entered, this, [this](const QModelIndex &index) { _showVoucherDetails(_model->rowAt(index.row())); });
    connect(gestures, &RowGestures::menuRequested, this,
            [this](const QModelIndex &index, const QPoint &at) { showRowMenu(_model->rowAt(index.row()), at, true); });
    _listStack = new rewards::CardListStack(
        _list, kGift, {QStringLiteral("No vouchers yet"), QStringLiteral("Create your first voucher to get started")},
        {QStringLiteral("No vouchers found"), QStringLiteral("Try adjusting your search criteria")}, tab);
    column->addWidget(_listStack, 1);
    return tab;
}

void VoucherManagerScreen::_loadData()
{
    _tasks->latest<QList<Json>>(
        LoadVouchers, VoucherService::instance().getVouchers(prefs::orgId.get()),
        [this](QList<Json> vouchers) {
            _vouchers = std::move(vouchers);
            _filterVouchers(_search->text());
            _body->showContent();
        },
        [this](const std::exception &) { _body->showContent(); });
}

void VoucherManagerScreen::_filterVouchers(const QString &text)
{
    _shown = pos::filterVouchers(_vouchers, text);
    showVouchers();
}

void VoucherManagerScreen::showVouchers()
{
    banking::showRows(_model, _shown);
    _listStack->showState(int(_shown.size()), int(_vouchers.size()));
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
        const bool started = _tasks->exclusive<bool>(
            DeactivateVoucher, [&] { return api::pos::deactivateVoucher(id, prefs::orgId.get()); },
            [this, id, dialog = QPointer<DeactivateVoucherDialog>(dialog)](bool done) {
                if (dialog)
                    dialog->accept();
                if (!done) {
                    MessageBar::showError(this, QStringLiteral("Failed to deactivate voucher"));
                    return;
                }
                pos::markVoucherInactive(_vouchers, id);
                _filterVouchers(_search->text());
                MessageBar::showSuccess(this, QStringLiteral("Voucher deactivated successfully"));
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
    const bool started = _tasks->exclusive<std::optional<Json>>(
        CreateVoucher, [&] { return VoucherService::instance().createVoucher(draft, prefs::orgId.get()); },
        [this](std::optional<Json> voucher) {
            _form->setBusy(false);
            if (!voucher) {
                MessageBar::showError(this, QStringLiteral("Failed to create voucher"));  // the form keeps its entries
                return;
            }
            _vouchers << *voucher;
            _search->clear();
            _filterVouchers({});
            _tabs->setCurrentIndex(0);
            _form->clear();
            MessageBar::showSuccess(this, QStringLiteral("Voucher created successfully"));
        },
        [this](const std::exception &e) {
            _form->setBusy(false);
            MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e));
        });
    if (started)
        _form->setBusy(true);
}
