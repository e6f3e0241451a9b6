// The organisation's members against the fake host: the list, invitations, and the editor's
// request body for the signed-in user's own map and for another member's.
#include "testkit/WriteOutcomes.h"
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/FailureText.h"
#include "testkit/TestRegistry.h"
#include "api/organisation/Users.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::ScriptedReply;
using namespace api::organisation;


namespace {
// Checks how members are loaded, invited and saved, partly over a scripted host and partly on the
// request body alone. The host tests script a reply, run the call and read its result or the first
// recorded request. The draft and body tests go from a user map to a UserDraft, then through a
// UserEdit to userEditBody(), and send nothing. The ids 12 and 7 in the recorded invitation come
// from the preferences init() sets. Maps are written as raw JSON so that numbers and strings stay
// distinct, since ids and permission levels arrive as either.
Json userMap(const char *text) { return Json::parse(text); }
} // namespace

class UsersClientTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-u"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("12"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("7"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void loadReadsBothListsAndSendsTheOrganisation()
    {
        m_host.reply(QStringLiteral("/organisation/users/"),
                     ScriptedReply::json(200, userMap(R"({"myuser":[{"id":7,"email":"ann@example.com"}],"allusers":[{"id":7,"email":"ann@example.com"},{"id":8,"first_name":"Ben"}]})")));
        const UserLists lists = testkit::await(loadUsers());
        QCOMPARE(lists.myUser.size(), 1);
        QCOMPARE(lists.allUsers.size(), size_t(2));
        QCOMPARE(m_host.requests().first().body, QByteArray(R"({"org_id":"12"})"));
        QCOMPARE(m_host.requests().first().header("Authorization"), QByteArray("Bearer tok-u"));

        m_host.reset();
        m_host.reply(QStringLiteral("/organisation/users/"), ScriptedReply::json(200, userMap(R"({"myuser":null,"allusers":[]})")));
        const UserLists none = testkit::await(loadUsers());
        // A null list counts as empty because its key is present; a reply lacking the key is
        // refused further down.
        QVERIFY(none.myUser.isEmpty() && none.allUsers.empty());
        // An entry that is no record, a record that holds nothing, or one without a field its row
        // shows (a name, the e-mail address, the user name) as plain text, is counted, never shown blank.
        m_host.reset();
        m_host.reply(QStringLiteral("/organisation/users/"),
                     ScriptedReply::json(200, userMap(R"({"myuser":["x"],"allusers":[{"id":7,"username":"ann"},{},{"email":"a@b.c"},)"
                                                      R"({"id":8,"perms":[{"invoicing":"1"}]},{"id":9,"email":{"work":"c@d.e"},"first_name":null}]})")));
        const UserLists partly = testkit::await(loadUsers());
        QVERIFY(partly.myUser.isEmpty());
        QCOMPARE(partly.allUsers.size(), size_t(2));
        // The count covers both lists: "x" from myuser, then {}, id 8 with only perms, and id 9
        // whose email is an object and whose first_name is null, make 4. The two rows kept have a
        // plain username and a plain email; the second has no id, so an id is not required.
        QCOMPARE(partly.unreadable, 4);
        // Without either list, or one of them, the reply says nothing of the users.
        for (const char *reply : {"{}", R"({"allusers":[]})"}) {
            m_host.reset();
            m_host.reply(QStringLiteral("/organisation/users/"), ScriptedReply::json(200, userMap(reply)));
            QCOMPARE(testkit::failureText(loadUsers()), QStringLiteral("Exception: Unexpected reply from the server"));
        }
    }

    void loadFailures_data()
    {
        // Qt Test calls loadFailures once per row added here, and QFETCH finds the columns by
        // these names and types, so both functions must change together.
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        // A refusal never shows the API host's own words for this list.
        QTest::newRow("refused with message") << ScriptedReply::json(403, userMap(R"({"message":"No"})"))
                                              << "Exception: Failed to load users";
        QTest::newRow("html 200") << ScriptedReply::raw(200, "<html/>") << "Exception: The reply is not JSON";
        QTest::newRow("a list") << ScriptedReply::json(200, Json::array()) << "Exception: Unexpected reply from the server";
        QTest::newRow("allusers not a list") << ScriptedReply::json(200, userMap(R"({"allusers":3})"))
                                             << "Exception: Unexpected reply from the server";
    }
    void loadFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        m_host.reply(QStringLiteral("/organisation/users/"), reply);
        QCOMPARE(testkit::failureText(loadUsers()), text);
    }

    void inviteTrimsAndReadsTheAnswer()
    {
        m_host.reply(QStringLiteral("/organisation/users/invite/"), ScriptedReply::json(200, Json::object()));
        // The spaces and the tab around the address are trimmed before sending. An empty object
        // with status 200 is enough for success, and the text is then the client's own.
        QCOMPARE(testkit::sent(inviteWrite(QStringLiteral("  bo@example.com \t"))),
                 QStringLiteral("Invitation sent successfully"));
        QCOMPARE(m_host.requests().first().body,
                 QByteArray(R"({"org_id":"12","user_id":"7","invitee":"bo@example.com"})"));

        m_host.reset();
        m_host.reply(QStringLiteral("/organisation/users/invite/"),
                     ScriptedReply::json(409, userMap(R"({"message":"Already a member"})")));
        try {
            testkit::sent(inviteWrite(QStringLiteral("bo@example.com")));
            QFAIL("a refusal must fail");
        } catch (const std::exception &e) {
            // The invitation passes on the host's message, unlike the user list, which replaces it
            // with a fixed text.
            QCOMPARE(errorText(e), QStringLiteral("Exception: Already a member"));
        }
        m_host.reset();
        m_host.reply(QStringLiteral("/organisation/users/invite/"), ScriptedReply::json(500, Json::object()));
        try {
            testkit::sent(inviteWrite(QStringLiteral("bo@example.com")));
            QFAIL("a refusal must fail");
        } catch (const std::exception &e) {
            QCOMPARE(errorText(e), QStringLiteral("Exception: Failed to send invitation"));
        }
    }

    void draftReadsTheMap()
    {
        const UserDraft d = UserDraft::fromUserMap(userMap(R"({
            "first_name":"Ann","phone":5550100,"user_tz":"Mars/Olympus","userlanguage":"de",
            "notification_prefs":{"marketing":false,"app_updates":null,"other":false},
            "perms":[{"pos":2,"sales":"3","custom":"x"},{"pos":0}]})"));
        QCOMPARE(d.firstName, QStringLiteral("Ann"));
        QCOMPARE(d.lastName, QString());
        QCOMPARE(d.phone, QStringLiteral("5550100"));
        // A zone name that does not exist is kept as it stands; reading the map does not validate
        // it.
        QCOMPARE(d.timeZone, std::optional<QString>(QStringLiteral("Mars/Olympus")));
        QCOMPARE(d.language, std::optional<QString>(QStringLiteral("de")));
        QVERIFY(!d.notification(QStringLiteral("marketing")));
        // Only an explicit false switches a notification off: null and an absent key both read as
        // on.
        QVERIFY(d.notification(QStringLiteral("app_updates")) && d.notification(QStringLiteral("sms_notifications")));
        // Levels come from the first perms entry, so pos is 2 and not the 0 of the second. Number
        // and string levels both read as text, and an absent one as 0.
        QCOMPARE(d.level(QStringLiteral("pos")), QStringLiteral("2"));
        QCOMPARE(d.level(QStringLiteral("sales")), QStringLiteral("3"));
        QCOMPARE(d.level(QStringLiteral("vendors")), QStringLiteral("0"));

        // No perms, an empty list, a list whose entry is no object, and an object in place of the
        // list all give no permissions rather than an error.
        for (const char *perms : {R"({})", R"({"perms":[]})", R"({"perms":[5]})", R"({"perms":{"pos":1}})"})
            QVERIFY(UserDraft::fromUserMap(userMap(perms)).permissions.empty());
    }

    void anotherUsersBodyCarriesOnlyIdentityAndPermissions()
    {
        UserEdit edit;
        edit.user = userMap(R"({"id":8,"email":"bo@example.com","first_name":"Bo",
                               "perms":[{"pos":2,"sales":"3","custom":"x"}],"pos_pin":"4321"})");
        edit.user["avatar_url"] = "https://pictures.example/bo.png";
        edit.draft = UserDraft::fromUserMap(edit.user);
        edit.avatar = QByteArray("ignored");  // never sent for another member
        // Levels go out as numbers: "3" becomes 3, and "x", which is no number, becomes 0. pos_pin
        // moves from the top of the user map into permissions and stays a string. The name and the
        // map's avatar_url are left out.
        QCOMPARE(json::dump(userEditBody(edit, QStringLiteral("12"))),
                 QByteArray(R"({"org_id":"12","disableuser":false,"user":{"email":"bo@example.com","id":8},)"
                            R"("permissions":{"pos":2,"sales":3,"custom":0,"pos_pin":"4321"}})"));

        edit.disable = true;
        edit.draft.setLevel(QStringLiteral("invoicing"), QStringLiteral("0"));
        // A level set to 0 that the map did not have is still sent, and an absent organisation
        // goes as null instead of dropping the key.
        QCOMPARE(json::dump(userEditBody(edit, std::nullopt)),
                 QByteArray(R"({"org_id":null,"disableuser":true,"user":{"email":"bo@example.com","id":8},)"
                            R"("permissions":{"pos":2,"sales":3,"custom":0,"invoicing":0,"pos_pin":"4321"}})"));
    }

    void ownBodyCarriesTheProfile()
    {
        UserEdit edit;
        edit.own = true;
        edit.user = userMap(R"({"id":"7","email":"ann@example.com","notification_prefs":{"marketing":false}})");
        edit.draft = UserDraft::fromUserMap(edit.user);
        edit.draft.firstName = QStringLiteral("  ");  // sent as typed
        edit.avatar = QByteArray("\x01\x02\x03\x04", 4);
        // Absent texts go as empty strings and absent notifications as true, while marketing keeps
        // its false. No user_tz or userlanguage appears, as the map had neither. The id stays the
        // string "7", and the bytes 01 02 03 04 become AQIDBA== in base64.
        QCOMPARE(json::dump(userEditBody(edit, QStringLiteral("12"))),
                 QByteArray(R"({"org_id":"12","disableuser":false,"user":{"first_name":"  ","last_name":"",)"
                            R"("email_signature":"","sms_signature":"","phone":"","email":"ann@example.com","id":"7",)"
                            R"("notification_prefs":{"marketing":false,"app_updates":true,"email_notifications":true,)"
                            R"("sms_notifications":true}},"avatar_url":"AQIDBA==","permissions":{"pos_pin":""}})"));

        // Reset brings "en" into a map that had no language; a removed avatar goes as "".
        edit.draft.resetPreferences();
        // Set after the reset, so that the reset cannot overwrite the zone checked below.
        edit.draft.timeZone = QStringLiteral("Asia/Kolkata");
        edit.avatar.reset();
        edit.removeAvatar = true;
        const Json body = userEditBody(edit, QStringLiteral("12"));
        QCOMPARE(json::str(body["user"], "userlanguage"), QStringLiteral("en"));
        QCOMPARE(json::str(body["user"], "user_tz"), QStringLiteral("Asia/Kolkata"));
        // The reset also turns marketing back on, which the map had switched off.
        QVERIFY(json::isTrue(body["user"]["notification_prefs"]["marketing"]));
        QCOMPARE(json::dump(body["avatar_url"]), QByteArray(R"("")"));
    }

    void saveSendsTheBodyAndReadsTheAnswer()
    {
        m_host.reply(QStringLiteral("/organisation/useredit/"), ScriptedReply::json(200, userMap(R"({"message":"Saved"})")));
        UserEdit edit;
        edit.user = userMap(R"({"id":8,"email":"bo@example.com"})");
        // The host's message becomes the success text here, whereas the invitation's empty reply
        // gave the client's fixed one.
        QCOMPARE(testkit::sent(saveUserWrite(edit, std::nullopt, QStringLiteral("12"))), QStringLiteral("Saved"));
        QCOMPARE(m_host.requests().first().json->at("org_id"), Json("12"));
    }

private:
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(UsersClientTest)

#include "tst_users_client.moc"
