/*
 * Builds and runs the form that edits one user map. The map becomes a draft, the widgets are
 * filled from it, and a save copies the text fields back into the draft before one request is
 * built from it. Save and a confirmed Disable both end in _send, which hands the write to
 * CheckedWrites under the Save request kind. The loading flag goes up there and comes down when
 * PageTasks reports that Save is no longer busy. While the outcome of an earlier change to the
 * same user is unknown, both buttons are disabled.
 */
#include "screens/organisation/EditUserPage.h"

#include "api/ApiError.h"
#include "api/organisation/Membership.h"
#include "api/organisation/Users.h"
#include "api/WriteCatalog.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/PreferenceKeys.h"
#include "core/organisation/TimeZones.h"
#include "platform/ImagePicker.h"
#include "screens/organisation/TimeZoneDialog.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/NetworkImage.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/TitleBar.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <memory>

using api::organisation::UserDraft;
using api::organisation::UserEdit;

namespace {
constexpr int kMessageMs = 4000;

// An empty path with tooLarge unset means that the user cancelled; the two refusals are kept apart
// because only the size one is reported.
struct Picked {
    std::optional<QString> path;
    bool tooLarge = false;
};

// Lets the user choose a picture (scaled to fit 800 × 800) and checks its size; the page is not
// touched here, it may be gone when the picker answers.
QCoro::Task<Picked> pickAvatar(QPointer<QWidget> parent)
{
    const std::optional<QString> path = co_await ImagePickers::instance().pickImage(parent.data(), 800, 800);
    if (!path)
        co_return Picked{};
    // The comparison is strict, so a file of exactly the limit passes.
    if (QFileInfo(*path).size() > api::organisation::kAvatarLimit)
        co_return Picked{std::nullopt, true};
    co_return Picked{path, false};
}

// Asks first, then calls back into the page. The page is held by QPointer because it can be
// destroyed while the box is open; it is tested again after the wait, and a vanished page means
// nothing is sent.
QCoro::Task<void> confirmThenDisable(QPointer<EditUserPage> page)
{
    auto *box = new QMessageBox(page);
    box->setObjectName(QStringLiteral("disableDialog"));
    box->setWindowTitle(QStringLiteral("Disable User"));
    box->setText(QStringLiteral("Disable User"));
    box->setInformativeText(QStringLiteral("The user will no longer be able to sign in to this organisation."));
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    QPushButton *disable = box->addButton(QStringLiteral("Disable"), QMessageBox::AcceptRole);
    disable->setObjectName(QStringLiteral("confirmDisable"));
    disable->setAccessibleName(QStringLiteral("Disable"));
    disable->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    // Shared between the click handler and this coroutine, so it can be read after the box, which
    // deletes itself on close, is gone. Cancelling or closing the box leaves it false.
    auto confirmed = std::make_shared<bool>(false);
    QObject::connect(disable, &QPushButton::clicked, [confirmed] { *confirmed = true; });
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    co_await dialogResult(box);
    if (*confirmed && page)
        page->_disableConfirmed();
}
} // namespace

const std::array<EditUserPage::Choice, 4> &EditUserPage::levels()
{
    static const std::array<Choice, 4> l = {{{"0", "No Access"},
                                             {"1", "User (Own Records)"},
                                             {"2", "View All Documents"},
                                             {"3", "Manager"}}};
    return l;
}

const std::array<EditUserPage::Choice, 5> &EditUserPage::languages()
{
    static const std::array<Choice, 5> l = {
        {{"en", "English"}, {"ar", "Arabic"}, {"fr", "French"}, {"zh", "Chinese"}, {"hi", "Hindi"}}};
    return l;
}

EditUserPage::EditUserPage(Json user, QWidget *parent) : QWidget(parent), _user(std::move(user))
{
    setObjectName(QStringLiteral("EditUserPage"));
    _tasks = new PageTasks(this);
    _writes = new CheckedWrites(_tasks);
    // This is the one place that lowers the veil after a request, on success and failure alike, so
    // the result handlers need not do it. A finished picture pick is ignored.
    connect(_tasks, &PageTasks::busyChanged, this, [this](int kind, bool busy) {
        if (kind == Save && !busy)
            _setLoading(false);
    });
    // Must be settled before the widgets are built: it decides whether there is a Disable button
    // and which form is made.
    _own = _isCurrentUser();
    _draft = UserDraft::fromUserMap(_user);
    // Starts equal to the draft's URL. _send later takes an empty value here beside a non-empty
    // one in the draft as the wish to remove the avatar.
    _avatarSectionUrl = _draft.avatarUrl;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const TitleBar top = makeTitleBar(this, QStringLiteral("Edit user"));
    QFrame *bar = top.bar;
    bar->setObjectName(QStringLiteral("editUserAppBar"));
    QHBoxLayout *barLayout = top.row;
    // On the user's own page _disableButton stays null, which is why _offerSave tests it.
    if (!_own) {
        auto *disable = new QToolButton(bar);
        disable->setObjectName(QStringLiteral("disableUserButton"));
        disable->setIcon(Icons::icon(Icons::Ban));
        disable->setAutoRaise(true);
        disable->setToolTip(QStringLiteral("Disable user"));
        disable->setAccessibleName(QStringLiteral("Disable user"));
        connect(disable, &QToolButton::clicked, this, [this] { _submitChanges(true); });
        barLayout->addWidget(disable);
        _disableButton = disable;
    }
    auto *save = new QPushButton(Icons::icon(Icons::FloppyDisk), QStringLiteral("Save"), bar);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setAccessibleName(QStringLiteral("Save"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QPushButton::clicked, this, [this] { _submitChanges(false); });
    barLayout->addWidget(save);
    _saveButton = save;
    connect(_writes, &CheckedWrites::unresolvedChanged, this, &EditUserPage::_offerSave);
    layout->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("editUserBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _body = scroll;
    auto *content = new QWidget(scroll);
    _columns = new QBoxLayout(QBoxLayout::LeftToRight, content);
    _columns->setContentsMargins(16, 16, 16, 16);
    _columns->setSpacing(24);
    _side = new QWidget(content);
    auto *sideLayout = new QVBoxLayout(_side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(16);
    sideLayout->addWidget(_buildImageSection());
    _avatarSection = _buildAvatarSection();
    sideLayout->addWidget(_avatarSection);
    sideLayout->addStretch();
    _columns->addWidget(_side, 0, Qt::AlignTop);
    auto *form = new QWidget(content);
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(16);
    formLayout->addWidget(_own ? _buildProfileForm() : _buildOtherUserCard());
    formLayout->addWidget(_buildPermissions());
    formLayout->addStretch();
    _columns->addWidget(form, 1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // The veil over the body while a request runs.
    _overlay = new QWidget(this);
    _overlay->setObjectName(QStringLiteral("loadingLayer"));
    _overlay->setAttribute(Qt::WA_StyledBackground);
    _overlay->setStyleSheet(QStringLiteral("#loadingLayer { background: %1; }").arg(Theme::css(Theme::Role::Overlay)));
    auto *overlayLayout = new QVBoxLayout(_overlay);
    overlayLayout->addWidget(new LoadingIndicator(Theme::color(Theme::Role::OnPrimary), 48, _overlay), 0, Qt::AlignCenter);

    _stored = new NetworkImage(QSize(100, 100), this);
    _stored->hide();
    // Connected before _loadUserData starts the download, so that its end cannot be missed.
    connect(_stored, &NetworkImage::finished, this, [this] { _renderAvatars(); });

    _loadUserData();
    // _loading starts out true, and _submitChanges returns early while it is; this call is what
    // makes Save and Disable usable.
    _setLoading(false);
    // A change whose answer never came, on this visit or an earlier one, shows as it was left.
    _writes->showIfUnresolved<QString>(Save, _userWrite(), _whenSaved(), _whenFailed());
    // The signal reports later changes only, so the buttons' first state is set by hand.
    _offerSave();
}

// Carries just the user's id. It serves to look up an unresolved change to this user, in the
// constructor and in _offerSave; the full body of a save comes from saveUserWrite in _send.
api::Write<QString> EditUserPage::_userWrite() const
{
    Json body = Json::object();
    body["user"] = Json{{"id", json::at(_user, "id")}};
    return api::organisation::editUserWrite(std::move(body));
}

void EditUserPage::_offerSave()
{
    // While a change's outcome is not known, "Check again" stands for it: nothing else is sent.
    const bool unresolved = CheckedWrites::isUnresolved(api::declared::editUser, _userWrite().record());
    _saveButton->setEnabled(!unresolved);
    if (_disableButton)
        _disableButton->setEnabled(!unresolved);
}

// Used both for a fresh save and for one picked up again when the page opens. The page closes with
// true as its result; without a Navigator only the message appears.
std::function<void(QString)> EditUserPage::_whenSaved()
{
    return [this](QString message) {
        MessageBar::show(this, message.isEmpty() ? QStringLiteral("Success") : message, MessageBar::Kind::Plain, kMessageMs);
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, true);
    };
}

// A refusal shows the service's own message in the plain style, or "Error" if it has none. Any
// other exception is shown as an error, with the prefix "Error: ".
PageTasks::ErrorHandler EditUserPage::_whenFailed()
{
    return [this](const std::exception &e) {
        const auto *refused = dynamic_cast<const api::ApiError *>(&e);
        if (refused && refused->kind() == api::Failure::Refused)
            MessageBar::show(this, refused->message().isEmpty() ? QStringLiteral("Error") : refused->message(),
                             MessageBar::Kind::Plain, kMessageMs);
        else
            MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e), kMessageMs);
    };
}

// The addresses are compared exactly, including case. With no stored address, or a map that is not
// an object, the answer is false and the page treats the user as another member.
bool EditUserPage::_isCurrentUser() const
{
    const std::optional<QString> signedIn = prefs::email.read();
    return signedIn && _user.is_object() && json::str(_user, "email") == *signedIn;
}

void EditUserPage::_loadUserData()
{
    if (_own) {
        _firstName->setText(_draft.firstName);
        _lastName->setText(_draft.lastName);
        _phone->setText(_draft.phone);
        _emailSignature->setPlainText(_draft.emailSignature);
        _smsSignature->setText(_draft.smsSignature);
    }
    _posPin->setText(_draft.posPin);
    for (int i = 0; i < _levelBoxes.size(); ++i) {
        ChoiceBox *box = _levelBoxes.at(i);
        // Boxes and kModules are paired by index, so both must keep the same order. findData gives
        // -1 for a level the box does not offer; qMax turns that into 0, the first choice, instead
        // of an empty box.
        box->setCurrentIndex(qMax(0, box->findData(_draft.level(QLatin1String(api::organisation::kModules[size_t(i)])))));
    }
    if (!_draft.avatarUrl.isEmpty())
        _stored->load(_draft.avatarUrl, QPixmap(), QPixmap());
    _renderPreferences();
    _renderAvatars();
}

// The veil lies outside the layouts, so its geometry is copied from the body by hand and it is
// raised above its siblings. It leaves the title bar uncovered; there the flag itself stops a
// second save.
void EditUserPage::_setLoading(bool loading)
{
    _loading = loading;
    _overlay->setGeometry(_body->geometry());
    _overlay->setVisible(loading);
    _overlay->raise();
}

void EditUserPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

void EditUserPage::_relayout()
{
    // At 900 pixels the columns are stacked; from 901 they stand side by side.
    const bool wide = width() > 900;
    _columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide)
        _side->setFixedWidth(320);
    else
        _side->setMaximumWidth(QWIDGETSIZE_MAX), _side->setMinimumWidth(0);
    // Another member's section appears only if there is a picture to show; the user's own appears
    // even without one.
    _avatarSection->setVisible(wide && (_own || !_avatarSectionUrl.isEmpty()));
    _overlay->setGeometry(_body->geometry());
}

// Changes the draft and the widgets only; nothing is sent until Save. Text typed into the other
// fields stays.
void EditUserPage::_reset()
{
    _draft.resetPreferences();
    _renderPreferences();
}

void EditUserPage::_renderPreferences()
{
    if (!_own)
        return;
    _timeZone->setText(timezones::displayTimezoneLabel(_draft.timeZone.value_or(QString())));
    // A draft without a language shows as "en". The draft itself is not changed by this.
    _language->setCurrentIndex(_language->findData(_draft.language.value_or(QStringLiteral("en"))));
    for (int i = 0; i < _switches.size(); ++i) {
        // Keeps setChecked from emitting signals, so that showing the draft's values does not pass
        // for the user flipping a switch. Switches and kNotificationKeys are paired by index.
        const QSignalBlocker quiet(_switches.at(i));
        _switches.at(i)->setChecked(_draft.notification(QLatin1String(api::organisation::kNotificationKeys[size_t(i)])));
    }
}

void EditUserPage::_showTimezoneSearch()
{
    auto *dialog = new TimeZoneDialog(_draft.timeZone, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Read before the dialog goes: it deletes itself once closed.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        _draft.timeZone = dialog->picked();
        _renderPreferences();
    });
    dialog->open();
}

void EditUserPage::_pickImage()
{
    if (!_own)
        return;
    _tasks->exclusive<Picked>(
        Pick, [this] { return pickAvatar(QPointer<QWidget>(this)); },
        [this](Picked picked) {
            // Both early returns come before _pickedFile is assigned, so a cancelled or oversized
            // pick leaves an earlier choice in place.
            if (picked.tooLarge) {
                MessageBar::show(this, QStringLiteral("Image must be less than 3MB"), MessageBar::Kind::Plain, kMessageMs);
                return;
            }
            if (!picked.path)
                return;
            _pickedFile = picked.path;
            _renderAvatars();
        },
        [this](const std::exception &e) {
            MessageBar::showError(this, QStringLiteral("Error picking image: ") + errorText(e),
                             kMessageMs);
        });
}

bool EditUserPage::_validate()
{
    // Blanks pass: the names are sent as typed.
    const bool first = !_firstName->text().isEmpty();
    const bool last = !_lastName->text().isEmpty();
    // Both messages are updated on each attempt, so one that no longer applies disappears. Focus
    // goes to the first empty field.
    _firstNameError->setVisible(!first);
    _lastNameError->setVisible(!last);
    if (!first)
        _firstName->setFocus(Qt::OtherFocusReason);
    else if (!last)
        _lastName->setFocus(Qt::OtherFocusReason);
    return first && last;
}

// Copies just the text fields. The time zone is not read here because its dialog writes to the
// draft as soon as it is accepted.
void EditUserPage::_collect()
{
    if (_own) {
        _draft.firstName = _firstName->text();
        _draft.lastName = _lastName->text();
        _draft.phone = _phone->text();
        _draft.emailSignature = _emailSignature->toPlainText();
        _draft.smsSignature = _smsSignature->text();
    }
    _draft.posPin = _posPin->text();
}

void EditUserPage::_submitChanges(bool disable)
{
    if (_loading || _tasks->isBusy(Save))
        return;
    const bool own = _isCurrentUser();
    if (disable) {
        // Returns as soon as the box is open; the sending happens later, through
        // _disableConfirmed. Disabling skips the name check.
        confirmThenDisable(QPointer<EditUserPage>(this));
        return;
    }
    if (own && !_validate())
        return;
    _send(false, own);
}

void EditUserPage::_disableConfirmed() { _send(true, _isCurrentUser()); }

void EditUserPage::_send(bool disable, bool own)
{
    // Tested again although _submitChanges did so: a confirmation arrives after a wait, during
    // which a save may have started.
    if (_loading || _tasks->isBusy(Save))
        return;
    _collect();
    UserEdit edit;
    edit.user = _user;
    edit.own = own;
    edit.disable = disable;
    edit.draft = _draft;
    // With "a.png" in the draft and an empty section URL this is true. With "a.png" in both, or
    // with both empty, it is false.
    edit.removeAvatar = own && !_draft.avatarUrl.isEmpty() && _avatarSectionUrl.isEmpty();
    std::optional<api::Write<QString>> write;
    try {
        // A picked file goes along only on the user's own map. The optional lets the write be
        // built inside the try block and sent after it.
        write.emplace(api::organisation::saveUserWrite(std::move(edit), own ? _pickedFile : std::nullopt, prefs::orgId.read()));
    } catch (const std::exception &e) {
        // The picture could not be read: nothing was sent.
        MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e), kMessageMs);
        return;
    }
    // Raised before sending, because the end of the Save task lowers it: in the other order, a
    // send that ended at once would leave the veil up.
    _setLoading(true);
    // A change whose answer never came is read back: saved, not saved, or not known yet (then
    // Save is withheld and "Check again" looks).
    _writes->send<QString>(Save, std::move(*write), _whenSaved(), _whenFailed());
}
