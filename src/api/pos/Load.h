#pragma once
// The point of sale's data load, "/pointofsale/load": products, categories, payment methods,
// configuration, users with their cashier PINs, taxes, the four lists the defaults are resolved
// against, and the organisation.
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "core/pos/PosData.h"

namespace api::pos {

// {"action": "load", "org_id": the organisation}: no type, no user.
Json loadBody(const Session &session);

// The reply read once. The products, categories, payment methods, users, taxes and "config" must
// be there (a null list is empty, a null "config" every default): a reply without one of them
// could not be read, never an empty catalogue or the default configuration. "warehouses",
// "locations", "sales_journals" and "coa_fields" missing or null are empty, and a missing
// "organisation" (only the receipt's header) an empty map. A status other than 200 fails as
// Refused ("Failed to load POS data" without a message of its own); a body that is not JSON as
// NotJson; a reply that is not an object, a list that is not a list of objects, or a "config" or
// "organisation" that is not a map, as WrongShape.
QCoro::Task<::pos::PosData> load();
// The reading alone, for a reply at hand.
::pos::PosData readLoadReply(const Json &reply);

} // namespace api::pos
