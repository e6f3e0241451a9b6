#pragma once
// Secrets (tokens, refresh values, the remembered password) live in the operating system's
// credential store. The process uses one store; tests may install another.
#include <QString>
#include <optional>
#include <memory>
#include <qcoro/qcorotask.h>
#include "core/AppError.h"

// The credential store refused: `locked` when its keyring is locked, which the user can mend
// (unlock it) and then try again.
class SecretStoreError : public PlatformError {
public:
    SecretStoreError(const QString &message, bool locked) : PlatformError(message), m_locked(locked) {}
    bool locked() const { return m_locked; }

private:
    bool m_locked = false;
};

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Failures raise SecretStoreError; reading a missing entry gives nothing.
    virtual QCoro::Task<void> write(QString name, QString value) = 0;
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    virtual QCoro::Task<void> remove(QString name) = 0;

    static SecretStore &instance();
    static void install(std::unique_ptr<SecretStore> store);
};

// The desktop's secret service through QtKeychain, with the plain-text fallback off.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("tarvel-accounting"));
    QCoro::Task<void> write(QString name, QString value) override;
    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<void> remove(QString name) override;

private:
    QString m_service;
};
