// Invoice editor benchmark: opens an existing invoice in the editor and closes it again, a hundred
// times, against the fake host with the demo data, and reports how much the heap grows per open
// once the first opens have warmed every cache. A page that leaves something behind each time
// (pixmaps cached under new keys, objects never deleted) shows here as a steady growth.
// Prints the growth per open, and the same with Qt's pixmap cache emptied after each close,
// which tells that cache's share apart. See bench/README.md.
#include "testkit/DemoData.h"
#include "testkit/PageHarness.h"
#include "testkit/TestEnvironment.h"

#include <QApplication>
#include <QPixmapCache>
#include <QTest>
#include <cstdio>
#include <malloc.h>

namespace {
constexpr int kWarmUp = 10;
constexpr int kOpens = 100;

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Growth {
    double bytes = 0;    // heap per open
    double widgets = 0;  // widgets left per open
};

// What the heap and the widgets grew per open over kOpens opens after the warm-up.
Growth growthPerOpen(testkit::PageHarness &harness, bool clearPixmapCache)
{
    Json invoice = Json::object();
    invoice["id"] = 1;
    invoice["type"] = "invoiceout";
    const QVariant argument = QVariant::fromValue(invoice);
    auto openAndClose = [&] {
        harness.open(QStringLiteral("/invoicing/invoice/new"), argument);
        harness.settle(20);
        harness.navigator().pop();
        // Pages go through deleteLater: let them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (clearPixmapCache)
            QPixmapCache::clear();
        // The fake host keeps every request it saw: that is the test host's memory, not the program's.
        harness.api().clearRequests();
    };
    for (int i = 0; i < kWarmUp; ++i)
        openAndClose();
    malloc_trim(0);
    const size_t before = heapInUse();
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    for (int i = 0; i < kOpens; ++i)
        openAndClose();
    malloc_trim(0);
    const size_t after = heapInUse();
    return {(double(after) - double(before)) / kOpens, double(QApplication::allWidgets().size() - widgetsBefore) / kOpens};
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Test paths and a memory keyring: nothing of the user's own is read or written.
    testkit::prepareEnvironment();
    testkit::HarnessOptions options;
    options.allRoutes = true;
    options.size = QSize(1200, 800);
    testkit::PageHarness harness(options);
    if (!harness.started()) {
        std::fprintf(stderr, "the fake host did not start\n");
        return 1;
    }
    QString error;
    QTextStream err(&error);
    if (!testkit::seedDemoData(harness.api(), testkit::demoDataFolder(), err)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    harness.window();
    const Growth growth = growthPerOpen(harness, false);
    const Growth withoutPixmaps = growthPerOpen(harness, true);
    std::printf("invoice editor, %d opens and closes after %d to warm up:\n", kOpens, kWarmUp);
    std::printf("  heap growth per open %.1f KiB (%.1f KiB with Qt's pixmap cache emptied after each close), "
                "%.1f widgets left per open\n",
                growth.bytes / 1024.0, withoutPixmaps.bytes / 1024.0, growth.widgets);
    return 0;
}
