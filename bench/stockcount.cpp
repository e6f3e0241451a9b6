// Stock count benchmark: the full count of 10,000 and 100,000 products (or the counts given), as a
// user types into it. The stock counts page opens in a signed-in window against the fake host on
// the loopback, whose products reply is the demo data's grown to that many products, and shows the
// Full Count tab; then counts are typed into rows one keystroke at a time, and letters into its
// search. Each keystroke is timed on the window's thread (its CPU time: what the window is kept
// from answering for), the view's repaint included; then the count kept for resuming, which is
// written once typing pauses on a thread of its own, is timed from the pause's end to the file on
// disk. Beside them, a bare parse of the products reply in the same run. See bench/README.md.
#include "core/inventory/SavedCounts.h"
#include "screens/inventory/CountingTabs.h"
#include "screens/inventory/StockCountsPage.h"
#include "testkit/ListPages.h"

#include "DemoHarness.h"
#include "ParseReference.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
constexpr int kKeystrokes = 30;

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The window's thread's CPU time for one thing the user does, with what it makes the window
// repaint.
template <typename Act>
double keystroke(Act act)
{
    const double start = threadCpuMs();
    act();
    QCoreApplication::processEvents();
    return threadCpuMs() - start;
}

struct Figures {
    double typed = 0, search = 0, kept = 0, parse = 0;
    qint64 keptBytes = 0, replyBytes = 0;
    // Typing steadily, the count kept at every pause while the typing goes on: the slowest
    // keystroke, the median, how many took longer than a frame (16 ms) and the writes made.
    double steadyWorst = 0, steadyMedian = 0;
    int steadySlow = 0, steadyWrites = 0;
};

constexpr int kSteadyKeystrokes = 40;

std::optional<Figures> measure(testkit::PageHarness &harness, const testkit::ListPage &list, int products)
{
    const auto served = testkit::serveGrownList(harness.api(), list, testkit::Growth{products, 0});
    auto *page = qobject_cast<StockCountsPage *>(testkit::openListPage(harness, list));
    if (!page || !QTest::qWaitFor([&] { return !page->isLoading() && list.rows(page) == products; }, 600000))
        return std::nullopt;
    CountSheetModel *model = page->fullTab()->model();
    QLineEdit *search = page->fullTab()->searchField();
    inventory::SavedCounts &kept = inventory::SavedCounts::instance();
    kept.flush();

    Figures f;
    QList<double> typed, searched, written;
    for (int run = 0; run < 5; ++run) {
        // Counts typed into rows spread over the list, a keystroke at a time ("1", "12", "120").
        for (int i = 0; i < kKeystrokes; ++i) {
            const int row = (i / 3 * 7919 + run * 104729) % products;
            const QString text = QStringLiteral("120").left(i % 3 + 1);
            typed << keystroke([&] { model->setCount(row, text); });
        }
        // The pause ends: the count is taken and written.
        QElapsedTimer clock;
        clock.start();
        kept.flush();
        written << elapsedMs(clock);
        // A search typed a letter at a time, then emptied (every product again).
        for (const QString &term : {QStringLiteral("b"), QStringLiteral("br"), QStringLiteral("bra"), QString()})
            searched << keystroke([&] { search->setText(term); });
        kept.flush();
    }
    // Typing steadily, a keystroke every 100 ms: each pause's count is written while the next
    // keystrokes land, and a keystroke must not copy what is being written.
    QList<double> steady;
    int writes = 0;
    const QMetaObject::Connection counting = QObject::connect(&kept, &inventory::SavedCounts::written, [&writes] { ++writes; });
    for (int i = 0; i < kSteadyKeystrokes; ++i) {
        const int row = (i * 7919 + 5) % products;
        steady << keystroke([&] { model->setCount(row, QString::number(i)); });
        QTest::qWait(100);
    }
    kept.flush();
    QCoreApplication::processEvents();
    QObject::disconnect(counting);
    f.steadyWorst = *std::max_element(steady.cbegin(), steady.cend());
    f.steadyMedian = median(steady);
    f.steadySlow = int(std::count_if(steady.cbegin(), steady.cend(), [](double ms) { return ms > 16.0; }));
    f.steadyWrites = writes;
    f.typed = median(typed);
    f.search = median(searched);
    f.kept = median(written);
    f.keptBytes = QFileInfo(kept.filePath(inventory::SavedCounts::Full)).size();
    f.replyBytes = served->body.size();
    f.parse = bareParseMs(served->body, 3);
    // The next count opens without a resume offer.
    kept.remove(inventory::SavedCounts::Full);
    kept.flush();
    while (!harness.navigator().pages().isEmpty() && harness.navigator().pop()) {
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    harness.settle();
    return f;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::unique_ptr<testkit::PageHarness> harness = demoHarness();
    if (!harness)
        return 1;
    testkit::ListPage list;
    for (const testkit::ListPage &page : testkit::listPages())
        if (page.name() == QLatin1String("stock-count"))
            list = page;
    QList<int> counts = benchmarkRowCounts(argc, argv);
    if (counts == QList<int>{1000, 10000, 100000})
        counts = {10000, 100000};
    std::printf("full stock count: the window's thread per keystroke, and the count kept once typing pauses (off that thread)\n");
    std::printf("%10s  %9s  %12s  %16s  %14s  %9s  %13s  %7s\n", "products", "reply MiB", "count typed", "search letter",
                "kept (write)", "kept MiB", "bare parse ms", "search/");
    for (const int products : counts) {
        const std::optional<Figures> f = measure(*harness, list, products);
        if (!f) {
            std::printf("%10d  the full count never showed its products\n", products);
            continue;
        }
        std::printf("%10d  %9.1f  %9.3f ms  %13.1f ms  %11.1f ms  %9.1f  %13.1f  %6.2fx\n", products, f->replyBytes / 1048576.0,
                    f->typed, f->search, f->kept, f->keptBytes / 1048576.0, f->parse, f->search / f->parse);
        std::printf("%10s  typing steadily (a keystroke every 100 ms, %d writes meanwhile): slowest %.3f ms, median %.3f ms, "
                    "%d of %d over 16 ms\n",
                    "", f->steadyWrites, f->steadyWorst, f->steadyMedian, f->steadySlow, kSteadyKeystrokes);
        std::fflush(stdout);
    }
    std::printf("peak memory %.1f MiB\n", peakKiB() / 1024.0);
    return 0;
}
