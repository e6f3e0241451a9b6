#pragma once
// Device authentication for biometric sign-in: fingerprint or face only (no fallback to the
// device PIN or password), kept alive while the program goes to the background and returns,
// with the system's own error dialogs. Desktops without such a service answer "not available".
#include <QString>
#include <qcoro/qcorotask.h>
#include "core/AppError.h"
#include "platform/Platform.h"

// A failure the platform reports with its own code ("NotAvailable", "NotEnrolled",
// "LockedOut", ...). An empty code: the platform gave none.
class DeviceAuthError : public PlatformError {
public:
    DeviceAuthError(const QString &code, const QString &message) : PlatformError(message), m_code(code) {}
    QString code() const { return m_code; }

private:
    QString m_code;
};

class DeviceAuth {
public:
    virtual ~DeviceAuth() = default;
    // Whether the device supports device authentication at all.
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    // Whether the device offers biometric authentication (a sensor is present).
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    // Asks the user, showing the reason; true when authenticated, false when the user declined.
    // Platform failures raise DeviceAuthError.
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};

class DesktopDeviceAuth : public DeviceAuth {
public:
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<bool> authenticate(QString reason) override;
};

using DeviceAuthService = PlatformService<DeviceAuth, DesktopDeviceAuth>;
