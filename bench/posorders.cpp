// Point-of-sale orders benchmark: a reply of orders read as the orders screen reads it (its area
// client's reader moving each order's object into the screen's model, its cards) and the
// cards' first paint after the reply at 1200 px, at 1,000, 10,000 and 100,000 orders, each beside
// a bare parse of the same bytes. Prints medians and the peak memory. See bench/README.md.
#include "api/ObjectList.h"
#include "core/Dates.h"
#include "core/Json.h"
#include "core/list/RecordTableModel.h"
#include "core/pos/PosOrder.h"
#include "screens/pos/admin/PosOrderCards.h"

#include "PaintProbe.h"
#include "ParseReference.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <cstdio>
#include <string>

namespace {

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// An order as "/pointofsale/order" lists it, with one to three lines.
QByteArray orderReplyBody(int count)
{
    static const char *statuses[] = {"completed", "completed", "draft", "paid", "cancelled"};
    static const char *methods[] = {"Cash", "Card", "Voucher"};
    static const char *products[] = {"Brass desk lamp", "Warm white bulb E27", "A4 notebook, dotted", "Gel pens, pack of 10"};
    Json orders = Json::array();
    for (int i = 0; i < count; ++i) {
        Json order = Json::object();
        order["id"] = 1000 + i;
        order["pos_status"] = statuses[i % 5];
        order["created_at"] = "2026-" + twoDigits(1 + i % 12) + "-" + twoDigits(1 + i % 28) + "T" + twoDigits(8 + i % 10) + ":"
                              + twoDigits(i % 60) + ":" + twoDigits((i * 7) % 60);
        order["session_id"] = 7 + i / 200;
        order["payment_method"] = methods[i % 3];
        Json lines = Json::array();
        double subtotal = 0;
        for (int l = 0; l <= i % 3; ++l) {
            Json line = Json::object();
            line["description"] = products[(i + l) % 4];
            line["quantity"] = 1 + (i + l) % 4;
            const double price = 19.5 + (i * 13 + l) % 900;
            line["price"] = i % 4 == 0 ? Json(std::to_string(int(price)) + ".50") : Json(price);
            line["total"] = price * (1 + (i + l) % 4);
            subtotal += price * (1 + (i + l) % 4);
            lines.push_back(line);
        }
        order["subtotal"] = subtotal;
        order["tax_total"] = subtotal * 0.15;
        order["discount_total"] = 0.0;
        order["total"] = i % 4 == 0 ? Json(std::to_string(int(subtotal * 1.15)) + ".00") : Json(subtotal * 1.15);
        order["line_items"] = lines;
        orders.push_back(order);
    }
    Json body = Json::object();
    body["orders"] = orders;
    return json::dump(body);
}

void runOrdersOnce(const QByteArray &body, int count, Phases &f)
{
    // The screen's model and cards.
    RecordTableModel model({list::Column{QStringLiteral("Order"), "id"}});
    model.setPageSize(0);
    QListView view;
    view.setModel(&model);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto *delegate = new CardDelegate(ordersScreen::paintOrder, 0, &view);
    delegate->setHeightForWidth([&view](int) { return 3 * QFontMetrics(view.font()).height(); });
    view.setItemDelegate(delegate);
    PaintProbe probe;
    showAndWatch(&view, view.viewport(), probe);

    QElapsedTimer clock;
    clock.start();
    Json reply = json::parse(body).value_or(Json());
    std::vector<Json> orders = api::takeObjectList(reply, "orders");
    f.read << elapsedMs(clock);
    // As the screen fills its model: the orders' objects, and the first card made current.
    model.setRows(std::move(orders));
    view.setCurrentIndex(model.index(0, 0));
    f.rows << elapsedMs(clock) - f.read.last();
    waitForPaint(probe);
    f.firstPaint << elapsedMs(clock);
    if (model.rowCount() != count)
        std::fprintf(stderr, "expected %d orders, got %d\n", count, model.rowCount());
}
} // namespace

int main(int argc, char **argv)
{
    dates::settleLocalZone();
    QApplication app(argc, argv);
    std::printf("point-of-sale order cards: first paint after the reply, beside a bare parse of the same bytes (medians)\n");
    printListTable(argc, argv, orderReplyBody, runOrdersOnce);
    return 0;
}
