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
#include "core/Preferences.h"

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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
    rules.objectRequired = true;
    Json reply = co_await api::post(key, std::move(path), std::move(body), rules);
    // An answer without the record's id is not what the write reads.
    if (json::at(reply, "id").is_null())
        throw api::ApiError(api::Failure::WrongShape, api::unexpectedReplyText());
    co_return reply;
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
    outcome::Content content;
    content.leave({"id"}, outcome::reason::ownId).leaveUnshown({"secret"}, outcome::reason::secret);
    return content;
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
        api::PendingWrites::instance().forgetAll();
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
        // Only the start of the text sent: at most offered, never taken.
        QTest::newRow("host cuts texts to its column") << int(W::LoseAnswer) << int(Told::Choose) << QStringList{"500"} << "cut";
        // Without an id it cannot be told from another of its content: the user says.
        QTest::newRow("rows without ids") << int(W::LoseAnswer) << int(Told::Choose) << QStringList{""} << "noids";
        // Booked, and answered in a way that says nothing of it: looked for, and found.
        QTest::newRow("a 200 that is not JSON") << int(W::AnswerNotJson) << int(Told::Found) << QStringList() << "";
        QTest::newRow("a 200 holding an array") << int(W::AnswerArray) << int(Told::Found) << QStringList() << "";
        QTest::newRow("a proxy's 502 page") << int(W::AnswerGateway) << int(Told::Found) << QStringList() << "";
        QTest::newRow("a proxy's 504") << int(W::AnswerTimeout) << int(Told::Found) << QStringList() << "";
        QTest::newRow("the answer cut off mid-body") << int(W::AnswerCut) << int(Told::Found) << QStringList() << "";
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
            QCOMPARE(m_host.timeOutOnceSent(Http::SentRequests::Writes), 1);
            const api::Outcome<QString> o = testkit::await(std::move(task));
            QCOMPARE(int(o.told), told);
            return;
        }
        const api::Outcome<QString> o = run(api::WriteRoutine::send(create(ticket())));
        QCOMPARE(int(o.told), told);
        QStringList found;
        for (const Json &c : o.candidates)
            found << json::textOrEmpty(json::at(c, "id"));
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
        // Booked after a look found nothing: it may be a colleague's as well as ours, so "Send
        // again" shows it rather than sending or taking it, and the user says it is ours.
        m_book->bookLate();
        const api::Outcome<QString> offered = run(api::WriteRoutine::sendAgain(create(ticket())));
        QCOMPARE(int(offered.told), int(Told::Choose));
        QCOMPARE(offered.candidates.size(), size_t(1));
        QCOMPARE(m_host.requests(kCreate).size(), 1);
        QCOMPARE(int(api::WriteRoutine::choose(create(ticket()), offered.candidates.front()).told), int(Told::Found));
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

    // The same content sent again from another form is the first form's write: taken up there and
    // looked for before it goes. One sent while the first is still out stands beside it: a record
    // found may be either's.
    void aWriteOfTheSameContentIsTheSameWrite()
    {
        m_book->setWrite(FakeRecordBook::Write::BookLate);
        QCOMPARE(int(run(api::WriteRoutine::send(create(ticket(), QStringLiteral("a")))).told), int(Told::NotFoundYet));
        // Booked late: the second form's press finds it; nothing goes, and the first's is taken up.
        m_book->bookLate();
        const api::Outcome<QString> b = run(api::WriteRoutine::send(create(ticket(), QStringLiteral("b"))));
        QCOMPARE(int(b.told), int(Told::Choose));
        QCOMPARE(m_host.requests(kCreate).size(), 1);
        QCOMPARE(int(api::WriteRoutine::choose(create(ticket(), QStringLiteral("b")), b.candidates.front()).told), int(Told::Found));
        QCOMPARE(int(run(api::WriteRoutine::check(create(ticket(), QStringLiteral("a")))).told), int(Told::Settled));

        // Never booked: the second form's press looks, then sends once.
        m_book->setWrite(FakeRecordBook::Write::LoseWrite);
        QCOMPARE(int(run(api::WriteRoutine::send(create(ticket(), QStringLiteral("c")))).told), int(Told::NotFoundYet));
        m_book->setWrite(FakeRecordBook::Write::Answer);
        QCOMPARE(int(run(api::WriteRoutine::send(create(ticket(), QStringLiteral("d")))).told), int(Told::Answered));
        QCOMPARE(m_host.requests(kCreate).size(), 3);
        QCOMPARE(int(run(api::WriteRoutine::check(create(ticket(), QStringLiteral("c")))).told), int(Told::Settled));

        // Beside one still out: a record found may be the other's.
        api::Pending out;
        out.sent = ticket();
        api::PendingWrites::instance().keep(api::declared::createTicket, api::draftKey(QStringLiteral("e")), out);
        m_book->setWrite(FakeRecordBook::Write::LoseAnswer);
        const api::Outcome<QString> f = run(api::WriteRoutine::send(create(ticket(), QStringLiteral("f"))));
        QCOMPARE(int(f.told), int(Told::Choose));
        // Chosen by f, it is never e's (kept without a baseline: what is listed is e's to choose among).
        const QString made = idOf(f.candidates.front());
        api::WriteRoutine::choose(create(ticket(), QStringLiteral("f")), f.candidates.front());
        QVERIFY(api::PendingWrites::instance().isUnresolved(api::declared::createTicket, api::draftKey(QStringLiteral("e"))));
        const api::Outcome<QString> e = run(api::WriteRoutine::check(create(ticket(), api::draftKey(QStringLiteral("e")))));
        QCOMPARE(int(e.told), int(Told::Choose));
        QVERIFY(std::none_of(e.candidates.begin(), e.candidates.end(), [&](const Json &r) { return idOf(r) == made; }));
    }

    // Only the host's own refusal is "not done": a 4xx whatever its body, a 5xx with its JSON.
    void refusalsAreTheHosts()
    {
        for (const testkit::ScriptedReply &reply : {testkit::ScriptedReply::raw(404, "<html>Not here</html>"),
                                                    testkit::ScriptedReply::json(500, js("{'message':'Database is down'}"))}) {
            m_host.handle(kCreate, [reply](const testkit::RecordedRequest &) { return reply; });
            try {
                run(api::WriteRoutine::send(create(ticket())));
                QFAIL("a refusal is a failure");
            } catch (const api::ApiError &e) {
                QCOMPARE(int(e.kind()), int(api::Failure::Refused));
            }
            QVERIFY(!api::PendingWrites::instance().pending(api::declared::createTicket, {}));
        }
        // A 500 page that is not the host's JSON says nothing: looked for.
        m_host.handle(kCreate, [](const testkit::RecordedRequest &) { return testkit::ScriptedReply::raw(500, "<html>Internal Server Error</html>"); });
        QCOMPARE(int(run(api::WriteRoutine::send(create(ticket()))).told), int(Told::NotFoundYet));
    }

    // Found not done after no answer: the next press sends it again, but looks first, for the host
    // may have done it late.
    void aPressAfterNotDoneLooksFirst()
    {
        m_book.reset();
        FakeRecordBook saves(m_host, kSave, kList, "tickets");
        saves.setRemoves([](const Json &sent) { return json::text(json::at(sent, "id")); });
        saves.hold(js("{'id':7,'subject':'Old'}"));
        saves.setWrite(FakeRecordBook::Write::BookLate);
        QCOMPARE(int(run(api::WriteRoutine::send(remove(js("{'id':7}")))).told), int(Told::NotDone));
        QVERIFY(!api::PendingWrites::instance().pending(api::declared::deleteTask, QStringLiteral("7")));
        saves.bookLate();
        // Done meanwhile: the press tells it done and sends nothing.
        QCOMPARE(int(run(api::WriteRoutine::send(remove(js("{'id':7}")))).told), int(Told::Done));
        QCOMPARE(m_host.requests(kSave).size(), 1);
        // Not done: the press sends it.
        saves.hold(js("{'id':8,'subject':'Old'}"));
        saves.setWrite(FakeRecordBook::Write::LoseWrite);
        QCOMPARE(int(run(api::WriteRoutine::send(remove(js("{'id':8}")))).told), int(Told::NotDone));
        saves.setWrite(FakeRecordBook::Write::Answer);
        QCOMPARE(int(run(api::WriteRoutine::send(remove(js("{'id':8}")))).told), int(Told::Answered));
        QCOMPARE(m_host.requests(kSave).size(), 3);
    }

    // A change made while the record's earlier save is out waits for that save to come back, then
    // goes: never dropped, never told by the earlier one's outcome.
    void aChangeMadeWhileASaveIsOutGoesAfterIt()
    {
        m_book.reset();
        FakeRecordBook saves(m_host, kSave, kList, "tickets");
        saves.hold(js("{'id':7,'subject':'Old'}"));
        saves.setWrite(FakeRecordBook::Write::HoldAnswer);
        auto first = api::WriteRoutine::send(save(js("{'id':7,'subject':'First'}")));
        QVERIFY(m_host.waitForRequest(kSave));
        saves.setWrite(FakeRecordBook::Write::Answer);
        auto second = api::WriteRoutine::send(save(js("{'id':7,'subject':'Second'}")));
        QTest::qWait(50);
        QCOMPARE(m_host.requests(kSave).size(), 1);  // waiting for the first
        QCOMPARE(m_host.answerHeld(testkit::ScriptedReply::json(200, js("{'id':7}"))), 1);
        QCOMPARE(int(testkit::await(std::move(first)).told), int(Told::Answered));
        const api::Outcome<QString> after = testkit::await(std::move(second));
        QCOMPARE(int(after.told), int(Told::Answered));
        QCOMPARE(m_host.requests(kSave).size(), 2);
        QCOMPARE(json::str(*m_host.requests(kSave).last().json, "subject"), QStringLiteral("Second"));
    }

    // A save is judged against the record as it was when its form opened: only what it changed counts.
    void savesAreJudgedAgainstTheRecordAsItWas_data()
    {
        QTest::addColumn<Json>("now");
        QTest::addColumn<int>("told");
        const Json before = js("{'id':7,'subject':'Call the bank','email':'a@x.test','phone':'082 555 0101'}");
        QTest::newRow("as sent, in the host's forms")
            << js("{'id':7,'subject':' Call  the bank again','email':'A@X.TEST','phone':'+27 82 555 0199'}") << int(Told::Saved);
        QTest::newRow("as before") << before << int(Told::NotSaved);
        QTest::newRow("the extended text not kept, the phone kept")
            << js("{'id':7,'subject':'Call the bank','email':'a@x.test','phone':'+27825550199'}") << int(Told::Unknown);
        QTest::newRow("a third value") << js("{'id':7,'subject':'Call the bank today','email':'a@x.test','phone':'082 555 0101'}")
                                       << int(Told::Unknown);
        QTest::newRow("a changed field not listed") << js("{'id':7,'subject':'Call the bank again','email':'a@x.test'}") << int(Told::Unknown);
    }
    void savesAreJudgedAgainstTheRecordAsItWas()
    {
        QFETCH(Json, now);
        QFETCH(int, told);
        m_book.reset();
        FakeRecordBook saves(m_host, kSave, kList, "tickets");
        saves.hold(now);
        saves.setWrite(FakeRecordBook::Write::LoseWrite);
        const Json before = js("{'id':7,'subject':'Call the bank','email':'a@x.test','phone':'082 555 0101'}");
        api::Write<QString> write = save(js("{'id':7,'subject':'Call the bank again','email':'a@x.test','phone':'082 555 0199'}"));
        write.judgedAgainst(before);
        const api::Outcome<QString> o = run(api::WriteRoutine::send(write));
        QCOMPARE(int(o.told), told);
        if (told == int(Told::Unknown)) {
            QVERIFY(!o.differing.empty());
            QVERIFY(api::PendingWrites::instance().pending(api::declared::saveTask, QStringLiteral("7")));
        }
    }

    void setsAndTransitionsAreReadAgain()
    {
        m_book.reset();
        FakeRecordBook saves(m_host, kSave, kList, "tickets");
        saves.hold(js("{'id':7,'subject':'Old','email':'a@x','secret':'pw'}"));
        saves.setWrite(FakeRecordBook::Write::LoseAnswer);
        saves.setNormalises(true);
        saves.setMasked({QStringLiteral("secret")});
        const Json change = js("{'id':7,'subject':'New  subject','email':'A@X'}");
        api::Outcome<QString> o = run(api::WriteRoutine::send(save(change)));
        QCOMPARE(int(o.told), int(Told::Saved));
        // A secret no read shows cannot be seen saved.
        saves.setWrite(FakeRecordBook::Write::LoseAnswer);
        o = run(api::WriteRoutine::send(save(js("{'id':7,'subject':'New subject','secret':'new'}"))));
        QCOMPARE(int(o.told), int(Told::Unknown));
        api::PendingWrites::instance().resolve(api::declared::saveTask, QStringLiteral("7"));
        saves.setWrite(FakeRecordBook::Write::LoseWrite);
        api::Write<QString> newer = save(js("{'id':7,'subject':'Newer'}"));
        newer.judgedAgainst(js("{'id':7,'subject':'New subject'}"));
        o = run(api::WriteRoutine::send(newer));
        QCOMPARE(int(o.told), int(Told::NotSaved));
        QVERIFY(!api::PendingWrites::instance().pending(api::declared::saveTask, QStringLiteral("7")));
        // A transition by the state read again.
        o = run(api::WriteRoutine::send(remove(js("{'id':7}"))));
        QCOMPARE(int(o.told), int(Told::NotDone));
        saves.failReads(1);
        o = run(api::WriteRoutine::send(remove(js("{'id':7}"))));
        QCOMPARE(int(o.told), int(Told::Unknown));
        QVERIFY(api::PendingWrites::instance().pending(api::declared::deleteTask, QStringLiteral("7")));
    }

    // Every unresolved write outlives the program, in files of its own beside the preferences
    // that only the user may read; its baseline in a file apart, written once per send. Another
    // organisation's are not this one's; one decided is gone with its baseline.
    void unresolvedWritesAreKeptAcrossRestarts()
    {
        api::Pending pending;
        pending.sent = js("{'amount':10}");
        pending.baseline = outcome::Baseline::of({js("{'id':1}")});
        api::PendingWrites &writes = api::PendingWrites::instance();
        writes.keep(api::declared::registerPayment, QStringLiteral("invoice:4"), pending);
        pending.baseline = outcome::Baseline::of({js("{'id':2}"), js("{'name':'no id'}")});
        writes.keep(api::declared::createTicket, QStringLiteral("draft:a1"), pending);
        const QString folder = QFileInfo(Preferences::instance().filePath()).absolutePath();
        QVERIFY(!Preferences::instance().getString(QStringLiteral("unresolved_writes")));
        writes.reload();
        const std::optional<api::Pending> kept = writes.pending(api::declared::registerPayment, QStringLiteral("invoice:4"));
        QVERIFY(kept);
        QCOMPARE(int(kept->state), int(api::Pending::State::Unknown));
        QVERIFY(kept->baseline.read);
        QVERIFY(kept->baseline.ids.contains(QStringLiteral("1")));
        const std::optional<api::Pending> ticket = writes.pending(api::declared::createTicket, QStringLiteral("draft:a1"));
        QVERIFY(ticket);
        QVERIFY(ticket->baseline.ids.contains(QStringLiteral("2")));
        QCOMPARE(ticket->baseline.contents.size(), 1);
        prefs::orgId.set(QStringLiteral("10"));
        QVERIFY(!writes.pending(api::declared::registerPayment, QStringLiteral("invoice:4")));
        prefs::orgId.set(QStringLiteral("9"));
        writes.resolve(api::declared::registerPayment, QStringLiteral("invoice:4"));
        writes.resolve(api::declared::createTicket, QStringLiteral("draft:a1"));
        writes.reload();
        QVERIFY(!writes.pending(api::declared::registerPayment, QStringLiteral("invoice:4")));
        Q_UNUSED(folder);
    }

    // The files are the user's alone, and a state change of a write rewrites the list only: its
    // baseline, which can hold the digests of a hundred thousand records, is written with its send.
    void theBaselineIsWrittenOncePerSend()
    {
        api::PendingWrites::useFolder(m_folder.path());
        api::PendingWrites &writes = api::PendingWrites::instance();
        writes.forgetAll();
        api::Pending pending;
        pending.sent = js("{'amount':10}");
        pending.baseline = outcome::Baseline::of({js("{'id':1}")});
        writes.keep(api::declared::registerPayment, QStringLiteral("invoice:4"), pending);
        writes.waitForFiles();  // written on the store's own thread
        const QStringList files = QDir(m_folder.filePath(QStringLiteral("write_baselines"))).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString baseline = m_folder.filePath(QStringLiteral("write_baselines/")) + files.first();
        QCOMPARE(QFile::permissions(baseline) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), QFile::Permissions());
        QCOMPARE(QFile::permissions(m_folder.filePath(QStringLiteral("unresolved_writes.json")))
                     & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        const QDateTime written = QFileInfo(baseline).lastModified();
        {
            QFile file(baseline);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(written.addSecs(-60), QFileDevice::FileModificationTime));
        }
        pending.state = api::Pending::State::NotFoundYet;
        writes.keep(api::declared::registerPayment, QStringLiteral("invoice:4"), pending);
        QCOMPARE(QFileInfo(baseline).lastModified(), written.addSecs(-60));
        // A send again reads a new baseline: its own file, the earlier one gone.
        pending.state = api::Pending::State::Out;
        pending.baseline = outcome::Baseline::of({js("{'id':1}"), js("{'id':5}")});
        writes.keep(api::declared::registerPayment, QStringLiteral("invoice:4"), pending);
        writes.waitForFiles();
        QVERIFY(!QFile::exists(baseline));
        QCOMPARE(QDir(m_folder.filePath(QStringLiteral("write_baselines"))).entryList(QDir::Files).size(), 1);
        writes.resolve(api::declared::registerPayment, QStringLiteral("invoice:4"));
        writes.waitForFiles();
        QCOMPARE(QDir(m_folder.filePath(QStringLiteral("write_baselines"))).entryList(QDir::Files).size(), 0);
    }

    // A secret sent (here the ticket's "secret", which the host masks) stays in memory: the files
    // never hold it. After a restart the write is kept without it, and goes again only once it is
    // typed again.
    void noSecretIsKeptOnDisk()
    {
        api::PendingWrites::useFolder(m_folder.path());
        api::PendingWrites &writes = api::PendingWrites::instance();
        writes.forgetAll();
        m_book->setWrite(FakeRecordBook::Write::LoseWrite);
        QCOMPARE(int(run(api::WriteRoutine::send(create(ticket(), QStringLiteral("a")))).told), int(Told::NotFoundYet));
        writes.waitForFiles();
        QByteArray kept;
        QDirIterator files(m_folder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            if (QFile file(files.next()); file.open(QIODevice::ReadOnly))
                kept += file.readAll();
        QVERIFY(kept.contains("Printer"));
        QVERIFY(!kept.contains("\"pw\""));
        writes.reload();
        const std::optional<api::Pending> left = writes.pending(api::declared::createTicket, QStringLiteral("a"));
        QVERIFY(left && left->secretsGone);
        Json typedAgain = ticket();
        typedAgain.erase("secret");
        m_book->setWrite(FakeRecordBook::Write::Answer);
        QCOMPARE(testkit::told(api::WriteRoutine::sendAgain(create(typedAgain, QStringLiteral("a")))),
                 QStringLiteral("Exception: ") + api::WriteRoutine::secretsGoneText());
        QCOMPARE(m_host.requests(kCreate).size(), 1);
        QCOMPARE(int(run(api::WriteRoutine::sendAgain(create(ticket(), QStringLiteral("a")))).told), int(Told::Answered));
        QCOMPARE(m_host.requests(kCreate).size(), 2);
        QCOMPARE(m_host.requests(kCreate).last().json->value("secret", ""), "pw");
        writes.forgetAll();
    }

    // A write no read can show (an e-mail sent) failed by the server (a 5xx, even in its own words)
    // may have been done: it stays unresolved, to go again only at the user's word.
    void aServerFailureOfAWriteNoReadShowsMayHaveDoneIt()
    {
        m_host.handle(kCreate, [](const testkit::RecordedRequest &) {
            return testkit::ScriptedReply::json(500, js("{'message':'Mail server timed out'}"));
        });
        const auto mail = [] {
            return api::Write<QString>(api::declared::mailDocument, QStringLiteral("mail:7"), js("{'to':'ann@example.com'}"),
                                       sendCreate, api::Look(), [](const Json &) { return QString(); });
        };
        QCOMPARE(int(run(api::WriteRoutine::send(mail())).told), int(Told::Unknown));
        QVERIFY(api::PendingWrites::instance().isUnresolved(api::declared::mailDocument, QStringLiteral("mail:7")));
        // Pressed again, it is not sent: only the user's "Send again" sends it.
        QCOMPARE(int(run(api::WriteRoutine::send(mail())).told), int(Told::Unknown));
        QCOMPARE(m_host.requests(kCreate).size(), 1);
        api::WriteRoutine::notDone(mail());
    }

    // A record of unresolved writes that cannot be read (cut short) is set aside beside it and
    // told, never written over; the writes kept since go to a new one. One that cannot be written
    // (a folder in its place) says so at the keep.
    void aDamagedStoreIsSetAsideAndTold()
    {
        api::PendingWrites::useFolder(m_folder.path());
        api::PendingWrites &writes = api::PendingWrites::instance();
        writes.forgetAll();
        const QString path = m_folder.filePath(QStringLiteral("unresolved_writes.json"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"entries\":[{\"decl\":\"ticket/create\",\"user\":\"4\",\"org_id\":\"9\",\"rec");
        }
        writes.reload();
        QVERIFY(!writes.setAside().isEmpty());
        QVERIFY(writes.setAside().contains(QStringLiteral(".damaged-")));
        QFile damaged(writes.setAside());
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        QVERIFY(damaged.readAll().endsWith("\"rec"));
        api::Pending pending;
        pending.sent = js("{'subject':'New'}");
        writes.keep(api::declared::createTicket, QStringLiteral("draft:b"), pending);
        QVERIFY(QFile::exists(path));
        QVERIFY(QFile::exists(damaged.fileName()));
        writes.forgetAll();
        QFile::remove(damaged.fileName());

        // A folder where the file should be.
        QVERIFY(QDir().mkpath(path));
        QSignalSpy failed(&writes, &api::PendingWrites::keepFailed);
        writes.keep(api::declared::createTicket, QStringLiteral("draft:c"), pending);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!writes.keepFailure().isEmpty());
        QVERIFY(QDir().rmdir(path));
        writes.keep(api::declared::createTicket, QStringLiteral("draft:c"), pending);
        QVERIFY(writes.keepFailure().isEmpty());
        writes.forgetAll();
    }

    // Kept by an earlier version in the preferences: read once, then kept in the files.
    void writesKeptInThePreferencesAreTakenOver()
    {
        api::PendingWrites::useFolder(m_folder.path());
        api::PendingWrites &writes = api::PendingWrites::instance();
        writes.forgetAll();
        Preferences::instance().setString(QStringLiteral("unresolved_writes"),
                                          QStringLiteral("[{\"decl\":\"payments/register\",\"org_id\":\"9\",\"record\":\"invoice:4\","
                                                         "\"look_first\":false,\"pending\":{\"state\":\"out\",\"sent\":{\"amount\":10},"
                                                         "\"baseline\":{\"id_runs\":[[1,3]],\"ids\":[],\"content_digests\":[]}}}]"));
        writes.reload();
        const std::optional<api::Pending> kept = writes.pending(api::declared::registerPayment, QStringLiteral("invoice:4"));
        QVERIFY(kept);
        QVERIFY(kept->baseline.ids.contains(QStringLiteral("3")));
        QVERIFY(!Preferences::instance().getString(QStringLiteral("unresolved_writes")));
        writes.reload();
        QVERIFY(writes.pending(api::declared::registerPayment, QStringLiteral("invoice:4")));
        writes.forgetAll();
    }

private:
    QTemporaryDir m_folder;
};

TARVEL_TEST(WriteRoutineTest)
#include "tst_write_routine.moc"
