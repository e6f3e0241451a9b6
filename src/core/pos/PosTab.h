#pragma once
// One open sale of the till, shown as a tab, and its form in the tab cache: an object with
// "id", "name", "tableId", "cartItems", "subtotal", "taxTotal", "total", "tipAmount",
// "selectedCustomer", "selectedSalesperson", "lastCheckoutState", "timestamp", the
// organisation the sale belongs to, "org_id", the user who rang it up, "user" (absent in tabs
// kept by an earlier version), and an order of it that went out unanswered,
// "orderAttempt" (null when none), and one the host refused after it went out, "refusedOrder"
// (null when none).
#include <QDateTime>
#include <QString>
#include <optional>
#include "core/Json.h"
#include "core/pos/Cart.h"
#include "core/pos/OrderAttempt.h"

namespace pos {

struct PosTab {
    qint64 id = 0;
    QString name = QStringLiteral("Order");
    std::optional<qint64> tableId;  // the restaurant table the tab was opened for
    Sale sale;
    // A checkout left without completing, handed back to the next checkout of this tab.
    std::optional<Json> lastCheckoutState;
    // The order of this sale that went out without an answer: it may be booked.
    std::optional<OrderAttempt> orderAttempt;
    // An order of this sale the host refused after it went out: it may have booked it all the
    // same, so the next Complete of the same sale looks for it first. The sale may change meanwhile.
    std::optional<OrderAttempt> refusedOrder;

    // The tab holds lines, a checkout state or an order that may be booked: closing it asks first.
    bool hasUnsavedData() const
    {
        return !sale.lines.empty() || lastCheckoutState.has_value() || orderAttempt.has_value();
    }

    // The cache object; the figures are computed from the lines, so they always agree with them.
    // The salesperson is written without a PIN.
    Json toJson(const QString &orgId, const QString &user, const QDateTime &now) const;
};

// A tab read back from the cache, with the organisation it was made in ("" when it names none)
// and the user who rang it up (nothing when it names none).
struct CachedTab {
    PosTab tab;
    QString orgId;
    std::optional<QString> user;
};

// Reads one cached tab. Every value must be of its kind ("id" a whole number, "name" a text,
// "tableId" a whole number or null, "cartItems" a list of objects, the figures numbers, the
// customer, salesperson and checkout state objects or null, the order attempt an object or
// null); absent values take their
// defaults. Nothing when a value is of another kind: the cache is then unreadable as a whole.
std::optional<CachedTab> readCachedTab(const Json &object);

} // namespace pos
