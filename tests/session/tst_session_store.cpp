// The session store against the real secret service (the test script unlocks a private
// gnome-keyring); the secrets must never reach the database or the preferences file.
#include "testkit/TestRegistry.h"
#include "testkit/TestEnvironment.h"
#include "testkit/Await.h"
#include "core/AppError.h"
#include "core/DatabaseHelper.h"
#include "core/Preferences.h"
#include "core/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

namespace {
User sampleUser()
{
    User u;
    u.token = QStringLiteral("tok-7f3a9c1e-secret");
    u.username = QStringLiteral("ann@example.com");
    u.orgid = QString();
    u.expiry = QStringLiteral("refresh-55d1b0-secret");
    return u;
}

// The permissions anyone but the user holds on a file.
QFileDevice::Permissions othersRights(const QString &path)
{
    return QFileInfo(path).permissions()
         & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// A store left where an earlier version kept it, readable by anyone, holding `user`'s row.
void leaveEarlierStore(const User &user)
{
    auto &db = DatabaseHelper::instance();
    testkit::await(db.saveUser(user));
    db.resetForTests();
    const QString earlier = DatabaseHelper::earlierDatabasePath();
    QVERIFY(QDir().mkpath(QFileInfo(earlier).absolutePath()));
    QVERIFY(QFile::rename(DatabaseHelper::databasePath(), earlier));
    QVERIFY(QFile::setPermissions(earlier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::ReadOther));
}

QString failureOf(QCoro::Task<User> task)
{
    try {
        testkit::await(std::move(task));
    } catch (const AppError &e) {
        return e.message();
    }
    return QString();
}
} // namespace

class SessionStoreTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        SecretStore::install(std::make_unique<KeychainSecretStore>(QStringLiteral("tarvel-accounting-tests")));
        testkit::resetSession();
        QFile::remove(DatabaseHelper::earlierDatabasePath());
        testkit::await(DatabaseHelper::instance().deleteAllUsers());
    }

    void saveThenFetchGivesTheSameRecord()
    {
        auto &db = DatabaseHelper::instance();
        QCOMPARE(testkit::await(db.saveUser(sampleUser())), 1);
        QCOMPARE(testkit::await(db.fetchUserbyid()), sampleUser());
        QVERIFY(QFile::exists(DatabaseHelper::databasePath()));
    }

    void secretsNeverReachTheFiles()
    {
        auto &db = DatabaseHelper::instance();
        testkit::await(db.saveUser(sampleUser()));
        Preferences::instance().setString(QStringLiteral("username"), sampleUser().username);
        for (const QString &path : {DatabaseHelper::databasePath(), Preferences::instance().filePath()}) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QByteArray bytes = file.readAll();
            QVERIFY(!bytes.contains("tok-7f3a9c1e-secret"));
            QVERIFY(!bytes.contains("refresh-55d1b0-secret"));
        }
    }

    void emptyTableAndDeletion()
    {
        auto &db = DatabaseHelper::instance();
        QCOMPARE(failureOf(db.fetchUserbyid()), QStringLiteral("User not found"));
        testkit::await(db.saveUser(sampleUser()));
        QCOMPARE(testkit::await(db.deleteUser(QStringLiteral("nobody@example.com"))), 0);
        QCOMPARE(testkit::await(db.fetchUserbyid()).username, sampleUser().username);
        QCOMPARE(testkit::await(db.deleteAllUsers()), 1);
        QCOMPARE(failureOf(db.fetchUserbyid()), QStringLiteral("User not found"));
        // The secrets went with the row.
        QVERIFY(!testkit::await(SecretStore::instance().read(QStringLiteral("session.1.token"))).has_value());
        QVERIFY(!testkit::await(SecretStore::instance().read(QStringLiteral("session.1.expiry"))).has_value());
    }

    void deleteByUsernameRemovesItsSecrets()
    {
        auto &db = DatabaseHelper::instance();
        testkit::await(db.saveUser(sampleUser()));
        QCOMPARE(testkit::await(db.deleteUser(sampleUser().username)), 1);
        QVERIFY(!testkit::await(SecretStore::instance().read(QStringLiteral("session.1.token"))).has_value());
    }

    void savingAgainReplacesTheSession()
    {
        auto &db = DatabaseHelper::instance();
        testkit::await(db.saveUser(sampleUser()));
        User other = sampleUser();
        other.username = QStringLiteral("bob@example.com");
        other.token = QStringLiteral("second-token");
        QCOMPARE(testkit::await(db.saveUser(other)), 1);
        QCOMPARE(testkit::await(db.fetchUserbyid()), other);
        QSqlQuery count(testkit::await(db.db()));
        QVERIFY(count.exec(QStringLiteral("SELECT COUNT(*) FROM User")) && count.next());
        QCOMPARE(count.value(0).toInt(), 1);
    }

    void concurrentCallersOpenTheFileOnce()
    {
        testkit::resetSession();
        auto &db = DatabaseHelper::instance();
        QCOMPARE(db.openCountForTests(), 0);
        auto a = db.fetchUserbyid();
        auto b = db.deleteAllUsers();
        auto c = db.saveUser(sampleUser());
        QCOMPARE(failureOf(std::move(a)), QStringLiteral("User not found"));
        testkit::await(std::move(b));
        QCOMPARE(testkit::await(std::move(c)), 1);
        QCOMPARE(db.openCountForTests(), 1);
    }

    // The store is the user's alone: made so, and a file found with wider rights is narrowed when
    // it opens.
    void theStoreIsTheUsersAlone()
    {
        auto &db = DatabaseHelper::instance();
        testkit::await(db.saveUser(sampleUser()));
        const QString path = DatabaseHelper::databasePath();
        QVERIFY(QFileInfo(path).permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(othersRights(path), QFileDevice::Permissions());

        db.resetForTests();
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
        QCOMPARE(testkit::await(db.fetchUserbyid()), sampleUser());
        QCOMPARE(othersRights(path), QFileDevice::Permissions());
        QVERIFY(!QFile::exists(DatabaseHelper::earlierDatabasePath()));
    }

    // A store an earlier version left in the documents folder is moved into the data folder, the
    // user's alone, and its session goes on; once moved, a file that turns up there again is left
    // alone and the moved store stays the session.
    void anEarlierStoreIsMovedIntoTheDataFolderOnce()
    {
        leaveEarlierStore(sampleUser());
        QVERIFY(!QFile::exists(DatabaseHelper::databasePath()));
        auto &db = DatabaseHelper::instance();
        QCOMPARE(testkit::await(db.fetchUserbyid()), sampleUser());
        QVERIFY(!QFile::exists(DatabaseHelper::earlierDatabasePath()));
        QVERIFY(QFile::exists(DatabaseHelper::databasePath()));
        QCOMPARE(othersRights(DatabaseHelper::databasePath()), QFileDevice::Permissions());

        db.resetForTests();
        QFile stray(DatabaseHelper::earlierDatabasePath());
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.write("not the store");
        stray.close();
        QCOMPARE(testkit::await(db.fetchUserbyid()), sampleUser());
        QVERIFY(QFile::exists(DatabaseHelper::earlierDatabasePath()));
    }

    // What the store's file may be found as: no database at all, a folder, or a database damaged
    // past its header. It holds only the session row, so it is set aside beside the store (kept,
    // named as damaged) and the store made again: no session until the next sign-in, which works.
    void aStoreThatIsNoDatabaseIsSetAsideAndMadeAgain_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("text") << 0;
        QTest::newRow("a folder") << 1;
        QTest::newRow("pages overwritten") << 2;
    }
    void aStoreThatIsNoDatabaseIsSetAsideAndMadeAgain()
    {
        QFETCH(int, damage);
        auto &db = DatabaseHelper::instance();
        const QString path = DatabaseHelper::databasePath();
        if (damage == 2) {
            // A real store with its table's page overwritten: the header still reads well.
            testkit::await(db.saveUser(sampleUser()));
            db.resetForTests();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.size() >= 8192);
            file.seek(4096);
            file.write(QByteArray(4096, '\xa5'));
        } else {
            db.resetForTests();
            QFile::remove(path);
            if (damage == 1) {
                QVERIFY(QDir().mkpath(path));
            } else {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("not a database");
            }
        }
        const QDir folder = QFileInfo(path).dir();
        const QString pattern = QFileInfo(path).fileName() + QStringLiteral(".damaged-*");
        const qsizetype asideBefore = folder.entryList({pattern}, QDir::AllEntries | QDir::NoDotAndDotDot).size();

        QCOMPARE(failureOf(db.fetchUserbyid()), QStringLiteral("User not found"));
        QCOMPARE(folder.entryList({pattern}, QDir::AllEntries | QDir::NoDotAndDotDot).size(), asideBefore + 1);
        QCOMPARE(testkit::await(db.saveUser(sampleUser())), 1);
        QCOMPARE(testkit::await(db.fetchUserbyid()), sampleUser());
        QVERIFY(QFileInfo(path).isFile());
    }

    // Damaged while open (another program wrote over it): the save sets it aside and writes the
    // session into a new store.
    void aStoreDamagedWhileOpenIsSetAsideOnSave()
    {
        auto &db = DatabaseHelper::instance();
        testkit::await(db.saveUser(sampleUser()));
        QFile file(DatabaseHelper::databasePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(4096, 'x'));
        file.close();
        QCOMPARE(testkit::await(db.saveUser(sampleUser())), 1);
        QCOMPARE(testkit::await(db.fetchUserbyid()), sampleUser());
    }

    void aRowWithoutItsSecretsIsNoSession()
    {
        auto &db = DatabaseHelper::instance();
        testkit::await(db.saveUser(sampleUser()));
        testkit::await(SecretStore::instance().remove(QStringLiteral("session.1.token")));
        QCOMPARE(failureOf(db.fetchUserbyid()), QStringLiteral("User not found"));
    }
};
TARVEL_TEST(SessionStoreTest)

#include "tst_session_store.moc"
