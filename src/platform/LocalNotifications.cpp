/*
 * Sends a notification to the desktop's service over the session bus without waiting for the
 * answer; with no bus or no registered service, showing one does nothing.
 */
#include "platform/LocalNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {
const char *const kService = "org.freedesktop.Notifications";
}

void DesktopNotifications::initialize() {}

void DesktopNotifications::show(const QString &title, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(QLatin1String(kService)))
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService),
        QStringLiteral("/org/freedesktop/Notifications"), QLatin1String(kService), QStringLiteral("Notify"));
    // The zero asks for a new notification instead of replacing an earlier one, and -1 leaves the
    // display time to the service. The argument types and their order must match the method's
    // signature.
    call << QStringLiteral("Tarvel Accounting") << uint(0) << QStringLiteral("tarvel-accounting") << title
         << body << QStringList() << QVariantMap() << int(-1);
    bus.asyncCall(call);  // not awaited: a failure never reaches the caller
}
