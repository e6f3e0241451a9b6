// Quotation list benchmark: a reply of quotations read into rows, put in the list's model as the
// quotation page does (the status filter, the number sort, pages of 100), and the tiles' first
// paint after the reply at 1200 px, at 1,000, 10,000 and 100,000 quotations, each beside a bare
// parse of the same bytes; then, at 10,000 quotations, a sort by amount over every quotation, the
// status filter and a narrowed amount window. Prints medians and the peak memory. See bench/README.md.
#include "core/Json.h"
#include "core/list/RecordTableModel.h"
#include "core/sales/QuotationListRules.h"
#include "screens/sales/QuotationRowDelegate.h"

#include "PaintProbe.h"
#include "ParseReference.h"
#include "PeakMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <cstdio>

namespace {
// The sort, filter and amount timings are taken at this count alone; when it is not among the
// counts run, the closing summary line is left out.
constexpr int quotationDetailCount = 10000;

QByteArray quotationReplyBody(int count)
{
    static const char *statuses[] = {"draft", "sent", "confirmed", "invoiced", "rejected"};
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        Json row = Json::object();
        row["id"] = i + 1;
        // 7919 shares no factor with 100000, so up to 100,000 rows get distinct numbers in
        // scrambled order and the number sort has real work: i = 1 gives QT-7919, i = 13 gives
        // QT-2947.
        row["quotenumber"] = "QT-" + std::to_string((i * 7919) % 100000);
        row["quotestatus"] = statuses[i % 5];
        row["quotedatetime"] = "2026-" + std::to_string(1 + i % 12) + "-" + std::to_string(10 + i % 18) + "T09:30:00";
        // Every third total is a string and the others are numbers, so both forms get read: i = 3
        // gives "3.50", i = 4 gives 4.25.
        row["quotetotal"] = i % 3 == 0 ? Json(std::to_string(i % 9000) + ".50") : Json(double(i % 12000) + 0.25);
        Json partner = Json::object();
        partner["id"] = i % 300;
        partner["display_name"] = "Customer " + std::to_string(i % 300);
        row["partner"] = partner;
        rows.push_back(row);
    }
    Json body = Json::object();
    body["quotes"] = rows;
    return json::dump(body);
}

struct QuotationFigures {
    QList<double> firstPaint, sort, filter, amount;
};

// Each run builds its own model and view, so no run finds rows or layout left by an earlier one.
void runQuotationsOnce(const QByteArray &body, int count, bool details, QuotationFigures &f)
{
    RecordTableModel model(sales::quotationListColumns());
    model.setPageSize(100);
    // Filter and sort are set while the model is empty, so any ordering of the rows falls inside
    // the timed part.
    model.setFilter(QStringLiteral("status"), sales::statusFilter(QStringLiteral("all")));
    model.sort(sales::sortColumn(sales::QuotationSort::Number), Qt::DescendingOrder);
    QListView view;
    view.setUniformItemSizes(true);
    // The view is the delegate's parent and deletes it; setItemDelegate alone would not take
    // ownership.
    auto *delegate = new QuotationRowDelegate(&view);
    delegate->setSelectionMode(true);
    view.setItemDelegate(delegate);
    view.setModel(&model);
    view.resize(1200, 800);
    view.show();
    // Lets the empty view show and paint before the probe is installed, so that those paints are
    // not taken for the one that follows the reply.
    QCoreApplication::processEvents();
    PaintProbe probe;
    view.viewport()->installEventFilter(&probe);

    QElapsedTimer clock;
    clock.start();
    model.setRows(list::takeRows(json::parse(body).value_or(Json()), "quotes"));
    while (!probe.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    f.firstPaint << elapsedMs(clock);
    // The "all" status should keep every row, so a failed parse or dropped rows show up here.
    if (model.filteredCount() != count)
        std::fprintf(stderr, "expected %d quotations, got %d\n", count, model.filteredCount());
    if (!details)
        return;

    clock.restart();
    // No events run between here and the end, so these three timings leave out the repaint.
    model.sort(sales::sortColumn(sales::QuotationSort::Amount), Qt::AscendingOrder);
    f.sort << elapsedMs(clock);
    clock.restart();
    model.setFilter(QStringLiteral("status"), sales::statusFilter(QStringLiteral("sent")));
    f.filter << elapsedMs(clock);
    sales::AmountWindow window;
    // The window is worked out before the clock restarts, so only applying the filter is timed.
    // The "sent" filter has not been reset by then.
    window.setCeiling(sales::summarize(model.allRows()).amountCeiling);
    window.low = window.atStep(20);
    window.high = window.atStep(60);
    clock.restart();
    model.setFilter(QStringLiteral("amount"), window.filter());
    f.amount << elapsedMs(clock);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::printf("quotation tiles: first paint after the reply, beside a bare parse of the same bytes (medians)\n");
    printRatioHeader("first paint ms");
    QuotationFigures detail;
    for (int count : benchmarkRowCounts(argc, argv)) {
        const QByteArray body = quotationReplyBody(count);
        const int runs = runsFor(count);
        QuotationFigures f;
        // The detail figures must outlive the loop for the closing line; other counts use a fresh
        // set each.
        QuotationFigures &into = count == quotationDetailCount ? detail : f;
        for (int i = 0; i < runs; ++i)
            runQuotationsOnce(body, count, count == quotationDetailCount, into);
        printRatioRow(count, body, median(into.firstPaint), bareParseMs(body, runs));
    }
    // Guards the medians against empty lists.
    if (!detail.firstPaint.isEmpty())
        std::printf("at %d quotations: sort by amount %.1f ms, status filter %.1f ms, amount window %.1f ms\n",
                    quotationDetailCount, median(detail.sort), median(detail.filter), median(detail.amount));
    std::printf("peak memory %.1f MiB\n", peakKiB() / 1024.0);
    return 0;
}
