/*
 * Builds the request bodies for products, their attributes, categories and stock, sends them, and
 * turns each reply into a value or an ApiError. Reads go through postRaw marked Repeatable,
 * readList or a StandardOrg refresh. A write is put together as an api::Write from three parts: a
 * body from one of the plain functions, a send coroutine that posts it under a WriteKey, and an
 * api::Look that tells from the host's own records whether the change took place. The looks read
 * the sent body back by its keys, so a body function and its look must change together. Writes to
 * a stored product share the key from productKey, and unresolvedAdjustment finds a pending
 * adjustment by that same key.
 */
#include "api/inventory/Products.h"
#include "api/ObjectList.h"
#include "api/WriteCatalog.h"
#include "api/inventory/ProductEditing.h"
#include "api/inventory/ProductList.h"
#include "core/AppError.h"
#include "core/StandardOrg.h"

namespace api::inventory {

namespace {
using namespace std::chrono_literals;

const QString kDetailPath = QStringLiteral("/inventory/getproducts");
const QString kSavePath = QStringLiteral("/inventory/editproduct/");
// One path for two requests, told apart by the body: loadLocations sends org_id alone, while
// sendAdjustment sends "stock_adjustment" with its fields.
const QString kLocationsPath = QStringLiteral("/inventory/ops/getdata");
const QString kAttributesPath = QStringLiteral("/inventory/attributes/manage");

// The start of most bodies: callers add their keys after it, so org_id stays the first one
// written. adjustmentBody sets org_id itself because there it comes after "moves".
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
    // Callers that decode before they test the status report a refusal with an unreadable body as
    // NotJson, not as Refused.
    if (!body)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    return *body;
}

// The product id a save reply names: "product"'s "id", else "id" or "product_id", when it is a number.
std::optional<QString> savedId(const Json &reply)
{
    // The first candidate that passes wins. With {"product": {"id": "created"}, "product_id": 57}
    // the text "created" is no number, "id" is absent, and the result is "57".
    for (const Json *candidate : {&json::at(json::at(reply, "product"), "id"), &json::at(reply, "id"),
                                  &json::at(reply, "product_id")}) {
        // A product's id is a number: a text in its place ("created") names none.
        const QString id = json::textOrEmpty(*candidate);
        if (!id.isEmpty() && json::parseWholeNumber(id))
            return id;
    }
    // Harmless for a stored product, whose id the caller already has; sendProduct turns it into a
    // failure when the product is new.
    return std::nullopt;
}
} // namespace

Limits editorLimits() { return Limits{25000ms, Http::defaultOverallTimeout}; }

// The sku and barcode lose their outer blanks here, while the id goes as given. productRecord
// passes both as empty text to ask by id alone.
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

// The texts are taken by value because the coroutine outlives the call expression: a reference
// could dangle once it is suspended at the co_await.
QCoro::Task<std::optional<ProductDetail>> fetchProductDetail(QString id, QString sku, QString barcode)
{
    const HttpReply reply = co_await postRaw(kDetailPath, detailBody(Session::current(), id, sku, barcode), editorLimits(),
                                             Repeatable);
    // The status is tested before the body is decoded, so a refusal gives nothing even when its
    // body is not JSON. productRecord does the reverse and throws.
    if (reply.status != 200)
        co_return std::nullopt;
    co_return ProductDetail::fromReply(decoded(reply));
}

QCoro::Task<LocationsReply> loadLocations(Limits limits)
{
    const HttpReply reply = co_await readList(kLocationsPath, sessionBody(Session::current()), limits);
    // Decoded before the status is tested because the refusal below quotes the message in the
    // body.
    const Json body = decoded(reply);
    if (reply.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("Failed to load locations: ") + json::messageText(body));
    LocationsReply result;
    for (const Json &location : objectList(body, "locations"))
        result.locations << ::inventory::StockLocation::fromJson(location);
    // Kept as sent, whatever its type, so callers that need only the locations are not failed by
    // it; tryLoadWarehouses is where a list is required.
    result.warehouse = json::at(body, "warehouse");
    co_return result;
}

QCoro::Task<LocationsOutcome> tryLoadLocations()
{
    // One member gets set: reply on success, refusal for an ApiError of kind Refused, failure for
    // every other kind and for other standard exceptions.
    LocationsOutcome outcome;
    try {
        // Limits{} takes the default limits, not the longer connection wait of editorLimits.
        outcome.reply = co_await loadLocations(Limits{});
    } catch (const ApiError &e) {
        (e.kind() == Failure::Refused ? outcome.refusal : outcome.failure) = e.displayText();
    } catch (const std::exception &e) {
        outcome.failure = errorText(e);
    }
    co_return outcome;
}

// The product goes one level down, under "product": productContent points its sentRoot there and
// savedProduct reads the id from there. sendProduct reads "isnew" back from this body to know a
// create from a save.
Json saveBody(const Session &session, bool isNew, const Json &product)
{
    Json body = sessionBody(session);
    body["isnew"] = isNew;
    body["product"] = product;
    return body;
}

// productGone reads "product_id" back from this body to know which row to search for.
Json removalBody(const Session &session, const QString &productId)
{
    Json body = sessionBody(session);
    body["product_id"] = productId.toStdString();
    return body;
}

// Carries no "attribute_value", and that absence matters: holdsAttributeChange takes it to mean
// that the attribute itself was added, not a value.
Json createAttributeBody(const Session &session, const QString &name, const std::optional<QString> &productId)
{
    Json body = sessionBody(session);
    body["manage_atribute"] = true;
    body["attribute_name"] = name.toStdString();
    // A product without an id is sent as empty text here, where the two value bodies hand the
    // optional to orNull. attributesOf treats empty text as a product that cannot be read.
    body["parent_id"] = productId.value_or(QString()).toStdString();
    return body;
}

// Names the attribute by its name, so the look must match by name as well; removeValueBody names
// it by id.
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
    // The flag that makes this a removal. holdsAttributeChange reads it to match the attribute by
    // id and to expect the value to be absent.
    body["delete_attr_value"] = true;
    body["attribute_id"] = attributeId.toStdString();
    body["attribute_value"] = value.toStdString();
    body["parent_id"] = orNull(productId);
    return body;
}

Json categoryBody(const Session &session, const QString &name, const std::optional<QString> &parentId)
{
    // The inner object is what categoryWrite compares, through its sentRoot "/category". org_id
    // stands both in it and at the top level of the body.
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

QCoro::Task<QList<Json>> loadCategories()
{
    // There is no request for categories alone: they are picked out of the whole user data. The
    // refresh object stays in the coroutine, so its failure text can still be read after the
    // await.
    StandardOrg refresh;
    const std::optional<Json> data = co_await refresh.loadUserData();
    if (!data)
        throw ApiError(Failure::Refused, refresh.failure());
    co_return objectList(*data, "categories");
}

// For product "12" and quantities A1 = 5, B2 = 0 the body holds "productid": "12" and "qty":
// {"locations": {"A1": 5, "B2": 0}}. Zero is sent like any other quantity.
Json adjustmentBody(const Session &session, const QString &productId, const Id &locationId,
                    const QList<QPair<QString, qint64>> &quantities)
{
    Json locations = Json::object();
    // A key given twice keeps its last quantity, since the second assignment overwrites the first.
    for (const auto &[key, quantity] : quantities)
        locations[key.toStdString()] = quantity;
    Json qty = Json::object();
    qty["locations"] = locations;
    Json body = Json::object();
    body["stock_adjustment"] = true;
    body["productid"] = productId.toStdString();
    // Written with the Id's own toJson and not as text, since unresolvedAdjustment reads it back
    // with Id::fromJson and compares it with the listed locations.
    body["moves"] = locationId.toJson();
    body["org_id"] = session.orgId;
    body["qty"] = qty;
    return body;
}

// Id "42" gives "product:42". Saves, removals, attribute changes and adjustments of one product
// all use this key, so build it here and nowhere else.
QString productKey(const QString &id) { return QStringLiteral("product:") + id; }

QCoro::Task<std::optional<Json>> productRecord(QString productId)
{
    const HttpReply reply = co_await postRaw(kDetailPath, detailBody(Session::current(), productId, QString(), QString()),
                                             editorLimits(), Repeatable);
    // A refusal has to be JSON too, so that messageOr can take the host's words from it; the fixed
    // text stands in when it holds none.
    const Json body = decoded(reply);
    if (reply.status != 200)
        throw ApiError(Failure::Refused, messageOr(body, QStringLiteral("Failed to load product")));
    // A reference into body, so body must stay alive and unchanged until the record has been
    // returned.
    const Json &products = json::at(body, "products");
    // The order of the tests counts: front() may be called only on an array that has an entry. The
    // request asks by one id, so the first record is the one used.
    if (!products.is_array() || products.empty() || !products.front().is_object())
        co_return std::nullopt;
    co_return products.front();
}

namespace {
using outcome::As;

// What a product save sends that the host lists of a product, as it lists it.
outcome::Content productContent()
{
    // The rules by which a sent product is matched with the one the host lists. Fields left out
    // are given a reason, and the kinds mark prices as amounts, and codes, category, taxes and
    // accounts as ids.
    outcome::Content content;
    content.sentRoot = "/product";
    content.leave({"org_id"}, outcome::reason::session).leave({"isnew"}, outcome::reason::verb);
    content.leave({"id"}, outcome::reason::ownId);
    content.leaveUnshown({"imageUrl"}, outcome::reason::picture);
    content.kind({"costPrice", "sellingPrice"}, As::Amount);
    content.kind({"sku", "barcode", "category", "defaultSalesTaxId", "defaultPurchaseTaxId", "defaultIncomeAccount",
                  "defaultExpenseAccount"},
                 As::Id);
    return content;
}

// A product as the user knows it: its name, code and price.
QString describeProduct(const Json &record)
{
    // The name goes in even when empty, the other parts only when they have text: "Mug · MG-1 ·
    // 4.50 · #17", or "Mug · #17" without sku and price.
    QStringList parts{json::str(record, "productname")};
    if (const QString sku = json::str(record, "sku"); !sku.isEmpty())
        parts << sku;
    if (const QString price = json::str(record, "sellingPrice"); !price.isEmpty())
        parts << price;
    if (const QString id = outcome::idField(record); !id.isEmpty())
        parts << QStringLiteral("#") + id;
    return parts.join(QStringLiteral(" · "));
}

// The short form: "Mug (#17)", or just "Mug" for a record without an id.
QString nameProduct(const Json &record)
{
    const QString id = outcome::idField(record);
    return id.isEmpty() ? json::str(record, "productname") : json::str(record, "productname") + QStringLiteral(" (#") + id + u')';
}

QCoro::Task<SaveReply> sendProduct(WriteKey key, Json body)
{
    // Read before the body is moved into postRaw on the next line; afterwards the body can no
    // longer be relied on.
    const bool isNew = json::isTrue(json::at(body, "isnew"));
    const HttpReply reply = co_await postRaw(key, kSavePath, std::move(body), editorLimits());
    const Json answer = decoded(reply);
    // The host's refusal, in its own words: the routine tells it as not done, and the next save of
    // the same product looks first (the host may have saved it before it refused).
    if (reply.status != 200)
        throw refusalOf(answer, QStringLiteral("Failed to save product"));
    SaveReply result;
    result.accepted = true;
    result.message = json::messageText(answer);
    // May stay empty for a stored product, which counts as saved on the status alone.
    result.productId = savedId(answer);
    // A new product's answer names the product it made: one without it says nothing of what the
    // host did, and the product is looked for.
    if (isNew && !result.productId)
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return result;
}

// Gives callers the same type as sendProduct when the product was found by a look. Here record is
// filled and message stays empty; a direct answer fills message and leaves record an empty object.
SaveReply savedFrom(const Json &record)
{
    SaveReply reply;
    reply.accepted = true;
    // A product found among rows without ids names none: the editor must not take "" for its id.
    if (const QString id = outcome::idField(record); !id.isEmpty())
        reply.productId = id;
    reply.record = record;
    return reply;
}

// Reads any top-level key of a sent body as text, not just a product's id: the attribute check
// uses it for names and values too. Keys inside "product" are out of its reach.
QString productOf(const Json &sent, const char *key) { return json::textOrEmpty(json::at(sent, key)); }

QCoro::Task<std::optional<Json>> savedProduct(Json sent)
{
    co_return co_await productRecord(json::textOrEmpty(json::at(json::at(sent, "product"), "id")));
}

QCoro::Task<bool> sendRemoval(WriteKey key, QString path, Json body)
{
    const HttpReply reply = co_await postRaw(key, std::move(path), std::move(body), editorLimits());
    // The body is decoded only for a refusal. One that is not JSON becomes a null Json, so the
    // fallback text is used in place of a NotJson failure. On success the body is not read at all.
    if (reply.status != 200)
        throw refusalOf(reply.json().value_or(Json()), QStringLiteral("Failed to remove product"));
    co_return true;
}

// Deletion and archiving differ only in the path. Each binds its own path so that both have the
// same signature, which lets productRemovalWrite choose between them with one conditional.
QCoro::Task<bool> sendDeletion(WriteKey key, Json body) { co_return co_await sendRemoval(key, QStringLiteral("/inventory/deleteproduct"), std::move(body)); }
QCoro::Task<bool> sendArchive(WriteKey key, Json body) { co_return co_await sendRemoval(key, QStringLiteral("/inventory/archiveproduct"), std::move(body)); }

QCoro::Task<bool> productGone(Json sent)
{
    // A removal is judged by absence: a row with this id means it was not done, and a list without
    // it, even an empty one, means it was. If the list cannot be read, the exception passes on and
    // nothing is decided.
    const QString id = productOf(sent, "product_id");
    for (const Json &product : co_await listProductRows())
        if (outcome::idField(product) == id)
            co_return false;
    co_return true;
}

QCoro::Task<std::optional<QString>> sendAttribute(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, kAttributesPath, std::move(body), editorLimits());
    if (reply.status != 200)
        throw refusalOf(reply.json().value_or(Json()), QStringLiteral("Failed to change the attributes"));
    // An accepted reply must still be JSON: decoded throws NotJson otherwise, though the status
    // was 200.
    co_return json::messageText(decoded(reply));
}

// The product the attribute change is for, read again; a new product has none to read.
QCoro::Task<std::optional<Json>> attributesOf(Json sent)
{
    // Throws for an empty id where it could return nothing, because nothing would mean that the
    // host lists no such product, and here no product was asked for.
    const QString id = productOf(sent, "parent_id");
    if (id.isEmpty())
        throw ApiError(Failure::Refused, QStringLiteral("A product not saved yet cannot be read"));
    co_return co_await productRecord(id);
}

// Whether the product's attributes hold what the change sent: the attribute added, the value
// added to its attribute, or the value removed from it.
std::optional<bool> holdsAttributeChange(const Json &sent, const Json &product)
{
    // Three answers are possible: true when the change is there, false when it is not, and nothing
    // when the record cannot tell.
    if (!product.is_object())
        return std::nullopt;
    const bool removal = json::isTrue(json::at(sent, "delete_attr_value"));
    const QString value = productOf(sent, "attribute_value");
    const Json &attributes = json::at(product, "product_attributes");
    // A product read without its attributes shows nothing of the change either way.
    if (!attributes.is_array())
        return std::nullopt;
    for (const Json &attribute : attributes) {
        // Matched by what each body carries: removeValueBody sends only the attribute's id, the
        // two additions only its name.
        const bool same = removal ? outcome::idField(attribute) == productOf(sent, "attribute_id")
                                  : outcome::sameText(productOf(sent, "attribute_name"), json::str(attribute, "attribute_name"));
        if (!same)
            continue;
        // Without a value in the body the attribute itself was the change, so finding its name is
        // enough.
        if (!removal && !json::at(sent, "attribute_value").is_string())
            return true;
        // Stays false when "attribute_values" is no list: an added value then counts as missing
        // and a removed one as gone.
        bool held = false;
        if (const Json &values = json::at(attribute, "attribute_values"); values.is_array())
            for (const Json &v : values)
                held = held || outcome::sameText(value, json::text(v));
        // The first matching attribute decides. Removing "Red" is not done while the values are
        // Red and Blue (held, so false), and done once only Blue is left (not held, so true).
        return removal ? !held : held;
    }
    // The attribute is not listed: nothing was added to it, and nothing is left to remove.
    return removal;
}

QCoro::Task<std::optional<QList<Json>>> sendCategory(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, QStringLiteral("/inventory/categories"), std::move(body), editorLimits());
    if (reply.status != 200)
        throw refusalOf(reply.json().value_or(Json()), QStringLiteral("Failed to create category"));
    const Json answer = decoded(reply);
    const Json &categories = json::at(answer, "categories");
    // Entries that are no object or have no id are dropped. A reply with nothing else in it
    // therefore fails like an empty list, or like a "categories" that is no list.
    QList<Json> result;
    if (categories.is_array())
        for (const Json &category : categories)
            if (category.is_object() && !outcome::idField(category).isEmpty())
                result << category;
    // The answer lists the categories with the one made: without any, it says nothing of it, and
    // the category is looked for.
    if (result.isEmpty())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return result;
}

// Copies the QList of loadCategories into the vector that the list look in categoryWrite hands
// over.
QCoro::Task<std::vector<Json>> categoryRows()
{
    const QList<Json> categories = co_await loadCategories();
    co_return std::vector<Json>(categories.begin(), categories.end());
}

QCoro::Task<api::Nothing> sendAdjustment(WriteKey key, Json body)
{
    // Sent with postRaw's default limits, unlike the other writes here, which pass editorLimits.
    // Status 200 is the whole answer: the reply's body is not read.
    const HttpReply reply = co_await postRaw(key, kLocationsPath, std::move(body));
    if (reply.status != 200)
        throw refusalOf(reply.json().value_or(Json()), QStringLiteral("Failed to update stock"));
    co_return api::Nothing{};
}

// Brings the product's stock into the form of the sent body, so the quantities can be compared key
// by key. Nothing when the product is not listed or its stock cannot be told.
QCoro::Task<std::optional<Json>> stockAsRead(Json sent, ::inventory::StockLocation location)
{
    const std::optional<Json> product = co_await productRecord(productOf(sent, "productid"));
    co_return product ? adjustableStock(*product, location) : std::nullopt;
}
} // namespace

api::Write<SaveReply> productWrite(bool isNew, Json product)
{
    api::Look look;
    look.content = productContent();
    const QString id = json::textOrEmpty(json::at(product, "id"));
    // A new product has no id to read it by, so it is searched for among the listed rows; a stored
    // one is read again by its id.
    if (isNew)
        look.list = [](Json) { return listProductRows(); };
    else
        look.record = [](Json sent) { return savedProduct(std::move(sent)); };
    // A create has an empty key, as there is no id to build one from yet. sendProduct makes the
    // result from a direct answer, savedFrom from a record that a look found.
    api::Write<SaveReply> write(isNew ? api::declared::createProduct : api::declared::saveProduct, isNew ? QString() : productKey(id),
                                saveBody(Session::current(), isNew, product), sendProduct, std::move(look), savedFrom);
    write.describedBy(describeProduct, nameProduct);
    write.answerNames([](const SaveReply &reply) { return reply.productId.value_or(QString()); });
    return write;
}

api::Write<bool> productRemovalWrite(QString productId, bool archive)
{
    // Uses done, a plain yes or no, since a removed product leaves no record to compare with what
    // was sent.
    api::Look look;
    look.done = [](Json sent) { return productGone(std::move(sent)); };
    return api::Write<bool>(archive ? api::declared::archiveProduct : api::declared::deleteProduct, productKey(productId),
                            removalBody(Session::current(), productId), archive ? sendArchive : sendDeletion, std::move(look),
                            [](const Json &) { return true; });
}

api::Write<std::optional<QString>> attributeWrite(Json body)
{
    api::Look look;
    // An attribute change is compared as the product's attributes and their values (the check).
    look.content = outcome::only({});
    // Every key that the three attribute bodies can hold is left out of the field comparison, so
    // holdsAttributeChange alone decides.
    look.content.leave({"org_id"}, outcome::reason::session).leave({"manage_atribute"}, outcome::reason::verb);
    look.content.leave({"parent_id"}, "the product whose attributes the look reads");
    look.content.leave({"attribute_name", "attribute_value", "attribute_id", "delete_attr_value"},
                       "compared by the check below: the attribute among the product's, by its name (or id) and values");
    look.content.checks = {holdsAttributeChange};
    look.record = [](Json sent) { return attributesOf(std::move(sent)); };
    // Read into a local first: the call below moves body, and the order in which arguments are
    // evaluated is not fixed, so reading it there could meet an emptied body.
    const QString product = productOf(body, "parent_id");
    // A change confirmed by the look gives an empty text, not an empty optional: it was accepted,
    // but there is no message to show.
    return api::Write<std::optional<QString>>(api::declared::manageAttribute, productKey(product), std::move(body), sendAttribute,
                                              std::move(look), [](const Json &) { return std::optional<QString>(QString()); });
}

api::Write<std::optional<QList<Json>>> categoryWrite(QString name, std::optional<QString> parentId)
{
    api::Look look;
    look.content.sentRoot = "/category";
    look.content.leave({"org_id"}, outcome::reason::session).leave({"isnew"}, outcome::reason::verb);
    look.content.leaveUnshown({"imageUrl"}, outcome::reason::picture);
    look.content.kind({"parent_id"}, As::Id);
    look.list = [](Json) { return categoryRows(); };
    // A category found by a look comes back as a list of that one record, while a direct answer
    // gives the whole list the host sent. Callers must cope with both.
    api::Write<std::optional<QList<Json>>> write(api::declared::createCategory, QString(), categoryBody(Session::current(), name, parentId),
                                                 sendCategory, std::move(look),
                                                 [](const Json &record) { return std::optional<QList<Json>>(QList<Json>{record}); });
    const auto describe = [](const Json &record) { return json::str(record, "categoryname") + QStringLiteral(" (#") + outcome::idField(record) + u')'; };
    write.describedBy(describe, describe);
    write.answerNames([](const std::optional<QList<Json>> &made) {
        return made && !made->isEmpty() ? outcome::idField(made->first()) : QString();
    });
    return write;
}

api::Write<api::Nothing> adjustmentWrite(QString productId, ::inventory::StockLocation location, QList<QPair<QString, qint64>> quantities)
{
    api::Look look;
    // The product read again, in the body's own form: each quantity sent beside the one the host
    // lists for its bin.
    look.content.leave({"org_id"}, outcome::reason::session).leave({"stock_adjustment"}, outcome::reason::verb);
    look.content.leave({"productid"}, "the product the quantities are for: the look reads that product");
    look.content.leave({"moves"}, "the location the quantities are for: the look reads the stock at that location");
    // The location is captured by value because the look can run after this function has returned.
    // The whole location is needed: the sent body holds only its id, in "moves".
    look.record = [location](Json sent) { return stockAsRead(std::move(sent), location); };
    return api::Write<api::Nothing>(api::declared::adjustStock, productKey(productId),
                                    adjustmentBody(Session::current(), productId, location.id, quantities), sendAdjustment,
                                    std::move(look), [](const Json &) { return api::Nothing{}; });
}

std::optional<Json> adjustableStock(const Json &product, const ::inventory::StockLocation &location)
{
    // A record without a "stocks" object gives nothing, not zero quantities, so missing stock data
    // is not mistaken for an adjustment that failed.
    if (!product.is_object() || !json::at(product, "stocks").is_object())
        return std::nullopt;
    return ::inventory::stockAsAdjusted(::inventory::StockSummary::fromJson(json::at(product, "stocks")), location);
}

std::optional<api::Write<api::Nothing>> unresolvedAdjustment(QString productId, const QList<::inventory::StockLocation> &locations)
{
    // Must name the same declared write and key as adjustmentWrite, or a pending adjustment would
    // not be found.
    const std::optional<api::Pending> pending = api::PendingWrites::instance().pending(api::declared::adjustStock, productKey(productId));
    if (!pending)
        return std::nullopt;
    const Id locationId = Id::fromJson(json::at(pending->sent, "moves"));
    // The write is rebuilt with no quantities, as the ones in question stand in the pending body;
    // the location is what its look needs.
    for (const ::inventory::StockLocation &location : locations)
        if (location.id == locationId)
            return adjustmentWrite(productId, location, {});
    // A location no longer listed cannot tell what it holds.
    return std::nullopt;
}

} // namespace api::inventory
