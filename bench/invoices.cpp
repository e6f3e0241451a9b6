// Invoice list benchmark: a reply of 10,000 invoices read into rows, put in the list's model, and
// the tiles' first paint after the reply at 1200 px; then a sort by amount over every row, the
// status filter, and a scroll through all rows shown at once (the list pages by 100 at most, so
// this is more than the page ever draws). Prints the median of several runs and the peak memory.
// See bench/README.md.
#include "core/Json.h"
#include "core/invoicing/InvoiceListRules.h"
#include "core/list/RecordTableModel.h"
#include "screens/invoicing/InvoiceRowDelegate.h"

#include "PaintProbe.h"
#include "PeakMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

namespace {
constexpr int invoiceCount = 10000;
constexpr int runs = 5;

QByteArray invoiceReplyBody()
{
    static const char *statuses[] = {"draft", "open", "paid", "proforma", "cancelled"};
    Json rows = Json::array();
    for (int i = 0; i < invoiceCount; ++i) {
        Json row = Json::object();
        row["id"] = std::to_string(i + 1);
        row["invoicenumber"] = "INV-" + std::to_string((i * 7919) % 100000);
        row["invoicetype"] = "invoiceout";
        row["invoicestatus"] = statuses[i % 5];
        row["invoicedatetime"] = "2026-" + std::to_string(1 + i % 12) + "-" + std::to_string(10 + i % 18) + "T09:30:00";
        row["invoicetotal"] = i % 3 == 0 ? Json(std::to_string(i % 9000) + ".50") : Json(double(i % 12000) + 0.25);
        row["due_amount"] = i % 2 == 0 ? Json(0) : Json(double(i % 500));
        Json partner = Json::object();
        partner["id"] = i % 300;
        partner["display_name"] = "Partner " + std::to_string(i % 300);
        row["partner"] = partner;
        rows.push_back(row);
    }
    Json body = Json::object();
    body["invoices"] = rows;
    return json::dump(body);
}

struct InvoiceFigures {
    QList<double> firstPaint, read, sort, filter, scroll;
};

void runInvoicesOnce(const QByteArray &body, InvoiceFigures &f)
{
    RecordTableModel model(invoicing::invoiceListColumns());
    model.setPageSize(100);
    model.sort(invoicing::sortColumn(invoicing::InvoiceSort::Number), Qt::DescendingOrder);
    QListView view;
    view.setUniformItemSizes(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto *delegate = new InvoiceRowDelegate([](const QString &key) { return key; }, &view);
    delegate->setSelectionMode(true);
    view.setItemDelegate(delegate);
    view.setModel(&model);
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    PaintProbe probe;
    view.viewport()->installEventFilter(&probe);

    QElapsedTimer clock;
    clock.start();
    std::vector<Json> rows = list::takeRows(json::parse(body).value_or(Json()), "invoices");
    f.read << elapsedMs(clock);
    model.setRows(std::move(rows));
    while (!probe.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    f.firstPaint << elapsedMs(clock);
    if (model.filteredCount() != invoiceCount)
        std::fprintf(stderr, "expected %d invoices, got %d\n", invoiceCount, model.filteredCount());

    clock.restart();
    model.sort(invoicing::sortColumn(invoicing::InvoiceSort::Amount), Qt::AscendingOrder);
    f.sort << elapsedMs(clock);
    clock.restart();
    model.setFilter(QStringLiteral("status"), [](const Json &row) { return invoicing::passesStatusFilter(row, QStringLiteral("open")); });
    f.filter << elapsedMs(clock);
    model.removeFilter(QStringLiteral("status"));

    // Every row in one list, screenful by screenful, each painted.
    model.setPageSize(0);
    QCoreApplication::processEvents();
    clock.restart();
    QScrollBar *bar = view.verticalScrollBar();
    int screens = 0;
    for (int y = 0; y <= bar->maximum(); y += view.viewport()->height(), ++screens) {
        bar->setValue(y);
        view.viewport()->repaint();
    }
    f.scroll << elapsedMs(clock) / qMax(1, screens);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray body = invoiceReplyBody();
    std::printf("%d invoices, reply body %.1f MiB; median of %d runs\n", invoiceCount, body.size() / 1048576.0, runs);
    InvoiceFigures f;
    for (int i = 0; i < runs; ++i)
        runInvoicesOnce(body, f);
    std::printf("tiles: first paint %.1f ms after the reply (reading %.1f ms), sort by amount %.1f ms, status filter %.1f ms, "
                "scrolling %.1f ms per screenful painted\n",
                median(f.firstPaint), median(f.read), median(f.sort), median(f.filter), median(f.scroll));
    std::printf("peak memory %.1f MiB\n", peakKiB() / 1024.0);
    return 0;
}
