#pragma once
// The shape every write's page scenario shares. The host books the write when it reads it, then
// drops the connection, holds the answer until the request's time runs out, or answers only once
// the user has pressed again. Whatever the way: the write arrives once; the page shows what reading
// the outcome again found and offers the action only from that.
#include <QList>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>
#include "core/Json.h"
#include "testkit/PageHarness.h"
#include "testkit/TestRegistry.h"

namespace outcomes {

// How the answer to a write the host has booked fails to come back, or comes late.
enum class Way { Dropped, TimedOut, Slow };

// The three ways as rows of a test's data.
void addWays();
// The three ways for each of the named cases: rows "<case>, <way>", with a "scenario" column.
void addWays(const QStringList &cases);

// What the host sends once it has booked the write: nothing (dropped, or held until its time
// runs out), or, slow, nothing until the test lets `answer` go (Scenarios::answerLate()).
testkit::ScriptedReply afterBooking(Way way, const Json &answer);

// Requests to the path whose JSON body has the key (or, with a value, has it with that value).
int arrivals(testkit::FakeApiHost &host, const QString &path, const char *key, const char *value = nullptr);
// Requests to the path, whatever their body.
int arrivals(testkit::FakeApiHost &host, const QString &path);

// The no-answer text was shown, on the error bar, or the write routine's words for what it found.
bool toldNoAnswer();
// The no-answer error, or what the write routine told after it.
bool toldAfterNoAnswer();
// The text was shown (a warning names what was shown instead); neverTold: it was not (a warning
// names it when it was).
bool told(const QString &text);
bool neverTold(const QString &text);
// The text was shown on the error bar.
bool toldError(const QString &text);
// Something shown said the write failed (a text starting so), which a write the host did must
// never be told.
bool toldFailure(const QStringList &failures);

// One write as a user meets it.
struct Scenario {
    std::function<void()> press;       // the user's action, up to the write going out
    std::function<int()> sent;         // how many of the write the host has read
    // The user presses again wherever the page still offers the action: while the first is out
    // (slow) or once the page has shown what it read again. Nothing when no press is offered.
    std::function<void()> pressAgain;
    std::function<void()> answered;    // slow: what the page shows once the late answer came
    std::function<void()> reread;      // no answer: what the page shows of the re-read
};

// A class of scenarios: one harness per scenario, started by start().
class Scenarios : public QObject {
public:
    testkit::FakeApiHost &api() { return m_harness->api(); }
    testkit::PageHarness &harness() { return *m_harness; }

protected:
    std::unique_ptr<testkit::PageHarness> m_harness;

    // A signed-in window of 1400×900 with the routes, organisation 9, user 4 and amounts shown
    // as "R 1.00"; the message history cleared.
    void start(std::vector<std::function<void(RouteTable &)>> routes = {});
    // The slow host answers the write it held with the answer given to afterBooking().
    void answerLate();
    // Once the write has arrived: a held one runs out of time, as if its limit had passed.
    void letItEnd(Way way, const std::function<bool()> &arrived);
    // The scenario the way says.
    void run(Way way, const Scenario &scenario);
    // After the write has ended: the page re-read as the scenario says, pressed again where it
    // says, and still a single arrival.
    void rereadOnce(const Scenario &scenario);
};

// Every class of scenarios, so that a row of the table of writes may name a scenario of any.
std::vector<const QMetaObject *> &scenarioClasses();
struct ScenarioClass {
    explicit ScenarioClass(const QMetaObject &meta) { scenarioClasses().push_back(&meta); }
};

} // namespace outcomes

Q_DECLARE_METATYPE(outcomes::Way)

#define TARVEL_SCENARIOS(Class) \
    TARVEL_TEST(Class)          \
    static outcomes::ScenarioClass scenarioClass_##Class(Class::staticMetaObject);
