#pragma once
// The organisation's products as the product list and the product picker ask for them: both post
// to "/inventory/getproducts" with the filters trimmed, and read each product leniently.
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "models/Product.h"

namespace api::inventory {

// What the product list filters on; every text is trimmed before it is sent.
struct ProductFilters {
    QString sku;
    QString barcode;
    QString search;
};

// The session keys of the product look-ups: a session without a user id names the stored
// user's name instead.
QCoro::Task<Session> listingSession();

// The list waits 49 s for a connection; like every request it still ends after 120 s.
Limits productListLimits();
// The picker gives no connection limit of its own; a request that never answers still ends after
// 120 s, so the picker shows an error instead of spinning.
Limits pickerLimits();

// {"org_id", "sku", "barcode", "search_key", "userid"}, all text, filters trimmed.
Json productListBody(const Session &session, const ProductFilters &filters);
// {"org_id", "search_key", "userid"}, all text, the search trimmed.
Json pickerBody(const Session &session, const QString &search);

// The list's answer: the products of a 200 reply, or the host's refusal text. A refusal without a
// text "message" (or a reply that is not JSON) is a failure instead.
struct ProductListAnswer {
    QList<Product> products;
    std::optional<QString> refusal;
    int unreadable = 0;  // entries of the list that are no record: the page names them
};
QCoro::Task<ProductListAnswer> loadProductList(ProductFilters filters);

// The picker's products; any status but 200 fails with "Failed to load products".
QCoro::Task<QList<Product>> searchProducts(QString search);

// Every product as the host lists it to the picker, each record as sent; any status but 200 fails.
QCoro::Task<std::vector<Json>> listProductRows();

// The products of a 200 reply body, read leniently; entries that are not objects are skipped and
// counted in `unreadable` when given. Throws ApiError (WrongShape) when "products" is not a list.
QList<Product> productsOf(const Json &reply, int *unreadable = nullptr);

} // namespace api::inventory
