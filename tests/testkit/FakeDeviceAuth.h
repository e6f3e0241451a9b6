#pragma once
// Scripted device authentication: tests say what the device offers and how each request ends,
// and read back the reasons the program asked with.
#include <QStringList>
#include <optional>
#include "platform/DeviceAuth.h"

namespace testkit {
class FakeDeviceAuth : public DeviceAuth {
public:
    QCoro::Task<bool> isDeviceSupported() override
    {
        if (failQueries)
            throw PlatformError(QStringLiteral("device query failed"));
        co_return supported;
    }
    QCoro::Task<bool> canCheckBiometrics() override
    {
        if (failQueries)
            throw PlatformError(QStringLiteral("device query failed"));
        co_return biometrics;
    }
    QCoro::Task<bool> authenticate(QString reason) override
    {
        reasons << reason;
        if (failCode)
            throw DeviceAuthError(*failCode, QStringLiteral("device authentication failed"));
        co_return answer;
    }

    bool supported = true;
    bool biometrics = true;
    bool failQueries = false;            // both queries raise a failure without a code
    bool answer = true;                  // authenticated, or declined
    std::optional<QString> failCode;     // raise DeviceAuthError with this code ("" for none)
    QStringList reasons;                 // every authenticate() reason, in order
};

// Installs a fresh fake and returns it (owned by the platform slot).
inline FakeDeviceAuth &installFakeDeviceAuth()
{
    auto fake = std::make_unique<FakeDeviceAuth>();
    FakeDeviceAuth &ref = *fake;
    DeviceAuthService::install(std::move(fake));
    return ref;
}
}
