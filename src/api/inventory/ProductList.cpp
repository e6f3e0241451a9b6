#include "api/inventory/ProductList.h"
#include "api/ObjectList.h"
#include "api/inventory/ProductDetail.h"
#include "core/DatabaseHelper.h"
#include "core/OffThread.h"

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
// The products of the reply's list; from a reply that is not const, each decoded record is let go
// as soon as it is read, so that the product takes the record's memory rather than coming on top
// of every record.
template <typename Reply>
QList<Product> readProducts(Reply &reply, int *unreadable)
{
    auto &products = member(reply, "products");
    // Entries that are not records (a map that holds nothing is none) are counted for the caller
    // that names them; otherwise they refuse the list.
    if (unreadable && !products.is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    if (!unreadable)
        refuseUnlessRecords(products);
    QList<Product> result;
    result.reserve(qsizetype(products.size()));
    for (auto &product : products) {
        if (holdsKeys(product))
            result << ::inventory::productFromServer(product);
        else if (unreadable)
            ++*unreadable;
        if constexpr (!std::is_const_v<Reply>)
            product = Json();
    }
    return result;
}
} // namespace

QList<Product> productsOf(const Json &reply, int *unreadable)
{
    return readProducts(reply, unreadable);
}

QCoro::Task<ProductListAnswer> loadProductList(ProductFilters filters)
{
    const Session session = co_await listingSession();
    const HttpReply reply = co_await postListing(productListBody(session, filters), productListLimits());
    // The body is read as JSON whatever the status: a refusal carries its text in it.
    std::optional<Json> body = reply.json();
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
    if (!reply.decoded) {
        answer.products = productsOf(*body, &answer.unreadable);
        co_return answer;
    }
    // A large list was decoded off the window's thread: its products are read there too, each
    // decoded record let go as it is read, and the rest of the reply freed there. Memory a thread
    // frees is taken up again by that thread's own allocations, not by the window's: read on the
    // window's thread, the products came on top of the whole decoded list.
    auto held = std::make_shared<Json>(std::move(*body));
    body.reset();
    std::function<ProductListAnswer()> read = [held] {
        ProductListAnswer taken;
        taken.products = readProducts(*held, &taken.unreadable);
        *held = Json();
        return taken;
    };
    co_return co_await offthread::compute(std::move(read));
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
