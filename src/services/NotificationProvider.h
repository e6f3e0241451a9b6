#pragma once
// The application-wide holder of the notification switches and the unread count. Listeners
// connect to changed(). Switches start at their defaults; saved ones load in initialize().
#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

struct NotificationSwitches {
    std::optional<bool> enableInAppNotifications, enablePushNotifications, enableEmailNotifications,
        enableMessageNotifications, enableSystemNotifications, enableSoundNotifications, enableVibration;
};

class NotificationProvider : public QObject {
    Q_OBJECT
public:
    static NotificationProvider &instance();
    NotificationProvider();

    static constexpr const char *taskUniqueName = "pollNotifications";
    static constexpr const char *taskName = "pollUnreadNotifications";

    bool enableInAppNotifications = true;
    bool enablePushNotifications = true;
    bool enableEmailNotifications = false;
    bool enableMessageNotifications = true;
    bool enableSystemNotifications = true;
    bool enableSoundNotifications = true;
    bool enableVibration = true;
    int unreadCount = 0;

    QCoro::Task<void> initialize();
    QCoro::Task<void> loadSettings();
    QCoro::Task<void> saveSettings();
    // Sets the given switches, then saves without waiting (listeners hear when it has written).
    void updateSettings(const NotificationSwitches &changes);
    void updateUnreadCounts(int unreadMessages, int unreadNotifications);
    void showNotification(const QString &text);
    void initializeBackgroundPolling();
    void onDidReceiveNotificationResponse() {}

    // The background entry point: every task reports success and does no other work.
    static bool callbackDispatcher(const QString &taskName);

signals:
    void changed();

private:
    QCoro::Task<void> _requestPermissions();
};
