// The common road of every area client: how a reply is read and how a failed request is named.
#include "testkit/DirectWrites.h"
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestEnvironment.h"
#include "testkit/TestRegistry.h"
#include "api/ApiCall.h"
#include "api/ObjectList.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>
#include <QThread>

using api::ApiError;
using api::Failure;
using testkit::ScriptedReply;

Q_DECLARE_METATYPE(api::Failure)

class ApiCallTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-1"));
        QVERIFY(m_host.start());
        m_host.reset();
        Timeouts::setDivisorForTests(1);
    }

    // One order of checks for every endpoint; endpoints only choose its settings.
    void readsReplies_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("decodeFirst");
        QTest::addColumn<bool>("objectRequired");
        QTest::addColumn<int>("kind");  // -1: success
        QTest::addColumn<QString>("text");
        const int ok = -1;
        QTest::newRow("200 object") << ScriptedReply::json(200, Json{{"a", 1}}) << true << true << ok << "";
        QTest::newRow("200 list, any shape") << ScriptedReply::json(200, Json::array({1})) << true << false << ok << "";
        QTest::newRow("200 list, object wanted")
            << ScriptedReply::json(200, Json::array({1})) << true << true << int(Failure::WrongShape)
            << "Exception: Unexpected reply from the server";
        QTest::newRow("403 with message") << ScriptedReply::json(403, Json{{"message", "No access"}}) << true << false
                                          << int(Failure::Refused) << "Exception: No access";
        // A message that is not text is no message for the user.
        QTest::newRow("403 numeric message") << ScriptedReply::json(403, Json{{"message", 123456789.125}}) << true << false
                                             << int(Failure::Refused) << "Exception: Refused here";
        QTest::newRow("403 map message") << ScriptedReply::json(403, Json{{"message", {{"x", 1}}}}) << true << false
                                         << int(Failure::Refused) << "Exception: Refused here";
        // An amount past the range refuses the whole reply, naming where it is.
        QTest::newRow("200 amount past the range")
            << ScriptedReply::raw(200, R"({"rows":[{"total":1.5},{"total":92233720368547758.08}]})", "application/json") << true
            << true << int(Failure::WrongShape) << "Exception: The reply's \"rows[1].total\" is past the range of amounts";
        QTest::newRow("200 largest amount") << ScriptedReply::raw(200, R"({"total":-99999999999999.99})", "application/json")
                                            << true << true << ok << "";
        QTest::newRow("403 without message") << ScriptedReply::json(403, Json::object()) << true << false
                                             << int(Failure::Refused) << "Exception: Refused here";
        QTest::newRow("502 html, decoded first") << ScriptedReply::raw(502, "<html>Bad gateway</html>") << true
                                                 << false << int(Failure::NotJson) << "Exception: The reply is not JSON";
        QTest::newRow("502 html, status first") << ScriptedReply::raw(502, "<html>Bad gateway</html>") << false
                                                << false << int(Failure::Refused) << "Exception: Refused here";
        QTest::newRow("200 empty body, status first") << ScriptedReply::raw(200, "", "application/json") << false
                                                      << false << int(Failure::NotJson)
                                                      << "Exception: The reply is not JSON";
    }
    void readsReplies()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, decodeFirst);
        QFETCH(bool, objectRequired);
        QFETCH(int, kind);
        QFETCH(QString, text);
        m_host.reply(QStringLiteral("/x"), reply);
        api::ReplyRules rules;
        rules.refused = QStringLiteral("Refused here");
        rules.decodeFirst = decodeFirst;
        rules.objectRequired = objectRequired;
        try {
            testkit::await(api::post(QStringLiteral("/x"), Json::object(), rules, api::Repeatable));
            QCOMPARE(kind, -1);
        } catch (const ApiError &e) {
            QCOMPARE(int(e.kind()), kind);
            QCOMPARE(errorText(e), text);
        }
    }

    void transportFailuresAreNamed()
    {
        // Nobody signed in: nothing is sent.
        testkit::resetSession();
        try {
            testkit::await(api::post(QStringLiteral("/x"), Json::object(), {}, api::Repeatable));
            QFAIL("no session must fail");
        } catch (const ApiError &e) {
            QCOMPARE(e.kind(), Failure::NoSession);
            QCOMPARE(errorText(e), QStringLiteral("Exception: User not found"));
        }
        QCOMPARE(m_host.requests().size(), 0);

        // Silence past the limit. A read: a write that went out is an unknown outcome instead
        // (tst_writes_once).
        testkit::freshSignedInSession();
        Timeouts::setDivisorForTests(1000);
        m_host.reply(QStringLiteral("/slow"), ScriptedReply::json(200, Json::object()).after(2000));
        try {
            testkit::await(api::post(QStringLiteral("/slow"), Json::object(), {}, api::Repeatable));
            QFAIL("silence must fail");
        } catch (const ApiError &e) {
            QVERIFY(e.kind() == Failure::TimedOut);
            QVERIFY(e.isTransport());
        }
        Timeouts::setDivisorForTests(1);

        // A dropped connection: the platform's own words, without "Exception: ". A read that may be
        // repeated fails as a network failure, worth a retry; a write as one that may have been
        // booked (tst_writes_once).
        m_host.reply(QStringLiteral("/drop"), ScriptedReply::dropped());
        try {
            testkit::await(api::post(QStringLiteral("/drop"), Json::object(), {}, api::Repeatable));
            QFAIL("a dropped connection must fail");
        } catch (const ApiError &e) {
            QCOMPARE(e.kind(), Failure::Network);
            QVERIFY(e.isTransport());
            QVERIFY(!errorText(e).startsWith(QStringLiteral("Exception: ")));
        }
        try {
            testkit::await(api::post(testkit::DirectWrites::key(), QStringLiteral("/drop"), Json::object(), {}));
            QFAIL("a dropped connection must fail");
        } catch (const ApiError &e) {
            QCOMPARE(e.kind(), Failure::NoAnswer);
            QVERIFY(!e.isTransport());
        }
    }

    // A business's long list is not a hostile reply: list reads take replies past the 16 MiB that
    // any other reply is held to, the body arrives whole and is handed over decoded, its bytes used
    // up by the decoding; a reply too large for an ordinary read fails naming its size.
    void listReadsTakeLargeReplies()
    {
        const QByteArray rows = "{\"rows\":[" + QByteArray("{\"id\":1234567,\"name\":\"A long enough row\"},").repeated(420000)
            + "{\"id\":0}]}";
        QVERIFY(rows.size() > Http::defaultMaximumBytes);
        m_host.reply(QStringLiteral("/list"), ScriptedReply::raw(200, rows, "application/json"));
        const HttpReply list = testkit::await(api::readList(QStringLiteral("/list"), Json::object()));
        QVERIFY(list.body.isEmpty());
        const std::optional<Json> decoded = list.json();
        QVERIFY(decoded);
        QCOMPARE((*decoded)["rows"].size(), size_t(420001));
        QCOMPARE((*decoded)["rows"][419999], Json::parse(R"({"id": 1234567, "name": "A long enough row"})"));
        // Handed over once: the bytes were used up by the decoding, and nothing is left to decode.
        QCOMPARE(list.json(), std::optional<Json>());
        const Json read = testkit::await(api::readList(QStringLiteral("/list"), Json::object(), api::ReplyRules{}));
        QCOMPARE(read["rows"].size(), size_t(420001));
        try {
            testkit::await(api::postRaw(QStringLiteral("/list"), Json::object(), api::Repeatable));
            QFAIL("a reply past the limit of an ordinary read must fail");
        } catch (const ApiError &e) {
            QCOMPARE(e.kind(), Failure::TooLarge);
            QCOMPARE(e.message(), QStringLiteral("The reply is too large: 17 MB, more than the 16 MB it may have"));
        }
    }

    // A large list's figures are checked where it is decoded, and their failure comes back as the
    // reply's, as with a small one.
    void aLargeListPastTheRangeOfAmountsFails()
    {
        const QByteArray rows = "{\"rows\":[" + QByteArray("{\"total\":12.5},").repeated(40000) + "{\"total\":1e17}]}";
        QVERIFY(rows.size() > Http::offThreadDecodeBytes);
        m_host.reply(QStringLiteral("/list"), ScriptedReply::raw(200, rows, "application/json"));
        try {
            testkit::await(api::readList(QStringLiteral("/list"), Json::object(), api::ReplyRules{}));
            QFAIL("an amount past the range must fail the reply");
        } catch (const ApiError &e) {
            QCOMPARE(e.kind(), Failure::WrongShape);
            QCOMPARE(e.message(), QStringLiteral("The reply's \"rows[40000].total\" is past the range of amounts"));
        }
    }

    // A list read as it is decoded: by the time the reply comes back its reader has had every
    // entry, in order, on the thread that decoded the body (the window's for a small body,
    // another for a large one), and the reply handed over keeps the rest with the list emptied.
    // A figure past the range of amounts in an entry fails the reply naming where it is; a body
    // cut in an entry is not JSON; the list's key given twice fails it.
    void aListIsReadAsItIsDecoded_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("small") << 3;
        QTest::newRow("large") << 40000;
    }
    void aListIsReadAsItIsDecoded()
    {
        QFETCH(int, rows);
        QByteArray list;
        for (int i = 0; i < rows; ++i)
            list += "{\"id\":" + QByteArray::number(i) + ",\"total\":12.5},";
        const QByteArray body = "{\"message\":\"ok\",\"rows\":[" + list + "7]}";
        QCOMPARE(body.size() >= Http::offThreadDecodeBytes, rows > 3);
        const auto reading = [](std::shared_ptr<std::vector<Json>> entries, std::shared_ptr<QThread *> thread) {
            return json::EachEntry{{"rows"}, [entries, thread](Json entry) {
                                       entries->push_back(std::move(entry));
                                       *thread = QThread::currentThread();
                                   }};
        };
        auto entries = std::make_shared<std::vector<Json>>();
        auto thread = std::make_shared<QThread *>(nullptr);
        m_host.reply(QStringLiteral("/list"), ScriptedReply::raw(200, body, "application/json"));
        const HttpReply reply = testkit::await(api::readList(QStringLiteral("/list"), Json::object(), {}, reading(entries, thread)));
        QCOMPARE(entries->size(), std::size_t(rows + 1));
        QCOMPARE(entries->at(std::size_t(rows) - 1), Json::parse(R"({"id": )" + std::to_string(rows - 1) + R"(, "total": 12.5})"));
        QCOMPARE(entries->back(), Json(7));
        QCOMPARE(*thread == QThread::currentThread(), rows == 3);
        QCOMPARE(reply.json(), std::optional<Json>(Json::parse(R"({"message": "ok", "rows": []})")));

        const auto failure = [&](const QByteArray &text) {
            m_host.reset();
            m_host.reply(QStringLiteral("/list"), ScriptedReply::raw(200, text, "application/json"));
            entries->clear();
            try {
                const HttpReply reply = testkit::await(api::readList(QStringLiteral("/list"), Json::object(), {}, reading(entries, thread)));
                api::readReply(reply, api::ReplyRules{});
            } catch (const ApiError &e) {
                return e.message();
            }
            return QStringLiteral("no failure");
        };
        QCOMPARE(failure("{\"rows\":[" + list + "{\"id\":1,\"total\":-1e17},{\"id\":2}]}"),
                 QStringLiteral("The reply's \"rows[%1].total\" is past the range of amounts").arg(rows));
        QCOMPARE(entries->size(), std::size_t(rows));  // none from the one past the range on
        QCOMPARE(failure("{\"rows\":[" + list + "{\"id\":1,\"tot"), QStringLiteral("The reply is not JSON"));
        // Its entries were read already when the list's key comes again: the reply cannot stand for them.
        QCOMPARE(failure("{\"rows\":[" + list + "7],\"rows\":[]}"), QStringLiteral("The reply gives its \"rows\" twice"));
    }

    // Several lists of one reply, each read by its own records as the reply is decoded, small or
    // large: each has its own entries, and the reply keeps the rest with both lists emptied. A
    // figure past the range of amounts in the second fails the reply naming where it is.
    void severalListsAreReadAsTheReplyIsDecoded_data() { aListIsReadAsItIsDecoded_data(); }
    void severalListsAreReadAsTheReplyIsDecoded()
    {
        QFETCH(int, rows);
        QByteArray accounts;
        for (int i = 0; i < rows; ++i)
            accounts += "{\"id\":" + QByteArray::number(i) + ",\"balance\":12.5},";
        accounts.chop(1);
        const QByteArray body = "{\"data\":{\"accounts\":[" + accounts
            + "],\"statements\":[{\"id\":7}],\"transactions\":[{\"id\":1},{\"id\":2,\"amount\":-3}]},\"message\":\"ok\"}";
        struct Read {
            Json document;
            list::Rows accounts, transactions;
        };
        const auto read = [&](const QByteArray &text) {
            m_host.reset();
            m_host.reply(QStringLiteral("/list"), ScriptedReply::raw(200, text, "application/json"));
            const api::ListRecords accounts({"data", "accounts"}), transactions({"data", "transactions"});
            const HttpReply reply = testkit::await(api::readList(QStringLiteral("/list"), Json::object(), api::Limits{}, {accounts, transactions}));
            Read taken{api::readReply(reply, api::ReplyRules{}), {}, {}};
            taken.accounts = accounts.takeAll(taken.document);
            taken.transactions = transactions.takeAll(taken.document);
            return taken;
        };
        const Read taken = read(body);
        QCOMPARE(taken.document, Json::parse(R"({"data":{"accounts":[],"statements":[{"id":7}],"transactions":[]},"message":"ok"})"));
        QCOMPARE(taken.accounts.size(), size_t(rows));
        QVERIFY(taken.accounts.packed() && taken.transactions.packed());
        QCOMPARE(taken.accounts.back(), Json::parse(R"({"id": )" + std::to_string(rows - 1) + R"(, "balance": 12.5})"));
        QCOMPARE(taken.transactions.toVector(), (std::vector<Json>{Json::parse(R"({"id":1})"), Json::parse(R"({"id":2,"amount":-3})")}));
        try {
            read(QByteArray(body).replace("\"amount\":-3", "\"amount\":-1e17"));
            QFAIL("an amount past the range must fail the reply");
        } catch (const ApiError &e) {
            QCOMPARE(e.message(), QStringLiteral("The reply's \"data.transactions[1].amount\" is past the range of amounts"));
        }
    }

    // Not only a list: any large reply is decoded off the window's thread before it is handed
    // over, for the host chooses how long reading it takes (an account of many keys).
    void aLargeReplyOfAnyRequestIsDecodedOffTheWindowsThread()
    {
        const QByteArray body = "{\"user\":{\"rows\":[" + QByteArray("{\"id\":1},").repeated(40000) + "{\"id\":0}]}}";
        QVERIFY(body.size() > Http::offThreadDecodeBytes);
        m_host.reply(QStringLiteral("/account"), ScriptedReply::raw(200, body, "application/json"));
        const HttpReply reply = testkit::await(api::postRaw(QStringLiteral("/account"), Json::object(), api::Repeatable));
        QVERIFY(reply.decoded && reply.decoded->value && !reply.decoded->handedOver);
        QCOMPARE(reply.json()->at("user").at("rows").size(), size_t(40001));
    }

    void sessionKeysComeFromThePreferences()
    {
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("42"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("7"));
        const api::Session s = api::Session::current();
        QCOMPARE(QString::fromStdString(s.orgId), QStringLiteral("42"));
        QCOMPARE(QString::fromStdString(s.userId), QStringLiteral("7"));
        Preferences::instance().clear();
        QCOMPARE(api::Session::current().orgId, std::string());
    }

private:
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(ApiCallTest)

#include "tst_api_call.moc"
