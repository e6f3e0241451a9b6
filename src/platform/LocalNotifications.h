#pragma once
// System notifications: the desktop's notification service over D-Bus
// (org.freedesktop.Notifications); where there is none, nothing is shown.
#include <QString>
#include "platform/Platform.h"

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    virtual void initialize() = 0;
    virtual void show(const QString &title, const QString &body) = 0;
};

class DesktopNotifications : public LocalNotifications {
public:
    void initialize() override;
    void show(const QString &title, const QString &body) override;
};

using Notifications = PlatformService<LocalNotifications, DesktopNotifications>;
