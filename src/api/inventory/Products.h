#pragma once
// The product editor's requests: the product's detail, save, delete and archive, stock
// locations, attributes and categories (its accounts and taxes come from api/accounting). Bodies
// are built by the plain functions below (keys in the order the API host expects) so they can be
// checked without a request.
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "api/inventory/ProductDetail.h"

namespace api::inventory {

using ::inventory::LocationsReply;
using ::inventory::ProductDetail;

// The editor waits 25 s for a connection; a request still ends after the program's 120 s.
Limits editorLimits();

// "/inventory/getproducts" with "get_more": nothing when the host refuses or lists no product.
Json detailBody(const Session &session, const QString &id, const QString &sku, const QString &barcode);
QCoro::Task<std::optional<ProductDetail>> fetchProductDetail(QString id, QString sku, QString barcode);


// "/inventory/ops/getdata" with the session key only. A refusal fails as Refused with
// "Failed to load locations: " and the reply's message; a "locations" that is not a list as
// WrongShape.
QCoro::Task<LocationsReply> loadLocations(Limits limits);

// The locations for a dialog or page that lists them: the reply, or the failure's text; a refusal
// apart, for the pages that say nothing of one. Never throws.
struct LocationsOutcome {
    std::optional<LocationsReply> reply;
    QString failure;
    QString refusal;
};
QCoro::Task<LocationsOutcome> tryLoadLocations();

// The key a product's writes keep their unknown outcome under.
QString productKey(const QString &id);

// "/inventory/editproduct/". A refusal fails as Refused in the host's words (or "Failed to save
// product"); a new product's answer that names no product fails as WrongShape, and it is looked for.
struct SaveReply {
    bool accepted = false;
    QString message;
    // The product's id when the host names it (a create answers the new one).
    std::optional<QString> productId;
    // The product as the host lists it, when a look found it after the answer was lost.
    Json record = Json::object();
};
Json saveBody(const Session &session, bool isNew, const Json &product);
// A new product is a create, found among the products listed since by every field sent that the
// host lists; a stored one is a set, read again by its id.
api::Write<SaveReply> productWrite(bool isNew, Json product);

// "/inventory/deleteproduct" and "/inventory/archiveproduct": true when the host accepted (a
// refusal fails as Refused in the host's words); done without an answer once the products no
// longer list it.
Json removalBody(const Session &session, const QString &productId);
api::Write<bool> productRemovalWrite(QString productId, bool archive);

// "/inventory/attributes/manage". The host's own spelling of the flag ("manage_atribute") stays.
// `productId` is the product being edited; a new product has none.
Json createAttributeBody(const Session &session, const QString &name, const std::optional<QString> &productId);
Json addValueBody(const Session &session, const QString &attributeName, const QString &value,
                  const std::optional<QString> &productId);
Json removeValueBody(const Session &session, const QString &attributeId, const QString &value,
                     const std::optional<QString> &productId);
// The host's "message" when it accepted the change; a refusal fails as Refused in the host's words.
// Without an answer the
// product is read again: its attributes hold the attribute or value added, or no longer the value
// removed.
api::Write<std::optional<QString>> attributeWrite(Json body);

// "/inventory/categories": creates a category; the reply's "categories" when accepted (a refusal
// fails as Refused in the host's words; an answer listing none fails as WrongShape). Without an
// answer it is looked for among the categories listed since, by its name and parent.
Json categoryBody(const Session &session, const QString &name, const std::optional<QString> &parentId);
api::Write<std::optional<QList<Json>>> categoryWrite(QString name, std::optional<QString> parentId);
// The organisation's product categories, as the session refresh ("/users/link/") lists them. A
// refresh that gives no reply fails with its reason.
QCoro::Task<QList<Json>> loadCategories();

// "/inventory/ops/getdata" as a stock adjustment: sets the product's quantity per bin (or per
// location, for a location without bins), in the order given. A refusal fails as Refused in the
// host's words, or "Failed to update stock". The location goes back as the host sent it. Without an answer the
// product's stock is read again: it holds the quantities sent at the location, or it was not made.
Json adjustmentBody(const Session &session, const QString &productId, const Id &locationId,
                    const QList<QPair<QString, qint64>> &quantities);
api::Write<api::Nothing> adjustmentWrite(QString productId, ::inventory::StockLocation location,
                                         QList<QPair<QString, qint64>> quantities);
// The stock a product record (as "/inventory/getproducts" lists it) holds at the location, in the
// form an adjustment sends it: what an adjustment is judged against. Nothing when the record does
// not list its stock at the location.
std::optional<Json> adjustableStock(const Json &product, const ::inventory::StockLocation &location);
// The product's adjustment whose outcome is not known yet, to look for it again: its location
// found among those given. Nothing when none stands, or its location is not among them.
std::optional<api::Write<api::Nothing>> unresolvedAdjustment(QString productId, const QList<::inventory::StockLocation> &locations);

// One product as the editor reads it ("/inventory/getproducts" by id with "get_more"): its record,
// or nothing when the host lists none. A refusal fails, so that a look that cannot read it decides
// nothing.
QCoro::Task<std::optional<Json>> productRecord(QString productId);

} // namespace api::inventory
