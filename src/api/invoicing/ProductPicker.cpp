/*
 * Reads the organisation's products for the pickers: the organisation is checked before anything
 * is sent, then the status, the JSON and the shape of "products" are judged in that order, each
 * with its own failure.
 */
#include "api/invoicing/ProductPicker.h"

#include "core/AppError.h"

using namespace std::chrono_literals;

namespace api::invoicing {

Limits productPickerLimits() { return Limits{25000ms, 30000ms}; }

Json productPickerBody(const Session &session, const QString &searchText)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["sku"] = "";
    body["barcode"] = "";
    body["search_key"] = searchText.trimmed().toStdString();
    body["userid"] = session.userId;
    body["withvariants"] = false;
    return body;
}

QCoro::Task<Json> loadPickerProducts(QString searchText)
{
    const Session session = Session::current();
    // Without an organisation no request goes out.
    if (session.orgId.empty())
        throw AppError(QStringLiteral("Organization ID not found"));
    const HttpReply reply = co_await readList(QStringLiteral("/inventory/getproducts"),
                                              productPickerBody(session, searchText), productPickerLimits());
    if (reply.status == 401)
        throw AppError(QStringLiteral("Unauthorized: Please login again"));
    // Judged before the body is decoded, so an error page in HTML still reports its status, unlike
    // in loadPickerPartners.
    if (reply.status != 200)
        throw AppError(QStringLiteral("Failed to load products: %1").arg(reply.status));
    const std::optional<Json> decoded = reply.json();
    if (!decoded)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    const Json &products = json::at(*decoded, "products");
    // A "products" that is null counts as missing; an empty list is a valid answer.
    if (products.is_null())
        throw AppError(QStringLiteral("Invalid response format: products field is missing"));
    if (!products.is_array())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    co_return products;
}

} // namespace api::invoicing
