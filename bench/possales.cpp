// Till sales screen benchmark: opens "/pos/session" 12 against the fake host answering the load
// with 10,000 products, at 1200 px, and times the first paint of the product grid from the
// opening (the load, its reading and the cards' layout included); then types a search into the
// search field and times it to the grid's paint of the results, both after the typing pause (what
// the cashier sees) and filtered at once (the work alone). Prints medians of several runs and the
// peak memory. See bench/README.md.
#include "core/pos/ProductSearch.h"
#include "screens/pos/till/PosProductPanel.h"
#include "screens/pos/till/PosSalesScreen.h"
#include "testkit/PageHarness.h"
#include "testkit/PosLoad.h"
#include "testkit/TestEnvironment.h"

#include "PaintProbe.h"
#include "ParseReference.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <cstdio>

namespace {
constexpr int kProducts = 10000;
constexpr int kRuns = 7;

Json loadReply()
{
    Json products = Json::array();
    for (int i = 0; i < kProducts; ++i)
        products.push_back({{"id", i + 1},
                            {"productname", "Product " + std::to_string((i * 7919) % 100000)},
                            {"sku", "SKU-" + std::to_string(i)},
                            {"barcode", std::to_string(6000000000000LL + i)},
                            {"sellingPrice", i % 3 == 0 ? Json(std::to_string(i % 900) + ".50") : Json(double(i % 1200) + 0.25)},
                            {"stockQuantity", (i * 13) % 40 - 5},
                            {"category", i % 20},
                            {"imageUrl", ""}});
    Json categories = Json::array();
    for (int i = 0; i < 20; ++i)
        categories.push_back({{"id", i}, {"categoryname", "Category " + std::to_string(i)}, {"parent_id", i < 5 ? Json("") : Json(i / 4)}});
    // In the load's whole shape: the lists a shop without any still gets, empty.
    return testkit::posLoad({{"products", products}, {"categories", categories}});
}

// The session's orders as the host lists them ("type" "list"): the sales screen reads them when it
// takes a session up, to tell an order of its own that goes unanswered from the others.
Json sessionOrders(const testkit::RecordedRequest &request)
{
    const Json session = request.json ? json::at(*request.json, "session_id") : Json();
    Json orders = Json::array();
    for (int i = 0; i < 40; ++i)
        orders.push_back({{"id", 5000 + i},
                          {"pos_status", i % 5 == 0 ? "draft" : "completed"},
                          {"created_at", "2025-03-04T09:12:44"},
                          {"session_id", session},
                          {"payment_method", "Cash"},
                          {"amount_total", std::to_string(10 + i) + ".50"}});
    return {{"orders", orders}};
}

// Waits for the search's next results and the grid's paint after them; false after 30 s.
bool waitForResultsPainted(pos::ProductSearch &search, PaintProbe &probe)
{
    bool changed = false;
    const QMetaObject::Connection c = QObject::connect(&search, &pos::ProductSearch::resultsChanged, [&] {
        changed = true;
        probe.painted = false;
    });
    const bool done = QTest::qWaitFor([&] { return changed && probe.painted; }, 30000);
    QObject::disconnect(c);
    return done;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testkit::prepareEnvironment();
    testkit::HarnessOptions options;
    options.allRoutes = true;
    options.size = QSize(1200, 800);
    testkit::PageHarness harness(options);
    if (!harness.started()) {
        std::fprintf(stderr, "the fake host did not start\n");
        return 1;
    }
    // Leaving the till goes back to the page below it.
    harness.push(new QWidget, QStringLiteral("/home"));
    const Json reply = loadReply();
    harness.api().handle(QStringLiteral("/pointofsale/load"),
                         [&reply](const testkit::RecordedRequest &) { return testkit::ScriptedReply::json(200, reply); });
    harness.api().handle(QStringLiteral("/pointofsale/order"), [](const testkit::RecordedRequest &request) {
        if (!request.json || json::str(*request.json, "type") != QLatin1String("list"))
            return testkit::ScriptedReply::json(404, Json::object());
        return testkit::ScriptedReply::json(200, sessionOrders(request));
    });

    QList<double> firstPaint, typed, filtered;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        // A session of its own each run: the screen reads a session's orders once, when it takes
        // the session up, and every run is such a first opening.
        auto *screen = qobject_cast<PosSalesScreen *>(harness.open(QStringLiteral("/pos/session"), QVariant::fromValue(qint64(12 + run))));
        if (!screen) {
            std::fprintf(stderr, "the sales screen did not open\n");
            return 1;
        }
        QListView *grid = screen->products()->grid();
        PaintProbe probe;
        grid->viewport()->installEventFilter(&probe);
        if (!QTest::qWaitFor([&] { return !screen->isLoading() && probe.painted; }, 30000)) {
            std::fprintf(stderr, "the grid never painted\n");
            return 1;
        }
        firstPaint << elapsedMs(clock);
        if (grid->model()->rowCount() != kProducts)
            std::fprintf(stderr, "expected %d products, got %d\n", kProducts, grid->model()->rowCount());

        QLineEdit *field = screen->products()->searchField();
        clock.restart();
        field->setText(QStringLiteral("Product 12"));
        if (!waitForResultsPainted(screen->products()->search(), probe))
            return 1;
        typed << elapsedMs(clock);

        clock.restart();
        bool changed = false;
        const QMetaObject::Connection c = QObject::connect(&screen->products()->search(), &pos::ProductSearch::resultsChanged, [&] {
            changed = true;
            probe.painted = false;
        });
        field->setText(QStringLiteral("SKU-99"));
        screen->products()->search().filterNow();
        QObject::disconnect(c);
        if (!changed || !QTest::qWaitFor([&] { return probe.painted; }, 30000))
            return 1;
        filtered << elapsedMs(clock);

        harness.navigator().pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        harness.api().clearRequests();
    }
    std::printf("till sales screen, %d products at 1200 px (medians of %d runs)\n", kProducts, kRuns);
    // Beside a bare parse of the load reply's bytes, in the same run.
    const double parse = bareParseMs(json::dump(reply), kRuns);
    std::printf("  first paint of the grid from opening: %.1f ms (%.2fx a bare parse of the load reply, %.1f ms)\n", median(firstPaint),
                median(firstPaint) / parse, parse);
    std::printf("  search to paint after the %lld ms typing pause: %.1f ms\n",
                static_cast<long long>(pos::ProductSearch::pause.count()), median(typed));
    std::printf("  search to paint, filtered at once: %.1f ms\n", median(filtered));
    std::printf("  peak memory: %ld MiB\n", peakKiB() / 1024);
    return 0;
}
