/*
 * Builds the sign-up page and keeps it in step with the language, the window width and what is
 * typed. The constructor creates the controls and wires their signals, then fills in country,
 * texts and layout before it loads the current language. Visible texts come from m_translations,
 * so a language change swaps that object and runs retranslate again. A stack shows either the form
 * or a loading view, while the language button floats above both. One flag, m_obscure, governs
 * both password fields.
 */
#include "screens/auth/SignUpPage.h"
#include "app/Navigator.h"
#include "core/AppConfig.h"
#include "core/MakerLinks.h"
#include "core/Preferences.h"
#include "platform/UrlLauncher.h"
#include "screens/auth/MakerProfiles.h"
#include "screens/auth/SignUpForm.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/CountryPicker.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/WriteCheckView.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// One entry of the language menu: the key is translated for display, while the code travels with
// the menu action and ends up in _setLocale.
struct SignUpLanguage {
    const char *flag;
    const char *key;
    const char *code;
};
const SignUpLanguage kSignUpLanguages[] = {
    {"🇺🇸", "login.language.english", "en"}, {"🇫🇷", "login.language.french", "fr"},
    {"🇸🇦", "login.language.arabic", "ar"},  {"🇨🇳", "login.language.chinese", "zh"},
    {"🇮🇳", "login.language.hindi", "hi"},
};

const QStringList kFavouriteCountries = {QStringLiteral("ZA"), QStringLiteral("US")};

// A pointSize of 0 keeps the font that errorLabel gave the label.
QLabel *redLabel(QWidget *parent, int pointSize = 0)
{
    QLabel *label = errorLabel(parent);
    if (pointSize > 0) {
        QFont f = label->font();
        f.setPointSize(pointSize);
        label->setFont(f);
    }
    return label;
}

// Uses the palette's placeholder colour, the one Qt gives a line edit's hint text, so icon and
// hint match.
QLabel *glyph(char32_t codePoint, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(codePoint, Icons::Style::Solid, 18, parent->palette().color(QPalette::PlaceholderText)));
    label->setAccessibleName(QString());  // decoration only
    return label;
}

// A real button dressed as a link, so it keeps a button's keyboard focus and clicked signal.
QPushButton *linkButton(QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-decoration: underline; border: none; padding: 0; }")
                         .arg(Theme::css(Theme::Role::Link)));
    return b;
}

// Gives a 100 by 100 picture with corners of radius 10, or a null pixmap when the image can't be
// loaded.
QPixmap roundedLogo()
{
    const QString path = Assets::path(QStringLiteral("images/olmar_app_icon.png"));
    QPixmap source(path);
    if (source.isNull())
        return {};
    // Expanding fills the square whatever the image's shape: a 300 by 150 source becomes 200 by
    // 100. It is drawn from the top left, so its right 100 pixels fall outside the canvas.
    source = source.scaled(100, 100, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap rounded(100, 100);
    rounded.fill(Qt::transparent);
    QPainter p(&rounded);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(0, 0, 100, 100, 10, 10);
    // The clip must be set before the picture is drawn, as it affects only later painting; the
    // corners outside it stay transparent.
    p.setClipPath(clip);
    p.drawPixmap(0, 0, source);
    return rounded;
}
} // namespace

// m_tasks is declared before m_writes in the class, so it is already built when CheckedWrites
// receives it.
SignUpPage::SignUpPage(QWidget *parent) : QWidget(parent), m_tasks(new PageTasks(this)), m_writes(new CheckedWrites(m_tasks))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    // The form, scrollable and centred.
    m_scroll = new QScrollArea(m_stack);
    // Lets the content follow the width of the viewport, which the narrow layout needs in order to
    // fill it.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *scrollContent = new QWidget(m_scroll);
    m_columnMargins = new QHBoxLayout(scrollContent);
    m_column = new QWidget(scrollContent);
    // Stretch, column, stretch take the positions 0, 1 and 2 in this layout; updateLayoutForWidth
    // addresses them by those numbers.
    m_columnMargins->addStretch(1);
    m_columnMargins->addWidget(m_column, 0);
    m_columnMargins->addStretch(1);
    m_scroll->setWidget(scrollContent);
    // Added first, so the form is index 0 of the stack and the loading view index 1. setLoading
    // relies on this order.
    m_stack->addWidget(m_scroll);

    auto *loadingPage = new QWidget(m_stack);
    auto *loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addWidget(new LoadingIndicator(Theme::color(Theme::Role::Brand), 80, loadingPage), 0, Qt::AlignCenter);
    m_stack->addWidget(loadingPage);

    auto *column = new QVBoxLayout(m_column);

    // 1. Logo
    m_logo = new QLabel(m_column);
    // The fixed size holds the logo's place even when no picture could be loaded.
    m_logo->setFixedSize(100, 100);
    m_logo->setAlignment(Qt::AlignCenter);
    const QPixmap logo = roundedLogo();
    if (!logo.isNull())
        m_logo->setPixmap(logo);
    m_logo->setAccessibleName(QStringLiteral("Tarvel Accounting"));
    column->addWidget(m_logo, 0, Qt::AlignHCenter);

    // 2. The form on its card
    m_card = new QFrame(m_column);
    auto *form = new QVBoxLayout(m_card);
    column->addWidget(m_card);

    // Creates label, field and error label and stores them in the members passed by reference. The
    // field doesn't exist before this call, so each caller puts leading widgets into the row
    // first, then calls this, then adds the field and anything that follows it.
    auto addField = [&](QLabel *&label, QLineEdit *&field, QLabel *&error, QHBoxLayout *row) {
        label = new QLabel(m_card);
        field = new QLineEdit(m_card);
        label->setBuddy(field);
        error = redLabel(m_card);
        form->addWidget(label);
        form->addLayout(row);
        form->addWidget(error);
    };

    auto *emailRow = new QHBoxLayout;
    emailRow->addWidget(glyph(Icons::Envelope, m_card));
    addField(m_emailLabel, m_email, m_emailError, emailRow);
    emailRow->addWidget(m_email, 1);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    auto *phoneRow = new QHBoxLayout;
    m_prefix = new QToolButton(m_card);
    QFont prefixFont = m_prefix->font();
    prefixFont.setPointSize(16);
    m_prefix->setFont(prefixFont);
    m_prefix->setFocusPolicy(Qt::StrongFocus);
    connect(m_prefix, &QToolButton::clicked, this, &SignUpPage::chooseCountry);
    phoneRow->addWidget(m_prefix);
    addField(m_phoneLabel, m_phone, m_phoneError, phoneRow);
    phoneRow->addWidget(m_phone, 1);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(glyph(Icons::Lock, m_card));
    addField(m_passwordLabel, m_passwordField, m_passwordError, passwordRow);
    passwordRow->addWidget(m_passwordField, 1);
    m_eye = new QToolButton(m_card);
    m_eye->setFocusPolicy(Qt::StrongFocus);
    passwordRow->addWidget(m_eye);

    auto *password2Row = new QHBoxLayout;
    password2Row->addWidget(glyph(Icons::Lock, m_card));
    addField(m_password2Label, m_password2Field, m_password2Error, password2Row);
    password2Row->addWidget(m_password2Field, 1);
    m_eye2 = new QToolButton(m_card);
    m_eye2->setFocusPolicy(Qt::StrongFocus);
    password2Row->addWidget(m_eye2);
    // Both eyes run the same slot, so the two passwords are shown or hidden together.
    connect(m_eye, &QToolButton::clicked, this, &SignUpPage::_toggle);
    connect(m_eye2, &QToolButton::clicked, this, &SignUpPage::_toggle);

    auto *termsRow = new QHBoxLayout;
    m_terms = new QCheckBox(m_card);
    m_termsAccept = new QLabel(m_card);
    m_termsAccept->setBuddy(m_terms);
    m_termsLink = linkButton(m_card);
    m_termsLink->setObjectName(QStringLiteral("termsLink"));
    m_termsAnd = new QLabel(m_card);
    m_privacyLink = linkButton(m_card);
    m_privacyLink->setObjectName(QStringLiteral("privacyLink"));
    termsRow->addWidget(m_terms);
    termsRow->addWidget(m_termsAccept);
    termsRow->addWidget(m_termsLink);
    termsRow->addWidget(m_termsAnd);
    termsRow->addWidget(m_privacyLink);
    termsRow->addStretch(1);
    form->addLayout(termsRow);
    // Ticking the box hides a reminder that is showing; clearing it brings the reminder back while
    // m_termsReminder is set.
    connect(m_terms, &QCheckBox::toggled, this, &SignUpPage::updateTermsReminder);
    connect(m_termsLink, &QPushButton::clicked, this, [this] { openLink(MakerLinks::terms()); });
    connect(m_privacyLink, &QPushButton::clicked, this, [this] { openLink(MakerLinks::privacy()); });

    m_termsReminderLabel = redLabel(m_card, 12);
    form->addWidget(m_termsReminderLabel);
    m_errorLabel = redLabel(m_card);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    form->addWidget(m_errorLabel);
    // A sign-up whose answer never came, until signing in with it tells.
    auto *check = new WriteCheckView(m_card);
    check->setObjectName(QStringLiteral("signUpCheck"));
    m_writes->setView(check);
    form->addWidget(check);

    m_submit = new QPushButton(m_card);
    m_submit->setDefault(true);
    // The lambda drops the task that _submit returns. A QCoro task starts running at the call and
    // carries on without its handle.
    connect(m_submit, &QPushButton::clicked, this, [this] { _submit(); });
    // Enter goes through the button's click(), which does nothing while the button is disabled, so
    // the keyboard can't bypass a withheld sign-up.
    connect(m_email, &QLineEdit::returnPressed, m_submit, &QPushButton::click);
    connect(m_password2Field, &QLineEdit::returnPressed, m_submit, &QPushButton::click);
    form->addWidget(m_submit);

    auto *socialCard = new QFrame(m_card);
    socialCard->setFrameShape(QFrame::StyledPanel);
    auto *socialLayout = new QVBoxLayout(socialCard);
    m_socialHeading = new QLabel(socialCard);
    m_socialHeading->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    QFont small = m_socialHeading->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_socialHeading->setFont(small);
    socialLayout->addWidget(m_socialHeading, 0, Qt::AlignHCenter);
    m_google = new QToolButton(socialCard);
    m_google->setIcon(Icons::icon(Icons::Google, Icons::Style::Brands, Theme::color(Theme::Role::Google)));
    m_google->setIconSize(QSize(24, 24));
    m_google->setFocusPolicy(Qt::StrongFocus);
    connect(m_google, &QToolButton::clicked, this, [this] { _startSocialSignIn(); });
    socialLayout->addWidget(m_google, 0, Qt::AlignHCenter);
    form->addWidget(socialCard);

    // 3. Back to sign-in
    auto *loginRow = new QHBoxLayout;
    m_oldUser = new QLabel(m_column);
    m_toLogin = new QPushButton(m_column);
    m_toLogin->setFlat(true);
    connect(m_toLogin, &QPushButton::clicked, this, [this] {
        // Without a Navigator around the page the click does nothing.
        if (Navigator *nav = Navigator::of(this))
            nav->replaceNamed(QStringLiteral("/login"));
    });
    loginRow->addStretch(1);
    loginRow->addWidget(m_oldUser);
    loginRow->addWidget(m_toLogin);
    loginRow->addStretch(1);
    column->addLayout(loginRow);

    // 4. The maker's pages
    auto *profileRow = new QHBoxLayout;
    // Kept so that retranslate can name the buttons again in another language.
    m_profiles = makerprofiles::addButtons(profileRow, m_column);
    column->addLayout(profileRow);
    column->addStretch(1);

    // The floating language button stays usable while a request runs.
    m_languageButton = new QToolButton(this);
    m_languageButton->setIcon(Icons::icon(Icons::Globe));
    m_languageButton->setIconSize(QSize(24, 24));
    m_languageButton->setFixedSize(48, 48);
    m_languageButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_languageButton, &QToolButton::clicked, this, &SignUpPage::showLanguageSheet);
    MessageBar::keepClear(m_languageButton);

    // Both fields are watched, since editing either one can make or break the match.
    connect(m_passwordField, &QLineEdit::textChanged, this, &SignUpPage::_validatePasswords);
    connect(m_password2Field, &QLineEdit::textChanged, this, &SignUpPage::_validatePasswords);

    // The tab chain links each entry to the one after it; a control that should join the chain
    // needs only its place in this list.
    const QList<QWidget *> order = {m_email, m_prefix, m_phone, m_passwordField, m_eye, m_password2Field, m_eye2,
                                    m_terms, m_termsLink, m_privacyLink, m_submit, m_google, m_toLogin};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Stable names for tests and UI automation; the accessible names follow the language.
    m_email->setObjectName(QStringLiteral("email"));
    m_phone->setObjectName(QStringLiteral("phone"));
    m_passwordField->setObjectName(QStringLiteral("password"));
    m_password2Field->setObjectName(QStringLiteral("password2"));
    m_terms->setObjectName(QStringLiteral("terms"));
    m_submit->setObjectName(QStringLiteral("signup"));
    m_google->setObjectName(QStringLiteral("google"));

    // Stores the same country again for the sake of the side effect: the prefix button gets its
    // "+" and calling code.
    setSelectedCountry(m_selectedCountry);
    // Must run even though no language is loaded yet: through updateEyes it also puts the password
    // fields into hidden mode. Were it left to a successful load, a failing language file would
    // leave typed passwords readable.
    retranslate();
    updateLayoutForWidth();
    _loadTranslations();
    m_email->setFocus();

    // The form comes back once the sign-up is answered, decided or left unresolved; an answer
    // that goes on to sign in shows the wait again.
    connect(m_tasks, &PageTasks::busyChanged, this, [this](int, bool busy) {
        if (!busy)
            setLoading(false);
    });
    // Connected before showUnresolvedSignUp so that a change it causes is not missed; the direct
    // call to renderUnresolved then sets the starting state.
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, &SignUpPage::renderUnresolved);
    showUnresolvedSignUp();
    renderUnresolved();
}

// Keeps the language button 16 pixels from the right and bottom edges. On a page of 400 by 800 the
// 48 pixel button lands at 336, 736. Raising it keeps it above the stack.
void SignUpPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayoutForWidth();
    m_languageButton->move(width() - m_languageButton->width() - 16, height() - m_languageButton->height() - 16);
    m_languageButton->raise();
}

// Switches between a fixed column on a framed card and a frameless form that fills the width. The
// limit is exclusive: 600 pixels is still narrow, 601 is wide.
void SignUpPage::updateLayoutForWidth()
{
    const bool wide = width() > 600;
    if (wide) {
        m_column->setFixedWidth(400);
        m_columnMargins->setContentsMargins(40, 0, 40, 0);
        m_card->setFrameShape(QFrame::StyledPanel);
        m_card->setFrameShadow(QFrame::Raised);
    } else {
        // setFixedWidth sets both minimum and maximum, so both must be released here, or the
        // column would stay 400 wide after the window shrinks.
        m_column->setMinimumWidth(0);
        m_column->setMaximumWidth(QWIDGETSIZE_MAX);
        m_columnMargins->setContentsMargins(20, 0, 20, 0);
        m_card->setFrameShape(QFrame::NoFrame);
    }
    // When wide, the outer stretches share the spare room and centre the column. When narrow, the
    // column takes it all: a 360 pixel page less two margins of 20 leaves 320, before any scroll
    // bar.
    m_columnMargins->setStretch(0, wide ? 1 : 0);
    m_columnMargins->setStretch(1, wide ? 0 : 1);
    m_columnMargins->setStretch(2, wide ? 1 : 0);
}

void SignUpPage::_loadTranslations()
{
    applyLanguage(Translations::currentLanguage());
}

bool SignUpPage::applyLanguage(const QString &code)
{
    // Loaded aside: a file that fails to load leaves the page's texts and language as they were.
    Translations loaded;
    if (!loaded.load(code))
        return false;
    // Replaced before retranslate runs, because tr_ looks up each text in m_translations.
    m_translations = loaded;
    m_language = code;
    retranslate();
    return true;
}

// The two steps are independent: the page changes language even if the preference can't be
// written, and the preference keeps the chosen code even if its language file doesn't load.
void SignUpPage::_setLocale(const QString &code)
{
    Preferences::instance().setString(QStringLiteral("language"), code);
    applyLanguage(code);
}

// Can be run any number of times, but only once the constructor has created all the controls,
// since it writes to them without checking.
void SignUpPage::retranslate()
{
    // The field takes its accessible name from the label beside it, because the placeholder is
    // only a hint and disappears once text is typed.
    auto label = [this](QLabel *l, QLineEdit *field, const char *labelKey, const char *hintKey) {
        l->setText(tr_(QLatin1String(labelKey)));
        field->setPlaceholderText(tr_(QLatin1String(hintKey)));
        field->setAccessibleName(l->text());
    };
    label(m_emailLabel, m_email, "login.email.label", "login.email.hint");
    label(m_phoneLabel, m_phone, "login.phone.label", "login.phone.hint");
    label(m_passwordLabel, m_passwordField, "login.password.label", "login.password.hint");
    label(m_password2Label, m_password2Field, "login.password2.label", "login.password2.hint");
    m_prefix->setAccessibleName(tr_(QStringLiteral("signup.country.button")));
    m_prefix->setToolTip(m_prefix->accessibleName());
    // The eyes' names depend on the language as well as on m_obscure, so they are refreshed here
    // too.
    updateEyes();
    m_termsAccept->setText(tr_(QStringLiteral("login.terms.accept")));
    m_termsLink->setText(tr_(QStringLiteral("login.terms.link")));
    m_termsLink->setAccessibleName(m_termsLink->text());
    // The spaces set the word apart from the links on either side. They are trimmed off again for
    // the box's accessible name, where join adds its own.
    m_termsAnd->setText(u' ' + tr_(QStringLiteral("login.terms.and")) + u' ');
    m_privacyLink->setText(tr_(QStringLiteral("login.terms.privacy")));
    m_privacyLink->setAccessibleName(m_privacyLink->text());
    // The box is read with its whole sentence, not only the words before the first link.
    m_terms->setAccessibleName(QStringList{m_termsAccept->text(), m_termsLink->text(), m_termsAnd->text().trimmed(),
                                           m_privacyLink->text()}.join(u' '));
    m_termsReminderLabel->setText(tr_(QStringLiteral("login.terms.required")));
    m_submit->setText(tr_(QStringLiteral("login.signup")));
    m_submit->setAccessibleName(m_submit->text());
    m_socialHeading->setText(tr_(QStringLiteral("login.social.signup_with")));
    m_google->setToolTip(tr_(QStringLiteral("login.social.google")));
    m_google->setAccessibleName(m_google->toolTip());
    m_oldUser->setText(tr_(QStringLiteral("login.olduser")));
    m_toLogin->setText(tr_(QStringLiteral("login.button")));
    m_toLogin->setAccessibleName(m_toLogin->text());
    makerprofiles::name(m_profiles, m_translations);
    m_languageButton->setToolTip(tr_(QStringLiteral("login.language.select")));
    m_languageButton->setAccessibleName(m_languageButton->toolTip());
}

void SignUpPage::_toggle()
{
    m_obscure = !m_obscure;
    updateEyes();
}

// Derives echo mode, icon and name from m_obscure alone, so fields and buttons can't disagree.
// Call it after any change of that flag or of the language.
void SignUpPage::updateEyes()
{
    const auto mode = m_obscure ? QLineEdit::Password : QLineEdit::Normal;
    m_passwordField->setEchoMode(mode);
    m_password2Field->setEchoMode(mode);
    // An open eye offers to show the hidden text, a struck-through one to hide it again.
    const QIcon icon = Icons::icon(m_obscure ? Icons::Eye : Icons::EyeSlash);
    const QString name = tr_(m_obscure ? QStringLiteral("login.password.show") : QStringLiteral("login.password.hide"));
    for (QToolButton *eye : {m_eye, m_eye2}) {
        eye->setIcon(icon);
        eye->setToolTip(name);
        eye->setAccessibleName(name);
    }
}

// Runs on each edit of either password. With "abcdef" above, a confirmation of "abc" shows the
// mismatch until the rest is typed. An empty confirmation counts as not yet typed, and the other
// branch clears whatever message the label held.
void SignUpPage::_validatePasswords()
{
    const QString confirmation = m_password2Field->text();
    if (!confirmation.isEmpty() && confirmation != m_passwordField->text())
        setErrorText(tr_(QStringLiteral("login.password2.mismatch")));
    else
        setErrorText(QString());
}

// Keeps the text reported by errorText() and the label in step; an empty message hides the label,
// so it takes no room in the form.
void SignUpPage::setErrorText(const QString &text)
{
    m_errorText = text;
    m_errorLabel->setText(text);
    m_errorLabel->setVisible(!text.isEmpty());
}

// Uses the same condition as termsReminderShown(); change the two together.
void SignUpPage::updateTermsReminder()
{
    m_termsReminderLabel->setVisible(m_termsReminder && !m_terms->isChecked());
}

void SignUpPage::setLoading(bool loading)
{
    m_loading = loading;
    m_stack->setCurrentIndex(loading ? 1 : 0);
}

// The one place that changes the country after construction, so the calling code on the button
// matches the stored country.
void SignUpPage::setSelectedCountry(const Country &country)
{
    m_selectedCountry = country;
    m_prefix->setText(u'+' + country.callingCode);
}

void SignUpPage::chooseCountry()
{
    const auto chosen = CountryPicker::pick(this, kFavouriteCountries, tr_(QStringLiteral("signup.country.title")),
                                            tr_(QStringLiteral("signup.country.search")));
    // Closing the picker without a choice keeps the current country.
    if (chosen)
        setSelectedCountry(*chosen);
}

void SignUpPage::showLanguageSheet()
{
    QMenu sheet(this);
    sheet.setAccessibleName(tr_(QStringLiteral("login.language.select")));
    QAction *heading = sheet.addAction(Icons::icon(Icons::Globe), tr_(QStringLiteral("login.language.select")));
    // Disabled, so it reads as a title and can't be chosen.
    heading->setEnabled(false);
    sheet.addSeparator();
    for (const SignUpLanguage &language : kSignUpLanguages) {
        QAction *a = sheet.addAction(QString::fromUtf8(language.flag) + QStringLiteral("  ")
                                     + tr_(QLatin1String(language.key)));
        a->setData(QLatin1String(language.code));
    }
    const QPoint at = m_languageButton->mapToGlobal(QPoint(0, 0));
    // Lines up the menu's right edge with the button's and puts its bottom on the button's top.
    // With the button at x 336, 48 wide, and a menu 200 wide, x is 184 and both right edges are at
    // 384.
    QAction *picked = sheet.exec(QPoint(at.x() - sheet.sizeHint().width() + m_languageButton->width(),
                                        at.y() - sheet.sizeHint().height()));
    // exec returns null when the menu is closed without a choice. The action belongs to the local
    // menu, so its code is read before this method returns.
    if (picked && picked->data().isValid())
        _setLocale(picked->data().toString());
}

void SignUpPage::openLink(const QUrl &url)
{
    Urls::instance().launch(url);
}

QString SignUpPage::fieldError(const QString &field) const
{
    const QLabel *label = field == QLatin1String("email") ? m_emailError
        : field == QLatin1String("phone")                  ? m_phoneError
        : field == QLatin1String("password")               ? m_passwordError
        : field == QLatin1String("password2")              ? m_password2Error
                                                           : nullptr;
    // isHidden reflects the label's own state. isVisible would also be false while the loading
    // view covers the form or the window isn't shown, and the message would seem to be gone. An
    // unknown field name gives empty text.
    return label && !label->isHidden() ? label->text() : QString();
}
