/*
 * Plays a page's write against a fake host that drops the connection, lets the request time out or
 * answers late, and checks that the write was sent exactly once. addWays makes the data rows,
 * start brings up the page harness, and afterBooking picks the scripted reply for the row's way.
 * run then presses, brings the request to its end and presses again where the scenario asks for
 * it. For the slow way, afterBooking leaves the answer in a shared variable that answerLate sends,
 * so it has to be called first. The told functions check the message bar's history.
 */
#include <QDebug>
#include "pages/OutcomeScenario.h"

#include "core/Http.h"
#include "core/Preferences.h"
#include "screens/partials/MessageBar.h"

#include <QTest>

namespace outcomes {

namespace {
// The answer a slow host gives at last, once the user has pressed again.
Json g_lateAnswer;

const char *wayName(Way way)
{
    switch (way) {
    case Way::Dropped:
        return "dropped";
    case Way::TimedOut:
        return "timed out";
    case Way::Slow:
        return "slow, pressed twice";
    }
    return "";
}

// Both addWays functions loop over this list, so a new way is tested only once it is added here;
// its row label comes from wayName.
constexpr Way kWays[] = {Way::Dropped, Way::TimedOut, Way::Slow};
} // namespace

void addWays()
{
    QTest::addColumn<Way>("way");
    for (Way way : kWays)
        QTest::newRow(wayName(way)) << way;
}

void addWays(const QStringList &cases)
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<Way>("way");
    // Every case is paired with every way: two cases make six rows.
    for (const QString &name : cases)
        for (Way way : kWays)
            QTest::addRow("%s, %s", qPrintable(name), wayName(way)) << name << way;
}

// Timed out and slow both hold the request. They part later, when letItEnd expires it or
// answerLate answers it with what is stored here.
testkit::ScriptedReply afterBooking(Way way, const Json &answer)
{
    if (way == Way::Dropped)
        return testkit::ScriptedReply::dropped();
    if (way == Way::Slow)
        g_lateAnswer = answer;
    return testkit::ScriptedReply::held();
}

// Counts requests to the path whose JSON body has the key. A null value accepts whatever the key
// holds; otherwise its text must be equal.
int arrivals(testkit::FakeApiHost &host, const QString &path, const char *key, const char *value)
{
    int n = 0;
    for (const testkit::RecordedRequest &r : host.requests(path)) {
        if (!r.json || !r.json->contains(key))
            continue;
        n += !value || json::str(*r.json, key) == QLatin1String(value);
    }
    return n;
}

int arrivals(testkit::FakeApiHost &host, const QString &path) { return int(host.requests(path).size()); }

bool toldError(const QString &text)
{
    const QStringList texts = MessageBar::history();
    const QList<MessageBar::Kind> kinds = MessageBar::kindHistory();
    // The two histories are matched by index, so a text counts only if that same message was shown
    // as an error.
    for (qsizetype i = 0; i < texts.size() && i < kinds.size(); ++i)
        if (texts[i] == text && kinds[i] == MessageBar::Kind::Error)
            return true;
    return false;
}

bool toldNoAnswer() { return toldError(NoAnswerError::text()); }

bool toldAfterNoAnswer()
{
    // The page's no-answer error, or what the write routine found after it (each of its words
    // begins so): "The connection dropped, but it was done", "The server did not answer, and …".
    for (const QString &shown : MessageBar::history())
        if (shown.startsWith(QLatin1String("The connection dropped")) || shown.startsWith(QLatin1String("The server did not answer")))
            return true;
    return toldError(NoAnswerError::text());
}

bool told(const QString &text)
{
    // The whole message has to match, unlike in toldFailure, where its beginning is enough.
    if (MessageBar::history().contains(text))
        return true;
    qWarning().noquote() << "Not told:" << text << "| told:" << MessageBar::history().join(QStringLiteral(" | "));
    return false;
}

bool neverTold(const QString &text)
{
    if (!MessageBar::history().contains(text))
        return true;
    qWarning().noquote() << "Told:" << text << "| told:" << MessageBar::history().join(QStringLiteral(" | "));
    return false;
}

bool toldFailure(const QStringList &failures)
{
    for (const QString &shown : MessageBar::history())
        for (const QString &failure : failures)
            if (shown.startsWith(failure))
                return true;
    return false;
}

void Scenarios::start(std::vector<std::function<void(RouteTable &)>> routes)
{
    testkit::HarnessOptions options;
    options.routes = std::move(routes);
    options.language = QStringLiteral("en");
    options.size = QSize(1400, 900);
    m_harness = std::make_unique<testkit::PageHarness>(options);
    // A failing QVERIFY leaves only this function, so the caller has to check for failure itself
    // before going on.
    QVERIFY(m_harness->started());
    Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
    Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
    Preferences::instance().setString(QStringLiteral("currencyfomart"), QStringLiteral("R {0.00}"));
    // Cleared last, so that messages shown while the page started don't count as told by the
    // scenario.
    MessageBar::clearHistory();
}

void Scenarios::answerLate()
{
    // Waits until exactly one held request takes the answer; until the write arrives there is none
    // to answer.
    QVERIFY(QTest::qWaitFor([this] { return api().answerHeld(testkit::ScriptedReply::json(200, g_lateAnswer)) == 1; }));
}

void Scenarios::letItEnd(Way way, const std::function<bool()> &arrived)
{
    // The write has to reach the host first, since only a sent request can be expired in the next
    // step.
    QVERIFY(QTest::qWaitFor(arrived));
    if (way == Way::TimedOut)
        QTRY_COMPARE(Http::expireSentRequestsForTests(Http::SentRequests::Writes), 1);
    QVERIFY(m_harness->settle());
}

void Scenarios::run(Way way, const Scenario &s)
{
    s.press();
    // A failed check inside press returns only from press, so the failure is asked for here to
    // stop the run.
    if (QTest::currentTestFailed())
        return;
    if (way == Way::Slow) {
        QVERIFY(QTest::qWaitFor([&] { return s.sent() == 1; }));
        // The second press comes while the first request is still held, which is when a page could
        // send twice. The count is checked after the late answer has settled. This way ends here,
        // without a reread.
        if (s.pressAgain)
            s.pressAgain();
        answerLate();
        QVERIFY(m_harness->settle());
        QCOMPARE(s.sent(), 1);
        if (s.answered)
            s.answered();
        return;
    }
    letItEnd(way, [&] { return s.sent() == 1; });
    if (QTest::currentTestFailed())
        return;
    rereadOnce(s);
}

void Scenarios::rereadOnce(const Scenario &s)
{
    // The page rereads before the second press, and the count must still be 1 afterwards: having
    // reread, the page must not send the write again.
    s.reread();
    if (QTest::currentTestFailed())
        return;
    if (s.pressAgain) {
        s.pressAgain();
        QVERIFY(m_harness->settle());
    }
    QCOMPARE(s.sent(), 1);
}

std::vector<const QMetaObject *> &scenarioClasses()
{
    // A static inside the function is built at first use, so classes can be added during static
    // initialisation whatever the order of the source files. The reference lets callers add to the
    // one list.
    static std::vector<const QMetaObject *> classes;
    return classes;
}

} // namespace outcomes
