#include "core/DatabaseHelper.h"
#include "core/AppError.h"
#include "core/PrivateFiles.h"
#include "core/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QDebug>
#include <qcoro/qcorotimer.h>

namespace {
const char *const kConnection = "tarvel_session";
const char *const kFileName = "tarvel_accounting.db";
const int kSchemaVersion = 1;
QString g_dataDirOverride;
QString g_documentsDirOverride;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Moves a file, across file systems too (a rename cannot), narrowed to the user first so that it
// is never readable by others in its new place. False when it could not be moved; nothing is lost.
bool moveOwnerOnly(const QString &from, const QString &to)
{
    QFile::setPermissions(from, kOwnerOnly);
    if (QFile::rename(from, to))
        return true;
    if (!QFile::copy(from, to))
        return false;
    QFile::setPermissions(to, kOwnerOnly);
    QFile::remove(from);
    return true;
}

// The file an earlier version left in the documents folder, moved once into the data folder with
// the journal SQLite may have left beside it (an interrupted write, rolled back at the next open).
// A file already in the data folder is the store: the earlier one is then left alone.
void moveEarlierFile(const QString &from, const QString &to)
{
    if (from == to || QFileInfo::exists(to) || !QFileInfo::exists(from))
        return;
    const QString journal = QStringLiteral("-journal");
    if (QFileInfo::exists(from + journal) && !moveOwnerOnly(from + journal, to + journal)) {
        qDebug() << "The session store could not be moved from" << from << "to" << to;
        return;
    }
    if (!moveOwnerOnly(from, to)) {
        qDebug() << "The session store could not be moved from" << from << "to" << to;
        QFile::rename(to + journal, from + journal);  // the journal goes back to its file
        return;
    }
    qDebug() << "Session store moved from" << from << "to" << to;
}

// SQLite's word for a file that is no database (SQLITE_NOTADB) or a damaged one (SQLITE_CORRUPT).
bool isDamage(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 26 || code == 11);
}

void check(bool ok, const QSqlQuery &query)
{
    if (ok)
        return;
    if (isDamage(query.lastError()))
        throw SessionStoreDamaged(query.lastError().text());
    throw PlatformError(query.lastError().text());
}
} // namespace

SessionNotStored sessionNotStored(const std::exception &failure)
{
    if (const auto *refused = dynamic_cast<const SecretStoreError *>(&failure))
        return refused->locked() ? SessionNotStored::KeyringLocked : SessionNotStored::Keyring;
    if (dynamic_cast<const SessionStoreDamaged *>(&failure))
        return SessionNotStored::StoreDamaged;
    return SessionNotStored::Store;
}

DatabaseHelper &DatabaseHelper::instance()
{
    static DatabaseHelper helper;
    return helper;
}

QString DatabaseHelper::databasePath()
{
    const QString dir = g_dataDirOverride.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                                    : g_dataDirOverride;
    return QDir(dir).filePath(QLatin1String(kFileName));
}

QString DatabaseHelper::earlierDatabasePath()
{
    const QString dir = g_documentsDirOverride.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                                         : g_documentsDirOverride;
    return QDir(dir).filePath(QLatin1String(kFileName));
}

void DatabaseHelper::setDirectoriesForTests(const QString &dataDir, const QString &documentsDir)
{
    g_dataDirOverride = dataDir;
    g_documentsDirOverride = documentsDir;
}

void DatabaseHelper::resetForTests()
{
    if (QSqlDatabase::contains(QLatin1String(kConnection))) {
        QSqlDatabase::database(QLatin1String(kConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(kConnection));
    }
    m_open = false;
    m_opening = false;
    m_openCount = 0;
}

QCoro::Task<QSqlDatabase> DatabaseHelper::db()
{
    while (m_opening && !m_open)
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (m_open)
        co_return QSqlDatabase::database(QLatin1String(kConnection), false);
    m_opening = true;
    try {
        QSqlDatabase handle = initDb();
        m_open = true;
        m_opening = false;
        co_return handle;
    } catch (...) {
        m_opening = false;
        throw;
    }
}

QSqlDatabase DatabaseHelper::initDb()
{
    try {
        return openDb();
    } catch (const SessionStoreDamaged &damage) {
        qWarning().noquote() << "The session store is damaged:" << damage.message();
    }
    setAside();
    return openDb();
}

void DatabaseHelper::setAside()
{
    if (QSqlDatabase::contains(QLatin1String(kConnection)))
        QSqlDatabase::database(QLatin1String(kConnection), false).close();
    m_open = false;
    const QString path = databasePath();
    const QString aside = privatefiles::damagedName(path);
    // The journal belongs to the damaged file: it must not be rolled back into the new one.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix));
    if (!QFile::rename(path, aside))
        throw SessionStoreDamaged(QStringLiteral("The damaged session store could not be set aside: ") + path);
    qWarning().noquote() << "The damaged session store was set aside as" << aside;
}

QSqlDatabase DatabaseHelper::openDb()
{
    const QString path = databasePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    moveEarlierFile(earlierDatabasePath(), path);
    if (QFileInfo(path).exists() && !QFileInfo(path).isFile())
        throw SessionStoreDamaged(QStringLiteral("The session store is not a file: ") + path);
    // The file exists, the user's alone, before SQLite opens it: SQLite would make it readable by
    // anyone, and gives the journals it makes beside it the file's own permissions.
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite, kOwnerOnly) || !file.setPermissions(kOwnerOnly))
            throw PlatformError(QStringLiteral("The session store could not be made private: ") + file.errorString());
    }
    QSqlDatabase handle = QSqlDatabase::contains(QLatin1String(kConnection))
        ? QSqlDatabase::database(QLatin1String(kConnection), false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kConnection));
    handle.setDatabaseName(path);
    if (!handle.open())
        throw PlatformError(handle.lastError().text());
    ++m_openCount;

    QSqlQuery query(handle);
    check(query.exec(QStringLiteral("PRAGMA user_version")), query);
    const int version = query.next() ? query.value(0).toInt() : 0;
    // A file whose header reads well can still be damaged further in; the store is small enough
    // to look through whole.
    check(query.exec(QStringLiteral("PRAGMA quick_check")), query);
    if (query.next() && query.value(0).toString() != QLatin1String("ok"))
        throw SessionStoreDamaged(QStringLiteral("quick_check: ") + query.value(0).toString());
    if (version == 0) {
        check(query.exec(QStringLiteral(
                  "CREATE TABLE IF NOT EXISTS User (id INTEGER PRIMARY KEY, username TEXT, orgid TEXT)")),
              query);
        check(query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)), query);
    }
    // Later schema versions have no upgrade step yet.
    return handle;
}

QString DatabaseHelper::secretName(int rowId, const char *field)
{
    return QStringLiteral("session.%1.%2").arg(rowId).arg(QLatin1String(field));
}

QCoro::Task<void> DatabaseHelper::removeSecrets(const QList<int> &rowIds)
{
    for (int id : rowIds) {
        co_await SecretStore::instance().remove(secretName(id, "token"));
        co_await SecretStore::instance().remove(secretName(id, "expiry"));
    }
}

static QList<int> rowIds(QSqlDatabase &handle, const QString &where, const QVariantList &args)
{
    QSqlQuery query(handle);
    query.prepare(QStringLiteral("SELECT id FROM User") + where);
    for (const QVariant &a : args)
        query.addBindValue(a);
    check(query.exec(), query);
    QList<int> ids;
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

QCoro::Task<int> DatabaseHelper::saveUser(User user)
{
    try {
        co_return co_await storeUser(user);
    } catch (const SessionStoreDamaged &damage) {
        // Damaged since it was opened: set aside below, outside the handler (no waiting inside one).
        qWarning().noquote() << "The session store is damaged:" << damage.message();
    }
    setAside();
    co_return co_await storeUser(std::move(user));
}

QCoro::Task<int> DatabaseHelper::storeUser(User user)
{
    QSqlDatabase handle = co_await db();
    // One session at a time: a stored one is replaced, secrets included.
    const QList<int> old = rowIds(handle, QString(), {});
    if (!old.isEmpty()) {
        QSqlQuery wipe(handle);
        check(wipe.exec(QStringLiteral("DELETE FROM User")), wipe);
        co_await removeSecrets(old);
    }
    QSqlQuery insert(handle);
    insert.prepare(QStringLiteral("INSERT INTO User (username, orgid) VALUES (?, ?)"));
    insert.addBindValue(user.username);
    insert.addBindValue(user.orgid);
    check(insert.exec(), insert);
    const int id = insert.lastInsertId().toInt();
    try {
        co_await SecretStore::instance().write(secretName(id, "token"), user.token);
        co_await SecretStore::instance().write(secretName(id, "expiry"), user.expiry);
    } catch (...) {
        // Without its secrets the row is no session: take it out again.
        QSqlQuery undo(handle);
        undo.prepare(QStringLiteral("DELETE FROM User WHERE id = ?"));
        undo.addBindValue(id);
        undo.exec();
        throw;
    }
    co_return id;
}

QCoro::Task<User> DatabaseHelper::fetchUserbyid()
{
    QSqlDatabase handle = co_await db();
    QSqlQuery query(handle);
    query.prepare(QStringLiteral("SELECT id, username, orgid FROM User WHERE id = ?"));
    query.addBindValue(QStringLiteral("1"));
    check(query.exec(), query);
    if (!query.next())
        throw AppError(QStringLiteral("User not found"));
    const int id = query.value(0).toInt();
    const QString username = query.value(1).toString();
    const QString orgid = query.value(2).toString();
    const auto token = co_await SecretStore::instance().read(secretName(id, "token"));
    const auto expiry = co_await SecretStore::instance().read(secretName(id, "expiry"));
    if (!token || !expiry)
        throw AppError(QStringLiteral("User not found"));
    Json values = Json::object();
    values["token"] = token->toStdString();
    values["username"] = username.toStdString();
    values["orgid"] = orgid.toStdString();
    values["expiry"] = expiry->toStdString();
    co_return User::map(values);
}

QCoro::Task<int> DatabaseHelper::deleteUser(QString username)
{
    QSqlDatabase handle = co_await db();
    const QList<int> ids = rowIds(handle, QStringLiteral(" WHERE username = ?"), {username});
    QSqlQuery query(handle);
    query.prepare(QStringLiteral("DELETE FROM User WHERE username = ?"));
    query.addBindValue(username);
    check(query.exec(), query);
    const int deleted = query.numRowsAffected();
    co_await removeSecrets(ids);
    co_return deleted;
}

QCoro::Task<int> DatabaseHelper::deleteAllUsers()
{
    QSqlDatabase handle = co_await db();
    QList<int> ids = rowIds(handle, QString(), {});
    QSqlQuery query(handle);
    check(query.exec(QStringLiteral("DELETE FROM User")), query);
    const int deleted = query.numRowsAffected();
    // Also sweep the session slot itself, so no secret outlives a half-finished earlier save.
    if (!ids.contains(1))
        ids << 1;
    co_await removeSecrets(ids);
    co_return deleted;
}
