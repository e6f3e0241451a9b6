#pragma once
// The local session store: one SQLite file "tarvel_accounting.db" in the program's data folder
// (beside the preferences, and like them the user's alone: 0600) with the table User (id,
// username, orgid); the row's token and expiry live in the credential store. A file left in the
// documents folder by an earlier version, where anyone on the machine could read it, is moved
// into the data folder the first time the store opens without one of its own. A file that is no
// database (or a damaged one) is set aside beside it, named as damaged, and the store made again:
// it holds nothing but the session row, which the next sign-in writes anew.
#include <QSqlDatabase>
#include <QString>
#include <qcoro/qcorotask.h>
#include "core/AppError.h"
#include "models/User.h"

// The session store's file is no database, or a damaged one, and could not be set aside.
class SessionStoreDamaged : public PlatformError {
public:
    using PlatformError::PlatformError;
};

// Why a session the host gave could not be kept, as the sign-in pages tell it.
enum class SessionNotStored {
    KeyringLocked,  // the user unlocks the keyring and signs in again
    Keyring,        // the credential store refused for another reason
    StoreDamaged,   // the store's file is damaged and could not be set aside
    Store,          // the store could not be opened or written (a full disk, a folder it may not write)
};
SessionNotStored sessionNotStored(const std::exception &failure);

class DatabaseHelper {
public:
    static DatabaseHelper &instance();

    // The open database; opened once per process even when several callers ask together.
    QCoro::Task<QSqlDatabase> db();
    // Replaces any stored session with this one (one row, id 1); returns the row id. A store found
    // damaged on the way is set aside and the session written into a new one.
    QCoro::Task<int> saveUser(User user);
    // The session record of row 1; AppError "User not found" when there is none.
    QCoro::Task<User> fetchUserbyid();
    QCoro::Task<int> deleteUser(QString username);
    QCoro::Task<int> deleteAllUsers();

    // Where the file lives (the program's data folder unless a test moves it), and where an earlier
    // version kept it (the documents folder).
    static QString databasePath();
    static QString earlierDatabasePath();
    // Both folders for a test: no test touches the user's own files.
    static void setDirectoriesForTests(const QString &dataDir, const QString &documentsDir);
    // Closes the handle so a test can start again from a fresh file.
    void resetForTests();
    int openCountForTests() const { return m_openCount; }

private:
    DatabaseHelper() = default;
    QSqlDatabase initDb();
    QSqlDatabase openDb();
    // Closes the handle and moves the damaged file aside; SessionStoreDamaged when it cannot.
    void setAside();
    QCoro::Task<int> storeUser(User user);
    static QString secretName(int rowId, const char *field);
    QCoro::Task<void> removeSecrets(const QList<int> &rowIds);

    bool m_opening = false;
    bool m_open = false;
    int m_openCount = 0;
};
