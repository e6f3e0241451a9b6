#pragma once
// The sign-in page ("/login"): e-mail and password against the API host, biometric sign-in with
// the remembered login, the web sign-in, the password reset, the language picker and the way to
// the sign-up page. A successful sign-in stores the session and replaces the page with "/home".
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <qcoro/qcorotask.h>
#include "core/Http.h"
#include "core/Translations.h"
#include "screens/partials/PageTasks.h"

class CheckedWrites;
class QCheckBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class LoadingIndicator;

// The message key for a device authentication failure code.
QString biometricFailureKey(const QString &code);

class LoginPage : public QWidget {
    Q_OBJECT
public:
    // What the page tells of a reset whose answer never came.
    static QString resetUnansweredText();
    // The sign-in and the password reset wait this long for the connection.
    static constexpr std::chrono::milliseconds connectTimeout{45000};

    explicit LoginPage(QWidget *parent = nullptr);

    QString translate(const QString &key, const Translations::Args &args = {}) const;

    // State as the page shows it.
    bool isBusy() const { return _isBusy; }
    QString message() const { return _message; }
    bool canCheckBiometrics() const { return _canCheckBiometrics; }
    bool useBiometrics() const { return _useBiometrics; }
    // "en_US" until the language file has loaded, then the language code alone.
    QString localeName() const { return _locale; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void _loadTranslations();
    void _setLocale(const QString &code);
    void _toggle();
    QCoro::Task<void> _submit();
    void _startSocialSignIn();
    QCoro::Task<void> _checkBiometrics();
    QCoro::Task<void> _authenticateWithBiometrics();
    QCoro::Task<void> _toggleBiometrics(bool value);
    QCoro::Task<void> _resetPassword();
    // A reset answered: what the host said of it, on the page.
    std::function<void(HttpReply)> _resetAnswered();
    PageTasks::ErrorHandler _resetFailed();
    // A reset whose answer never came, left by an earlier page (or run of the program): shown with
    // "Send again" and "It was not done", as it was left.
    void _showUnresolvedReset();

    // Runs an operation without waiting for it; it ends on its own.
    void start(QCoro::Task<void> &&task);
    bool validateForm();
    void fail(const QString &message);
    void openLanguageSheet();
    QDialog *makeResetDialog();

    void build();
    void retranslate();
    void refresh();

    enum Request { ResetRequest, StoreSession };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;

    QString _username;
    QString _password;
    bool _isBusy = false;
    QString _message;
    bool _obscurePassword = true;
    bool _canCheckBiometrics = false;
    bool _useBiometrics = false;
    Translations _translations;
    QString _locale = QStringLiteral("en_US");
    QString _emailError;     // translation keys of the fields' own errors
    QString _passwordError;
    bool _focusedOnce = false;

    QStackedLayout *m_stack = nullptr;
    LoadingIndicator *m_loading = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QList<QFrame *> m_cards;
    QLabel *m_emailLabel = nullptr;
    QLineEdit *m_email = nullptr;
    QLabel *m_emailErrorLabel = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_password = nullptr;
    QToolButton *m_eye = nullptr;
    QLabel *m_passwordErrorLabel = nullptr;
    QPushButton *m_resetLink = nullptr;
    QLabel *m_messageLabel = nullptr;
    QPushButton *m_signIn = nullptr;
    QLabel *m_socialTitle = nullptr;
    QToolButton *m_google = nullptr;
    QWidget *m_biometricRow = nullptr;
    QLabel *m_biometricTitle = nullptr;
    QLabel *m_biometricSubtitle = nullptr;
    QCheckBox *m_biometricSwitch = nullptr;
    QPushButton *m_biometricButton = nullptr;
    QLabel *m_newUser = nullptr;
    QPushButton *m_signUp = nullptr;
    QList<QToolButton *> m_links;
    QToolButton *m_languageButton = nullptr;
};
