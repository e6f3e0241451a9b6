#pragma once
// The stock pages' requests: the warehouses and locations, the stock held at a warehouse or
// location, the move history, the products to count and the barcode look-up. A refusal (a status
// other than 200) is an answer here, not a failure: these pages then keep what they show.
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/inventory/Products.h"
#include "core/list/Rows.h"

namespace api::inventory {

// The locations reply with its "warehouse" list; a "warehouse" that is not a list is a failure.
QCoro::Task<LocationsOutcome> tryLoadWarehouses();

// {"org_id", "stock_management": true, "warehouse_id", "location_id", "bin_id": ""}.
Json stockLevelsBody(const Session &session, const QString &warehouseId, const QString &locationId);
struct StockLevels {
    std::vector<Json> rows;          // "data"
    Json summary = Json::object();   // "summary", empty when null
};
// A refusal fails with the reply's "message" (else "Failed to load stock"), as a reply that is
// not JSON or whose "data" is not a list does, or a list with entries that are no record (as for
// the moves and the products below).
QCoro::Task<StockLevels> loadStockLevels(QString warehouseId, QString locationId);

// {"org_id", "get_moves": true}.
Json stockMovesBody(const Session &session);
struct MoveHistory {
    list::Rows moves;                // "data", empty when null
    Json summary = Json::object();   // "summary", empty when null
};
// A refusal fails (Refused, with the reply's "message"), so the page says so rather than showing an
// empty history.
QCoro::Task<std::optional<MoveHistory>> loadStockMoves();

// {"org_id"}: every product as the host sends it; a refusal fails as for the moves.
Json countProductsBody(const Session &session);
QCoro::Task<list::Rows> loadCountProducts();

// {"org_id", "barcode", "userid"}: the code as given; the user's name when there is no user id.
Json barcodeBody(const Session &session, const QString &code);
struct BarcodeLookup {
    enum class Outcome { Found, NotFound, Refused };
    Outcome outcome = Outcome::Refused;
    Json product;  // the first product found
};
QCoro::Task<BarcodeLookup> lookUpBarcode(QString code);

} // namespace api::inventory
