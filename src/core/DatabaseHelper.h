#pragma once
// The local session store: one SQLite file "tarvel_accounting.db" in the documents folder with
// the table User (id, username, orgid); the row's token and expiry live in the credential store.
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

    // Where the file lives (the per-user documents folder unless a test moves it).
    static QString databasePath();
    static void setDirectoryForTests(const QString &dir);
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
