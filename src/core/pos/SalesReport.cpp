/*
 * Reads the host's summary reply and works out the average in whole cents, so no floating-point
 * rounding enters the result.
 */
#include "core/pos/SalesReport.h"

#include <cmath>

namespace pos {

ReportRange ReportRange::days(QDate first, QDate last)
{
    return {QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59, 999))};
}

QString ReportRange::isoText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

SalesReport SalesReport::fromJson(const Json &reply)
{
    SalesReport r;
    r.totalSales = Money::fromJson(json::at(reply, "total_sales"));
    const Json &orders = json::at(reply, "total_orders");
    if (!orders.is_null())
        r.totalOrders = orders;
    // A fractional, missing or unparsable count leaves orderCount at 0, so average() gives nothing
    // while ordersText() can still show the received value.
    if (orders.is_number_integer())
        r.orderCount = orders.get<qint64>();
    else if (orders.is_number_float() && std::trunc(orders.get<double>()) == orders.get<double>())
        r.orderCount = qint64(orders.get<double>());
    else if (orders.is_string())
        r.orderCount = json::parseWholeNumber(json::text(orders)).value_or(0);
    return r;
}

std::optional<Money> SalesReport::average() const
{
    if (orderCount <= 0)
        return std::nullopt;
    const qint64 cents = totalSales.cents();
    const qint64 whole = cents / orderCount;
    // The remainder has the sign of cents, so the step does too: 1000 over 3 gives 333 rest 1 and
    // stays 333; 1001 over 2 gives 500 rest 1 and becomes 501; -1001 over 2 becomes -501.
    const qint64 rest = cents % orderCount;
    // Round the remainder half away from zero.
    const qint64 step = 2 * (rest < 0 ? -rest : rest) >= orderCount ? (cents < 0 ? -1 : 1) : 0;
    return Money::fromCents(whole + step);
}

QString SalesReport::ordersText() const { return json::textOrEmpty(totalOrders); }

} // namespace pos
