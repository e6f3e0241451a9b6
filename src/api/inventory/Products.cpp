#include "api/inventory/Products.h"
#include "api/ObjectList.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"

namespace api::inventory {

namespace {
using namespace std::chrono_literals;

const QString kDetailPath = QStringLiteral("/inventory/getproducts");
const QString kSavePath = QStringLiteral("/inventory/editproduct/");
const QString kLocationsPath = QStringLiteral("/inventory/ops/getdata");
const QString kAttributesPath = QStringLiteral("/inventory/attributes/manage");

Json sessionBody(const Session &session)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    return body;
}

Json orNull(const std::optional<QString> &text) { return json::from(text); }

// A reply that must be JSON whatever its status (the editor decodes before it looks).
Json decoded(const HttpReply &reply)
{
    const std::optional<Json> body = reply.json();
    if (!body)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    return *body;
}

// The product id a save reply names: "product"'s "id", else "id" or "product_id".
std::optional<QString> savedId(const Json &reply)
{
    for (const Json *candidate : {&json::at(json::at(reply, "product"), "id"), &json::at(reply, "id"),
                                  &json::at(reply, "product_id")}) {
        const QString id = json::textOrEmpty(*candidate);
        if (!id.isEmpty())
            return id;
    }
    return std::nullopt;
}
} // namespace

Limits editorLimits() { return Limits{25000ms, Http::defaultOverallTimeout}; }

Json detailBody(const Session &session, const QString &id, const QString &sku, const QString &barcode)
{
    Json body = sessionBody(session);
    body["sku"] = sku.trimmed().toStdString();
    body["id"] = id.toStdString();
    body["barcode"] = barcode.trimmed().toStdString();
    body["userid"] = session.userId;
    body["get_more"] = true;
    return body;
}

QCoro::Task<std::optional<ProductDetail>> fetchProductDetail(QString id, QString sku, QString barcode)
{
    const HttpReply reply = co_await postRaw(kDetailPath, detailBody(Session::current(), id, sku, barcode), editorLimits(),
                                             Repeatable);
    if (reply.status != 200)
        co_return std::nullopt;
    co_return ProductDetail::fromReply(decoded(reply));
}

QCoro::Task<LocationsReply> loadLocations(Limits limits)
{
    const HttpReply reply = co_await readList(kLocationsPath, sessionBody(Session::current()), limits);
    const Json body = decoded(reply);
    if (reply.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("Failed to load locations: ") + json::messageText(body));
    LocationsReply result;
    for (const Json &location : objectList(body, "locations"))
        result.locations << ::inventory::StockLocation::fromJson(location);
    result.warehouse = json::at(body, "warehouse");
    co_return result;
}

QCoro::Task<LocationsOutcome> tryLoadLocations()
{
    LocationsOutcome outcome;
    try {
        outcome.reply = co_await loadLocations(Limits{});
    } catch (const ApiError &e) {
        (e.kind() == Failure::Refused ? outcome.refusal : outcome.failure) = e.displayText();
    } catch (const std::exception &e) {
        outcome.failure = errorText(e);
    }
    co_return outcome;
}

Json saveBody(const Session &session, bool isNew, const Json &product)
{
    Json body = sessionBody(session);
    body["isnew"] = isNew;
    body["product"] = product;
    return body;
}

QCoro::Task<SaveReply> saveProduct(bool isNew, Json product)
{
    const HttpReply reply = co_await postRaw(kSavePath, saveBody(Session::current(), isNew, product), editorLimits());
    const Json body = decoded(reply);
    SaveReply result;
    result.accepted = reply.status == 200;
    result.message = result.accepted ? json::messageText(body) : messageOr(body, QStringLiteral("Failed to save product"));
    if (result.accepted)
        result.productId = savedId(body);
    co_return result;
}

Json removalBody(const Session &session, const QString &productId)
{
    Json body = sessionBody(session);
    body["product_id"] = productId.toStdString();
    return body;
}

QCoro::Task<bool> deleteProduct(QString productId)
{
    const HttpReply reply = co_await postRaw(QStringLiteral("/inventory/deleteproduct"),
                                             removalBody(Session::current(), productId), editorLimits());
    co_return reply.status == 200;
}

QCoro::Task<bool> archiveProduct(QString productId)
{
    const HttpReply reply = co_await postRaw(QStringLiteral("/inventory/archiveproduct"),
                                             removalBody(Session::current(), productId), editorLimits());
    co_return reply.status == 200;
}

Json createAttributeBody(const Session &session, const QString &name, const std::optional<QString> &productId)
{
    Json body = sessionBody(session);
    body["manage_atribute"] = true;
    body["attribute_name"] = name.toStdString();
    body["parent_id"] = productId.value_or(QString()).toStdString();
    return body;
}

Json addValueBody(const Session &session, const QString &attributeName, const QString &value,
                  const std::optional<QString> &productId)
{
    Json body = sessionBody(session);
    body["manage_atribute"] = true;
    body["attribute_name"] = attributeName.toStdString();
    body["attribute_value"] = value.toStdString();
    body["parent_id"] = orNull(productId);
    return body;
}

Json removeValueBody(const Session &session, const QString &attributeId, const QString &value,
                     const std::optional<QString> &productId)
{
    Json body = sessionBody(session);
    body["manage_atribute"] = true;
    body["delete_attr_value"] = true;
    body["attribute_id"] = attributeId.toStdString();
    body["attribute_value"] = value.toStdString();
    body["parent_id"] = orNull(productId);
    return body;
}

QCoro::Task<std::optional<QString>> manageAttribute(Json body)
{
    const HttpReply reply = co_await postRaw(kAttributesPath, std::move(body), editorLimits());
    if (reply.status != 200)
        co_return std::nullopt;
    co_return json::messageText(decoded(reply));
}

Json categoryBody(const Session &session, const QString &name, const std::optional<QString> &parentId)
{
    Json category = Json::object();
    category["categoryname"] = name.toStdString();
    category["parent_id"] = orNull(parentId);
    category["org_id"] = session.orgId;
    category["imageUrl"] = "";
    Json body = sessionBody(session);
    body["isnew"] = true;
    body["category"] = category;
    return body;
}

QCoro::Task<std::optional<QList<Json>>> createCategory(QString name, std::optional<QString> parentId)
{
    const HttpReply reply = co_await postRaw(QStringLiteral("/inventory/categories"),
                                             categoryBody(Session::current(), name, parentId), editorLimits());
    if (reply.status != 200)
        co_return std::nullopt;
    const Json body = decoded(reply);
    const Json &categories = json::at(body, "categories");
    QList<Json> result;
    if (categories.is_array())
        for (const Json &category : categories)
            if (category.is_object())
                result << category;
    co_return result;
}

QCoro::Task<QList<Json>> loadCategories()
{
    StandardOrg refresh;
    const std::optional<Json> data = co_await refresh.loadUserData();
    if (!data)
        throw ApiError(Failure::Refused, refresh.failure());
    co_return objectList(*data, "categories");
}

Json adjustmentBody(const Session &session, const QString &productId, const Id &locationId,
                    const QList<QPair<QString, qint64>> &quantities)
{
    Json locations = Json::object();
    for (const auto &[key, quantity] : quantities)
        locations[key.toStdString()] = quantity;
    Json qty = Json::object();
    qty["locations"] = locations;
    Json body = Json::object();
    body["stock_adjustment"] = true;
    body["productid"] = productId.toStdString();
    body["moves"] = locationId.toJson();
    body["org_id"] = session.orgId;
    body["qty"] = qty;
    return body;
}

QCoro::Task<void> adjustStock(QString productId, Id locationId, QList<QPair<QString, qint64>> quantities)
{
    const HttpReply reply =
        co_await postRaw(kLocationsPath, adjustmentBody(Session::current(), productId, locationId, quantities));
    if (reply.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("Failed to update stock"));
}

} // namespace api::inventory
