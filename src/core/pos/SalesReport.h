#pragma once
// The point of sale's sales summary over a range of days: the host adds up the sales and counts
// the orders; the average per order is worked out here.
#include <QDateTime>
#include <QString>
#include <optional>
#include "core/Json.h"
#include "core/Money.h"

namespace pos {

// A range of whole days: from the first day's 00:00 to the last moment of the last day, in local
// time, so that the last day's sales count.
struct ReportRange {
    QDateTime start;
    QDateTime end;

    static ReportRange days(QDate first, QDate last);
    // How the host reads a moment: local time without a zone, with milliseconds
    // ("2024-03-01T00:00:00.000").
    static QString isoText(const QDateTime &moment);
};

struct SalesReport {
    Money totalSales;         // "total_sales"; 0 when absent or unreadable
    Json totalOrders = 0;     // "total_orders" as received (shown as such); 0 when absent
    qint64 orderCount = 0;    // "total_orders" read as a whole number, 0 otherwise

    static SalesReport fromJson(const Json &reply);
    // The total divided by the orders, to the cent (an exact half away from zero); nothing
    // without orders.
    std::optional<Money> average() const;
    QString ordersText() const;
};

} // namespace pos
