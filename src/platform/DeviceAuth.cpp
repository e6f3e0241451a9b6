#include "platform/DeviceAuth.h"

// The desktop has no biometric service the program can use: the sign-in page then hides its
// biometric switch and never asks.
QCoro::Task<bool> DesktopDeviceAuth::isDeviceSupported() { co_return false; }

QCoro::Task<bool> DesktopDeviceAuth::canCheckBiometrics() { co_return false; }

QCoro::Task<bool> DesktopDeviceAuth::authenticate(QString reason)
{
    Q_UNUSED(reason);
    throw DeviceAuthError(QStringLiteral("NotAvailable"), QStringLiteral("Biometric authentication is not available"));
    co_return false;
}
