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

QList<Product> productsOf(const Json &reply, int *unreadable)
{
    const Json &products = member(reply, "products");
    // Entries that are not records (a map that holds nothing is none) are counted for the caller
    // that names them; otherwise they refuse the list.
    if (unreadable && !products.is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    if (!unreadable)
        refuseUnlessRecords(products);
    QList<Product> result;
    result.reserve(qsizetype(products.size()));
    for (const Json &product : products) {
        if (holdsKeys(product))
            result << ::inventory::productFromServer(product);
        else if (unreadable)
            ++*unreadable;
    }
    return result;
}

QCoro::Task<ProductListAnswer> loadProductList(ProductFilters filters)
{
    const Session session = co_await listingSession();
    const HttpReply reply = co_await postListing(productListBody(session, filters), productListLimits());
    // The body is read as JSON whatever the status: a refusal carries its text in it.
    const std::optional<Json> body = reply.json();
    if (!body)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    ProductListAnswer answer;
    if (reply.status != 200) {
        const Json &message = json::at(*body, "message");
        if (!message.is_string())
            throw ApiError(Failure::WrongShape, QStringLiteral("Unexpected reply from the server"));
        answer.refusal = json::qstr(message.get<std::string>());
        co_return answer;
    }
    answer.products = productsOf(*body, &answer.unreadable);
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
