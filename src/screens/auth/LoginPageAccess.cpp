// The sign-in page's biometric sign-in and its password reset dialog.
#include "screens/auth/LoginPage.h"
#include "api/auth/Accounts.h"
#include "api/WriteCatalog.h"
#include "api/Writes.h"
#include "screens/partials/ResendQuestion.h"
#include "core/AppError.h"
#include "core/Http.h"
#include "core/Preferences.h"
#include "core/SecretStore.h"
#include "core/SignalWait.h"
#include "platform/DeviceAuth.h"
#include "screens/auth/LoginReply.h"
#include "screens/auth/LoginValidation.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PlainWidgets.h"

#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The secret entry holding the password biometric sign-in remembers.
const QString kBiometricPasswordEntry = QStringLiteral("password");
} // namespace

// ---------------------------------------------------------------------------------------------
// Biometric sign-in

QCoro::Task<void> LoginPage::_checkBiometrics()
{
    // The page may be destroyed while this coroutine is suspended. The QPointer then turns null,
    // so each resumption that goes on to use members has to test it first; reading a member
    // through a dead page would be undefined behaviour.
    QPointer<LoginPage> self(this);
    Preferences &preferences = Preferences::instance();
    bool failed = false;
    try {
        DeviceAuth &auth = DeviceAuthService::instance();
        const bool biometrics = co_await auth.canCheckBiometrics();
        if (!self)
            co_return;
        const bool supported = co_await auth.isDeviceSupported();
        if (!self)
            co_return;
        // Both answers have to be yes: biometrics true with supported false still gives false. A
        // preference that was never written counts as off, so biometric sign-in has to be chosen
        // before it runs.
        _canCheckBiometrics = biometrics && supported;
        _useBiometrics = preferences.getBool(QStringLiteral("usebiometrics")).value_or(false);
        refresh();
        // A remembered choice leads straight into the device prompt. The refresh above comes first
        // so that the page already shows the switch state while the prompt is open.
        if (_canCheckBiometrics && _useBiometrics)
            co_await _authenticateWithBiometrics();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Biometric check failed:" << errorText(e);
        // The failure is only noted here, because the exception may arrive after the page is gone.
        // The members are changed further down, once self has been tested.
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        _canCheckBiometrics = false;
        refresh();
    }
}

// Asks the device to confirm the user, then fills the form with the remembered login and hands
// over to _submit(), so a biometric sign-in takes the same path as a typed one. A refusal or a
// missing part of the login ends it quietly; only a device failure with a code puts a message on
// the page.
QCoro::Task<void> LoginPage::_authenticateWithBiometrics()
{
    QPointer<LoginPage> self(this);
    bool authenticated = false;
    QString code;
    try {
        authenticated = co_await DeviceAuthService::instance().authenticate(translate(QStringLiteral("login.biometric.reason")));
    } catch (const DeviceAuthError &e) {
        // The code is kept rather than turned into a message at once, since the page may have gone
        // during the prompt and translate() needs it.
        code = e.code();
    } catch (const std::exception &) {
        // Failures the platform reports without a code are not shown.
    }
    if (!self)
        co_return;
    if (!code.isEmpty()) {
        _message = translate(biometricFailureKey(code));
        refresh();
        co_return;
    }
    if (!authenticated)
        co_return;

    // The remembered login is split in two: the user name lies in the preferences, the password in
    // the secret store. Both halves must be present, and a read that throws leaves password empty,
    // which ends the attempt below.
    const auto username = Preferences::instance().getString(QStringLiteral("username"));
    std::optional<QString> password;
    try {
        password = co_await SecretStore::instance().read(kBiometricPasswordEntry);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Could not read the remembered login:" << errorText(e);
    }
    if (!self || !username || !password)
        co_return;
    // _submit() takes no arguments, so the fields have to be filled before it is called.
    m_email->setText(*username);
    m_password->setText(*password);
    co_await _submit();
}

// Switching on needs a successful device prompt before anything is stored; switching off needs
// none. The switch follows _useBiometrics through refresh(), so a refused prompt is undone by
// refreshing without changing that member.
QCoro::Task<void> LoginPage::_toggleBiometrics(bool value)
{
    QPointer<LoginPage> self(this);
    Preferences &preferences = Preferences::instance();
    // Switching on while _canCheckBiometrics is false fails this test and runs the switch-off
    // steps at the end, which clear the stored choice and login.
    if (value && _canCheckBiometrics) {
        bool authenticated = false;
        bool failed = false;
        try {
            authenticated = co_await DeviceAuthService::instance().authenticate(translate(QStringLiteral("login.biometric.setup")));
        } catch (const std::exception &) {
            failed = true;
        }
        if (!self)
            co_return;
        if (failed) {
            _message = translate(QStringLiteral("login.biometric.setupError"));
            refresh();
            co_return;
        }
        if (!authenticated) {
            refresh();  // the switch goes back to off
            co_return;
        }
        _useBiometrics = true;
        refresh();
        // The choice and the user name are written before the wait on the secret store, while the
        // page is known to exist.
        preferences.setBool(QStringLiteral("usebiometrics"), true);
        preferences.setString(QStringLiteral("username"), _username);
        bool stored = true;
        try {
            co_await SecretStore::instance().write(kBiometricPasswordEntry, _password);
        } catch (const std::exception &e) {
            qDebug().noquote() << "Could not remember the password:" << errorText(e);
            stored = false;
        }
        // The store may finish after the page has closed. That is no error, but the message can
        // only be set while the page is there.
        if (self && !stored) {
            _message = translate(QStringLiteral("login.biometric.setupError"));
            refresh();
        }
        // Without this return the switch-on path would run into the steps below and erase the
        // login it has just stored.
        co_return;
    }

    // The page's state is changed before the only wait in this part. Nothing after it touches a
    // member, so self needs no further test.
    _useBiometrics = false;
    refresh();
    preferences.setBool(QStringLiteral("usebiometrics"), false);
    preferences.remove(QStringLiteral("username"));
    try {
        co_await SecretStore::instance().remove(kBiometricPasswordEntry);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Could not forget the remembered password:" << errorText(e);
    }
}

// ---------------------------------------------------------------------------------------------
// Password reset

QDialog *LoginPage::makeResetDialog()
{
    // The dialog is a child of the page and is only built here. _resetPassword() opens it, reads
    // the address and deletes it, since no delete-on-close attribute is set.
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("resetDialog"));
    dialog->setWindowTitle(translate(QStringLiteral("login.reset.title")));
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(translate(QStringLiteral("login.reset.title")), dialog);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    auto *text = new QLabel(translate(QStringLiteral("login.reset.message")), dialog);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto *label = new QLabel(translate(QStringLiteral("login.email.label")), dialog);
    auto *address = new QLineEdit(dialog);
    // _resetPassword() finds the field by this name and uses the result without a null test, so
    // the two strings must stay equal.
    address->setObjectName(QStringLiteral("resetEmail"));
    address->setPlaceholderText(translate(QStringLiteral("login.email.hint")));
    address->setAccessibleName(label->text());
    address->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    label->setBuddy(address);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(label);
    layout->addWidget(address);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new QPushButton(translate(QStringLiteral("login.reset.cancel")), dialog);
    cancel->setObjectName(QStringLiteral("resetCancel"));
    cancel->setFlat(true);
    cancel->setAccessibleName(cancel->text());
    // Push buttons in a QDialog are auto-default unless told otherwise. Turning that off here
    // leaves the submit button as the one Enter presses.
    cancel->setAutoDefault(false);
    auto *submit = new QPushButton(translate(QStringLiteral("login.reset.submit")), dialog);
    submit->setObjectName(QStringLiteral("resetSubmit"));
    submit->setAccessibleName(submit->text());
    submit->setDefault(true);
    // The dialog is the context object, so the connection ends with it. Closing the dialog by
    // another route, such as Escape, skips this lambda; _resetPassword() clears the busy state for
    // those cases.
    connect(cancel, &QPushButton::clicked, dialog, [this, dialog] {
        _isBusy = false;
        refresh();
        dialog->reject();
    });
    connect(submit, &QPushButton::clicked, dialog, &QDialog::accept);
    actions->addWidget(cancel);
    actions->addWidget(submit);
    layout->addLayout(actions);
    return dialog;
}

QString LoginPage::resetUnansweredText()
{
    return tr("The server did not answer: the reset e-mail may have been sent. Send it again only if it did not arrive.");
}

QCoro::Task<void> LoginPage::_resetPassword()
{
    QPointer<LoginPage> self(this);
    // The page counts as busy from the moment the dialog opens, so each early exit below that
    // still has a page must clear the flag and refresh.
    _isBusy = true;
    refresh();

    QPointer<QDialog> dialog = makeResetDialog();
    dialog->open();
    // open() returns at once and the coroutine waits for the dialog to finish. A wait that ends
    // without a result counts as Rejected.
    const int result = (co_await signalOrGone(dialog.data(), &QDialog::finished)).value_or(QDialog::Rejected);
    if (!self)
        co_return;
    QString address;
    // If the dialog has been destroyed the address stays empty, and the test below ends the reset.
    if (dialog) {
        address = dialog->findChild<QLineEdit *>(QStringLiteral("resetEmail"))->text();
        dialog->deleteLater();
    }
    if (result != QDialog::Accepted || address.isEmpty()) {
        _isBusy = false;
        refresh();
        co_return;
    }

    // A reset sends an e-mail: one to this address whose answer never came may have gone, and
    // only the user can say to send it again.
    const api::Write<HttpReply> write = api::auth::passwordResetWrite(LoginReply::resetBody(address), _locale, connectTimeout);
    bool again = false;
    // The record ties the question to this particular write, so an unanswered reset for one
    // address is looked up by its own record.
    if (api::PendingWrites::instance().isUnresolved(write.decl(), write.record())) {
        again = co_await askResend(this, tr("A password reset e-mail to %1 may have been sent already, though the server did not "
                                            "answer. Send it again only if it did not arrive.").arg(address));
        if (!self)
            co_return;
        if (!again) {
            _isBusy = false;
            refresh();
            co_return;
        }
    }
    // Through the page's writes: answered, the host's words are shown; without an answer the check
    // offers "Send again" and "It was not done" (no read shows a reset), here and whenever the page
    // opens again.
    const bool started = again ? m_writes->sendAgain<HttpReply>(ResetRequest, write, _resetAnswered(), _resetFailed())
                               : m_writes->send<HttpReply>(ResetRequest, write, _resetAnswered(), _resetFailed());
    // The two handlers passed above clear the busy state when they run. A write that was not
    // started is cleared here instead.
    if (!started) {
        _isBusy = false;
        refresh();
    }
}

std::function<void(HttpReply)> LoginPage::_resetAnswered()
{
    return [this](HttpReply reply) {
        QString message;
        try {
            const auto data = reply.json();
            if (!data)
                throw AppError(QStringLiteral("The reply is not JSON"));
            // The host's own words win whatever the status. Without them the status decides: 200
            // with an empty message shows the success text, 500 with an empty message the error
            // text. A body that is not JSON ends in the catch below, even with status 200.
            message = LoginReply::replyText(*data, "message");
            if (message.isEmpty())
                message = translate(reply.status == 200 ? QStringLiteral("login.reset.success") : QStringLiteral("login.reset.error"));
        } catch (const std::exception &e) {
            message = errorText(e);
        }
        _message = message;
        _isBusy = false;
        refresh();
    };
}

PageTasks::ErrorHandler LoginPage::_resetFailed()
{
    return [this](const std::exception &e) {
        _message = errorText(e);
        _isBusy = false;
        refresh();
    };
}

void LoginPage::_showUnresolvedReset()
{
    // Only the first record that still has a pending write is shown. With three records, the first
    // already settled, the second is shown and the third is left for a later call.
    for (const QString &record : api::PendingWrites::instance().records(api::declared::resetPassword)) {
        const std::optional<api::Pending> pending = api::PendingWrites::instance().pending(api::declared::resetPassword, record);
        if (!pending)
            continue;
        // The write is rebuilt from the body that was sent, so it concerns the same address, while
        // the locale is the page's present one.
        m_writes->showIfUnresolved<HttpReply>(ResetRequest, api::auth::passwordResetWrite(pending->sent, _locale, connectTimeout),
                                              _resetAnswered(), _resetFailed());
        return;
    }
}
