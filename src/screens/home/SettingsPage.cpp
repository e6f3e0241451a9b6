#include "screens/home/SettingsPage.h"
#include "app/Navigator.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/Http.h"
#include "core/Preferences.h"
#include "core/StandardOrg.h"
#include "api/organisation/Membership.h"
#include "platform/TaskScheduler.h"
#include "screens/home/BottomMenuBar.h"
#include "screens/home/QuickActionEditor.h"
#include "screens/partials/ChoiceBox.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PlainWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kNoOrganisation = QStringLiteral("Please select an organization first");

// Font Awesome code points of the page's icons.
constexpr char32_t kRefresh = 0xF021;
constexpr char32_t kGlobe = 0xF0AC;
constexpr char32_t kMoon = 0xF186;
constexpr char32_t kBank = 0xF19C;     // building with columns
constexpr char32_t kTree = 0xF0E8;     // sitemap: the account tree
constexpr char32_t kPeople = 0xF0C0;

Json preferenceAsJson(const QString &key)
{
    const QVariant v = Preferences::instance().value(key);
    switch (v.metaType().id()) {
    case QMetaType::QString: return json::from(v.toString());
    case QMetaType::LongLong: return v.toLongLong();
    case QMetaType::Double: return v.toDouble();
    case QMetaType::Bool: return v.toBool();
    default: return nullptr;
    }
}

// Where a message goes: the page while it is open, else the window.
QWidget *messageAnchor(const QPointer<SettingsPage> &page)
{
    if (page)
        return page;
    return Navigator::application();
}
} // namespace

const std::vector<SettingsPage::Language> &SettingsPage::languages()
{
    static const std::vector<Language> list = {
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
        {QStringLiteral("zh"), QStringLiteral("中文")},
        {QStringLiteral("hi"), QStringLiteral("हिंदी")},
    };
    return list;
}

const std::array<SettingsPage::NotificationSwitch, 7> &SettingsPage::notificationSwitches()
{
    using P = NotificationProvider;
    using S = NotificationSwitches;
    static const std::array<NotificationSwitch, 7> list = {{
        {"notifications.in_app_notifications", "enableInAppNotifications", &P::enableInAppNotifications,
         &S::enableInAppNotifications, "enable_in_app_notifications", true},
        {"notifications.push_notifications", "enablePushNotifications", &P::enablePushNotifications,
         &S::enablePushNotifications, "enable_push_notifications", true},
        {"notifications.email_notifications", "enableEmailNotifications", &P::enableEmailNotifications,
         &S::enableEmailNotifications, "enable_email_notifications", false},
        {"notifications.message_notifications", "enableMessageNotifications", &P::enableMessageNotifications,
         &S::enableMessageNotifications, "enable_message_notifications", true},
        {"notifications.system_notifications", "enableSystemNotifications", &P::enableSystemNotifications,
         &S::enableSystemNotifications, "enable_system_notifications", true},
        {"notifications.sound_notifications", "enableSoundNotifications", &P::enableSoundNotifications,
         &S::enableSoundNotifications, "enable_sound_notifications", true},
        {"notifications.vibration", "enableVibration", &P::enableVibration, &S::enableVibration,
         "enable_vibration", true},
    }};
    return list;
}

namespace {
constexpr int kPush = 1;

NotificationSwitches allSwitches(const SettingsPage::Flags &flags)
{
    NotificationSwitches changes;
    for (size_t i = 0; i < flags.size(); ++i)
        changes.*(SettingsPage::notificationSwitches()[i].change) = flags[i];
    return changes;
}

void writeFlagPreferences(const SettingsPage::Flags &flags)
{
    for (size_t i = 0; i < flags.size(); ++i)
        Preferences::instance().setBool(QLatin1String(SettingsPage::notificationSwitches()[i].preference), flags[i]);
}
} // namespace

Json SettingsPage::userEditBody(const UserSettings &s)
{
    Json notifications = Json::object();
    for (size_t i = 0; i < s.flags.size(); ++i)
        notifications[notificationSwitches()[i].flag] = s.flags[i];
    Json actions = Json::array();
    for (const QString &record : s.quickActions)
        actions.push_back(record.toStdString());
    Json settings = Json::object();
    settings["isDarkMode"] = s.dark;
    settings["primaryColor"] = s.primaryColor;
    settings["notifications"] = notifications;
    Json user = Json::object();
    user["id"] = s.userId;
    user["userlanguage"] = s.language.toStdString();
    user["quick_actions"] = actions;
    user["settings"] = settings;
    Json body = Json::object();
    body["org_id"] = s.orgId;
    body["user"] = user;
    return body;
}

SettingsPage::SettingsPage(ThemeChanged themeChanged, LocaleChanged localeChanged,
                           PrimaryColorChanged primaryColorChanged, QWidget *parent)
    : QWidget(parent), onThemeChanged(std::move(themeChanged)), onLocaleChanged(std::move(localeChanged)),
      onPrimaryColorChanged(std::move(primaryColorChanged))
{
    setObjectName(QStringLiteral("settingsPage"));
    const NotificationProvider &provider = NotificationProvider::instance();
    for (size_t i = 0; i < _notificationFlags.size(); ++i)
        _notificationFlags[i] = provider.*(notificationSwitches()[i].field);
    _loadTranslations();
    _build();
    connect(&NotificationProvider::instance(), &NotificationProvider::changed, this, &SettingsPage::_refresh);
    QCoro::connect(_initializeSettings(), this, [] {});
}

QString SettingsPage::translate(const QString &key) const { return _translations.translateText(key); }

void SettingsPage::_loadTranslations()
{
    // A missing file is logged by the lookup and leaves the keys showing.
    _translations.loadCurrent();
}

void SettingsPage::_loadSettings()
{
    Preferences &prefs = Preferences::instance();
    m_language = prefs.getString(QStringLiteral("language")).value_or(QStringLiteral("en"));
    m_dark = prefs.getBool(QStringLiteral("isDarkMode")).value_or(false);
    m_primaryColor = prefs.getInt(QStringLiteral("primaryColor")).value_or(defaultPrimaryColor);
    m_changes = false;
    const NotificationProvider &provider = NotificationProvider::instance();
    for (size_t i = 0; i < _notificationFlags.size(); ++i) {
        const NotificationSwitch &s = notificationSwitches()[i];
        _notificationFlags[i] = prefs.getBool(QLatin1String(s.preference)).value_or(provider.*(s.field));
    }
    _refresh();
}

QCoro::Task<void> SettingsPage::_loadData()
{
    QPointer<SettingsPage> self(this);
    StandardOrg org(this);
    std::optional<Json> reply;
    try {
        reply = co_await org.loadUserData();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading settings data:" << errorText(e);
    }
    if (!self || !reply)
        co_return;
    const Json &organisation = json::at(*reply, "organisation");
    if (organisation.is_object())
        _organisation = organisation;
    _refresh();
}

QCoro::Task<void> SettingsPage::_initializeSettings()
{
    QPointer<SettingsPage> self(this);
    _isLoading = true;
    _refresh();
    _loadSettings();
    co_await _loadData();
    if (!self)
        co_return;
    _isLoading = false;
    _refresh();
}

QWidget *SettingsPage::_buildSectionHeader(const QString &text, QWidget *parent) const
{
    auto *label = plainLabel(text, parent);
    QFont f = label->font();
    f.setPointSize(f.pointSize() + 2);
    f.setBold(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, _primaryColor());
    label->setPalette(p);
    return label;
}

void SettingsPage::_build()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 8, 8);
    auto *title = plainLabel(translate(QStringLiteral("settings.title")), bar);
    QFont tf = title->font();
    tf.setPointSize(tf.pointSize() + 4);
    tf.setBold(true);
    title->setFont(tf);
    m_applyAction = new QToolButton(bar);
    m_applyAction->setObjectName(QStringLiteral("applyReloadAction"));
    m_applyAction->setIcon(Icons::icon(kRefresh));
    m_applyAction->setToolTip(translate(QStringLiteral("settings.apply_reload")));
    m_applyAction->setAccessibleName(m_applyAction->toolTip());
    m_applyAction->setAutoRaise(true);
    m_applyAction->setFocusPolicy(Qt::StrongFocus);
    connect(m_applyAction, &QToolButton::clicked, this,
            [this] { QCoro::connect(_applyChangesAndReload(), this, [] {}); });
    barRow->addWidget(title, 1);
    barRow->addWidget(m_applyAction);
    page->addWidget(bar);

    m_body = new QStackedWidget(this);
    // Loading view.
    auto *loading = new QWidget(m_body);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    auto *spinner = new QProgressBar(loading);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(120);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingColumn->addSpacing(16);
    auto *loadingText = plainLabel(translate(QStringLiteral("settings.loading_settings")), loading);
    QFont lf = loadingText->font();
    lf.setPointSize(16);
    loadingText->setFont(lf);
    loadingText->setStyleSheet(QStringLiteral("color: grey;"));
    loadingColumn->addWidget(loadingText, 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_body->addWidget(loading);

    // Settings view.
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(_buildAppearanceCard());
    column->addWidget(_buildBusinessCard());
    column->addWidget(_buildNotificationsCard());
    // The editor loads the stored quick actions (writing the defaults when none load) as it is made.
    m_quickActionEditor = new QuickActionEditor(_translations, content);
    column->addWidget(m_quickActionEditor);
    auto *apply = new QPushButton(Icons::icon(kRefresh), translate(QStringLiteral("settings.apply_changes")), content);
    apply->setObjectName(QStringLiteral("applyChangesButton"));
    apply->setAccessibleName(apply->text());
    apply->setMinimumHeight(42);
    connect(apply, &QPushButton::clicked, this, [this] { QCoro::connect(_applyChangesAndReload(), this, [] {}); });
    column->addWidget(apply);
    column->addStretch(1);
    scroll->setWidget(content);
    m_body->addWidget(scroll);
    page->addWidget(m_body, 1);

    m_bottomBar = new BottomMenuBar(m_bottomBarIndex, this);
    connect(m_bottomBar, &BottomMenuBar::tapped, this, [this](int index) {
        m_bottomBarIndex = index;
        m_bottomBar->setSelectedIndex(index);
    });
    page->addWidget(m_bottomBar);
}

QWidget *SettingsPage::_buildAppearanceCard()
{
    auto *box = card(nullptr);
    auto *column = new QVBoxLayout(box);
    column->addWidget(_buildSectionHeader(translate(QStringLiteral("settings.appearance")), box));
    column->addWidget(divider(box));

    auto *languageRow = new QHBoxLayout;
    auto *globe = new QLabel(box);
    globe->setPixmap(Icons::pixmap(kGlobe, Icons::Style::Solid, 20));
    auto *languageLabel = plainLabel(translate(QStringLiteral("settings.language")), box);
    // Each change of language is stored and sent at once: it changes on a choice only.
    m_languageBox = new ChoiceBox(box);
    m_languageBox->setObjectName(QStringLiteral("languageBox"));
    m_languageBox->setAccessibleName(languageLabel->text());
    languageLabel->setBuddy(m_languageBox);
    for (const Language &l : languages())
        m_languageBox->addItem(l.name, l.code);
    connect(m_languageBox, &QComboBox::activated, this, [this](int index) {
        QCoro::connect(_onLanguageChosen(m_languageBox->itemData(index).toString()), this, [] {});
    });
    languageRow->addWidget(globe);
    languageRow->addWidget(languageLabel, 1);
    languageRow->addWidget(m_languageBox);
    column->addLayout(languageRow);

    auto *darkRow = new QHBoxLayout;
    auto *moon = new QLabel(box);
    moon->setPixmap(Icons::pixmap(kMoon, Icons::Style::Solid, 20));
    auto *darkLabel = plainLabel(translate(QStringLiteral("settings.dark_mode")), box);
    m_darkSwitch = new QCheckBox(box);
    m_darkSwitch->setObjectName(QStringLiteral("darkModeSwitch"));
    m_darkSwitch->setAccessibleName(darkLabel->text());
    darkLabel->setBuddy(m_darkSwitch);
    connect(m_darkSwitch, &QCheckBox::clicked, this, &SettingsPage::_onDarkModeChanged);
    darkRow->addWidget(moon);
    darkRow->addWidget(darkLabel, 1);
    darkRow->addWidget(m_darkSwitch);
    column->addLayout(darkRow);
    return box;
}

QWidget *SettingsPage::_buildBusinessCard()
{
    auto *box = card(nullptr);
    auto *column = new QVBoxLayout(box);
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(_buildSectionHeader(QStringLiteral("My Business"), box), 1);
    auto *bank = new QLabel(box);
    bank->setPixmap(Icons::pixmap(kBank, Icons::Style::Solid, 20));
    headerRow->addWidget(bank);
    column->addLayout(headerRow);

    auto row = [this, box, column](const char *name, char32_t icon, const QString &title, const QString &subtitle) {
        column->addWidget(divider(box));
        auto *button = new QPushButton(box);
        button->setObjectName(QLatin1String(name));
        button->setFlat(true);
        button->setAccessibleName(title);
        button->setAccessibleDescription(subtitle);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setMinimumHeight(52);
        auto *r = new QHBoxLayout(button);
        auto *i = new QLabel(button);
        i->setPixmap(Icons::pixmap(icon, Icons::Style::Solid, 20));
        auto *texts = new QVBoxLayout;
        texts->addWidget(plainLabel(title, button));
        auto *sub = plainLabel(subtitle, button);
        sub->setStyleSheet(QStringLiteral("color: grey;"));
        texts->addWidget(sub);
        auto *chevron = new QLabel(button);
        chevron->setPixmap(Icons::pixmap(Icons::ChevronRight, Icons::Style::Solid, 12));
        r->addWidget(i);
        r->addLayout(texts, 1);
        r->addWidget(chevron);
        for (QLabel *l : button->findChildren<QLabel *>())
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(button);
        return button;
    };
    auto *chart = row("chartOfAccountsRow", kTree, QStringLiteral("Chart of Accounts"),
                      QStringLiteral("Manage your account structure"));
    connect(chart, &QPushButton::clicked, this,
            [this] { _openOrganisationRoute(QStringLiteral("/accounting/chart-of-accounts"), true); });
    auto *users = row("usersRow", kPeople, QStringLiteral("Users"), QStringLiteral("Manage user accounts"));
    connect(users, &QPushButton::clicked, this, [this] { _openOrganisationRoute(QStringLiteral("/users"), false); });
    return box;
}

QWidget *SettingsPage::_buildNotificationsCard()
{
    auto *box = card(nullptr);
    auto *column = new QVBoxLayout(box);
    auto *expander = new QToolButton(box);
    expander->setObjectName(QStringLiteral("notificationsExpander"));
    expander->setText(QStringLiteral("Notifications"));
    expander->setAccessibleName(expander->text());
    expander->setIcon(Icons::icon(Icons::Bell));
    expander->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    expander->setCheckable(true);
    expander->setAutoRaise(true);
    expander->setFocusPolicy(Qt::StrongFocus);
    expander->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->addWidget(expander);

    auto *section = new QWidget(box);
    section->setObjectName(QStringLiteral("notificationsSection"));
    section->setVisible(false);
    connect(expander, &QToolButton::toggled, section, &QWidget::setVisible);
    auto *inner = new QVBoxLayout(section);
    auto addSwitch = [this, section, inner](int index) {
        const NotificationSwitch &s = notificationSwitches()[index];
        const QString title = translate(QLatin1String(s.titleKey));
        QString description = translate(QLatin1String(s.titleKey) + QStringLiteral("_desc"));
        if (index == kPush)
            description += QStringLiteral(" (Background polling may drain battery)");
        // The texts sit in a wrapping label beside the switch, so that a long description
        // takes more lines rather than widening the page.
        auto *row = new QHBoxLayout;
        auto *text = plainLabel(title + QLatin1Char('\n') + description, section);
        text->setWordWrap(true);
        auto *box = new QCheckBox(section);
        box->setObjectName(QLatin1String(s.preference));
        box->setAccessibleName(title);
        box->setAccessibleDescription(description);
        text->setBuddy(box);
        connect(box, &QCheckBox::clicked, this, [this, index](bool on) { _onNotificationSwitched(index, on); });
        row->addWidget(text, 1);
        row->addWidget(box, 0, Qt::AlignVCenter);
        inner->addLayout(row);
        m_switches[index] = box;
    };
    inner->addWidget(_buildSectionHeader(translate(QStringLiteral("notifications.notification_types")), section));
    for (int i : {0, 1, 2})
        addSwitch(i);
    inner->addWidget(divider(section));
    inner->addWidget(_buildSectionHeader(translate(QStringLiteral("notifications.notification_categories")), section));
    for (int i : {3, 4})
        addSwitch(i);
    inner->addWidget(divider(section));
    inner->addWidget(_buildSectionHeader(translate(QStringLiteral("notifications.alert_settings")), section));
    for (int i : {5, 6})
        addSwitch(i);
    inner->addSpacing(8);
    auto *reset = new QPushButton(translate(QStringLiteral("notifications.reset_defaults")), section);
    reset->setObjectName(QStringLiteral("resetNotificationsButton"));
    reset->setAccessibleName(reset->text());
    connect(reset, &QPushButton::clicked, this, &SettingsPage::_resetNotifications);
    inner->addWidget(reset);
    column->addWidget(section);
    return box;
}

void SettingsPage::_refresh()
{
    m_body->setCurrentIndex(_isLoading ? 0 : 1);
    m_applyAction->setVisible(m_changes && !_isLoading);
    {
        const QSignalBlocker block(m_languageBox);
        const int at = m_languageBox->findData(m_language);
        m_languageBox->setCurrentIndex(at);
    }
    m_darkSwitch->setChecked(m_dark);
    const NotificationProvider &provider = NotificationProvider::instance();
    for (size_t i = 0; i < m_switches.size(); ++i)
        m_switches[i]->setChecked(provider.*(notificationSwitches()[i].field));
}

QCoro::Task<void> SettingsPage::_onLanguageChosen(QString code)
{
    QPointer<SettingsPage> self(this);
    m_language = code;
    _refresh();
    co_await _saveSettings();
    if (!self)
        co_return;
    co_await _submitChanges(_currentSettings(), self, translate(QStringLiteral("settings.save_failed")));
}

void SettingsPage::_onDarkModeChanged(bool dark)
{
    m_dark = dark;
    _refresh();
    QCoro::connect(_saveSettings(), this, [] {});
}

void SettingsPage::_onNotificationSwitched(int index, bool value)
{
    NotificationSwitches change;
    change.*(notificationSwitches()[index].change) = value;
    _notificationFlags[index] = value;
    NotificationProvider &provider = NotificationProvider::instance();
    provider.updateSettings(change);
    if (index == kPush) {
        if (value)
            provider.initializeBackgroundPolling();
        else
            BackgroundTasks::instance().cancelByUniqueName(QLatin1String(NotificationProvider::taskUniqueName));
    }
}

void SettingsPage::_resetNotifications()
{
    for (size_t i = 0; i < _notificationFlags.size(); ++i)
        _notificationFlags[i] = notificationSwitches()[i].resetValue;
    NotificationProvider::instance().updateSettings(allSwitches(_notificationFlags));
    MessageBar::show(this, translate(QStringLiteral("notifications.settings_reset")));
}

void SettingsPage::_openOrganisationRoute(const QString &route, bool withOrganisation)
{
    if (!_organisation) {
        MessageBar::show(this, kNoOrganisation, MessageBar::Kind::Plain, 4000);
        return;
    }
    if (Navigator *nav = Navigator::of(this))
        nav->pushNamed(route, withOrganisation ? QVariant::fromValue(*_organisation) : QVariant());
}

QCoro::Task<void> SettingsPage::_saveSettings()
{
    QPointer<SettingsPage> self(this);
    Preferences &prefs = Preferences::instance();
    prefs.setString(QStringLiteral("language"), m_language);
    prefs.setBool(QStringLiteral("isDarkMode"), m_dark);
    prefs.setInt(QStringLiteral("primaryColor"), m_primaryColor);
    if (onThemeChanged)
        onThemeChanged(m_dark);
    if (onLocaleChanged)
        onLocaleChanged(m_language);
    if (onPrimaryColorChanged)
        onPrimaryColorChanged(_primaryColor());
    const Flags flags = _notificationFlags;
    NotificationProvider &provider = NotificationProvider::instance();
    provider.updateSettings(allSwitches(flags));
    co_await provider.saveSettings();
    writeFlagPreferences(flags);
    if (!self)
        co_return;
    m_changes = true;
    _refresh();
}

SettingsPage::UserSettings SettingsPage::_currentSettings() const
{
    UserSettings s;
    s.orgId = preferenceAsJson(QStringLiteral("org_id"));
    s.userId = preferenceAsJson(QStringLiteral("userid"));
    s.language = m_language;
    s.quickActions = QuickActions::encodeAll(m_quickActionEditor->selection().selected());
    s.dark = m_dark;
    s.primaryColor = m_primaryColor;
    s.flags = _notificationFlags;
    return s;
}

QCoro::Task<void> SettingsPage::_submitChanges(UserSettings settings, QPointer<SettingsPage> page, QString failureText)
{
    QString message;
    try {
        message = co_await api::organisation::editUser(userEditBody(settings));
        Preferences &prefs = Preferences::instance();
        prefs.setStringList(QStringLiteral("quick_actions"), settings.quickActions);
        prefs.setBool(QStringLiteral("isDarkMode"), settings.dark);
        prefs.setInt(QStringLiteral("primaryColor"), settings.primaryColor);
        NotificationProvider &provider = NotificationProvider::instance();
        provider.updateSettings(allSwitches(settings.flags));
        co_await provider.saveSettings();
    } catch (const api::ApiError &e) {
        qDebug().noquote() << "Error submitting settings:" << e.message();
        // The platform's words for a failed connection and for silence past the limit; the
        // page's own words for everything the API host said or failed to say.
        if (e.kind() == api::Failure::Network || e.message() == QLatin1String("Request timed out"))
            message = errorText(e);
        else
            message = e.message().isEmpty() || e.kind() != api::Failure::Refused ? failureText : e.message();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error submitting settings:" << errorText(e);
        message = errorText(e);
    }
    if (!message.isEmpty())
        if (QWidget *anchor = messageAnchor(page))
            MessageBar::show(anchor, message);
    if (page) {
        page->_isLoading = false;
        page->_refresh();
    }
}

QCoro::Task<void> SettingsPage::_applyChangesAndReload()
{
    QPointer<SettingsPage> self(this);
    co_await _saveSettings();
    if (!self)
        co_return;
    QCoro::connect(_submitChanges(_currentSettings(), self, translate(QStringLiteral("settings.save_failed"))), qApp,
                   [] {});
    if (Navigator *nav = Navigator::of(this))
        nav->pushNamedAndRemoveUntil(QStringLiteral("/home"));
}
