#pragma once
// Creating an account: e-mail, telephone number with its country calling code, a password
// typed twice and the terms; on success the new account is signed in and "/home" opens.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>
#include <qcoro/qcorotask.h>
#include "core/CountryCodes.h"
#include "core/Http.h"
#include "core/Translations.h"
#include "api/auth/Accounts.h"
#include "screens/partials/PageTasks.h"

class QBoxLayout;
class QScrollArea;
class CheckedWrites;

class SignUpPage : public QWidget {
    Q_OBJECT
public:
    explicit SignUpPage(QWidget *parent = nullptr);

    // The language sent as the "language" header: "en_US" until a language file has loaded.
    QString pageLanguage() const { return m_language; }
    QString errorText() const { return m_errorText; }
    bool isLoading() const { return m_loading; }
    bool termsReminderShown() const { return m_termsReminder && !m_terms->isChecked(); }
    Country selectedCountry() const { return m_selectedCountry; }
    void setSelectedCountry(const Country &country);
    // The message under a field ("email", "phone", "password", "password2"), empty when none.
    QString fieldError(const QString &field) const;

    // Writes the preference "language" and shows the page in that language.
    void _setLocale(const QString &code);
    QCoro::Task<void> _submit();
    QCoro::Task<void> _startSocialSignIn();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _loadTranslations();
    bool applyLanguage(const QString &code);
    void _validatePasswords();
    void _toggle();
    void updateEyes();
    void retranslate();
    void setLoading(bool loading);
    void setErrorText(const QString &text);
    void updateTermsReminder();
    void updateLayoutForWidth();
    void showLanguageSheet();
    void chooseCountry();
    void openLink(const QUrl &url);
    QString tr_(const QString &key) const { return m_translations.translate(key); }

    // Signs in with the account just made; `found`: made, its answer lost (found by the look).
    QCoro::Task<void> signInAfterSignUp(bool found = false);
    // Found made but not signed in: says the account exists and opens the sign-in.
    void accountExists();
    // What follows the sign-up's outcome, for one sent now or one left unresolved and shown again.
    std::function<void(api::auth::SignUpReply)> signedUp();
    PageTasks::ErrorHandler signUpFailed();
    QCoro::Task<void> afterSignUp(api::auth::SignUpReply answer);
    void showUnresolvedSignUp();
    // "Sign up" is withheld while a sign-up is unresolved.
    void renderUnresolved();

    enum Task { SignUpWrite, StoreSession };

    // Page state
    bool m_termsReminder = false;
    bool m_loading = false;
    bool m_requestInFlight = false;
    QString m_errorText;
    bool m_obscure = true;
    Translations m_translations;
    QString m_language = QStringLiteral("en_US");
    Country m_selectedCountry = CountryCodes::defaultCountry();
    QString m_username, m_phoneNumber, m_password, m_password2;

    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;

    // Controls
    QStackedWidget *m_stack;
    QScrollArea *m_scroll;
    QWidget *m_column;
    QBoxLayout *m_columnMargins;
    QFrame *m_card;
    QLabel *m_logo;
    QLabel *m_emailLabel, *m_phoneLabel, *m_passwordLabel, *m_password2Label;
    QLineEdit *m_email, *m_phone, *m_passwordField, *m_password2Field;
    QLabel *m_emailError, *m_phoneError, *m_passwordError, *m_password2Error;
    QToolButton *m_prefix;
    QToolButton *m_eye, *m_eye2;
    QCheckBox *m_terms;
    QLabel *m_termsAccept, *m_termsAnd;
    QPushButton *m_termsLink, *m_privacyLink;
    QLabel *m_termsReminderLabel;
    QLabel *m_errorLabel;
    QPushButton *m_submit;
    QLabel *m_socialHeading;
    QToolButton *m_google;
    QLabel *m_oldUser;
    QPushButton *m_toLogin;
    QList<QToolButton *> m_profiles;
    QToolButton *m_languageButton;
};
