// The one routine that sends a write and decides its outcome when the answer never comes, against a
// host that books writes and lists them: whatever the write, it goes out once, and without an
// answer it is found by its whole content among what was not listed before it went out.
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/FakeRecordBook.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestEnvironment.h"
#include "testkit/TestRegistry.h"
#include "api/ApiCall.h"
#include "api/WriteCatalog.h"
#include "api/Writes.h"
#include "core/Http.h"
#include "core/PreferenceKeys.h"

#include <QTest>

using api::Told;
using testkit::FakeRecordBook;
using testkit::js;

namespace {
const QString kCreate = QStringLiteral("/t/create");
const QString kSave = QStringLiteral("/t/save");
const QString kList = QStringLiteral("/t/list");

QCoro::Task<Json> sendTo(WriteKey key, QString path, Json body)
{
    api::ReplyRules rules;
    rules.refused = QStringLiteral("Refused");
    co_return co_await api::post(key, std::move(path), std::move(body), rules);
}

QCoro::Task<std::vector<Json>> listTickets()
{
    api::ReplyRules rules;
    rules.objectRequired = true;
    Json reply = co_await api::post(kList, Json::object(), rules, api::Repeatable);
    if (!json::at(reply, "tickets").is_array())
        throw api::ApiError(api::Failure::WrongShape, api::unexpectedReplyText());
    co_return reply["tickets"].get<std::vector<Json>>();
}

QCoro::Task<std::optional<Json>> ticketNamed(Json sent)
{
    for (const Json &ticket : co_await listTickets())
        if (json::text(json::at(ticket, "id")) == json::text(json::at(sent, "id")))
            co_return ticket;
    co_return std::nullopt;
}

QCoro::Task<bool> ticketGone(Json sent) { co_return !(co_await ticketNamed(std::move(sent))); }

outcome::Content ticketContent()
{
    return outcome::Content{{{"/subject", "", outcome::As::Text}, {"/email", "", outcome::As::Email}, {"/secret", "", outcome::As::Text, true}}, {}};
}

api::Look ticketLook()
{
    api::Look look;
    look.content = ticketContent();
    look.list = [](Json) { return listTickets(); };
    look.record = [](Json sent) { return ticketNamed(std::move(sent)); };
    look.done = [](Json sent) { return ticketGone(std::move(sent)); };
    return look;
}

QString idOf(const Json &reply) { return json::text(json::at(reply, "id")); }

QCoro::Task<QString> sendCreate(WriteKey key, Json sent) { co_return idOf(co_await sendTo(key, kCreate, std::move(sent))); }
QCoro::Task<QString> sendSave(WriteKey key, Json sent) { co_return idOf(co_await sendTo(key, kSave, std::move(sent))); }

api::Write<QString> create(const Json &body, const QString &record = {})
{
    api::Write<QString> write(api::declared::createTicket, record, body, sendCreate, ticketLook(),
                              [](const Json &record) { return idOf(record); });
    write.answerNames([](const QString &id) { return id; });
    return write;
}

api::Write<QString> save(const Json &body)
{
    return api::Write<QString>(api::declared::saveTask, idOf(body), body, sendSave, ticketLook(),
                               [](const Json &record) { return idOf(record); });
}

api::Write<QString> remove(const Json &body)
{
    return api::Write<QString>(api::declared::deleteTask, idOf(body), body, sendSave, ticketLook(),
                               [](const Json &) { return QString(); });
}

template <typename T>
api::Outcome<T> run(QCoro::Task<api::Outcome<T>> task)
{
    return testkit::await(std::move(task));
}
} // namespace

class WriteRoutineTest : public QObject {
    Q_OBJECT

    testkit::FakeApiHost m_host;
    std::unique_ptr<FakeRecordBook> m_book;

    Json ticket() const { return js("{'subject':'Printer  jam','email':'Ann@Example.com','secret':'pw'}"); }

private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-1"));
        prefs::orgId.set(QStringLiteral("9"));
        QVERIFY(m_host.start());
        m_host.reset();
        Timeouts::setDivisorForTests(1);
        m_book = std::make_unique<FakeRecordBook>(m_host, kCreate, kList, "tickets");
        api::PendingWrites::instance().reload();
    }
    void cleanup() { m_book.reset(); }

    void anAnswerIsTheOutcome()
    {
        const api::Outcome<QString> o = run(api::WriteRoutine::send(create(ticket())));
        QCOMPARE(int(o.told), int(Told::Answered));
        QCOMPARE(*o.value, QStringLiteral("500"));
        QCOMPARE(m_book->writes(), 1);
        QVERIFY(!api::PendingWrites::instance().pending(api::declared::createTicket, {}));
    }

    void aRefusalLeavesNothingUnresolved()
    {
        m_book->setWrite(FakeRecordBook::Write::Refuse);
        QVERIFY_THROWS_EXCEPTION(api::ApiError, run(api::WriteRoutine::send(create(ticket()))));
        QVERIFY(!api::PendingWrites::instance().pending(api::declared::createTicket, {}));
    }

    // Each way a host answers a create it may have booked, and what the look then tells.
    void unansweredCreates_data()
    {
        QTest::addColumn<int>("write");
        QTest::addColumn<int>("told");
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QString>("setup");
        using W = FakeRecordBook::Write;
        QTest::newRow("booked, then dropped") << int(W::LoseAnswer) << int(Told::Found) << QStringList() << "";
        QTest::newRow("booked, time out after sending") << int(W::HoldAnswer) << int(Told::Found) << QStringList() << "";
        QTest::newRow("dropped before booking") << int(W::LoseWrite) << int(Told::NotFoundYet) << QStringList() << "";
        QTest::newRow("host normalises and masks") << int(W::LoseAnswer) << int(Told::Found) << QStringList() << "normalise";
        QTest::newRow("host cuts texts to its column") << int(W::LoseAnswer) << int(Told::Found) << QStringList() << "cut";
        QTest::newRow("rows without ids") << int(W::LoseAnswer) << int(Told::Found) << QStringList() << "noids";
        QTest::newRow("an earlier record of the same content") << int(W::LoseWrite) << int(Told::NotFoundYet) << QStringList() << "earlier";
        QTest::newRow("a colleague's look-alike of other content") << int(W::LoseAnswer) << int(Told::Found) << QStringList() << "other";
        QTest::newRow("a colleague's record of the same content") << int(W::LoseAnswer) << int(Told::Choose)
                                                                  << QStringList{"500", "501"} << "colleague";
        QTest::newRow("the baseline read fails") << int(W::LoseAnswer) << int(Told::Choose) << QStringList{"77", "500"}
                                                 << "nobaseline";
        QTest::newRow("the look fails") << int(W::LoseAnswer) << int(Told::Unknown) << QStringList() << "lookfails";
    }
    void unansweredCreates()
    {
        QFETCH(int, write);
        QFETCH(int, told);
        QFETCH(QStringList, candidates);
        QFETCH(QString, setup);
        m_book->setWrite(FakeRecordBook::Write(write));
        if (setup == QLatin1String("normalise")) {
            m_book->setNormalises(true);
            m_book->setMasked({QStringLiteral("secret")});
        } else if (setup == QLatin1String("cut")) {
            m_book->setNormalises(true, 8);
        } else if (setup == QLatin1String("noids")) {
            m_book->setListsWithoutIds(true);
            m_book->hold(js("{'subject':'Other','email':'b@x'}"));
        } else if (setup == QLatin1String("earlier") || setup == QLatin1String("nobaseline")) {
            m_book->hold(js("{'id':77,'subject':'Printer jam','email':'ann@example.com'}"));
        }
        if (setup == QLatin1String("nobaseline"))
            m_book->failReads(1);
        // Another user books while this write is out: the host's handler runs after the baseline.
        if (setup == QLatin1String("colleague") || setup == QLatin1String("other")) {
            m_host.handle(kCreate, [this, setup](const testkit::RecordedRequest &r) {
                const Json sent = r.json.value_or(Json::object());
                const Json mine = m_book->colleagueBooks(sent);
                m_book->colleagueBooks(setup == QLatin1String("other") ? js("{'subject':'Printer','email':'c@x'}") : sent);
                Q_UNUSED(mine);
                return testkit::ScriptedReply::dropped();
            });
        }
        if (setup == QLatin1String("lookfails"))
            m_host.handle(kCreate, [this](const testkit::RecordedRequest &r) {
                m_book->colleagueBooks(r.json.value_or(Json::object()));
                m_book->failReads(1);
                return testkit::ScriptedReply::dropped();
            });
        if (FakeRecordBook::Write(write) == FakeRecordBook::Write::HoldAnswer) {
            auto task = api::WriteRoutine::send(create(ticket()));
            QVERIFY(m_host.waitForRequest(kCreate));
            QTRY_COMPARE(Http::expireSentRequestsForTests(Http::SentRequests::Writes), 1);
            const api::Outcome<QString> o = testkit::await(std::move(task));
            QCOMPARE(int(o.told), told);
            return;
        }
        const api::Outcome<QString> o = run(api::WriteRoutine::send(create(ticket())));
        QCOMPARE(int(o.told), told);
        QStringList found;
        for (const Json &c : o.candidates)
            found << json::text(json::at(c, "id"));
        QCOMPARE(found, candidates);
        QCOMPARE(m_host.requests(kCreate).size(), 1);
        const bool unresolved = o.unresolved();
        QCOMPARE(api::PendingWrites::instance().pending(api::declared::createTicket, {}).has_value(), unresolved);
        if (told == int(Told::Found) && setup != QLatin1String("noids"))
            QCOMPARE(*o.value, QStringLiteral("500"));
    }

    // While a create is unresolved, sending it again looks; "Send again" looks first and sends
    // only when nothing is there; the user's "none of these" is never taken again.
    void unresolvedCreatesLookBeforeSending()
    {
        m_book->setWrite(FakeRecordBook::Write::BookLate);
        QCOMPARE(int(run(api::WriteRoutine::send(create(ticket()))).told), int(Told::NotFoundYet));
        // A second press looks and sends nothing.
        m_book->setWrite(FakeRecordBook::Write::Answer);
        QCOMPARE(int(run(api::WriteRoutine::send(create(ticket()))).told), int(Told::NotFoundYet));
        QCOMPARE(m_host.requests(kCreate).size(), 1);
        // Booked after the look: "Send again" finds it and sends nothing.
        m_book->bookLate();
        const api::Outcome<QString> found = run(api::WriteRoutine::sendAgain(create(ticket())));
        QCOMPARE(int(found.told), int(Told::Found));
        QCOMPARE(m_host.requests(kCreate).size(), 1);
        QCOMPARE(m_book->records().size(), 1);

        // Colleagues' records of the same content: the user says none is it, and "Send again" sends.
        m_book->setWrite(FakeRecordBook::Write::LoseWrite);
        QCOMPARE(int(run(api::WriteRoutine::send(create(ticket()))).told), int(Told::NotFoundYet));
        m_book->colleagueBooks(ticket());
        m_book->colleagueBooks(ticket());
        const api::Outcome<QString> two = run(api::WriteRoutine::check(create(ticket())));
        QCOMPARE(int(two.told), int(Told::Choose));
        QCOMPARE(int(api::WriteRoutine::noneOfThese(create(ticket()), two.candidates).told), int(Told::NotFoundYet));
        m_book->setWrite(FakeRecordBook::Write::Answer);
        const int before = m_host.requests(kCreate).size();
        const api::Outcome<QString> sent = run(api::WriteRoutine::sendAgain(create(ticket())));
        QCOMPARE(int(sent.told), int(Told::Answered));
        QCOMPARE(m_host.requests(kCreate).size(), before + 1);
    }

    // A look that fails decides nothing; "Check again" decides once it can read.
    void aFailedLookIsCheckedAgain()
    {
        m_host.handle(kCreate, [this](const testkit::RecordedRequest &r) {
            m_book->colleagueBooks(r.json.value_or(Json::object()));
            m_book->failReads(1);
            return testkit::ScriptedReply::dropped();
        });
        QCOMPARE(int(run(api::WriteRoutine::send(create(ticket()))).told), int(Told::Unknown));
        QCOMPARE(int(run(api::WriteRoutine::sendAgain(create(ticket()))).told), int(Told::Found));
        QCOMPARE(m_host.requests(kCreate).size(), 1);
        QCOMPARE(int(run(api::WriteRoutine::check(create(ticket()))).told), int(Told::Settled));
    }

    // Two unresolved writes of the same content: a record found may be either's.
    void lookAlikeWritesAreTheUsersToTell()
    {
        m_book->setWrite(FakeRecordBook::Write::LoseWrite);
        QCOMPARE(int(run(api::WriteRoutine::send(create(ticket(), QStringLiteral("a")))).told), int(Told::NotFoundYet));
        m_book->setWrite(FakeRecordBook::Write::LoseAnswer);
        const api::Outcome<QString> b = run(api::WriteRoutine::send(create(ticket(), QStringLiteral("b"))));
        QCOMPARE(int(b.told), int(Told::Choose));
        // Chosen by b, it is never a's.
        api::WriteRoutine::choose(create(ticket(), QStringLiteral("b")), b.candidates.front());
        QCOMPARE(int(run(api::WriteRoutine::check(create(ticket(), QStringLiteral("a")))).told), int(Told::NotFoundYet));
    }

    void setsAndTransitionsAreReadAgain()
    {
        m_book.reset();
        FakeRecordBook saves(m_host, kSave, kList, "tickets");
        saves.hold(js("{'id':7,'subject':'Old','email':'a@x','secret':'pw'}"));
        saves.setWrite(FakeRecordBook::Write::LoseAnswer);
        saves.setNormalises(true);
        saves.setMasked({QStringLiteral("secret")});
        const Json change = js("{'id':7,'subject':'New  subject','email':'A@X','secret':'new'}");
        api::Outcome<QString> o = run(api::WriteRoutine::send(save(change)));
        QCOMPARE(int(o.told), int(Told::Saved));
        saves.setWrite(FakeRecordBook::Write::LoseWrite);
        o = run(api::WriteRoutine::send(save(js("{'id':7,'subject':'Newer'}"))));
        QCOMPARE(int(o.told), int(Told::NotSaved));
        QVERIFY(!api::PendingWrites::instance().pending(api::declared::saveTask, QStringLiteral("7")));
        // A transition by the state read again.
        o = run(api::WriteRoutine::send(remove(js("{'id':7}"))));
        QCOMPARE(int(o.told), int(Told::NotDone));
        saves.failReads(1);
        o = run(api::WriteRoutine::send(remove(js("{'id':7}"))));
        QCOMPARE(int(o.told), int(Told::Unknown));
        QVERIFY(api::PendingWrites::instance().pending(api::declared::deleteTask, QStringLiteral("7")));
        // A record that lists none of the fields sent shows nothing: unknown, never "saved".
        saves.setWrite(FakeRecordBook::Write::LoseAnswer);
        o = run(api::WriteRoutine::send(save(js("{'id':7,'colour':'red'}"))));
        QCOMPARE(int(o.told), int(Told::Unknown));
        QVERIFY(api::PendingWrites::instance().pending(api::declared::saveTask, QStringLiteral("7")));
    }

    // Money's unresolved writes outlive the program; others end with it. Another organisation's
    // are not this one's.
    void moneyIsKeptAcrossRestarts()
    {
        api::Pending pending;
        pending.sent = js("{'amount':10}");
        pending.baseline = outcome::Baseline::of({js("{'id':1}")});
        api::PendingWrites::instance().keep(api::declared::registerPayment, QStringLiteral("invoice:4"), pending);
        api::PendingWrites::instance().keep(api::declared::createTicket, QStringLiteral(""), pending);
        api::PendingWrites::instance().reload();
        const std::optional<api::Pending> kept = api::PendingWrites::instance().pending(api::declared::registerPayment, QStringLiteral("invoice:4"));
        QVERIFY(kept);
        QCOMPARE(int(kept->state), int(api::Pending::State::Unknown));
        QVERIFY(kept->baseline.ids.contains(QStringLiteral("1")));
        QVERIFY(!api::PendingWrites::instance().pending(api::declared::createTicket, QStringLiteral("")));
        prefs::orgId.set(QStringLiteral("10"));
        QVERIFY(!api::PendingWrites::instance().pending(api::declared::registerPayment, QStringLiteral("invoice:4")));
        prefs::orgId.set(QStringLiteral("9"));
        api::PendingWrites::instance().resolve(api::declared::registerPayment, QStringLiteral("invoice:4"));
        api::PendingWrites::instance().reload();
        QVERIFY(!api::PendingWrites::instance().pending(api::declared::registerPayment, QStringLiteral("invoice:4")));
    }
};

TARVEL_TEST(WriteRoutineTest)
#include "tst_write_routine.moc"
