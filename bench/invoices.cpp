// Invoice list benchmark: a reply of invoices read into rows, put in the list's model as the
// invoice page does, and the tiles' first paint after the reply at 1200 px, at 1,000, 10,000 and
// 100,000 rows, each beside a bare parse of the same bytes; then, at 10,000 rows, a sort by amount
// over every row, the status filter, and a scroll through all rows shown at once (the list pages
// by 100 at most, so this is more than the page ever draws). Prints medians and the peak memory.
// See bench/README.md.
#include "core/Json.h"
#include "core/invoicing/InvoiceListRules.h"
#include "core/list/RecordTableModel.h"
#include "screens/invoicing/InvoiceRowDelegate.h"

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

QByteArray invoiceReplyBody(int invoiceCount)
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

void runInvoicesOnce(const QByteArray &body, int invoiceCount, bool details, InvoiceFigures &f)
{
    RecordTableModel model(invoicing::invoiceListColumns());
    model.setPageSize(100);
    // What the page asks of every load: its document type, the status chosen ("all"), and the
    // number sort, descending.
    model.setFilter(QStringLiteral("type"), [](const Json &row) { return invoicing::passesTypeFilter(row, QStringLiteral("invoiceout")); });
    model.setFilter(QStringLiteral("status"), [](const Json &row) { return invoicing::passesStatusFilter(row, QStringLiteral("all")); });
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
    if (!details)
        return;

    clock.restart();
    model.sort(invoicing::sortColumn(invoicing::InvoiceSort::Amount), Qt::AscendingOrder);
    f.sort << elapsedMs(clock);
    clock.restart();
    model.setFilter(QStringLiteral("status"), [](const Json &row) { return invoicing::passesStatusFilter(row, QStringLiteral("open")); });
    f.filter << elapsedMs(clock);
    model.removeFilter(QStringLiteral("status"));
    model.removeFilter(QStringLiteral("type"));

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
    std::printf("invoice tiles: first paint after the reply, beside a bare parse of the same bytes (medians)\n");
    printRatioHeader("first paint ms");
    InvoiceFigures detail;
    for (int count : benchmarkRowCounts(argc, argv)) {
        const QByteArray body = invoiceReplyBody(count);
        const int runs = runsFor(count);
        InvoiceFigures f;
        for (int i = 0; i < runs; ++i)
            runInvoicesOnce(body, count, count == detailCount, count == detailCount ? detail : f);
        const double paint = median(count == detailCount ? detail.firstPaint : f.firstPaint);
        printRatioRow(count, body, paint, bareParseMs(body, runs));
    }
    if (!detail.firstPaint.isEmpty())
        std::printf("at %d invoices: reading %.1f ms, sort by amount %.1f ms, status filter %.1f ms, "
                    "scrolling %.1f ms per screenful painted\n",
                    detailCount, median(detail.read), median(detail.sort), median(detail.filter), median(detail.scroll));
    std::printf("peak memory %.1f MiB\n", peakKiB() / 1024.0);
    return 0;
}
