#pragma once
// The point of sale's configuration record, as the host keeps it for the organisation: what a
// cashier may change, receipt texts, payment methods, cash denominations and the four defaults
// (warehouse, location, sales journal, revenue account) every sale is posted against. It comes
// with the data load ("config") and from the configuration read; every key is optional, and an
// absent (or null, or unreadable) key reads as its default below.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include "core/Decimal.h"
#include "core/Id.h"
#include "core/Json.h"
#include "core/Money.h"

namespace pos {

struct PosConfig {
    bool restaurantMode = false;          // "restaurant_mode"
    bool allowPayLater = false;           // "allow_pay_later"
    bool allowDiscount = true;            // "allow_discount"
    Decimal discountAuthThreshold = Decimal::whole(10);  // "discount_auth_threshold", percent
    bool allowPriceChange = false;        // "allow_price_change"
    bool requireAuthPriceChange = true;   // "require_auth_price_change"
    QString receiptHeader;                // "receipt_header"
    QString receiptFooter;                // "receipt_footer"
    bool autoPrintReceipt = false;        // "auto_print_receipt"
    QList<Id> paymentMethods;             // "payment_methods": the enabled methods' ids
    QList<Money> cashDenominations = standardDenominations();  // "cash_denominations"
    bool enableDenominations = true;      // "enable_denominations"
    // The four defaults as configured: an id (number or text, as the host keeps it), null when
    // none. Resolve them against the load's lists with resolveDefault.
    Json defaultWarehouse;                // "default_warehouse"
    Json defaultLocation;                 // "default_location"
    Json defaultSalesJournal;             // "default_sales_journal"
    Json defaultCoaAccount;               // "default_coa_account"
    // The record as it came.
    Json raw = Json::object();

    // Anything but an object reads as an empty record (every default).
    static PosConfig fromJson(const Json &record);
    // 0.10, 0.20, 0.50, 1, 2, 5, 10, 20, 50 and 100.
    static QList<Money> standardDenominations();
};

// The record a configured default names in its list of the load reply:
// - a whole record configured: that record;
// - no value (absent, null, "", anything but a number or a text): missing;
// - an empty list: the configured value itself (there is nothing to check it against);
// - otherwise the record whose "id" equals the value (by text: 5 is "5"), and missing when no
//   record has it. A default that no longer exists is never replaced by another record.
std::optional<Json> resolveDefault(const Json &configured, const QList<Json> &records);

// The id to post for a resolved default: a record's "id", or the bare value itself.
Json defaultId(const std::optional<Json> &resolved);

// The four defaults of a sale, resolved.
struct PosDefaults {
    std::optional<Json> warehouse;
    std::optional<Json> location;
    std::optional<Json> salesJournal;
    std::optional<Json> coaAccount;

    // The names of those missing, in the order the configuration dialog lists them:
    // "Default Warehouse", "Default Location", "Default Sales Journal", "Default COA Account".
    QStringList missing() const;
    bool complete() const { return missing().isEmpty(); }
};

} // namespace pos
