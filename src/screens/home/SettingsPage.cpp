/*
 * Holds the settings page's state and moves it between the local preferences, the notification
 * provider and the API host. Opening the page reads the preferences first and the account after
 * them, and _refresh redraws the widgets from the result. A change of language or theme updates a
 * member and goes through _saveSettings, which stores and applies it; _submitChanges then sends a
 * snapshot taken by _currentSettings when the language changes or the changes are applied.
 * Coroutines hold the page in a QPointer and test it after a wait, since the page may close
 * meanwhile. The table in notificationSwitches() gives flags, boxes, JSON keys and preferences one
 * shared index.
 */
#include "screens/home/SettingsPage.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/OfflineNote.h"
#include "app/Navigator.h"
#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/Http.h"
#include "core/Preferences.h"
#include "core/StandardOrg.h"
#include "api/organisation/Membership.h"
#include "platform/TaskScheduler.h"
#include "screens/home/QuickActionEditor.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>

namespace {
const QString kNoOrganisation = QStringLiteral("Please select an organization first");

// Keeps the stored type, so that an id goes to the host as it was saved: the number 42 stays 42
// and the text "42" stays "42". A missing value, or one of a type not listed, becomes null.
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

// The row number is used as an index in Flags, in m_switches and in the groups of the
// notifications card. Moving a row therefore means changing pushSwitch and those groups too. The
// member pointers let loops read the provider and fill a change without naming each switch. The
// last value is for the reset button: all on except email.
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
// Fills in all seven optionals, so the provider is given a value for each switch.
// _onNotificationSwitched sets a single one instead.
NotificationSwitches allSwitches(const SettingsPage::Flags &flags)
{
    NotificationSwitches changes;
    for (size_t i = 0; i < flags.size(); ++i)
        changes.*(SettingsPage::notificationSwitches()[i].change) = flags[i];
    return changes;
}

// Writes each flag under its row's preference name, such as "enable_vibration" for index 6.
// _loadSettings reads the same names when the page opens again.
void writeFlagPreferences(const SettingsPage::Flags &flags)
{
    for (size_t i = 0; i < flags.size(); ++i)
        Preferences::instance().setBool(QLatin1String(SettingsPage::notificationSwitches()[i].preference), flags[i]);
}
} // namespace

// Nests the settings as the host expects: "org_id" beside "user", and the theme, colour and
// switches under the user's "settings". The colour is sent as a plain ARGB number, so the default
// 0xFF2196F3 goes out as 4280391411. settingsOf reads the same keys back, so a key changed here
// must change there as well.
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

// Rebuilds the settings from a body that was sent earlier. Quick actions that are not an array
// leave the list empty, and a colour that is not a number becomes the default.
SettingsPage::UserSettings SettingsPage::settingsOf(const Json &body)
{
    UserSettings s;
    s.orgId = json::at(body, "org_id");
    const Json &user = json::at(body, "user");
    s.userId = json::at(user, "id");
    s.language = json::str(user, "userlanguage");
    const Json &actions = json::at(user, "quick_actions");
    if (actions.is_array())
        for (const Json &record : actions)
            s.quickActions << json::text(record);
    const Json &settings = json::at(user, "settings");
    s.dark = json::isTrue(json::at(settings, "isDarkMode"));
    const Json &color = json::at(settings, "primaryColor");
    s.primaryColor = color.is_number() ? color.get<qint64>() : defaultPrimaryColor;
    const Json &notifications = json::at(settings, "notifications");
    for (size_t i = 0; i < s.flags.size(); ++i)
        s.flags[i] = json::isTrue(json::at(notifications, notificationSwitches()[i].flag));
    return s;
}

// The callback owns a copy of the settings and runs its task under qApp, so it still works after
// the page that made it has gone. The host's text is not needed for storing.
std::function<void(QString)> SettingsPage::whenSaved(UserSettings settings)
{
    return [settings](QString) { QCoro::connect(storeSubmitted(settings), qApp, [] {}); };
}

void SettingsPage::_showUnresolvedSave()
{
    // Only the declaration and the record of this write are used, to look up a pending save. What
    // is shown, and stored once it is settled, comes from the body that was really sent, not from
    // the page's present values. _currentSettings reads the quick action editor, so _build must
    // have run.
    const api::Write<QString> mine = api::organisation::settingsWrite(userEditBody(_currentSettings()));
    const std::optional<api::Pending> pending = mine.store().pending(mine.decl(), mine.record());
    if (!pending)
        return;
    m_writes->showIfUnresolved<QString>(SubmitRequest, api::organisation::settingsWrite(pending->sent), whenSaved(settingsOf(pending->sent)));
}

// The order matters: CheckedWrites takes the task holder, _build needs the translations, and the
// check view, the provider's signal and the loading all use widgets that _build makes.
SettingsPage::SettingsPage(ThemeChanged themeChanged, LocaleChanged localeChanged,
                           PrimaryColorChanged primaryColorChanged, QWidget *parent)
    : QWidget(parent), onThemeChanged(std::move(themeChanged)), onLocaleChanged(std::move(localeChanged)),
      onPrimaryColorChanged(std::move(primaryColorChanged))
{
    setObjectName(QStringLiteral("settingsPage"));
    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    const NotificationProvider &provider = NotificationProvider::instance();
    // Starts from the provider's values, so that the flags are meaningful before the preferences
    // have been read.
    for (size_t i = 0; i < _notificationFlags.size(); ++i)
        _notificationFlags[i] = provider.*(notificationSwitches()[i].field);
    _loadTranslations();
    _build();
    _showUnresolvedSave();
    // A switch changed through the provider from anywhere is redrawn here, as the boxes show the
    // provider's state.
    connect(&NotificationProvider::instance(), &NotificationProvider::changed, this, &SettingsPage::_refresh);
    QCoro::connect(_initializeSettings(), this, [] {});
}

QString SettingsPage::translate(const QString &key) const { return _translations.translateText(key); }

void SettingsPage::_loadTranslations()
{
    // A missing file is logged by the lookup and leaves the keys showing.
    _translations.loadCurrent();
}

// Reads this machine's choices, with English, the light theme and the default colour where nothing
// is stored.
void SettingsPage::_loadSettings()
{
    Preferences &prefs = Preferences::instance();
    m_language = prefs.getString(QStringLiteral("language")).value_or(QStringLiteral("en"));
    m_dark = prefs.getBool(QStringLiteral("isDarkMode")).value_or(false);
    m_primaryColor = prefs.getInt(QStringLiteral("primaryColor")).value_or(defaultPrimaryColor);
    // The members now equal what is stored, so there is nothing to apply and the bar's action is
    // hidden.
    m_changes = false;
    const NotificationProvider &provider = NotificationProvider::instance();
    for (size_t i = 0; i < _notificationFlags.size(); ++i) {
        const NotificationSwitch &s = notificationSwitches()[i];
        // The preference wins and the provider fills the gap: with no "enable_vibration" stored
        // and the provider's flag on, the result is on.
        _notificationFlags[i] = prefs.getBool(QLatin1String(s.preference)).value_or(provider.*(s.field));
    }
    _refresh();
}

// Reads the account to learn the organisation. An exception is logged and leaves the reply empty,
// so callers can await this without a handler of their own, and a failure is told in the strip
// above the settings.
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
    // The page may have been closed during the wait. This test must come before the strip or a
    // member is touched.
    if (!self)
        co_return;
    if (!reply) {
        // A refused session ends it (and leaves this page); anything else is told, with Retry.
        if (!org.failure().isEmpty())
            m_accountNote->showText(QStringLiteral("The account could not be read: %1").arg(org.failure()));
        co_return;
    }
    m_accountNote->clear();
    // A reply without an organisation object leaves the one read before in place.
    const Json &organisation = json::at(*reply, "organisation");
    if (organisation.is_object())
        _organisation = organisation;
    _refresh();
}

// The preferences are read before the first wait and the account after it. The loading view goes
// away whether or not the account could be read, because _loadData ends normally in both cases.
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

// Draws the widgets from the state and never the other way round. Signals are held back while
// values are set, so that a redraw is not taken for a choice of the user.
void SettingsPage::_refresh()
{
    m_body->setCurrentIndex(_isLoading ? 0 : 1);
    m_applyAction->setVisible(m_changes && !_isLoading);
    {
        const QSignalBlocker block(m_languageBox);
        // A stored code that is not in the list gives -1, which leaves the box with no entry
        // selected.
        const int at = m_languageBox->findData(m_language);
        m_languageBox->setCurrentIndex(at);
    }
    setCheckedQuietly(m_darkSwitch, m_dark);
    // The boxes show what the provider has in force, while _notificationFlags is the page's copy
    // that gets stored and sent.
    const NotificationProvider &provider = NotificationProvider::instance();
    for (size_t i = 0; i < m_switches.size(); ++i)
        setCheckedQuietly(m_switches[i], provider.*(notificationSwitches()[i].field));
}

// The code is taken by value because the coroutine still needs it after the signal handler's
// argument has gone. Storing comes first, so the choice is kept on this machine even when sending
// fails.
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

// Stores and applies the theme without sending it. _saveSettings sets m_changes, which brings up
// the action that sends it.
void SettingsPage::_onDarkModeChanged(bool dark)
{
    m_dark = dark;
    _refresh();
    QCoro::connect(_saveSettings(), this, [] {});
}

void SettingsPage::_onNotificationSwitched(int index, bool value)
{
    // Only the switched flag is set in the change; the other optionals stay empty.
    NotificationSwitches change;
    change.*(notificationSwitches()[index].change) = value;
    _notificationFlags[index] = value;
    NotificationProvider &provider = NotificationProvider::instance();
    provider.updateSettings(change);
    // The push switch also controls the background polling: on starts it, off cancels the task by
    // its unique name.
    if (index == pushSwitch) {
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

// Both routes need an organisation to have been read, even the one that is not handed it;
// withOrganisation only decides whether it goes along as the argument.
void SettingsPage::_openOrganisationRoute(const QString &route, bool withOrganisation)
{
    if (!_organisation) {
        MessageBar::show(this, kNoOrganisation, MessageBar::Kind::Plain, 4000);
        return;
    }
    if (Navigator *nav = Navigator::of(this))
        nav->pushNamed(route, withOrganisation ? QVariant::fromValue(*_organisation) : QVariant());
}

// Everything up to the wait runs within the caller's call, so the theme and language change at
// once. What follows may find the page closed.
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
    // A local copy, because the members may be gone after the wait. The flag preferences are
    // written from it before the page is tested, so they are stored even if the page has closed.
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

// Takes a snapshot by value, so later changes on the page do not alter a save already under way.
// The ids are read from the preferences on each call, and the quick actions from the editor.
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

// Uses nothing of the page, so it can finish after the page has closed. The language is not
// written here; _saveSettings has its own line for it.
QCoro::Task<void> SettingsPage::storeSubmitted(UserSettings settings)
{
    Preferences &prefs = Preferences::instance();
    prefs.setStringList(QStringLiteral("quick_actions"), settings.quickActions);
    prefs.setBool(QStringLiteral("isDarkMode"), settings.dark);
    prefs.setInt(QStringLiteral("primaryColor"), settings.primaryColor);
    NotificationProvider &provider = NotificationProvider::instance();
    provider.updateSettings(allSwitches(settings.flags));
    co_await provider.saveSettings();
}

// Ends in one of three ways: the host answered and the settings are stored, no answer came and the
// save is shown as undecided or told in the bar, or an exception gave a message. The parameters
// are copies because the coroutine outlives its caller.
QCoro::Task<void> SettingsPage::_submitChanges(UserSettings settings, QPointer<SettingsPage> page, QString failureText)
{
    QString message;
    bool failed = false;
    try {
        // Apply leaves the page at once while its save goes on, and what the host answers is
        // still stored once the page has gone: the save is a task of its own, not of the page.
        api::Write<QString> write = api::organisation::settingsWrite(userEditBody(settings));
        const api::Outcome<QString> outcome = co_await api::WriteRoutine::send(write);
        if (outcome.told != api::Told::Answered) {
            // No answer: no read lists the settings, so it is unknown at once. While the page is
            // open its check view shows it, with "Send again" and "It was not done"; the page
            // opened again shows it the same way. Once the page has gone, the bar says it, neither
            // failed nor done, on the neutral one. A later save of other settings goes as it is.
            const std::function<void(QString)> saved = whenSaved(settings);
            // With the page open, the check view takes over and nothing is stored yet; the
            // callback does that when the save turns out to have been made.
            if (page) {
                page->_isLoading = false;
                page->_refresh();
                page->m_writes->tell<QString>(SubmitRequest, write, outcome, saved);
                co_return;
            }
            // Known to be done although no answer came in this call, so the settings are stored as
            // after an answer.
            if (outcome.done())
                saved(QString());
            // No read shows the settings, so there is nothing to check again: the words say where
            // the save can be decided.
            const QString told = outcome.unresolved()
                ? tr("The server did not answer: the settings may not have been saved. Open Settings to send them "
                     "again, or to say they were not saved.")
                : api::WriteRoutine::text(outcome.told);
            if (QWidget *anchor = messageAnchor(page))
                MessageBar::show(anchor, told, outcome.notDone() ? MessageBar::Kind::Error : MessageBar::Kind::Info);
            co_return;
        }
        // The host's own text, if it sent one. An empty text shows no message at all.
        message = outcome.value.value_or(QString());
        // An earlier save left unknown that this one replaced is no longer shown.
        if (page)
            page->m_writes->tell<QString>(SubmitRequest, write, outcome, {});
        co_await storeSubmitted(settings);
    } catch (const api::ApiError &e) {
        // A refusal with words shows those words. A refusal without any, or another kind of
        // failure not named below, shows failureText.
        failed = true;
        qDebug().noquote() << "Error submitting settings:" << e.message();
        // The platform's words for a failed connection and for silence past the limit; the
        // page's own words for everything the API host said or failed to say.
        if (e.kind() == api::Failure::Network || e.kind() == api::Failure::NoAnswer || e.message() == QLatin1String("Request timed out"))
            message = errorText(e);
        else
            message = e.message().isEmpty() || e.kind() != api::Failure::Refused ? failureText : e.message();
    } catch (const std::exception &e) {
        failed = true;
        qDebug().noquote() << "Error submitting settings:" << errorText(e);
        message = errorText(e);
    }
    // The anchor is looked up only now, since the page may have closed during the wait; the
    // message then goes to the window.
    if (!message.isEmpty())
        if (QWidget *anchor = messageAnchor(page))
            MessageBar::show(anchor, message, failed ? MessageBar::Kind::Error : MessageBar::Kind::Info);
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
    // Not awaited, and run under qApp, because the next step removes the page. The snapshot and
    // the translated failure text are made here, while the page still exists.
    QCoro::connect(_submitChanges(_currentSettings(), self, translate(QStringLiteral("settings.save_failed"))), qApp,
                   [] {});
    if (Navigator *nav = Navigator::of(this))
        nav->pushNamedAndRemoveUntil(QStringLiteral("/home"));
}
