#include "api/inventory/StockCounting.h"
#include "api/inventory/ProductList.h"

#include <algorithm>

namespace api::inventory {

namespace {
const QString kCountingOpsPath = QStringLiteral("/inventory/ops/getdata");
const QString kCountingProductsPath = QStringLiteral("/inventory/getproducts");

// A 200 reply as an object; anything else the host answered with 200 is a failure.
Json acceptedObject(const HttpReply &reply, const QString &refused = {})
{
    ReplyRules rules;
    rules.refused = refused;
    rules.decodeFirst = false;
    rules.objectRequired = true;
    return readReply(reply, rules);
}

// A list member: absent gives an empty list; present but not a list is a failure.
Json listMember(const Json &reply, const char *key)
{
    const Json &value = json::at(reply, key);
    if (value.is_null())
        return Json::array();
    if (!value.is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    return value;
}

// The records of a list: an entry that is no record refuses the whole list, naming how many, so
// that nothing is counted or shown against a list with holes in it.
template <typename Out>
void takeRecords(const Json &list, Out &into)
{
    const auto unreadable = std::count_if(list.begin(), list.end(), [](const Json &entry) { return !entry.is_object(); });
    if (unreadable > 0)
        throw ApiError(Failure::WrongShape, QStringLiteral("%1 of the list's entries could not be read").arg(unreadable));
    for (const Json &entry : list)
        into.push_back(entry);
}

Json objectMember(const Json &reply, const char *key)
{
    const Json &value = json::at(reply, key);
    return value.is_object() ? value : Json::object();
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
    co_return co_await readList(std::move(path), std::move(body));
}
} // namespace

QCoro::Task<LocationsOutcome> tryLoadWarehouses()
{
    LocationsOutcome outcome = co_await tryLoadLocations();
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
    const Json body = acceptedObject(reply, QStringLiteral("Failed to load stock"));
    const Json &data = json::at(body, "data");
    if (!data.is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    StockLevels levels;
    takeRecords(data, levels.rows);
    levels.summary = objectMember(body, "summary");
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
    const HttpReply reply = co_await send(kCountingOpsPath, stockMovesBody(Session::current()));
    const Json body = acceptedObject(reply, QStringLiteral("The stock moves could not be loaded"));
    MoveHistory history;
    takeRecords(listMember(body, "data"), history.moves);
    history.summary = objectMember(body, "summary");
    co_return history;
}

Json countProductsBody(const Session &session) { return orgBody(session); }

QCoro::Task<QList<Json>> loadCountProducts()
{
    const HttpReply reply = co_await send(kCountingProductsPath, countProductsBody(Session::current()));
    QList<Json> products;
    const Json body = acceptedObject(reply, QStringLiteral("The products could not be loaded"));
    takeRecords(listMember(body, "products"), products);
    co_return products;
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
    const Session session = co_await listingSession();
    const HttpReply reply = co_await send(kCountingProductsPath, barcodeBody(session, code));
    BarcodeLookup lookup;
    if (reply.status != 200)
        co_return lookup;
    const Json body = acceptedObject(reply);
    const Json products = listMember(body, "products");
    if (products.empty() || !products.front().is_object()) {
        lookup.outcome = BarcodeLookup::Outcome::NotFound;
        co_return lookup;
    }
    lookup.outcome = BarcodeLookup::Outcome::Found;
    lookup.product = products.front();
    co_return lookup;
}

} // namespace api::inventory
