#pragma once
// The local session store: one SQLite file "tarvel_accounting.db" in the program's data folder
// (beside the preferences, and like them the user's alone: 0600) with the table User (id,
// username, orgid); the row's token and expiry live in the credential store. A file left in the
// documents folder by an earlier version, where anyone on the machine could read it, is moved
// into the data folder the first time the store opens without one of its own.
#include <QSqlDatabase>
#include <QString>
#include <qcoro/qcorotask.h>
#include "models/User.h"

class DatabaseHelper {
public:
    static DatabaseHelper &instance();

    // The open database; opened once per process even when several callers ask together.
    QCoro::Task<QSqlDatabase> db();
    // Replaces any stored session with this one (one row, id 1); returns the row id.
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
    static QString secretName(int rowId, const char *field);
    QCoro::Task<void> removeSecrets(const QList<int> &rowIds);

    bool m_opening = false;
    bool m_open = false;
    int m_openCount = 0;
};
