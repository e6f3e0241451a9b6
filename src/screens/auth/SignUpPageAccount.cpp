// The sign-up page's requests: creating the account, signing in with it, and the web sign-in.
#include "screens/auth/SignUpPage.h"
#include "api/ApiError.h"
#include "api/auth/Accounts.h"
#include "api/WriteCatalog.h"
#include "app/Navigator.h"
#include "screens/auth/LoginReply.h"
#include "screens/auth/SignUpForm.h"
#include "screens/auth/WebSignIn.h"
#include "screens/partials/MessageBar.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>

QCoro::Task<void> SignUpPage::_submit()
{
    if (m_requestInFlight)
        co_return;
    m_termsReminder = false;
    if (!m_terms->isChecked()) {
        m_termsReminder = true;
        setLoading(false);
        updateTermsReminder();
        co_return;
    }
    updateTermsReminder();

    // Every field is checked, so each shows its own message.
    const QString checks[] = {
        signup::emailError(m_email->text()),
        signup::phoneError(m_selectedCountry.callingCode, m_phone->text()),
        signup::passwordError(m_passwordField->text()),
        signup::confirmationError(m_password2Field->text(), m_passwordField->text()),
    };
    QLabel *errorLabels[] = {m_emailError, m_phoneError, m_passwordError, m_password2Error};
    bool valid = true;
    for (int i = 0; i < 4; ++i) {
        const QString &key = checks[i];
        errorLabels[i]->setText(key.isEmpty() ? QString() : tr_(key));
        errorLabels[i]->setVisible(!key.isEmpty());
        valid = valid && key.isEmpty();
    }
    if (!valid) {
        setLoading(false);
        setErrorText(tr_(QStringLiteral("login.error.details")));
        co_return;
    }
    m_username = m_email->text();
    m_phoneNumber = signup::composePhone(m_selectedCountry.callingCode, m_phone->text());
    m_password = m_passwordField->text();
    m_password2 = m_password2Field->text();

    // Sent once through the page's writes. Without an answer the account is looked for by signing
    // in with the address and password sent; until that tells, "Sign up" is withheld and the
    // check view offers to look again, for a second copy would be refused as already registered.
    api::Write<api::auth::SignUpReply> write = api::auth::signUpWrite(
        signup::newAccountBody(m_username, m_password, m_password2, m_phoneNumber), m_language, signup::connectTimeout);
    // The wait shows before it goes: a send that ends at once gives the form back itself.
    setLoading(true);
    m_writes->send<api::auth::SignUpReply>(SignUpWrite, std::move(write), signedUp(), signUpFailed());
}

std::function<void(api::auth::SignUpReply)> SignUpPage::signedUp()
{
    QPointer<SignUpPage> self(this);
    return [self](api::auth::SignUpReply answer) {
        if (self)
            QCoro::connect(self->afterSignUp(std::move(answer)), self.data(), [] {});
    };
}

PageTasks::ErrorHandler SignUpPage::signUpFailed()
{
    QPointer<SignUpPage> self(this);
    return [self](const std::exception &e) {
        if (!self)
            return;
        // The host's refusal in its own words; anything else is the connection's.
        const QString words = api::withHostWords(QString(), e);
        self->setErrorText(words.isEmpty() ? self->tr_(QStringLiteral("login.error.connection")) : words);
    };
}

QCoro::Task<void> SignUpPage::afterSignUp(api::auth::SignUpReply answer)
{
    m_requestInFlight = true;
    setLoading(true);
    if (answer.found) {
        // Made, its answer lost: signed in as after an answer, and never the form offered again
        // for an account that exists.
        co_await signInAfterSignUp(true);
        co_return;
    }
    const HttpReply &reply = answer.reply;
    auto fail = [this](const QString &key) {
        m_requestInFlight = false;
        setLoading(false);
        setErrorText(tr_(key));
    };
    const auto body = reply.json();
    if (!body) {
        fail(QStringLiteral("login.error.connection"));
        co_return;
    }
    if (reply.status == 403) {
        const Json &error = json::at(*body, "error");
        if (!error.is_string()) {
            fail(QStringLiteral("login.error.connection"));
            co_return;
        }
        m_requestInFlight = false;
        setLoading(false);
        setErrorText(json::qstr(error.get<std::string>()));
        co_return;
    }
    if (reply.status != 200) {
        fail(QStringLiteral("login.error.invalid"));
        co_return;
    }
    const Json &message = json::at(*body, "message");
    if (!message.is_string()) {
        fail(QStringLiteral("login.error.connection"));
        co_return;
    }
    MessageBar::show(this, json::qstr(message.get<std::string>()), MessageBar::Kind::Plain, signup::messageDurationMs);
    co_await signInAfterSignUp();
}

void SignUpPage::showUnresolvedSignUp()
{
    // A sign-up left unresolved (the page closed meanwhile) is shown as it was left, with the
    // address it was sent for; the look signs in with what was sent.
    const QStringList records = api::PendingWrites::instance().records(api::declared::signUp);
    if (records.isEmpty())
        return;
    const std::optional<api::Pending> pending = api::PendingWrites::instance().pending(api::declared::signUp, records.first());
    if (!pending)
        return;
    m_username = json::str(pending->sent, "email");
    m_password = json::str(pending->sent, "password");
    m_email->setText(m_username);
    m_writes->showIfUnresolved<api::auth::SignUpReply>(
        SignUpWrite, api::auth::signUpWrite(pending->sent, m_language, signup::connectTimeout), signedUp(), signUpFailed());
}

void SignUpPage::renderUnresolved()
{
    // Withheld while a sign-up is unresolved; one kept across a restart without its password is
    // looked for once the password is typed again, by this button.
    const QStringList records = api::PendingWrites::instance().records(api::declared::signUp);
    const std::optional<api::Pending> left =
        records.isEmpty() ? std::nullopt : api::PendingWrites::instance().pending(api::declared::signUp, records.first());
    m_submit->setEnabled(!left || left->secretsGone);
}

QCoro::Task<void> SignUpPage::signInAfterSignUp(bool found)
{
    QPointer<SignUpPage> self(this);
    auto fail = [this, found](const QString &key) {
        m_requestInFlight = false;
        if (found) {
            // The account exists (found after no answer): the user is told so and signs in by
            // hand, never offered the sign-up again, which the host would refuse.
            accountExists();
            return;
        }
        setLoading(false);
        setErrorText(tr_(key));
    };
    std::optional<HttpReply> reply;
    try {
        Json body = api::auth::signInBody(m_username, m_password);
        reply = co_await api::auth::signIn(std::move(body), m_language, signup::connectTimeout);
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    if (!reply) {
        fail(QStringLiteral("login.error.connection"));
        co_return;
    }
    if (reply->status != 200) {
        // The account exists; the user signs in by hand.
        m_requestInFlight = false;
        if (found) {
            accountExists();
            co_return;
        }
        Navigator *nav = Navigator::of(this);
        if (!nav || !nav->replaceNamed(QStringLiteral("/login")))
            setLoading(false);
        co_return;
    }
    const auto body = reply->json();
    if (!body) {
        fail(QStringLiteral("login.error.invalid"));
        co_return;
    }
    if (!signup::writeUserPreferences(*body))
        qDebug() << "Sign-up: the user's preferences could not all be written";
    const auto user = signup::sessionRecord(*body, m_username);
    if (!user) {
        fail(QStringLiteral("login.error.invalid"));
        co_return;
    }
    m_tasks->exclusive<QString>(
        StoreSession, [session = *user, texts = m_translations] { return LoginReply::keepSession(session, texts); },
        [this](const QString &notStored) {
            m_requestInFlight = false;
            Navigator *nav = Navigator::of(this);
            if (!notStored.isEmpty()) {
                // The account is made and the host signed it in: only keeping the session failed. The
                // user mends what is told and signs in (a second sign-up would be refused).
                MessageBar::showError(nav ? static_cast<QWidget *>(nav) : this, notStored);
                if (!nav || !nav->replaceNamed(QStringLiteral("/login"))) {
                    setLoading(false);
                    setErrorText(notStored);
                }
                return;
            }
            if (!nav || !nav->replaceNamed(QStringLiteral("/home")))
                setLoading(false);
        });
}

void SignUpPage::accountExists()
{
    Navigator *nav = Navigator::of(this);
    QWidget *anchor = nav ? static_cast<QWidget *>(nav) : this;
    MessageBar::show(anchor, tr("Your account was created: sign in with it."), MessageBar::Kind::Info);
    if (!nav || !nav->replaceNamed(QStringLiteral("/login")))
        setLoading(false);
}

QCoro::Task<void> SignUpPage::_startSocialSignIn()
{
    co_await startSocialSignIn(this, m_translations);
}
