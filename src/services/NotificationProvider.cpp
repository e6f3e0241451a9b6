/*
 * Keeps seven notification switches in step with the preferences through one table of keys and
 * member pointers, which both loading and saving walk. Start-up runs in a fixed order: the
 * notification platform, the saved switches, permissions, then polling, because polling depends on
 * the loaded push switch. Loading, saving and a new unread count each end with changed(), so
 * listeners read the public fields after they are set.
 */
#include "services/NotificationProvider.h"
#include "core/Preferences.h"
#include "platform/LocalNotifications.h"
#include "platform/TaskScheduler.h"

#include <array>

namespace {
// Ties a preference key to the field it fills and to the value used when the key is absent.
struct SwitchKey {
    const char *key;
    bool NotificationProvider::*field;
    bool fallback;
};
// Keep the size equal to the number of rows. A larger size would leave rows with a null key and a
// null member pointer, which both loops would then use.
const std::array<SwitchKey, 7> kSwitches = {{
    {"enable_in_app_notifications", &NotificationProvider::enableInAppNotifications, true},
    {"enable_push_notifications", &NotificationProvider::enablePushNotifications, true},
    {"enable_email_notifications", &NotificationProvider::enableEmailNotifications, false},
    {"enable_message_notifications", &NotificationProvider::enableMessageNotifications, true},
    {"enable_system_notifications", &NotificationProvider::enableSystemNotifications, true},
    {"enable_sound_notifications", &NotificationProvider::enableSoundNotifications, true},
    {"enable_vibration", &NotificationProvider::enableVibration, true},
}};
} // namespace

NotificationProvider &NotificationProvider::instance()
{
    // Created on first use and never deleted, so its destructor does not run at exit.
    static NotificationProvider *provider = new NotificationProvider;
    return *provider;
}

NotificationProvider::NotificationProvider() = default;

QCoro::Task<void> NotificationProvider::initialize()
{
    Notifications::instance().initialize();
    co_await loadSettings();
    co_await _requestPermissions();
    initializeBackgroundPolling();
}

QCoro::Task<void> NotificationProvider::loadSettings()
{
    Preferences &prefs = Preferences::instance();
    // An absent key gives the fallback, not the field's current value, so loading discards changes
    // that were not saved.
    for (const auto &s : kSwitches)
        this->*(s.field) = prefs.getBool(QLatin1String(s.key)).value_or(s.fallback);
    emit changed();
    co_return;
}

QCoro::Task<void> NotificationProvider::saveSettings()
{
    Preferences &prefs = Preferences::instance();
    for (const auto &s : kSwitches)
        prefs.setBool(QLatin1String(s.key), this->*(s.field));
    co_await _requestPermissions();
    emit changed();
}

QCoro::Task<void> NotificationProvider::_requestPermissions()
{
    // The desktop asks no permission before showing notifications.
    co_return;
}

void NotificationProvider::updateSettings(const NotificationSwitches &c)
{
    auto set = [](bool &field, const std::optional<bool> &v) { if (v) field = *v; };
    set(enableInAppNotifications, c.enableInAppNotifications);
    set(enablePushNotifications, c.enablePushNotifications);
    set(enableEmailNotifications, c.enableEmailNotifications);
    set(enableMessageNotifications, c.enableMessageNotifications);
    set(enableSystemNotifications, c.enableSystemNotifications);
    set(enableSoundNotifications, c.enableSoundNotifications);
    set(enableVibration, c.enableVibration);
    // A QCoro task starts running when it is called, so the preferences are written before
    // updateSettings returns.
    QCoro::connect(saveSettings(), this, [] {});
}

// Only the second count is kept: a call with 5 and 2 leaves unreadCount at 2.
void NotificationProvider::updateUnreadCounts(int /*unreadMessages*/, int unreadNotifications)
{
    unreadCount = unreadNotifications;
    emit changed();
}

void NotificationProvider::showNotification(const QString &text)
{
    // Only the push switch is checked here, and it is read afresh for each text.
    if (!enablePushNotifications)
        return;
    Notifications::instance().show(QStringLiteral("Tarvel Accounting"), text);
}

void NotificationProvider::initializeBackgroundPolling()
{
    if (!enablePushNotifications)
        return;
    TaskScheduler &scheduler = BackgroundTasks::instance();
    // The messages page may have registered it already: one task, registered once.
    if (scheduler.isRegistered(QLatin1String(taskUniqueName)))
        return;
    // The first run has no delay, so the dispatcher is handed over before the task is registered.
    scheduler.initialize(&NotificationProvider::callbackDispatcher);
    // The same task as the messages page registers: every 900 s, the first run at once.
    scheduler.registerPeriodicTask(QLatin1String(taskUniqueName), QLatin1String(taskName), std::chrono::seconds(900),
                                   std::chrono::seconds(0));
}

// Static, so the scheduler can hold it without an object.
bool NotificationProvider::callbackDispatcher(const QString &)
{
    Notifications::instance();
    return true;
}
