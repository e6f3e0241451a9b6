/*
 * Works out where a document's stock moves from and to, builds the request that moves it, and
 * prepares that request so a lost answer can be settled later. Ends are indexes into one locations
 * list, so defaultEnds and movementBody must be given the same list in the same order. Bin choices
 * travel as text per line and are resolved against the location only when the body is built. In
 * the second half withUnresolvedNumber borrows the comparison rules of movementWrite to recognise
 * an earlier, undecided send of the same move, so it has to run on the body before that body is
 * posted.
 */
#include "api/inventory/StockMovement.h"
#include "api/WriteCatalog.h"
#include "api/inventory/StockCounting.h"
#include "core/AppError.h"

#include <functional>

namespace inventory {

namespace {
// Scans in list order and returns an index, not the location, so that the result fits MoveEnds. An
// empty `also` accepts any location of the type.
std::optional<int> firstOfType(const QList<StockLocation> &locations, const QString &type,
                               const std::function<bool(const StockLocation &)> &also = {})
{
    for (int i = 0; i < locations.size(); ++i)
        if (locations.at(i).type == type && (!also || also(locations.at(i))))
            return i;
    return std::nullopt;
}

// Turns a missing index into an AppError that names the type, which lets defaultEnds use the
// result without checking it.
int requiredLocation(std::optional<int> found, const QString &type)
{
    if (!found)
        throw AppError(QStringLiteral("No location of type \"%1\"").arg(type));
    return *found;
}

// The pointer refers into the caller's list and is valid only while that list lives unchanged. An
// unset index and one outside the list both give null, so an index kept from a longer list is not
// read past the end.
const StockLocation *locationByIndex(const QList<StockLocation> &locations, std::optional<int> index)
{
    return index && *index >= 0 && *index < locations.size() ? &locations.at(*index) : nullptr;
}
} // namespace

MoveDocument MoveDocument::fromMap(const Json &map)
{
    MoveDocument d;
    d.type = json::str(map, "invoicetype");
    d.number = json::str(map, "invoicenumber");
    // Anything but an object is replaced by an empty one, so `map` can be read by key whatever was
    // handed in.
    d.map = map.is_object() ? map : Json::object();
    return d;
}

MoveLine MoveLine::fromMap(const Json &map)
{
    MoveLine line;
    line.productId = Id::fromJson(json::at(map, "product_id"));
    line.quantity = json::textOrEmpty(json::at(map, "quantity"));
    line.description = json::str(map, "description");
    const Json &price = json::at(map, "price");
    line.price = price.is_null() ? QStringLiteral("0.00") : json::text(price);
    const Json &uom = json::at(map, "uom");
    // A null unit leaves `uom` unset, which is what makes uomSent() fall back to "unit"; a unit
    // that is present is kept as its text, even when that is empty.
    if (!uom.is_null())
        line.uom = json::text(uom);
    return line;
}

// Braced initialisers run left to right, so when both ends are missing the error names the
// source's type: "invoicein" without supplier or stock reports "supplier".
MoveEnds defaultEnds(const QString &type, const QList<StockLocation> &locations)
{
    const QString stock = QStringLiteral("stock"), customer = QStringLiteral("customer"),
                  supplier = QStringLiteral("supplier");
    auto first = [&](const QString &t) { return requiredLocation(firstOfType(locations, t), t); };
    if (type == QLatin1String("invoicein"))
        return {first(supplier), first(stock)};
    if (type == QLatin1String("invoiceout"))
        return {first(stock), first(customer)};
    if (type == QLatin1String("creditin"))
        return {first(stock), first(supplier)};
    if (type == QLatin1String("creditout"))
        return {first(customer), first(stock)};
    if (type == QLatin1String("stockcount")) {
        // The type alone is not enough here: with virtual locations coded "XYZ" and then "VADJ",
        // the second is taken. The error still names only "virtual".
        const int adjustment = requiredLocation(
            firstOfType(locations, QStringLiteral("virtual"), [](const StockLocation &l) { return l.code == QLatin1String("VADJ"); }),
            QStringLiteral("virtual"));
        return {adjustment, first(stock)};
    }
    if (type == QLatin1String("internaltransfer")) {
        const int from = first(stock);
        // Compares ids rather than positions, so a location listed twice is not proposed as its
        // own destination. movementBody refuses equal ids as well, since the user can change the
        // ends afterwards.
        const std::optional<int> to =
            firstOfType(locations, stock, [&](const StockLocation &l) { return l.id != locations.at(from).id; });
        if (!to)
            throw AppError(QStringLiteral("A transfer needs a second stock location"));
        return {from, *to};
    }
    // Both ends stay unset; movementBody throws "No source location" if they are still unset when
    // the body is built.
    return {};
}

bool offersBackorder(const QString &type)
{
    return type != QLatin1String("stockcount") && type != QLatin1String("internaltransfer");
}

// The result has at least one entry in every case, so a drop-down filled from it is not left
// without a row.
QList<EndEntry> endEntries(const StockLocation *location)
{
    if (!location)
        return {EndEntry{}};
    if (location->bins.isEmpty())
        return {EndEntry{location->id.text(), location->name}};
    QList<EndEntry> entries;
    for (const StockBin &bin : location->bins)
        entries << EndEntry{bin.code, bin.code + QStringLiteral(" (") + bin.name + QLatin1Char(')')};
    return entries;
}

// Returns a value that endEntries also produces as long as `chosen` is one of the location's bin
// codes. Without bins `chosen` is ignored, because its stored form "id:value" would match no
// entry.
QString selectedEndValue(const StockLocation *location, const std::optional<QString> &chosen)
{
    if (!location)
        return {};
    if (location->bins.isEmpty())
        return location->id.text();
    return chosen.value_or(location->bins.first().code);
}

// With id 7 and value "7" a location without bins stores "7:7", while a bin "A1" is stored as
// "A1".
QString storedEndChoice(const StockLocation *location, const QString &value)
{
    if (location && location->bins.isEmpty())
        return location->id.text() + QLatin1Char(':') + value;
    return value;
}

Json sentBin(const StockLocation *location, const std::optional<QString> &chosen)
{
    // A choice wins before the location is looked at, so the "7:7" form from storedEndChoice is
    // sent as it stands. Null goes out only when nothing was chosen and there is no bin to fall
    // back on.
    if (chosen)
        return json::from(*chosen);
    if (location && !location->bins.isEmpty())
        return json::from(location->bins.first().code);
    return nullptr;
}

QString availableText(const std::optional<Json> &stocks)
{
    if (!stocks)
        return QStringLiteral("0.0");
    const Json &onHand = json::at(*stocks, "on_hand");
    return onHand.is_null() ? QStringLiteral("0.0") : json::text(onHand);
}

// Blank or half-typed text counts as 0, so a total can be shown while the user types. movementBody
// parses the same trimmed text but throws instead of counting 0.
double lenientQuantity(const QString &text) { return json::parseNumber(text.trimmed()).value_or(0.0); }

QString totalQuantityText(const QList<LineChoice> &choices)
{
    double total = 0.0;
    for (const LineChoice &choice : choices)
        total += lenientQuantity(choice.quantity);
    // Going through a Json double gives the number the same text form as other JSON values, which
    // keeps the decimal in "5.0".
    return json::text(Json(total));
}

// Every check throws before the body is returned, so a caller gets a complete body or none. No
// lines give an empty "products" array, not an error.
Json movementBody(const api::Session &session, const MoveDocument &document, const QList<MoveLine> &lines,
                  const QList<LineChoice> &choices, const QList<StockLocation> &locations, const MoveEnds &ends,
                  const QString &memo)
{
    const StockLocation *source = locationByIndex(locations, ends.source);
    const StockLocation *destination = locationByIndex(locations, ends.destination);
    if (!source)
        throw AppError(QStringLiteral("No source location"));
    if (!destination)
        throw AppError(QStringLiteral("No destination location"));
    if (source->id == destination->id)
        throw AppError(QStringLiteral("Source and destination are the same location"));
    Json products = Json::array();
    for (int i = 0; i < lines.size(); ++i) {
        if (i >= choices.size())
            throw AppError(QStringLiteral("No quantity for line %1").arg(i + 1));
        const LineChoice &choice = choices.at(i);
        const std::optional<double> quantity = json::parseNumber(choice.quantity.trimmed());
        if (!quantity)
            throw AppError(QStringLiteral("Invalid quantity: \"%1\"").arg(choice.quantity));
        Json product = Json::object();
        product["id"] = lines.at(i).productId.toJson();
        product["quantity"] = *quantity;
        product["origin_location"] = source->id.toJson();
        product["origin_bin"] = sentBin(source, choice.sourceBin);
        product["destination_location"] = destination->id.toJson();
        product["destination_bin"] = sentBin(destination, choice.destinationBin);
        product["uom"] = lines.at(i).uomSent().toStdString();
        products.push_back(std::move(product));
    }
    Json movement = Json::object();
    movement["invoice_number"] = document.number.toStdString();
    movement["origin"] = source->code.toStdString();
    movement["destination"] = destination->code.toStdString();
    movement["backorder"] = false;
    movement["products"] = std::move(products);
    movement["invoicetype"] = document.type.toStdString();
    // Without a memo the key is absent rather than sent as an empty string.
    if (!memo.isEmpty())
        movement["memo"] = memo.toStdString();
    Json body = Json::object();
    body["invoice_moves"] = std::move(movement);
    // The session's ids sit beside "invoice_moves", not inside it; movementWrite leaves them out
    // when it compares moves.
    body["org_id"] = session.orgId;
    body["userid"] = session.userId;
    return body;
}

} // namespace inventory

namespace api::inventory {

Json lineStockBody(const Session &session, const Id &productId)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["id"] = productId.toJson();
    body["get_more"] = true;
    return body;
}

QCoro::Task<std::optional<Json>> loadLineStock(Id productId)
{
    const HttpReply reply = co_await postRaw(QStringLiteral("/inventory/getproducts"),
                                             lineStockBody(Session::current(), productId), Limits{}, Repeatable);
    const std::optional<Json> body = reply.json();
    if (!body)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    const Json &products = json::at(*body, "products");
    // No product gives nothing, while a product without a "stocks" object gives an empty object;
    // availableText shows "0.0" for both.
    if (!products.is_array() || products.empty())
        co_return std::nullopt;
    const Json &stocks = json::at(products.front(), "stocks");
    co_return stocks.is_object() ? stocks : Json::object();
}

namespace {
QCoro::Task<bool> sendMovement(WriteKey key, Json body)
{
    const HttpReply reply = co_await postRaw(key, QStringLiteral("/inventory/ops/getdata"), std::move(body));
    // A refusal whose body is not JSON is passed on as null, with the fixed text beside it.
    if (reply.status != 200)
        throw refusalOf(reply.json().value_or(Json()), QStringLiteral("Failed to submit the movement"));
    co_return true;
}

// A history that yields nothing becomes an empty list, so the look sees no rows rather than an
// error.
QCoro::Task<std::vector<Json>> moveRows()
{
    std::optional<MoveHistory> history = co_await loadStockMoves();
    co_return history ? std::move(history->moves).release() : std::vector<Json>();
}

// A move as the user knows it: its document, when it was made and its lines.
QString describeMove(const Json &move)
{
    const Json &document = json::at(move, "document");
    QStringList parts{json::str(document, "type").toUpper() + u' ' + json::str(document, "number")};
    if (const QString made = json::str(move, "created_at"); !made.isEmpty())
        parts << made;
    const Json &lines = json::at(move, "lines");
    parts << QStringLiteral("%1 line(s)").arg(lines.is_array() ? lines.size() : 0);
    parts << QStringLiteral("#") + outcome::idField(move);
    return parts.join(QStringLiteral(" · "));
}

QString nameMove(const Json &move)
{
    const Json &document = json::at(move, "document");
    return json::str(document, "type").toUpper() + u' ' + json::str(document, "number") + QStringLiteral(" (#") + outcome::idField(move) + u')';
}
} // namespace

namespace {
// Type and number together form the key, for example "document:invoiceout:1042", so the same
// number under two types gives two records.
QString moveRecord(const Json &movement)
{
    return QStringLiteral("document:") + json::str(movement, "invoicetype") + u':' + json::str(movement, "invoice_number");
}
} // namespace

// Walks the pending movement writes, puts each earlier number into a copy of the body and compares
// that copy with what was sent then. If the page made "TR2" and an unresolved "TR1" has the same
// ends and products, the body comes back with "TR1". The first match wins.
Json withUnresolvedNumber(Json body)
{
    Json &movement = body["invoice_moves"];
    if (!movement.is_object())
        return body;
    // The write is built from a copy of the body just to read its content rules, so this
    // comparison and the look after an unanswered post follow the same ones.
    const outcome::Content content = movementWrite(body).look().content;
    api::PendingWrites &store = api::PendingWrites::instance();
    for (const QString &record : store.records(api::declared::postMovement)) {
        const std::optional<api::Pending> pending = store.pending(api::declared::postMovement, record);
        // The conditional yields a temporary, which this reference keeps alive for the rest of the
        // loop pass.
        const Json &earlier = pending ? json::at(pending->sent, "invoice_moves") : Json();
        // The type is compared up front because a number is only borrowed from a move of the same
        // type.
        if (!earlier.is_object() || json::str(earlier, "invoicetype") != json::str(movement, "invoicetype"))
            continue;
        // The same move but for the number the page made now: the earlier one sent again.
        Json candidate = body;
        candidate["invoice_moves"]["invoice_number"] = json::at(earlier, "invoice_number");
        if (outcome::sameSent(content, pending->sent, candidate))
            return candidate;
    }
    return body;
}

api::Write<bool> movementWrite(Json body)
{
    using outcome::As;
    api::Look look;
    // The host lists a move with its document and its lines in shapes of their own.
    look.content.sentRoot = "/invoice_moves";
    look.content.leave({"org_id", "userid"}, outcome::reason::session);
    look.content.kind({"invoice_number", "origin", "destination"}, As::Id);
    // Maps flat sent names to the nested places in a listed move: "invoicetype" is found at
    // "/document/type".
    look.content.alsoAs("invoice_number", {"/document/number"}).alsoAs("invoicetype", {"/document/type"});
    look.content.alsoAs("backorder", {"is_backorder"});
    // Pairs the sent products with the listed lines by product id and by initial quantity, so 2
    // and 2.0 agree as numbers.
    look.content.lists = {{"/invoice_moves/products", "/lines",
                           {{"/id", "/product/id", As::Id}, {"/quantity", "/quantity/initial", As::Number}}, nullptr}};
    look.list = [](Json) { return moveRows(); };
    // Must be read before the body is moved into the write below.
    const QString record = moveRecord(json::at(body, "invoice_moves"));
    api::Write<bool> write(api::declared::postMovement, record, std::move(body), sendMovement, std::move(look),
                           [](const Json &) { return true; });
    write.describedBy(describeMove, nameMove);
    return write;
}

} // namespace api::inventory
