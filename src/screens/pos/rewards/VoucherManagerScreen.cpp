/*
 * Runs the voucher page: a tab with the searchable list and a tab with the create form, behind a
 * loading indicator. Loading fills the list and then asks for writes whose outcome is still
 * unknown. Creation and deactivation go through _writes, and their answers are applied to the
 * records at hand, without loading again. A creation whose answer was lost keeps the form locked
 * until it is decided, and its draft can be taken up again in a later form.
 */
#include "screens/pos/rewards/VoucherManagerScreen.h"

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
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/TitleBar.h"
#include "screens/partials/UnresolvedDrafts.h"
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
// Keys that tell the page's load and its two kinds of write apart in _tasks and _writes, so that
// isBusy(CreateVoucher) asks about the creation alone.
enum VoucherTask { LoadVouchers, CreateVoucher, DeactivateVoucher };
constexpr char32_t kGift = 0xF06B;
constexpr char32_t kBan = Icons::Ban;

api::pos::VoucherDraft draftOf(const pos::VoucherEntry &entry)
{
    // Filled by position in the order of VoucherDraft, which is not that of VoucherEntry: the
    // expiry and minimum come before the type here. takeUpDraft makes the opposite conversion and
    // must change along with this one.
    return {entry.code, entry.description, entry.expiryDate, entry.minimumAmount, entry.type, entry.usageLimit, entry.value};
}
} // namespace

VoucherManagerScreen::VoucherManagerScreen(QWidget *parent)
    : QWidget(parent), _tasks(new PageTasks(this)), _writes(new CheckedWrites(_tasks))
{
    setObjectName(QStringLiteral("VoucherManagerScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeTitleBar(this, QStringLiteral("Voucher Management")).bar);

    _tabs = new QTabWidget(this);
    _tabs->setDocumentMode(true);
    // The list has to stay tab 0 and the form tab 1, since created and takeUpDraft switch by
    // index. buildListTab also sets _list, _model and _drafts, which the rest of the page relies
    // on.
    _tabs->addTab(buildListTab(), Icons::icon(kGift), QStringLiteral("Active Vouchers"));
    _form = new VoucherCreateForm(_tabs);
    connect(_form, &VoucherCreateForm::createRequested, this, &VoucherManagerScreen::_createVoucher);
    _tabs->addTab(_form, Icons::icon(Icons::CreditCard), QStringLiteral("Create Voucher"));
    // The form takes nothing typed while its voucher is out or not known: what it shows is what
    // was sent, until that is decided ("It was not done" gives it back).
    connect(_writes, &CheckedWrites::unresolvedChanged, this, [this] { _form->setBusy(_tasks->isBusy(CreateVoucher) || creationUnresolved()); });
    _body = new rewards::LoadingBody(_tabs, this);
    layout->addWidget(_body, 1);
    // Last, because the answers to the load use _list, _body and _form.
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
        // Kept as a copy, since the menu and dialogs opened from it stay up after this handler has
        // returned, while the rows may be replaced.
        const Json voucher = _model->rowAt(index.row());
        const QRect item = view->visualRect(index);
        // The hit test and the rectangle below have to use the same item and direction, or in a
        // right-to-left list the menu would open at the other side of the card. A menu opened by
        // its button leaves out "Details", which a tap on the rest of the card shows.
        if (rewards::voucherPartAt(item, at, view->layoutDirection()) == rewards::VoucherPart::Menu)
            showRowMenu(voucher,
                        view->viewport()->mapToGlobal(
                            rewards::voucherPartRect(item, rewards::VoucherPart::Menu, view->layoutDirection()).bottomLeft()),
                        false);
        else
            _showVoucherDetails(voucher);
    });
    connect(gestures, &RowGestures::entered, this, [this](const QModelIndex &index) { _showVoucherDetails(_model->rowAt(index.row())); });
    connect(gestures, &RowGestures::menuRequested, this,
            [this](const QModelIndex &index, const QPoint &at) { showRowMenu(_model->rowAt(index.row()), at, true); });
    // New vouchers of earlier forms whose outcome is not known yet head the list, each taken up
    // again from its row; this page's own is shown at its foot.
    _drafts = new UnresolvedDrafts(
        api::declared::createVoucher,
        UnresolvedDrafts::namedBy(QStringLiteral("New voucher %1"), "code"),
        {}, [this](const QString &draft) { takeUpDraft(draft); }, this);
    _drafts->setOwnDraft(_writes->draft());
    auto *tab = new QWidget(this);
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_drafts);
    column->addWidget(_list, 1);
    return tab;
}

void VoucherManagerScreen::_loadData()
{
    _tasks->latest<list::Rows>(
        LoadVouchers, VoucherService::instance().getVouchers(prefs::orgId.get()),
        [this](list::Rows vouchers) {
            // The records go in before showUnresolved runs, which walks the list's rows to find
            // vouchers with a deactivation out.
            _list->setRecords(std::move(vouchers));
            _body->showContent();
            showUnresolved();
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
    // popup returns at once, so the menu has to outlive this call and delete itself. Its actions
    // hold the voucher by value for the same reason: the caller's reference may be gone when one
    // is chosen.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (withDetails)
        menu->addAction(QStringLiteral("Details"), this, [this, voucher] { _showVoucherDetails(voucher); });
    menu->addAction(Icons::icon(Icons::Pen), QStringLiteral("Edit"), this,
                    [this] { MessageBar::show(this, QStringLiteral("Voucher editor coming soon")); });
    // A voucher the host lists without an id cannot be named in a write: nothing is offered that needs one.
    if (pos::isRecordId(json::at(voucher, "id")))
        menu->addAction(Icons::icon(kBan), QStringLiteral("Deactivate"), this, [this, voucher] { _deactivateVoucher(voucher); });
    menu->popup(globalPos);
}

void VoucherManagerScreen::_showVoucherDetails(const Json &voucher)
{
    // `true` sets the first of the lines in fixed-width type, so the voucher's code has to stay
    // first among them.
    auto *dialog = new RewardDetailsDialog(QStringLiteral("Voucher Details"), pos::voucherDetailLines(voucher), true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void VoucherManagerScreen::_deactivateVoucher(const Json &voucher)
{
    // Checked here again although the menu already leaves the action out, because the key and the
    // write below are both built from the id.
    const Json id = json::at(voucher, "id");
    if (!pos::isRecordId(id))
        return;
    // A deactivation whose answer was lost is looked for, not asked for a second time.
    if (CheckedWrites::isUnresolved(api::declared::deactivateVoucher, QStringLiteral("voucher:") + json::text(id))) {
        // No dialog this time: the question was answered when the deactivation was first sent, and
        // without one the close step does nothing.
        sendDeactivation(id, nullptr);
        return;
    }
    auto *dialog = new DeactivateVoucherDialog(json::str(voucher, "code"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The button rests only if the write really went out. When sendDeactivation gives false the
    // dialog stays usable, and the user can press again or cancel.
    connect(dialog, &DeactivateVoucherDialog::confirmed, this, [this, dialog, id] {
        if (sendDeactivation(id, dialog))
            dialog->setBusy(true);
    });
    dialog->open();
}

bool VoucherManagerScreen::sendDeactivation(const Json &id, DeactivateVoucherDialog *dialog)
{
    // The user may cancel while the request is out, and the dialog then deletes itself. The
    // guarded pointer turns null in that case, so a late answer finds nothing to close instead of
    // a dangling dialog.
    QPointer<DeactivateVoucherDialog> open(dialog);
    // Shared by three ways out: an answer, an error, and a change in the unresolved writes. That
    // last connection has the dialog as its context, so it ends with the dialog and does not pile
    // up on _writes.
    const auto close = [open] {
        if (open)
            open->accept();
    };
    // Closed however it went: an answer lost is shown across the foot of the page.
    if (open)
        connect(_writes, &CheckedWrites::unresolvedChanged, open.data(), close);
    return _writes->send<bool>(
        DeactivateVoucher, api::pos::voucherDeactivateWrite(id, prefs::orgId.get()),
        [this, id, close](bool done) {
            close();
            if (!done) {
                MessageBar::showError(this, QStringLiteral("Failed to deactivate voucher"));
                return;
            }
            // The card is changed in the records at hand, without another load. The id is captured
            // by reference because editRecords runs the edit before it returns.
            _list->editRecords([&id](QList<Json> &vouchers) { pos::markVoucherInactive(vouchers, id); });
            MessageBar::showSuccess(this, QStringLiteral("Voucher deactivated successfully"));
        },
        [this, close](const std::exception &e) {
            close();
            // A refusal is shown under the page's own sentence with the host's words added; any
            // other failure, such as one on the way to the host, gets "Error: " and its text.
            MessageBar::showError(this, api::isRefusal(e) ? api::withHostWords(QStringLiteral("Failed to deactivate voucher"), e)
                                                          : QStringLiteral("Error: ") + errorText(e));
        });
}

void VoucherManagerScreen::_createVoucher()
{
    // This form's voucher whose answer was lost is looked for before another is made from it.
    if (creationUnresolved()) {
        // The fields are not read on this path, so an entry that readVoucherForm would turn down
        // cannot hold up the question about the earlier voucher.
        sendCreation(VoucherService::instance().createVoucher({}, prefs::orgId.get()));
        return;
    }
    // Gives either a sentence saying why the entries were refused or the finished entry. A refusal
    // ends here: nothing is sent, and the form stays open for correction.
    const auto read = pos::readVoucherForm(_form->form());
    if (const QString *refusal = std::get_if<QString>(&read)) {
        MessageBar::showError(this, *refusal);
        return;
    }
    // Locked only when the write was taken on; otherwise no answer would come to unlock the form
    // again.
    if (sendCreation(VoucherService::instance().createVoucher(draftOf(std::get<pos::VoucherEntry>(read)), prefs::orgId.get())))
        _form->setBusy(true);
}

bool VoucherManagerScreen::sendCreation(api::Write<std::optional<Json>> write)
{
    return _writes->send<std::optional<Json>>(
        CreateVoucher, std::move(write),
        [this](std::optional<Json> voucher) {
            // Released on an answer and on an error alike. While the outcome stays unknown the
            // lock is decided by the unresolvedChanged handler set up in the constructor, which
            // asks creationUnresolved.
            _form->setBusy(false);
            if (!voucher) {
                MessageBar::showError(this, QStringLiteral("Failed to create voucher"));  // the form keeps its entries
                return;
            }
            created(*voucher);
        },
        [this](const std::exception &e) {
            _form->setBusy(false);
            // The host's refusal in its own words ("Failed to create voucher" when it gives none).
            MessageBar::showError(this, api::isRefusal(e) ? dynamic_cast<const api::ApiError &>(e).message()
                                                          : QStringLiteral("Error: ") + errorText(e));
        });
}

void VoucherManagerScreen::created(const Json &voucher)
{
    // A search left standing could filter the new voucher out, and the user would land on a list
    // without it.
    _list->searchField()->clear();
    _list->editRecords([&voucher](QList<Json> &vouchers) {
        // When an unresolved creation is cleared up after a load, the loaded list may already hold
        // the voucher, and it must not appear twice. Whole records are compared, not ids.
        if (!vouchers.contains(voucher))
            vouchers << voucher;
    });
    _tabs->setCurrentIndex(0);
    _form->clear();
    // Needed for the paths that do not come through sendCreation: takeUpDraft locks the form
    // itself, and its callback calls only this method.
    _form->setBusy(false);
    MessageBar::showSuccess(this, QStringLiteral("Voucher created successfully"));
}

// Asked of this page's own _writes, unlike the deactivations, which are looked up through static
// calls that need no page.
bool VoucherManagerScreen::creationUnresolved() const { return _writes->isUnresolvedHere(api::declared::createVoucher); }

void VoucherManagerScreen::takeUpDraft(const QString &draft)
{
    // Filling the form now would replace the entries of the creation that is still out, and the
    // form would no longer show what was sent.
    if (_tasks->isBusy(CreateVoucher))
        return;
    // Without a pending write nothing has been touched yet: the form keeps its entries and the tab
    // stays where it is.
    const std::optional<api::Pending> pending = _drafts->takeUp(*_writes, draft);
    if (!pending)
        return;
    const api::pos::VoucherDraft sent = api::pos::voucherDraftOf(pending->sent);
    // Back from the order of VoucherDraft to that of VoucherEntry, by position, so the form shows
    // the values that were sent.
    _form->fill({sent.code, sent.description, sent.discountType, sent.value, sent.minimumAmount, sent.usageLimit, sent.expiryDate});
    _tabs->setCurrentIndex(1);
    // Locked before the question is put, because the voucher's fate is open until then. If it
    // turns out to exist, created clears and unlocks the form.
    _form->setBusy(true);
    _writes->showIfUnresolved<std::optional<Json>>(CreateVoucher, VoucherService::instance().createVoucher(sent, prefs::orgId.get()),
                                                   [this](std::optional<Json> voucher) {
                                                       if (voucher)
                                                           created(*voucher);
                                                   });
}

void VoucherManagerScreen::showUnresolved()
{
    const QString orgId = prefs::orgId.get();
    // Runs after each successful load, so a creation left open earlier is asked about when the
    // page opens and again after a retry. An answer without a voucher adds nothing to the list.
    _writes->showIfUnresolved<std::optional<Json>>(CreateVoucher, VoucherService::instance().createVoucher({}, orgId),
                                                   [this](std::optional<Json> voucher) {
                                                       if (voucher)
                                                           created(*voucher);
                                                   });
    // The vouchers with a deactivation out are found from the unresolved writes: asked voucher by
    // voucher, a list of 100,000 cost more than reading it.
    const QSet<QString> deactivating = CheckedWrites::unresolvedRecords({&api::declared::deactivateVoucher});
    // The usual case ends here, before any row is read.
    if (deactivating.isEmpty())
        return;
    for (const Json &voucher : _list->rows()) {
        const Json id = json::at(voucher, "id");
        // The key has to be spelled as in _deactivateVoucher: an id of 12 gives "voucher:12". With
        // another spelling no row would match and the open deactivation would go unnoticed.
        if (!deactivating.contains(QStringLiteral("voucher:") + json::text(id)))
            continue;
        // The id is captured by value, since the answer may come after the loop and its row are
        // gone.
        _writes->showIfUnresolved<bool>(DeactivateVoucher, api::pos::voucherDeactivateWrite(id, orgId), [this, id](bool) {
            _list->editRecords([&id](QList<Json> &vouchers) { pos::markVoucherInactive(vouchers, id); });
        });
        // One call takes up the first match in list order only. With vouchers 3 and 7 both open
        // and 3 listed first, this call asks about 3.
        return;
    }
}
