/*
 * Keeps secrets in a hash in memory and sets up a signed-in session on top of it.
 * freshSignedInSession resets the session, installs a new store and then saves a user, in that
 * order, so the record is saved with the new store in place.
 */
#include "testkit/MemorySecretStore.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "testkit/Await.h"
#include "testkit/TestEnvironment.h"

namespace testkit {

QCoro::Task<void> MemorySecretStore::write(QString name, QString value)
{
    // Checked first: with both flags set, the locked error is the one thrown.
    if (locked)
        throw SecretStoreError(QStringLiteral("Credential store: Cannot create an item in a locked collection"), true);
    if (failWrites)
        throw SecretStoreError(QStringLiteral("Credential store: write refused"), false);
    entries.insert(name, value);
    co_return;
}

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString name)
{
    // Tells a missing name from one stored with an empty value.
    if (!entries.contains(name))
        co_return std::nullopt;
    co_return entries.value(name);
}

QCoro::Task<void> MemorySecretStore::remove(QString name)
{
    entries.remove(name);
    co_return;
}

MemorySecretStore &installMemorySecrets()
{
    auto store = std::make_unique<MemorySecretStore>();
    // Taken before the move, which leaves `store` empty.
    MemorySecretStore &ref = *store;
    SecretStore::install(std::move(store));
    return ref;
}

void signIn(const QString &token, const QString &username, const QString &orgid)
{
    User user;
    user.token = token;
    user.username = username;
    user.orgid = orgid;
    user.expiry = QStringLiteral("refresh-value");
    testkit::await(DatabaseHelper::instance().saveUser(user));
}

MemorySecretStore &freshSignedInSession(const QString &token, const QString &username, const QString &orgid)
{
    resetSession();
    MemorySecretStore &store = installMemorySecrets();
    signIn(token, username, orgid);
    return store;
}

} // namespace testkit
