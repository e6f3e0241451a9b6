// The clients the home and settings pages use: joining, e-mail confirmation, user settings.
#include "testkit/WriteOutcomes.h"
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "api/auth/EmailConfirmation.h"
#include "api/organisation/Membership.h"
#include "core/AppError.h"

#include <QTest>

using api::ApiError;
using api::Failure;
using testkit::ScriptedReply;


namespace {
// The outcome as one line: the answer, or the failure's kind and shown text.
template <typename T>
QString resultOf(QCoro::Task<T> task)
{
    try {
        return QStringLiteral("ok: ") + testkit::await(std::move(task));
    } catch (const ApiError &e) {
        return QStringLiteral("failed %1: %2").arg(int(e.kind())).arg(errorText(e));
    }
}
// The same for a write, sent through the write routine.
template <typename T>
QString resultOf(api::Write<T> write)
{
    try {
        return QStringLiteral("ok: ") + testkit::sent(std::move(write));
    } catch (const ApiError &e) {
        return QStringLiteral("failed %1: %2").arg(int(e.kind())).arg(errorText(e));
    } catch (const AppError &e) {
        return e.message().replace(QStringLiteral("the write is "), QString());
    }
}
} // namespace

class HomeClientsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        testkit::freshSignedInSession();
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void joining_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accepted") << ScriptedReply::json(200, Json{{"message", "Request sent"}}) << "ok: Request sent";
        QTest::newRow("accepted, no message") << ScriptedReply::json(200, Json::object()) << "ok: ";
        QTest::newRow("refused") << ScriptedReply::json(404, Json{{"message", "No such organisation"}})
                                 << "failed 4: Exception: No such organisation";
        // Answers that are not the host's say nothing of what it did: the request is looked for.
        QTest::newRow("html 500") << ScriptedReply::raw(500, "<html>down</html>") << "unresolved: unknown";
        QTest::newRow("empty 200") << ScriptedReply::raw(200, "", "application/json") << "unresolved: unknown";
    }
    void joining()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, expected);
        m_host.reply(QStringLiteral("/organisation/users/acceptinvitation"), reply);
        QCOMPARE(resultOf(api::organisation::acceptInvitationWrite(QStringLiteral("12"), QStringLiteral("ann@example.com"))),
                 expected);
        QCOMPARE(m_host.requests().first().body, QByteArray("{\"org_id\":\"12\",\"useremail\":\"ann@example.com\"}"));
    }

    void emailConfirmation()
    {
        m_host.reply(QStringLiteral("/auth/confirm-email"), ScriptedReply::raw(500, "<html>x</html>"));
        // A 500 page that is not the host's JSON says nothing of whether the mail went.
        QCOMPARE(resultOf(api::auth::confirmEmailWrite(QStringLiteral("ann@example.com"))), QStringLiteral("unresolved: unknown"));
        QCOMPARE(m_host.requests().first().body, QByteArray("{\"email\":\"ann@example.com\"}"));
    }

    void userSettings_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("saved") << ScriptedReply::json(200, Json{{"message", "Saved"}}) << "ok: Saved";
        QTest::newRow("saved, number as message") << ScriptedReply::json(200, Json{{"message", 3}}) << "ok: ";
        QTest::newRow("refused with text") << ScriptedReply::json(400, Json{{"message", "Bad"}})
                                           << "failed 4: Exception: Bad";
        QTest::newRow("refused without text") << ScriptedReply::json(400, Json::object()) << "failed 4: Exception: ";
        // Answers that say nothing of what the host did: looked for.
        QTest::newRow("list") << ScriptedReply::json(200, Json::array()) << "unresolved: unknown";
        QTest::newRow("html 500") << ScriptedReply::raw(500, "<html/>") << "unresolved: unknown";
    }
    void userSettings()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, expected);
        m_host.reply(QStringLiteral("/organisation/useredit/"), reply);
        QCOMPARE(resultOf(api::organisation::editUserWrite(Json{{"org_id", "3"}})), expected);
    }

private:
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(HomeClientsTest)

#include "tst_home_clients.moc"
