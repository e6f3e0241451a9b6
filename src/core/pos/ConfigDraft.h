#pragma once
// The configuration screen's working copy of the point of sale's configuration: the stored record
// read against the data load's lists, and the edits a manager makes before saving. Nothing here
// reaches the host; `config` is what a save sends.
#include <QList>
#include <optional>
#include "core/pos/PosConfig.h"
#include "core/pos/PosData.h"

namespace pos {

class ConfigDraft {
public:
    // The working copy before anything is loaded: the record's defaults and empty lists.
    ConfigDraft() = default;
    // The stored record read against the load's lists:
    // - the enabled methods are the available ones the record lists (by id, in the load's order),
    //   or, when it lists none, those the load allows in the point of sale; an id that names no
    //   available method is dropped;
    // - each default is the id of the record it names (as that record carries it). A stored
    //   default that names no listed record is kept as stored, so saving does not erase it.
    static ConfigDraft fromLoad(const PosConfig &stored, const PosData &load);

    // What a save sends: flags, texts, the enabled methods' ids in the order they were enabled,
    // the denominations in working order and the four defaults.
    PosConfig config;

    QList<PaymentMethod> methods;  // available, in the load's order
    QList<Json> warehouses;
    QList<Json> locations;
    QList<Json> salesJournals;
    QList<Json> coaFields;

    bool isEnabled(const PaymentMethod &method) const;
    // Ticking appends the method unless it is already enabled; unticking removes it.
    void setEnabled(const PaymentMethod &method, bool on);

    // Adds a value above 0 not yet listed and sorts the list ascending; false (nothing changes)
    // otherwise.
    bool addDenomination(Money value);
    // Removes the first equal entry; the others keep their order.
    void removeDenomination(Money value);

    // Choosing a warehouse clears the location: a location belongs to one warehouse.
    void chooseWarehouse(const Json &record);
    void chooseLocation(const Json &record) { config.defaultLocation = json::at(record, "id"); }
    void chooseSalesJournal(const Json &record) { config.defaultSalesJournal = json::at(record, "id"); }
    void chooseCoaAccount(const Json &record) { config.defaultCoaAccount = json::at(record, "id"); }

    // The locations of the chosen warehouse (by "wh"); every location while none is chosen.
    QList<Json> offeredLocations() const;

    // The listed record a default names, nothing when it names none.
    std::optional<Json> warehouse() const { return find(warehouses, config.defaultWarehouse); }
    std::optional<Json> location() const { return find(locations, config.defaultLocation); }
    std::optional<Json> salesJournal() const { return find(salesJournals, config.defaultSalesJournal); }
    std::optional<Json> coaAccount() const { return find(coaFields, config.defaultCoaAccount); }

    static std::optional<Json> find(const QList<Json> &records, const Json &id);
};

} // namespace pos
