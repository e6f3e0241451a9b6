#include "api/inventory/ProductList.h"
#include "api/ObjectList.h"
#include "api/inventory/ProductDetail.h"
#include "core/DatabaseHelper.h"

namespace api::inventory {

namespace {
using namespace std::chrono_literals;
const QString kProductsPath = QStringLiteral("/inventory/getproducts");

std::string trimmedText(const QString &text) { return text.trimmed().toStdString(); }

QCoro::Task<HttpReply> postListing(Json body, Limits limits)
{
    co_return co_await readList(kProductsPath, std::move(body), limits);
}
} // namespace

QCoro::Task<Session> listingSession()
{
    Session session = Session::current();
    if (session.userId.empty()) {
        const User user = co_await DatabaseHelper::instance().fetchUserbyid();
        session.userId = user.username.toStdString();
    }
    co_return session;
}

Limits productListLimits() { return Limits{49000ms, Http::defaultOverallTimeout}; }
Limits pickerLimits() { return Limits{0ms, Http::defaultOverallTimeout}; }

Json productListBody(const Session &session, const ProductFilters &filters)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["sku"] = trimmedText(filters.sku);
    body["barcode"] = trimmedText(filters.barcode);
    body["search_key"] = trimmedText(filters.search);
    body["userid"] = session.userId;
    return body;
}

Json pickerBody(const Session &session, const QString &search)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["search_key"] = trimmedText(search);
    body["userid"] = session.userId;
    return body;
}

namespace {
// An entry of the list read into the products when it is a record (a map that holds nothing is
// none); answers whether it was.
bool readProduct(const Json &entry, QList<Product> &products)
{
    if (!holdsKeys(entry))
        return false;
    products << ::inventory::productFromServer(entry);
    return true;
}
} // namespace

QList<Product> productsOf(const Json &reply, int *unreadable)
{
    const Json &products = member(reply, "products");
    // Entries that are not records are counted for the caller that names them; otherwise they
    // refuse the list.
    if (unreadable && !products.is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    if (!unreadable)
        refuseUnlessRecords(products);
    QList<Product> result;
    result.reserve(qsizetype(products.size()));
    for (const Json &product : products)
        if (!readProduct(product, result) && unreadable)
            ++*unreadable;
    return result;
}

QCoro::Task<ProductListAnswer> loadProductList(ProductFilters filters)
{
    const Session session = co_await listingSession();
    // Each product is read as soon as its record is decoded, and the record let go: the decoded
    // list never exists whole, beside the products or before them. How many there are is known
    // only at the list's end, so the list grows as they come.
    auto read = std::make_shared<ProductListAnswer>();
    json::EachEntry each{{"products"}, [read](Json entry) {
                             if (!readProduct(entry, read->products))
                                 ++read->unreadable;
                         }};
    const HttpReply reply = co_await readList(kProductsPath, productListBody(session, filters), productListLimits(), std::move(each));
    // The body is read as JSON whatever the status: a refusal carries its text in it.
    const std::optional<Json> body = reply.json();
    if (!body)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    if (reply.status != 200) {
        const Json &message = json::at(*body, "message");
        if (!message.is_string())
            throw ApiError(Failure::WrongShape, QStringLiteral("Unexpected reply from the server"));
        ProductListAnswer answer;
        answer.refusal = json::qstr(message.get<std::string>());
        co_return answer;
    }
    // The reply still holds "products": an empty list once its records were read, or whatever
    // else the host put there, which fails as it always did.
    ProductListAnswer answer = std::move(*read);
    answer.products << productsOf(*body, &answer.unreadable);
    co_return answer;
}

QCoro::Task<QList<Product>> searchProducts(QString search)
{
    const Session session = co_await listingSession();
    const HttpReply reply = co_await postListing(pickerBody(session, search), pickerLimits());
    ReplyRules rules;
    rules.decodeFirst = false;
    if (reply.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("Failed to load products"));
    co_return productsOf(readReply(reply, rules));
}

QCoro::Task<std::vector<Json>> listProductRows()
{
    const Session session = co_await listingSession();
    const HttpReply reply = co_await postListing(pickerBody(session, QString()), pickerLimits());
    ReplyRules rules;
    rules.decodeFirst = false;
    rules.refused = QStringLiteral("Failed to load products");
    Json body = readReply(reply, rules);
    co_return takeObjectList(body, "products");
}

} // namespace api::inventory
