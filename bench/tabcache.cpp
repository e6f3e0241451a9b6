// Tab cache benchmark: one coalesced write of the till's open sales, as a busy till makes it
// after a burst of scans. Ten open tabs of thirty lines each, in a preferences file that also
// holds the other caches a till keeps (product searches, printers), so that the write rewrites a
// file of realistic size. Times the write from the change to the file on disk (the tabs turned
// into JSON, the whole file rewritten and committed); prints the median and the slowest run, the
// file size and the number of file writes a burst of scans makes. See bench/README.md.
#include "core/Preferences.h"
#include "core/pos/SaleTabs.h"

#include "PeakMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int tabCount = 10;
constexpr int linesPerTab = 30;
constexpr int runs = 200;
constexpr int burst = 40;

pos::PosProduct product(int id)
{
    Json p = Json::object();
    p["id"] = id;
    p["productname"] = "Product " + std::to_string(id) + " – house blend, 250 g";
    p["sellingPrice"] = 19.99 + id % 50;
    p["defaultSalesTaxId"] = 3;
    return pos::PosProduct::fromJson(p);
}

// What else a till's preferences hold: twenty cached product searches of fifty products each.
void fillOtherCaches()
{
    QVariantMap values;
    for (int search = 0; search < 20; ++search) {
        Json list = Json::array();
        for (int i = 0; i < 50; ++i)
            list.push_back(product(search * 50 + i).raw);
        values.insert(QStringLiteral("cached_products_search%1").arg(search), QString::fromUtf8(json::dump(list)));
    }
    Preferences::instance().setValues(values);
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    Preferences::instance().clear();
    fillOtherCaches();

    const QList<pos::PosTax> taxes{pos::PosTax::fromJson(
        Json::parse(R"({"id":3,"amount":15,"included_in_price":true,"type_tax_use":"sales","default":true})"))};
    pos::SaleTabs tabs(QStringLiteral("1"));
    tabs.start();
    for (int t = 0; t < tabCount; ++t) {
        if (t > 0)
            tabs.createTab();
        for (int i = 0; i < linesPerTab; ++i)
            tabs.cart().addProduct(product(t * 100 + i), taxes);
    }
    tabs.flush();

    // A burst of scans between two writes: every change is held back, and one write carries them.
    int fileWrites = 0;
    QObject::connect(&Preferences::instance(), &Preferences::changed, [&fileWrites](const QString &key) {
        if (key == prefs::posTabsNextId.key())
            ++fileWrites;
    });
    for (int i = 0; i < burst; ++i)
        tabs.cart().addProduct(product(i % linesPerTab), taxes);
    tabs.flush();
    const int burstWrites = fileWrites;

    std::vector<double> write;
    double slowest = 0;
    for (int i = 0; i < runs; ++i) {
        tabs.cart().setQuantity(i % linesPerTab, 1 + i % 7);
        QElapsedTimer clock;
        clock.start();
        tabs.flush();
        const double ms = clock.nsecsElapsed() / 1e6;
        write.push_back(ms);
        slowest = std::max(slowest, ms);
    }

    // The file alone: the same text written again, without turning the tabs into JSON.
    std::vector<double> file;
    const QString text = prefs::posTabsCache.get();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        prefs::posTabsCache.set(text);
        file.push_back(clock.nsecsElapsed() / 1e6);
    }

    std::printf("%d tabs of %d lines; tab cache %lld bytes, preferences file %lld bytes\n", tabCount, linesPerTab,
                static_cast<long long>(prefs::posTabsCache.get().toUtf8().size()),
                static_cast<long long>(QFileInfo(Preferences::instance().filePath()).size()));
    std::printf("one coalesced write:  median %8.2f ms   slowest %8.2f ms   (%d runs)\n", median(write), slowest, runs);
    std::printf("  of which the file:  median %8.2f ms\n", median(file));
    std::printf("file writes for a burst of %d scans: %d\n", burst, burstWrites);
    std::printf("peak memory: %ld KiB\n", peakKiB());
    return 0;
}
