#pragma once
// The document pickers' read of the organisation's products, "/inventory/getproducts". The reply's
// list comes back whole, as the host sent it: the picker caches it so and filters what it shows.
#include <QString>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"

namespace api::invoicing {

// 25 s to connect, 30 s for the whole request.
Limits productPickerLimits();

// Keys in order: org_id, sku "", barcode "", search_key (trimmed), userid, withvariants false.
Json productPickerBody(const Session &session, const QString &searchText);

// The reply's "products" list. Fails with AppError "Organization ID not found" when no
// organisation is chosen, "Unauthorized: Please login again" on status 401, "Failed to load
// products: " and the status on any other refusal, and "Invalid response format: products field
// is missing" when the reply has no "products"; a time-out fails as ApiError TimedOut.
QCoro::Task<Json> loadPickerProducts(QString searchText);

} // namespace api::invoicing
