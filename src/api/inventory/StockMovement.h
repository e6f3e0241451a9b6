#pragma once
// The stock movement of a document without widgets: the document and its lines as the opener
// hands them over, the locations proposed for each document type, the bin choices of each line,
// the total, and the "invoice_moves" body. Each line keeps its own quantity, bins and backorder
// tick, so two lines of one product post their own quantities.
#include <QList>
#include <QString>
#include <optional>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "api/inventory/ProductDetail.h"
#include "core/Json.h"

namespace inventory {

// The document: its type and number are read; the map is carried unchanged.
struct MoveDocument {
    QString type;    // "invoicetype"
    QString number;  // "invoicenumber"
    Json map = Json::object();
    static MoveDocument fromMap(const Json &map);
};

// A document line: "product_id", "quantity", "description", "price", "uom".
struct MoveLine {
    Id productId;         // as the line has it
    QString quantity;     // the proposed quantity as the field starts with it
    QString description;
    QString price;        // "0.00" when missing
    std::optional<QString> uom;
    static MoveLine fromMap(const Json &map);
    QString uomShown() const { return uom.value_or(QString()).toUpper(); }
    QString uomSent() const { return uom.value_or(QStringLiteral("unit")); }
};

// Chosen ends: positions in the locations list.
struct MoveEnds {
    std::optional<int> source;
    std::optional<int> destination;
};

// The ends proposed for a document type (first matching location in the reply's order):
// invoicein supplier → stock, invoiceout stock → customer, creditin stock → supplier,
// creditout customer → stock, stockcount the virtual "VADJ" → stock, internaltransfer stock →
// another stock location (stock never moves to where it is). Any other type proposes nothing.
// Throws AppError when a type needs a location the organisation lacks.
MoveEnds defaultEnds(const QString &type, const QList<StockLocation> &locations);

// Whether a document type offers the backorder tick for a product with nothing on hand.
bool offersBackorder(const QString &type);

// What one line's row holds besides its quantity text.
struct LineChoice {
    QString quantity;
    std::optional<QString> sourceBin;       // nothing: the location's first bin
    std::optional<QString> destinationBin;
    bool backorder = false;
};

// An entry of a Source or Destination drop-down.
struct EndEntry {
    QString value;
    QString label;
};
// A location with bins offers each bin ("code (name)", valued by the code); one without offers
// itself (its name, valued by its id). No location: one empty entry.
QList<EndEntry> endEntries(const StockLocation *location);
// The value shown as selected: the chosen bin, else the first bin's code, else the location's id.
QString selectedEndValue(const StockLocation *location, const std::optional<QString> &chosen);
// What choosing an entry stores: the bin's code, or "id:value" for a location without bins.
QString storedEndChoice(const StockLocation *location, const QString &value);
// What is sent for an end: the chosen text, else the first bin's code, else null.
Json sentBin(const StockLocation *location, const std::optional<QString> &chosen);

// "Available": the product's overall "on_hand" in its text form; "0.0" without one.
QString availableText(const std::optional<Json> &stocks);
// A quantity as typed: the number, or 0 for text that is not one.
double lenientQuantity(const QString &text);
// The total of the lines' quantities, with at least one decimal: 2 and 3 → "5.0".
QString totalQuantityText(const QList<LineChoice> &choices);

// The "invoice_moves" body. Throws AppError before anything is sent when an end is missing, both
// ends are one location, or a quantity is not a number. `memo` (a transfer's) is carried in the
// movement when given.
Json movementBody(const api::Session &session, const MoveDocument &document, const QList<MoveLine> &lines,
                  const QList<LineChoice> &choices, const QList<StockLocation> &locations, const MoveEnds &ends,
                  const QString &memo = {});

} // namespace inventory

namespace api::inventory {

// {"org_id", "id", "get_more": true}: one line's product with its stock.
Json lineStockBody(const Session &session, const Id &productId);
// The first product's "stocks" (an empty object when it has none); nothing when the reply lists
// no product. The status is not looked at; a reply that is not JSON fails.
QCoro::Task<std::optional<Json>> loadLineStock(Id productId);
// Posts the movement once; true when the host answered 200 (its body is not read), a refusal fails
// as Refused in the host's words. Without an answer it is looked for
// among the stock moves listed since it went out: one of the document's type and number, with
// each line's product and quantity.
api::Write<bool> movementWrite(Json body);
// A document number the page makes itself (a transfer's "TR…", a count's "SC…") stays with its move
// until the move is decided: the body with the number of this user's unresolved move of the same
// content, when there is one, so that sending it again looks for the first rather than moving the
// stock twice; else the body as it is.
Json withUnresolvedNumber(Json body);

} // namespace api::inventory
