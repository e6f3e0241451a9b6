#include "api/pos/Load.h"
#include "api/ObjectList.h"
#include "api/pos/Requests.h"

namespace api::pos {

Json loadBody(const Session &session) { return envelope(session, "load"); }

::pos::PosData readLoadReply(const Json &reply)
{
    if (!reply.is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    ::pos::PosData data;
    data.products = recordList<::pos::PosProduct>(reply, "products");
    data.categories = recordList<::pos::PosCategory>(reply, "categories");
    data.paymentMethods = recordList<::pos::PaymentMethod>(reply, "payment_methods");
    data.config = ::pos::PosConfig::fromJson(objectOrEmpty(reply, "config"));
    data.users = recordList<::pos::PosUser>(reply, "users");
    data.taxes = recordList<::pos::PosTax>(reply, "taxes");
    // What the configuration's defaults are resolved against, and the receipt's header: a shop
    // without warehouses or journals sells all the same, so their absence is none of them.
    data.warehouses = objectListIfAny(reply, "warehouses");
    data.locations = objectListIfAny(reply, "locations");
    data.salesJournals = objectListIfAny(reply, "sales_journals");
    data.coaFields = objectListIfAny(reply, "coa_fields");
    data.organisation = objectIfAny(reply, "organisation");
    return data;
}

QCoro::Task<::pos::PosData> load()
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to load POS data");
    rules.objectRequired = true;
    const Json reply = co_await read(loadBody(Session::current()), rules);
    co_return readLoadReply(reply);
}

} // namespace api::pos
