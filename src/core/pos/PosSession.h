#pragma once
// A till's trading period as the host keeps it: its till name, state, times, float, takings and
// order count. Numbers may arrive as numbers or text; what does not read takes its default.
#include <QString>
#include <optional>
#include "core/Json.h"
#include "core/Money.h"

namespace pos {

struct PosSession {
    qint64 id = 0;              // "id", a whole number or its text; 0 otherwise
    QString posId;              // "pos_id"
    QString status;             // "pos_status"; "unknown" when absent
    QString openedAt;           // "opened_at"; "" when absent
    std::optional<QString> closedAt;  // "closed_at"; none while open
    Money cashFloat;            // "cash_float"
    Money totalSales;           // "total_sales"
    qint64 ordersCount = 0;     // "orders_count" (the list's name), else "order_count" (the dashboard's)
    QString userId;             // "userid" as text; "" when absent
    Json raw = Json::object();

    static PosSession fromJson(const Json &session);
    // The same, the session moved into `raw` rather than copied (a list holds many thousands).
    static PosSession fromJson(Json &&session);
    // Exactly "open": OPEN is another state.
    bool isOpen() const { return status == QLatin1String("open"); }
};

} // namespace pos
