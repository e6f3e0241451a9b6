// List foundation benchmark. First the partners list as its page builds it (the record model, the
// partner tiles in a list view): a reply parsed, the rows put in the model and the first paint
// after the reply, at 1,000, 10,000 and 100,000 rows, each beside a bare parse of the same bytes.
// Then the reusable RecordList: a periodic reload of 10,000 rows with none of them selected and
// with all of them selected (the selection is kept across the reload by id).
// Prints medians and the peak memory. See bench/README.md.
#include "core/Json.h"
#include "core/list/RecordTableModel.h"
#include "screens/crm/PartnerRowDelegate.h"
#include "screens/partials/list/RecordList.h"

#include "PaintProbe.h"
#include "ParseReference.h"
#include "PeakMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <cstdio>

namespace {
constexpr int selectionRows = 10000;

// Partners as the API host sends them.
QByteArray partnersBody(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        Json row = Json::object();
        row["id"] = i + 1;
        row["partnername"] = "Partner " + std::to_string((i * 7919) % 100000);
        row["partner_type"] = i % 3 == 0 ? "supplier" : "customer";
        row["email"] = "partner" + std::to_string(i) + "@example.com";
        row["phone"] = "+27 21 555 " + std::to_string(1000 + i % 9000);
        row["total_invoiced"] = i % 2 == 0 ? Json(std::to_string(i % 9000) + ".50") : Json(double(i % 12000) + 0.25);
        row["total_billed"] = double(i % 700);
        row["imageUrl"] = "";
        rows.push_back(row);
    }
    Json body = Json::object();
    body["partners"] = rows;
    return json::dump(body);
}

double partnersFirstPaint(const QByteArray &body)
{
    RecordTableModel model({list::Column{QStringLiteral("Name"), "partnername"}});
    model.setPageSize(0);
    QListView view;
    view.setUniformItemSizes(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto *delegate = new PartnerRowDelegate(&view);
    delegate->setTiles(true);
    view.setItemDelegate(delegate);
    view.setModel(&model);
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    PaintProbe probe;
    view.viewport()->installEventFilter(&probe);

    QElapsedTimer clock;
    clock.start();
    model.setRows(list::takeRows(json::parse(body).value_or(Json()), "partners"));
    while (!probe.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return elapsedMs(clock);
}

// A RecordList reloading the same 10,000 rows: the time from the reply to the rows shown again.
double reloadMs(const std::vector<Json> &rows, bool selectAll)
{
    RecordList list({list::Column::text(QStringLiteral("Name"), "partnername"), list::Column::text(QStringLiteral("Email"), "email")});
    list.setReloadInterval(std::chrono::milliseconds(0));
    list.setPageSizes({0}, 0);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.resize(1000, 700);
    list.show();
    // A copy each time: the compiler may move a returned reference's target.
    list.setLoader([&rows]() -> QCoro::Task<std::vector<Json>> { co_return std::vector<Json>(rows); });
    bool loaded = false;
    QObject::connect(&list, &RecordList::loaded, &list, [&loaded] { loaded = true; });
    list.reload();
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (selectAll)
        list.view()->selectAll();
    QCoreApplication::processEvents();

    loaded = false;
    QElapsedTimer clock;
    clock.start();
    list.reload();
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = elapsedMs(clock);
    if (selectAll && list.selectedRows().size() != rows.size())
        std::fprintf(stderr, "the reload kept %zu of %zu selected rows\n", list.selectedRows().size(), rows.size());
    return ms;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::printf("partners list: first paint after the reply, beside a bare parse of the same bytes (medians)\n");
    printRatioHeader("first paint ms");
    for (int count : benchmarkRowCounts(argc, argv)) {
        const QByteArray body = partnersBody(count);
        const int runs = runsFor(count);
        QList<double> paints;
        for (int i = 0; i < runs; ++i)
            paints << partnersFirstPaint(body);
        printRatioRow(count, body, median(paints), bareParseMs(body, runs));
    }

    const std::vector<Json> rows = list::takeRows(json::parse(partnersBody(selectionRows)).value_or(Json()), "partners");
    QList<double> plain, selected;
    for (int i = 0; i < 5; ++i) {
        plain << reloadMs(rows, false);
        selected << reloadMs(rows, true);
    }
    std::printf("record list, %d rows: reload %.1f ms with none selected, %.1f ms with all selected (%.2fx)\n", selectionRows,
                median(plain), median(selected), median(selected) / median(plain));
    std::printf("peak memory %.1f MiB\n", peakKiB() / 1024.0);
    return 0;
}
