/*
 * Loads what the stock pages show: warehouses, stock levels, moves, products to count and barcode
 * matches. Apart from the warehouses, which come from tryLoadLocations with a stricter test, each
 * request starts from orgBody, goes out through readList, and has its reply checked by
 * acceptedObject before the rows are taken. Failures leave the loaders as exceptions, while
 * tryLoadWarehouses puts them in its outcome and lookUpBarcode makes a refusal one of its
 * outcomes. No state is kept between calls.
 */
#include "api/inventory/StockCounting.h"
#include "api/inventory/ProductList.h"
#include "api/ObjectList.h"

#include <algorithm>

namespace api::inventory {

namespace {
const QString kCountingOpsPath = QStringLiteral("/inventory/ops/getdata");
const QString kCountingProductsPath = QStringLiteral("/inventory/getproducts");

// A 200 reply as an object; anything else the host answered with 200 is a failure.
Json acceptedObject(const HttpReply &reply, const QString &refused = {})
{
    // The refusal text is what a reply without its own message falls back on. lookUpBarcode passes
    // none, having dealt with other statuses before it calls this.
    ReplyRules rules;
    rules.refused = refused;
    rules.decodeFirst = false;
    rules.objectRequired = true;
    return readReply(reply, rules);
}

Json orgBody(const Session &session)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    return body;
}

// Every request of the counting page reads a list (the count itself is posted as a stock move).
QCoro::Task<HttpReply> send(QString path, Json body)
{
    // For requests that need only the default limits. The moves and the products call readList
    // themselves, because they also hand it a ListRecords.
    co_return co_await readList(std::move(path), std::move(body));
}
} // namespace

QCoro::Task<LocationsOutcome> tryLoadWarehouses()
{
    LocationsOutcome outcome = co_await tryLoadLocations();
    // An outcome that already failed passes through unchanged. Otherwise the reply is dropped as
    // the failure is set, so a caller that tests reply first does not use locations without their
    // warehouses.
    if (outcome.reply && !outcome.reply->warehouse.is_array()) {
        outcome.reply.reset();
        outcome.failure = ApiError(Failure::WrongShape, unexpectedReplyText()).displayText();
    }
    co_return outcome;
}

Json stockLevelsBody(const Session &session, const QString &warehouseId, const QString &locationId)
{
    Json body = orgBody(session);
    body["stock_management"] = true;
    body["warehouse_id"] = warehouseId.toStdString();
    body["location_id"] = locationId.toStdString();
    body["bin_id"] = "";
    return body;
}

QCoro::Task<StockLevels> loadStockLevels(QString warehouseId, QString locationId)
{
    const HttpReply reply = co_await send(kCountingOpsPath, stockLevelsBody(Session::current(), warehouseId, locationId));
    // Not const, unlike the body in lookUpBarcode, because takeObjectList takes the rows out of
    // it.
    Json body = acceptedObject(reply, QStringLiteral("Failed to load stock"));
    StockLevels levels;
    levels.rows = takeObjectList(body, "data");
    levels.summary = objectOrEmpty(body, "summary");
    co_return levels;
}

Json stockMovesBody(const Session &session)
{
    Json body = orgBody(session);
    body["get_moves"] = true;
    return body;
}

QCoro::Task<std::optional<MoveHistory>> loadStockMoves()
{
    // The same object goes to readList and then takes the rows from that reply's body, so it has
    // to live across the await.
    const ListRecords moves("data");
    const HttpReply reply = co_await readList(kCountingOpsPath, stockMovesBody(Session::current()), Limits{}, moves);
    Json body = acceptedObject(reply, QStringLiteral("The stock moves could not be loaded"));
    // The optional is always filled on return: a failure has thrown by now.
    MoveHistory history;
    history.moves = moves.takeAll(body);
    history.summary = objectOrEmpty(body, "summary");
    co_return history;
}

Json countProductsBody(const Session &session) { return orgBody(session); }

QCoro::Task<list::Rows> loadCountProducts()
{
    const ListRecords products("products");
    const HttpReply reply = co_await readList(kCountingProductsPath, countProductsBody(Session::current()), Limits{}, products);
    Json body = acceptedObject(reply, QStringLiteral("The products could not be loaded"));
    co_return products.takeAll(body);
}

Json barcodeBody(const Session &session, const QString &code)
{
    Json body = orgBody(session);
    body["barcode"] = code.toStdString();
    body["userid"] = session.userId;
    return body;
}

QCoro::Task<BarcodeLookup> lookUpBarcode(QString code)
{
    // Awaited before the body is built, where the other requests use Session::current(), because
    // this body also carries the user.
    const Session session = co_await listingSession();
    const HttpReply reply = co_await send(kCountingProductsPath, barcodeBody(session, code));
    BarcodeLookup lookup;
    // A new lookup already stands at Refused, so it is returned as it is, without decoding the
    // body.
    if (reply.status != 200)
        co_return lookup;
    const Json body = acceptedObject(reply);
    const QList<Json> products = objectList(body, "products");
    // An accepted reply with no products is an answer of its own, NotFound, and this test also
    // guards front() below.
    if (products.empty()) {
        lookup.outcome = BarcodeLookup::Outcome::NotFound;
        co_return lookup;
    }
    lookup.outcome = BarcodeLookup::Outcome::Found;
    lookup.product = products.front();
    co_return lookup;
}

} // namespace api::inventory
