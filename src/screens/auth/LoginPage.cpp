/*
 * Shows the sign-in form and carries a password sign-in from the typed fields to a stored session
 * and "/home". The page's state lives in plain members such as _isBusy, _message and
 * _useBiometrics; methods change those and call refresh, which copies them to the widgets. Texts
 * that depend on the language alone are set by retranslate instead. build has to run before
 * either, since both use its widgets unchecked. Work that waits runs as a coroutine handed to
 * start, and _submit either ends in fail, which brings the form back, or leaves the page busy
 * while the session is stored.
 */
#include "screens/auth/LoginPage.h"
#include "api/auth/Accounts.h"
#include "app/Navigator.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/Preferences.h"
#include "core/SecretStore.h"
#include "platform/DeviceAuth.h"
#include "platform/UrlLauncher.h"
#include "screens/auth/LoginReply.h"
#include "screens/auth/LoginValidation.h"
#include "screens/auth/MakerProfiles.h"
#include "screens/auth/WebSignIn.h"
#include "screens/partials/FloatingButton.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>
#include "core/SignalWait.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/MessageBar.h"

namespace {
// The width must exceed this: a page 600 wide still gets the narrow layout, one of 601 the wide
// one.
constexpr int kWideLayout = 600;
constexpr int kColumnWidth = 400;

// The fields' and buttons' icons are neutral grey, lighter in the dark theme.
QIcon solidIcon(char32_t codePoint, const QColor &colour = Theme::color(Theme::Role::Neutral))
{
    return Icons::icon(codePoint, Icons::Style::Solid, colour);
}

// The application icon with rounded corners.
QPixmap logoPixmap(int size, int radius)
{
    const QPixmap source(Assets::path(QStringLiteral("images/olmar_app_icon.png")));
    // A missing or unreadable image gives a null pixmap, so the logo's label stays blank but keeps
    // its fixed size.
    if (source.isNull())
        return {};
    QPixmap rounded(size, size);
    // A new pixmap holds undefined pixels. Without this fill the corners outside the clip would
    // show them instead of the card behind.
    rounded.fill(Qt::transparent);
    QPainter p(&rounded);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    p.setClipPath(clip);
    p.drawPixmap(0, 0, source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return rounded;
}

// A field's error, in small print.
QLabel *fieldError(QWidget *parent)
{
    QLabel *label = errorLabel(parent);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    return label;
}

} // namespace

// Turns a failure code into the key of its message; the caller still has to translate it. The
// comparison is exact and case-sensitive: "LockedOut" finds its own text, while "lockedOut" or an
// unknown code falls through to the general one.
QString biometricFailureKey(const QString &code)
{
    if (code == QLatin1String("NotAvailable"))
        return QStringLiteral("login.biometric.notAvailable");
    if (code == QLatin1String("NotEnrolled"))
        return QStringLiteral("login.biometric.notEnrolled");
    if (code == QLatin1String("LockedOut"))
        return QStringLiteral("login.biometric.lockedOut");
    return QStringLiteral("login.biometric.error.not_available");
}

LoginPage::LoginPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginPage"));
    // The tasks object comes first because the checked writes are built on it; the page is its
    // parent.
    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    connect(m_tasks, &PageTasks::busyChanged, this, [this](int kind, bool busy) {
        // The loading view goes when the reset request ends, whatever its outcome, so the handlers
        // of that request need not bring the form back themselves. Other kinds of task are left
        // alone: storing the session, for one, keeps the page busy until its own handler decides.
        if (kind == ResetRequest && !busy) {
            _isBusy = false;
            refresh();
        }
    });
    // A reset without an answer is told in the page's own words too.
    m_writes->setAfterLook([this](api::Told told) {
        if (told == api::Told::Unknown)
            MessageBar::show(this, resetUnansweredText(), MessageBar::Kind::Info);
    });
    build();
    retranslate();
    refresh();
    _showUnresolvedReset();
    // Both start once the page is up, without holding up its construction: the language file
    // first, so that a biometric sign-in at opening already speaks the page's language.
    QTimer::singleShot(0, this, [this] {
        _loadTranslations();
        start(_checkBiometrics());
    });
}

void LoginPage::start(QCoro::Task<void> &&task)
{
    // The page is the context of the empty callback, not the owner of the task: a coroutine goes
    // on after the page is destroyed. One that touches members after a co_await therefore has to
    // check a QPointer first, as _submit does.
    QCoro::connect(std::move(task), this, [] {});
}

QString LoginPage::translate(const QString &key, const Translations::Args &args) const
{
    return _translations.translate(key, args);
}

// ---------------------------------------------------------------------------------------------
// Building and showing

void LoginPage::build()
{
    m_stack = new QStackedLayout(this);

    auto *loadingPage = new QWidget(this);
    auto *loadingLayout = new QVBoxLayout(loadingPage);
    m_loading = new LoadingIndicator(Theme::color(Theme::Role::Brand), 80, loadingPage);
    loadingLayout->addWidget(m_loading, 0, Qt::AlignCenter);
    // The order of the two addWidget calls on the stack matters: the loading view becomes index 0
    // and the form index 1, and refresh selects them by these numbers.
    m_stack->addWidget(loadingPage);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("loginForm"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(m_scroll);
    auto *outer = new QHBoxLayout(content);
    m_column = new QWidget(content);
    m_column->setObjectName(QStringLiteral("loginColumn"));
    outer->addWidget(m_column);
    m_scroll->setWidget(content);
    m_stack->addWidget(m_scroll);

    auto *column = new QVBoxLayout(m_column);
    column->setSpacing(16);

    auto *logo = new QLabel(m_column);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setFixedSize(100, 100);
    logo->setPixmap(logoPixmap(100, 10));
    column->addWidget(logo, 0, Qt::AlignHCenter);

    // The form card.
    auto *card = new QFrame(m_column);
    card->setObjectName(QStringLiteral("formCard"));
    // The outer card has to be the first in the list: resizeEvent gives the shadow to
    // m_cards.first() and to no other card.
    m_cards << card;
    auto *form = new QVBoxLayout(card);

    m_emailLabel = new QLabel(card);
    m_email = new QLineEdit(card);
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    decorateField(m_email, solidIcon(Icons::Envelope));
    m_emailLabel->setBuddy(m_email);
    m_emailErrorLabel = fieldError(card);
    m_emailErrorLabel->setObjectName(QStringLiteral("emailError"));
    // Keeps the member in step with the field. _submit sends _username and _password, while
    // validateForm reads the fields, so both must hold the same text.
    connect(m_email, &QLineEdit::textChanged, this, [this](const QString &text) { _username = text; });
    form->addWidget(m_emailLabel);
    form->addWidget(m_email);
    form->addWidget(m_emailErrorLabel);

    m_passwordLabel = new QLabel(card);
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    decorateField(m_password, solidIcon(Icons::Lock));
    m_passwordLabel->setBuddy(m_password);
    m_eye = new QToolButton(card);
    m_eye->setObjectName(QStringLiteral("togglePassword"));
    m_eye->setAutoRaise(true);
    m_eye->setFocusPolicy(Qt::StrongFocus);
    connect(m_eye, &QToolButton::clicked, this, &LoginPage::_toggle);
    connect(m_password, &QLineEdit::textChanged, this, [this](const QString &text) { _password = text; });
    // Needed besides the default button below: Qt lets a default button answer Enter inside a
    // dialog, and this page is a plain widget.
    connect(m_password, &QLineEdit::returnPressed, this, [this] { start(_submit()); });
    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(m_eye);
    m_passwordErrorLabel = fieldError(card);
    m_passwordErrorLabel->setObjectName(QStringLiteral("passwordError"));
    form->addWidget(m_passwordLabel);
    form->addLayout(passwordRow);
    form->addWidget(m_passwordErrorLabel);

    m_resetLink = new QPushButton(card);
    m_resetLink->setObjectName(QStringLiteral("resetLink"));
    m_resetLink->setFlat(true);
    connect(m_resetLink, &QPushButton::clicked, this, [this] { start(_resetPassword()); });
    form->addWidget(m_resetLink, 0, Qt::AlignRight);

    m_messageLabel = new QLabel(card);
    m_messageLabel->setObjectName(QStringLiteral("message"));
    // The message can be text taken from the host's reply. As plain text, any markup in it is
    // shown literally, where the label's automatic format could render it.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_messageLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    form->addWidget(m_messageLabel);

    m_signIn = new QPushButton(card);
    m_signIn->setObjectName(QStringLiteral("signIn"));
    // Has no effect on the Enter key in a plain widget; the password field's returnPressed
    // connection covers that case.
    m_signIn->setDefault(true);
    m_signIn->setMinimumHeight(40);
    connect(m_signIn, &QPushButton::clicked, this, [this] { start(_submit()); });
    form->addWidget(m_signIn);

    auto *socialCard = new QFrame(card);
    socialCard->setObjectName(QStringLiteral("socialCard"));
    m_cards << socialCard;
    auto *social = new QVBoxLayout(socialCard);
    m_socialTitle = new QLabel(socialCard);
    m_socialTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(Theme::css(Theme::Role::MutedText)));
    social->addWidget(m_socialTitle, 0, Qt::AlignHCenter);
    m_google = new QToolButton(socialCard);
    m_google->setObjectName(QStringLiteral("googleButton"));
    m_google->setIcon(Icons::icon(Icons::Google, Icons::Style::Brands, Theme::color(Theme::Role::Google)));
    m_google->setIconSize(QSize(32, 32));
    m_google->setAutoRaise(true);
    m_google->setFocusPolicy(Qt::StrongFocus);
    connect(m_google, &QToolButton::clicked, this, &LoginPage::_startSocialSignIn);
    social->addWidget(m_google, 0, Qt::AlignHCenter);
    form->addWidget(socialCard);

    // Title, subtitle and switch share one container so that refresh can hide them together on a
    // device without biometrics.
    m_biometricRow = new QWidget(card);
    m_biometricRow->setObjectName(QStringLiteral("biometricRow"));
    auto *switchRow = new QHBoxLayout(m_biometricRow);
    switchRow->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    m_biometricTitle = new QLabel(m_biometricRow);
    m_biometricSubtitle = new QLabel(m_biometricRow);
    m_biometricSubtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(Theme::css(Theme::Role::MutedText)));
    m_biometricSubtitle->setWordWrap(true);
    texts->addWidget(m_biometricTitle);
    texts->addWidget(m_biometricSubtitle);
    switchRow->addLayout(texts, 1);
    m_biometricSwitch = new QCheckBox(m_biometricRow);
    m_biometricSwitch->setObjectName(QStringLiteral("biometricSwitch"));
    m_biometricTitle->setBuddy(m_biometricSwitch);
    // The switch shows the page's state; a change asks first and the state decides afterwards.
    connect(m_biometricSwitch, &QCheckBox::toggled, this, [this](bool on) { start(_toggleBiometrics(on)); });
    switchRow->addWidget(m_biometricSwitch);
    form->addWidget(m_biometricRow);

    m_biometricButton = new QPushButton(card);
    m_biometricButton->setObjectName(QStringLiteral("biometricButton"));
    m_biometricButton->setIcon(solidIcon(Icons::Fingerprint));
    m_biometricButton->setMinimumHeight(48);
    connect(m_biometricButton, &QPushButton::clicked, this, [this] { start(_authenticateWithBiometrics()); });
    form->addWidget(m_biometricButton);

    column->addWidget(card);

    // The way to the sign-up page.
    auto *signUpRow = new QHBoxLayout;
    signUpRow->addStretch();
    m_newUser = new QLabel(m_column);
    m_signUp = new QPushButton(m_column);
    m_signUp->setObjectName(QStringLiteral("signUpLink"));
    m_signUp->setFlat(true);
    connect(m_signUp, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->replaceNamed(QStringLiteral("/signup"));
    });
    signUpRow->addWidget(m_newUser);
    signUpRow->addWidget(m_signUp);
    signUpRow->addStretch();
    column->addLayout(signUpRow);

    // The maker's pages.
    auto *linksRow = new QHBoxLayout;
    // The buttons are kept because their names depend on the language; retranslate hands them over
    // to be named again.
    m_links = makerprofiles::addButtons(linksRow, m_column);
    column->addLayout(linksRow);
    column->addStretch();

    // A child of the page and not of the scrolled column, so it stays in place while the form
    // scrolls. It belongs to no layout, which is why refresh has to keep it above the stack.
    m_languageButton = new QToolButton(this);
    m_languageButton->setObjectName(QStringLiteral("languageButton"));
    m_languageButton->setIcon(solidIcon(Icons::Globe, Theme::color(Theme::Role::OnPrimary)));
    m_languageButton->setIconSize(QSize(28, 28));
    m_languageButton->setFixedSize(56, 56);
    m_languageButton->setFocusPolicy(Qt::StrongFocus);
    // The radius is half of the fixed 56 pixels, which makes the background a circle; change the
    // two together.
    m_languageButton->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border-radius: 28px; }").arg(Theme::css(Theme::Role::Brand)));
    connect(m_languageButton, &QToolButton::clicked, this, &LoginPage::openLanguageSheet);
    MessageBar::keepClear(m_languageButton);
    floatAtFoot(m_languageButton, 16);

    // Each call puts its second widget right after its first, so the pairs form one chain from
    // e-mail to sign-up. To insert a field, split a pair: with A to B, add A to new and new to B,
    // or the order breaks at that point.
    setTabOrder(m_email, m_password);
    setTabOrder(m_password, m_eye);
    setTabOrder(m_eye, m_resetLink);
    setTabOrder(m_resetLink, m_signIn);
    setTabOrder(m_signIn, m_google);
    setTabOrder(m_google, m_biometricSwitch);
    setTabOrder(m_biometricSwitch, m_biometricButton);
    setTabOrder(m_biometricButton, m_signUp);
}

// Sets the texts that depend on the language alone. The eye button's name and the field errors
// also depend on state and are set by refresh, so a change of language needs both methods. It
// first runs in the constructor, before _loadTranslations, and has to run again for loaded texts
// to show.
void LoginPage::retranslate()
{
    auto setLabel = [](QLabel *label, const QString &text) {
        label->setText(text);
        label->setAccessibleName(text);
    };
    setLabel(m_emailLabel, translate(QStringLiteral("login.email.label")));
    m_email->setPlaceholderText(translate(QStringLiteral("login.email.hint")));
    // Accessible names are read back from the widget just written, so the text on screen and the
    // one a screen reader speaks cannot drift apart. The label or tool tip has to be set first.
    m_email->setAccessibleName(m_emailLabel->text());
    setLabel(m_passwordLabel, translate(QStringLiteral("login.password.label")));
    m_password->setPlaceholderText(translate(QStringLiteral("login.password.hint")));
    m_password->setAccessibleName(m_passwordLabel->text());
    m_resetLink->setText(translate(QStringLiteral("login.reset.link")));
    m_resetLink->setAccessibleName(m_resetLink->text());
    m_signIn->setText(translate(QStringLiteral("login.button")));
    m_signIn->setAccessibleName(m_signIn->text());
    setLabel(m_socialTitle, translate(QStringLiteral("login.social.signin_with")));
    m_google->setToolTip(translate(QStringLiteral("login.social.google")));
    m_google->setAccessibleName(m_google->toolTip());
    setLabel(m_biometricTitle, translate(QStringLiteral("login.biometric.enable")));
    setLabel(m_biometricSubtitle, translate(QStringLiteral("login.biometric.subtitle")));
    m_biometricSwitch->setAccessibleName(m_biometricTitle->text());
    m_biometricSwitch->setAccessibleDescription(m_biometricSubtitle->text());
    m_biometricButton->setText(translate(QStringLiteral("login.biometric.button")));
    m_biometricButton->setAccessibleName(m_biometricButton->text());
    setLabel(m_newUser, translate(QStringLiteral("login.newUser")));
    m_signUp->setText(translate(QStringLiteral("login.signup")));
    m_signUp->setAccessibleName(m_signUp->text());
    makerprofiles::name(m_links, _translations);
    m_languageButton->setToolTip(translate(QStringLiteral("login.language.select")));
    m_languageButton->setAccessibleName(m_languageButton->toolTip());
}

// Copies the state members to the widgets and changes no state itself, so it can be called after
// any change and as often as needed.
void LoginPage::refresh()
{
    m_stack->setCurrentIndex(_isBusy ? 0 : 1);
    m_languageButton->setVisible(!_isBusy);
    m_languageButton->raise();  // the stack raises the page it shows; the button floats above it

    m_messageLabel->setText(_message);
    m_messageLabel->setVisible(!_message.isEmpty());
    // The field errors are kept as translation keys and translated here, so they follow a change
    // of language at the next refresh. _message above is different: it is kept as finished text,
    // since it may come from the host, and stays in the language it was written in.
    m_emailErrorLabel->setText(translate(_emailError));
    m_emailErrorLabel->setVisible(!_emailError.isEmpty());
    m_passwordErrorLabel->setText(translate(_passwordError));
    m_passwordErrorLabel->setVisible(!_passwordError.isEmpty());

    m_password->setEchoMode(_obscurePassword ? QLineEdit::Password : QLineEdit::Normal);
    // An open eye while the text is hidden, a struck-through one while it shows.
    m_eye->setIcon(solidIcon(_obscurePassword ? Icons::Eye : Icons::EyeSlash));
    const QString eyeName = translate(_obscurePassword ? QStringLiteral("login.password.show")
                                                       : QStringLiteral("login.password.hide"));
    m_eye->setToolTip(eyeName);
    m_eye->setAccessibleName(eyeName);

    m_biometricRow->setVisible(_canCheckBiometrics);
    {
        // Without the blocker setChecked would emit toggled and start _toggleBiometrics, as if the
        // user had moved the switch. The braces end the silence right after the call.
        const QSignalBlocker quiet(m_biometricSwitch);
        m_biometricSwitch->setChecked(_useBiometrics);
    }
    // Needs both conditions: a device that can check biometrics but has them switched off here
    // shows the row with its switch, yet no button.
    m_biometricButton->setVisible(_canCheckBiometrics && _useBiometrics);
}

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() > kWideLayout;
    if (wide) {
        m_column->setFixedWidth(kColumnWidth);
    } else {
        // setFixedWidth sets the minimum and the maximum, so both have to be released; with one
        // left at 400 the column could not follow a narrow page in both directions.
        m_column->setMinimumWidth(0);
        m_column->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    for (QFrame *card : m_cards) {
        card->setFrameShadow(QFrame::Raised);
        // One shadow, on the outer card: a nested effect would blur what the inner card draws.
        if (wide && card == m_cards.first() && !card->graphicsEffect()) {
            // Made once on entering the wide layout: the test for an existing effect keeps later
            // resizes from building another. The card takes ownership of it.
            auto *shadow = new QGraphicsDropShadowEffect(card);
            shadow->setBlurRadius(12);
            shadow->setOffset(0, 2);
            shadow->setColor(Theme::color(Theme::Role::Shadow));
            card->setGraphicsEffect(shadow);
        } else if (!wide && card->graphicsEffect()) {
            // Setting null deletes the installed effect, so a page that grows wide again gets a
            // new one.
            card->setGraphicsEffect(nullptr);
        }
        card->setFrameShape(wide ? QFrame::StyledPanel : QFrame::NoFrame);
    }
}

void LoginPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first showing alone sets the focus here, so hiding and showing the page again does not
    // by itself move it.
    if (!_focusedOnce) {
        _focusedOnce = true;
        m_email->setFocus(Qt::OtherFocusReason);
    }
}

// The page itself takes the focus when it is put on top (the navigator gives it to the page
// shown): typing then goes to the e-mail field, not to the page, which takes no text.
void LoginPage::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // While the loading view is up the form is hidden and the field is not visible to the page, so
    // the focus stays where it is. The reason is passed on, so the field treats a Tab as a Tab.
    if (m_email->isVisibleTo(this) && m_email->isEnabled())
        m_email->setFocus(event->reason());
}


void LoginPage::_toggle()
{
    _obscurePassword = !_obscurePassword;
    refresh();
}

void LoginPage::_startSocialSignIn()
{
    start(startSocialSignIn(this, _translations));
}

// ---------------------------------------------------------------------------------------------
// Password sign-in

bool LoginPage::validateForm()
{
    // Both fields are checked before the result is formed, so two bad fields show two errors at
    // once. An empty key means no error, and storing it also clears the error of an earlier
    // attempt. The labels change with the caller's next refresh.
    _emailError = LoginValidation::email(m_email->text());
    _passwordError = LoginValidation::password(m_password->text());
    return _emailError.isEmpty() && _passwordError.isEmpty();
}

// The common end of an unsuccessful sign-in: leaves the loading view and shows the message, which
// must already be translated. It touches the widgets, so after a co_await the page has to be known
// to be alive.
void LoginPage::fail(const QString &message)
{
    _isBusy = false;
    _message = message;
    refresh();
}

QCoro::Task<void> LoginPage::_submit()
{
    // The page can be destroyed while the request is out, and the coroutine would still resume.
    // Locals stay valid in its frame; members do not, so this pointer is tested before the first
    // use of one.
    QPointer<LoginPage> self(this);
    _isBusy = true;
    refresh();
    if (!validateForm()) {
        fail(translate(QStringLiteral("login.error.details")));
        co_return;
    }

    // Declared outside the try block so that one test afterwards covers both failures: an
    // exception leaves data empty, just as a body that is not JSON does, and either is told as a
    // connection error.
    HttpReply reply;
    std::optional<Json> data;
    try {
        Json body = LoginReply::signInBody(_username, _password);
        reply = co_await api::auth::signIn(std::move(body), _locale, connectTimeout);
        data = reply.json();
    } catch (const std::exception &e) {
        // The error's text names the network failure only; the request itself is never logged.
        qDebug().noquote() << "Sign-in request failed:" << errorText(e);
    }
    if (!self)
        co_return;
    if (!data) {
        fail(translate(QStringLiteral("login.error.connection")));
        co_return;
    }

    // Reached only with a readable body. A 403 carrying an "error" text shows that text, and one
    // without it shows the general message; other statuses, such as 401 or 500, get the general
    // message whatever the body says.
    if (reply.status == 403) {
        const QString error = LoginReply::replyText(*data, "error");
        fail(error.isEmpty() ? translate(QStringLiteral("login.error.invalid")) : error);
        co_return;
    }
    if (reply.status != 200) {
        fail(translate(QStringLiteral("login.error.invalid")));
        co_return;
    }

    const LoginPreferences preferences = LoginReply::preferences(*data);
    // Starts false when the reply's set is incomplete, and turns false at the first write refused,
    // which also ends the loop. Either way the sign-in stops before a session is read or kept,
    // with the reply's own message if it has one.
    bool written = preferences.complete;
    for (const PreferenceWrite &write : preferences.writes) {
        if (!Preferences::instance().setValue(write.key, write.value)) {
            written = false;
            break;
        }
    }
    if (!written) {
        const QString message = LoginReply::replyText(*data, "message");
        fail(message.isEmpty() ? translate(QStringLiteral("login.error.invalid")) : message);
        co_return;
    }

    // A reply without its token is the host's failure; a token the program could not keep is the
    // program's, told as what it is.
    std::optional<User> session;
    // The record is built before anything is stored, so a reply that yields none ends here with
    // the general message and the session store is not touched.
    try {
        session = LoginReply::sessionRecord(*data, _username);
    } catch (const std::exception &e) {
        qDebug().noquote() << "The sign-in reply holds no session:" << errorText(e);
    }
    if (!session) {
        fail(translate(QStringLiteral("login.error.invalid")));
        co_return;
    }
    // The work gets copies of the session and the translations, so it uses nothing of the page. It
    // returns a text: empty when the session was kept, otherwise the reason, which fail shows as
    // it stands.
    m_tasks->exclusive<QString>(
        StoreSession, [session = *session, texts = _translations] { return LoginReply::keepSession(session, texts); },
        [this](const QString &notStored) {
            if (!notStored.isEmpty()) {
                fail(notStored);
                return;
            }
            Navigator *nav = Navigator::of(this);
            // On success the page stays busy, so the form does not flash up before "/home"
            // replaces it. Without a navigator, or when the route does not open, the form comes
            // back; otherwise the user would be left on the loading view.
            if (!nav || !nav->replaceNamed(QStringLiteral("/home"))) {
                _isBusy = false;
                refresh();
            }
        });
}
