/*
 * Reads a stored configuration against the lists of a data load and applies a manager's edits to
 * it. fromLoad has to come first, since it fills both config and the lists that later lookups
 * search. The edits then change config alone, and offeredLocations works its answer out from
 * config on each call, so nothing needs refreshing after a choice.
 */
#include "core/pos/ConfigDraft.h"

#include <algorithm>

namespace pos {

namespace {
// The id a stored default keeps: the one its record carries, else the stored value itself.
Json keptDefault(const Json &stored, const QList<Json> &records)
{
    if (const std::optional<Json> record = ConfigDraft::find(records, stored))
        return json::at(*record, "id");
    return stored;
}
} // namespace

std::optional<Json> ConfigDraft::find(const QList<Json> &records, const Json &id)
{
    // Both sides are compared as Id rather than as raw JSON. An empty id is turned away first, so
    // an unset default is never matched to a record.
    const Id wanted = Id::fromJson(id);
    if (wanted.isEmpty())
        return std::nullopt;
    for (const Json &record : records)
        if (Id::fromJson(json::at(record, "id")) == wanted)
            return record;
    return std::nullopt;
}

ConfigDraft ConfigDraft::fromLoad(const PosConfig &stored, const PosData &load)
{
    ConfigDraft d;
    d.config = stored;
    d.methods = load.paymentMethods;
    d.warehouses = load.warehouses;
    d.locations = load.locations;
    d.salesJournals = load.salesJournals;
    d.coaFields = load.coaFields;
    // The copied ids are dropped and rebuilt in the load's order. The loop tests stored, which
    // still holds the original list, so clearing here loses nothing.
    d.config.paymentMethods.clear();
    for (const PaymentMethod &method : d.methods)
        if (stored.paymentMethods.isEmpty() ? method.allowedInPos : stored.paymentMethods.contains(method.id))
            d.config.paymentMethods << method.id;
    d.config.defaultWarehouse = keptDefault(stored.defaultWarehouse, d.warehouses);
    d.config.defaultLocation = keptDefault(stored.defaultLocation, d.locations);
    d.config.defaultSalesJournal = keptDefault(stored.defaultSalesJournal, d.salesJournals);
    d.config.defaultCoaAccount = keptDefault(stored.defaultCoaAccount, d.coaFields);
    return d;
}

bool ConfigDraft::isEnabled(const PaymentMethod &method) const { return config.paymentMethods.contains(method.id); }

void ConfigDraft::setEnabled(const PaymentMethod &method, bool on)
{
    if (on) {
        if (!isEnabled(method))
            config.paymentMethods << method.id;
    } else {
        config.paymentMethods.removeAll(method.id);
    }
}

bool ConfigDraft::addDenomination(Money value)
{
    if (!value.isPositive() || config.cashDenominations.contains(value))
        return false;
    config.cashDenominations << value;
    // Sorts the whole list, including values the stored record held in another order.
    std::sort(config.cashDenominations.begin(), config.cashDenominations.end());
    return true;
}

void ConfigDraft::removeDenomination(Money value) { config.cashDenominations.removeOne(value); }

void ConfigDraft::chooseWarehouse(const Json &record)
{
    config.defaultWarehouse = json::at(record, "id");
    config.defaultLocation = nullptr;
}

QList<Json> ConfigDraft::offeredLocations() const
{
    const std::optional<Json> chosen = warehouse();
    if (!chosen)
        return locations;
    // Never empty here, because find returns no record for an empty id.
    const Id wh = Id::fromJson(json::at(*chosen, "id"));
    QList<Json> offered;
    for (const Json &location : locations)
        if (Id::fromJson(json::at(location, "wh")) == wh)
            offered << location;
    return offered;
}

} // namespace pos
