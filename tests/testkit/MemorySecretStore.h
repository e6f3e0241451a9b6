#pragma once
// An in-memory credential store for tests that do not exercise the real secret service.
#include <QHash>
#include "core/SecretStore.h"

namespace testkit {
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<void> write(QString name, QString value) override;
    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<void> remove(QString name) override;

    QHash<QString, QString> entries;
    bool failWrites = false;  // raise SecretStoreError on write
    bool locked = false;      // writes refused as a locked keyring refuses them
};

// Installs a fresh MemorySecretStore and returns it (owned by SecretStore).
MemorySecretStore &installMemorySecrets();
// Stores a session record (as a sign-in would) and returns it.
void signIn(const QString &token = QStringLiteral("test-token"),
            const QString &username = QStringLiteral("ann@example.com"), const QString &orgid = {});
// The usual start of a signed-in test: a fresh session and preferences (resetSession), a fresh
// memory store, and a stored session record. Returns the store.
MemorySecretStore &freshSignedInSession(const QString &token = QStringLiteral("test-token"),
                                        const QString &username = QStringLiteral("ann@example.com"),
                                        const QString &orgid = {});
}
