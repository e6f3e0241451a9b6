// Product list benchmark: a reply of products read into products, put in the grid's model as the
// products page does, and the card grid's first paint after the reply at 1200 px (6 columns), at
// 1,000, 10,000 and 100,000 products, each beside a bare parse of the same bytes; then, at 10,000,
// a sort by name, the low-stock filter, and a scroll through the whole grid. Prints medians and the
// peak memory. See bench/README.md.
#include "api/inventory/ProductList.h"
#include "api/inventory/ProductListing.h"
#include "core/Json.h"
#include "screens/inventory/ProductGrid.h"
#include "screens/partials/PictureCache.h"

#include "PaintProbe.h"
#include "ParseReference.h"
#include "PeakMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

namespace {
constexpr int detailCount = 10000;

// Each value comes from the row's index alone, so equal counts give the same bytes in every run.
QByteArray replyBody(int productCount)
{
    Json rows = Json::array();
    for (int i = 0; i < productCount; ++i) {
        Json p = Json::object();
        p["id"] = i + 1;
        // 7919 shares no factor with 100000, so up to 100,000 rows get distinct names in scattered
        // order: rows 0, 1 and 13 become 0, 7919 and 2947. That leaves the sort by name real work.
        p["productname"] = "Product " + std::to_string((i * 7919) % 100000);
        p["sku"] = "SKU-" + std::to_string(i);
        p["imageUrl"] = "";
        // Runs from -5 to 34, so negative, zero and positive stock all occur: row 0 gives -5, row
        // 1 gives 8.
        p["stockQuantity"] = (i * 13) % 40 - 5;
        // Every third price is text, the rest numbers: row 3 gives "3.50", row 4 gives 4.25.
        p["sellingPrice"] = i % 3 == 0 ? Json(std::to_string(i % 900) + ".50") : Json(double(i % 1200) + 0.25);
        p["costPrice"] = 1.0;
        p["category"] = i % 20;
        p["producttype"] = "Stockable";
        rows.push_back(p);
    }
    Json body = Json::object();
    body["products"] = rows;
    return json::dump(body);
}

// One entry per run in each list; the last three are filled only by runs with details.
struct Figures {
    QList<double> firstPaint, read, sort, filter, scroll;
};

void runOnce(const QByteArray &body, int productCount, bool details, const QList<Json> &categories, Figures &f)
{
    // Declared before the view, so it outlives the delegate, which the view owns and which holds
    // its address.
    PictureCache pictures(QSize(320, 320));
    ProductGridModel model;
    QListView view;
    // As the products page sets its grid up.
    view.setViewMode(QListView::ListMode);
    view.setFlow(QListView::LeftToRight);
    view.setWrapping(true);
    view.setResizeMode(QListView::Adjust);
    view.setUniformItemSizes(true);
    auto *delegate = new ProductCardDelegate(&pictures, &view);
    view.setItemDelegate(delegate);
    view.setModel(&model);
    view.resize(1200, 800);
    const int cell = view.viewport()->width() / inventory::productGridColumns(1200);
    // The 16 px are set aside before the ratio is applied, then added back: a 200 px cell gives
    // int(184 / 0.75) + 16 = 261 px.
    delegate->setCardSize(QSize(cell, int((cell - 16) / 0.75) + 16));
    view.setGridSize(delegate->cardSize());
    view.show();
    // Handles the events of showing the empty grid before the probe is installed, so that they
    // don't count as the paint waited for.
    QCoreApplication::processEvents();
    PaintProbe probe;
    view.viewport()->installEventFilter(&probe);

    QElapsedTimer clock;
    clock.start();
    QList<Product> products = api::inventory::productsOf(json::parse(body).value_or(Json()));
    f.read << elapsedMs(clock);
    model.setProducts(products, categories);
    while (!probe.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The clock has run on since before the parse, so this figure includes the reading.
    f.firstPaint << elapsedMs(clock);
    if (model.rowCount() != productCount)
        std::fprintf(stderr, "expected %d products, got %d\n", productCount, model.rowCount());
    if (!details)
        return;

    clock.restart();
    model.setOrder(inventory::productOrder(products, inventory::StockFilter::All, inventory::ProductSort::Name));
    f.sort << elapsedMs(clock);
    clock.restart();
    model.setOrder(inventory::productOrder(products, inventory::StockFilter::LowStock, inventory::ProductSort::None));
    f.filter << elapsedMs(clock);
    // Untimed: brings back the products the filter left out, so the scroll crosses the whole grid.
    model.setOrder(inventory::productOrder(products, inventory::StockFilter::All, inventory::ProductSort::None));
    QCoreApplication::processEvents();

    // Page by page to the end, each page painted.
    clock.restart();
    QScrollBar *bar = view.verticalScrollBar();
    int pages = 0;
    for (int y = 0; y <= bar->maximum(); y += view.viewport()->height(), ++pages) {
        bar->setValue(y);
        // Paints at once; an update() could be merged with later ones and leave screenfuls
        // unpainted.
        view.viewport()->repaint();
    }
    f.scroll << elapsedMs(clock) / qMax(1, pages);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<Json> categories;
    for (int i = 0; i < 20; ++i) {
        Json c = Json::object();
        c["id"] = i;
        c["categoryname"] = "Category " + std::to_string(i);
        // Category 0 stays a root, since 0 / 4 would make it its own parent; 1 to 3 go under 0, 4
        // to 7 under 1.
        if (i > 0)
            c["parent_id"] = i / 4;
        categories << c;
    }
    std::printf("product grid: first paint after the reply, beside a bare parse of the same bytes (medians)\n");
    printRatioHeader("first paint ms");
    // Kept outside the loop because its figures are printed after all counts have run.
    Figures detail;
    for (int count : benchmarkRowCounts(argc, argv)) {
        const QByteArray body = replyBody(count);
        const int runs = runsFor(count);
        Figures f;
        for (int i = 0; i < runs; ++i)
            runOnce(body, count, count == detailCount, categories, count == detailCount ? detail : f);
        printRatioRow(count, body, median(count == detailCount ? detail.firstPaint : f.firstPaint), bareParseMs(body, runs));
    }
    // Empty when the counts run did not include detailCount; there is then nothing to take a
    // median of.
    if (!detail.firstPaint.isEmpty())
        std::printf("at %d products: reading %.1f ms, sort by name %.1f ms, low-stock filter %.1f ms, "
                    "scrolling %.1f ms per screenful painted\n",
                    detailCount, median(detail.read), median(detail.sort), median(detail.filter), median(detail.scroll));
    std::printf("peak memory %.1f MiB\n", peakKiB() / 1024.0);
    return 0;
}
