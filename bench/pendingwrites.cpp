// The store of unresolved writes with ten creates left unresolved over a list of 100,000 records:
// each create keeps the list's ids as it was read just before it went out (its baseline). Times,
// on the calling thread, what the window's thread pays: a keep that changes one write's state (a
// look found nothing yet), a resolve of one of them, and the store read at start-up; then one write
// read a moment after the start (its baseline read from its file on the store's own thread). Prints the medians and the
// slowest runs. See bench/README.md ("The unresolved writes' store").
#include "api/WriteCatalog.h"
#include "api/Writes.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"

#include "Timing.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {
constexpr int writes = 10;
constexpr int records = 100000;
constexpr int runs = 30;

// 100,000 ids that do not run on (every third number): the baseline kept at its largest.
outcome::Baseline listedBefore(int offset)
{
    std::vector<Json> listed;
    listed.reserve(records);
    for (int i = 0; i < records; ++i)
        listed.push_back(Json{{"id", offset + i * 3}});
    return outcome::Baseline::of(listed);
}

api::Pending unresolved(int n)
{
    api::Pending pending;
    pending.state = api::Pending::State::NotFoundYet;
    pending.sent = Json{{"subject", "Printer jam " + std::to_string(n)}, {"description", "The office printer"}};
    pending.baseline = listedBefore(n);
    return pending;
}

QString draft(int n) { return api::draftKey(QStringLiteral("bench-%1").arg(n)); }

void report(const char *what, const QList<double> &ms)
{
    std::printf("%-52s median %8.2f ms   slowest %8.2f ms\n", what, median(ms), *std::max_element(ms.begin(), ms.end()));
}
} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    api::PendingWrites::useFolder(folder.path());
    Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("4"));
    Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
    api::PendingWrites &store = api::PendingWrites::instance();
    store.forgetAll();
    const api::WriteDecl &decl = api::declared::createTicket;

    QElapsedTimer clock;
    QList<double> sends;
    for (int n = 0; n < writes; ++n) {
        api::Pending pending = unresolved(n);
        clock.start();
        store.keep(decl, draft(n), pending);  // a send: its new baseline is written once
        sends << elapsedMs(clock);
    }
    report("keep of a send (its baseline written)", sends);

    QList<double> keeps;
    for (int run = 0; run < runs; ++run) {
        std::optional<api::Pending> pending = store.pending(decl, draft(run % writes));
        pending->state = run % 2 ? api::Pending::State::NotFoundYet : api::Pending::State::Unknown;
        pending->foundNothing = true;
        clock.start();
        store.keep(decl, draft(run % writes), *pending);
        keeps << elapsedMs(clock);
    }
    report("keep of a state (a look found nothing yet)", keeps);

    QList<double> resolves;
    for (int run = 0; run < runs; ++run) {
        const QString extra = api::draftKey(QStringLiteral("extra-%1").arg(run));
        api::Pending pending;
        pending.sent = Json{{"subject", "Extra"}};
        store.keep(decl, extra, pending);
        clock.start();
        store.resolve(decl, extra, QString::number(900000 + run));  // found: its record is no other's
        resolves << elapsedMs(clock);
    }
    report("resolve of one beside ten (its record excluded)", resolves);

    QList<double> startups;
    for (int run = 0; run < runs; ++run) {
        // A program starting has nothing queued: what the last run queued is done first.
        store.waitForFiles();
        clock.start();
        store.reload();
        startups << elapsedMs(clock);
    }
    report("start-up: the store read", startups);

    QList<double> firstLooks;
    for (int run = 0; run < runs; ++run) {
        store.waitForFiles();
        store.reload();
        // A page opened a moment after the start: the baselines have been read meanwhile.
        store.waitForFiles();
        clock.start();
        const std::optional<api::Pending> pending = store.pending(decl, draft(run % writes));
        firstLooks << elapsedMs(clock);
        if (!pending || pending->baseline.ids.size() != records)
            std::printf("the baseline was not read back whole\n");
    }
    report("one write read after the start (its baseline read)", firstLooks);
    store.forgetAll();
    return 0;
}
