#include "core/SecretStore.h"
#include "core/AppError.h"

#include <qt6keychain/keychain.h>
#include <qcoro/qcorosignal.h>

namespace {
std::unique_ptr<SecretStore> &slot()
{
    static std::unique_ptr<SecretStore> store;
    return store;
}

template<typename JobT>
QCoro::Task<void> runJob(JobT *job)
{
    // Auto-delete off: the result is read after the signal, then the guard deletes the job.
    QKeychain::Job *base = job;
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(base, &QKeychain::Job::finished);
}

// The job's failure as the store's. The secret service says a locked collection refused in its
// words ("Cannot create an item in a locked collection") as often as by its code.
SecretStoreError failureOf(const QKeychain::Job &job)
{
    const bool locked = job.error() == QKeychain::AccessDenied || job.error() == QKeychain::AccessDeniedByUser
        || job.errorString().contains(QLatin1String("locked"), Qt::CaseInsensitive);
    return SecretStoreError(QStringLiteral("Credential store: ") + job.errorString(), locked);
}

// Deletes the job once the caller has read its result.
struct JobGuard {
    QKeychain::Job *job;
    ~JobGuard() { job->deleteLater(); }
};
} // namespace

SecretStore &SecretStore::instance()
{
    auto &store = slot();
    if (!store)
        store = std::make_unique<KeychainSecretStore>();
    return *store;
}

void SecretStore::install(std::unique_ptr<SecretStore> store)
{
    slot() = std::move(store);
}

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<void> KeychainSecretStore::write(QString name, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    JobGuard guard{job};
    job->setKey(name);
    job->setTextData(value);
    co_await runJob(job);
    if (job->error() != QKeychain::NoError)
        throw failureOf(*job);
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString name)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    JobGuard guard{job};
    job->setKey(name);
    co_await runJob(job);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw failureOf(*job);
    co_return job->textData();
}

QCoro::Task<void> KeychainSecretStore::remove(QString name)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    JobGuard guard{job};
    job->setKey(name);
    co_await runJob(job);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw failureOf(*job);
}
