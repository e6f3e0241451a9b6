#pragma once
// What the point of sale's data load brings, read once: the catalogue (products, categories,
// taxes), the users who may sell and authorise, the payment methods, the configuration and the
// four lists its defaults are resolved against. The sales screen, the checkout and the
// configuration screen each load it and read their own parts.
#include <QList>
#include "core/Json.h"
#include "core/pos/PosConfig.h"
#include "core/pos/PosRecords.h"

namespace pos {

struct PosData {
    QList<PosProduct> products;
    QList<PosCategory> categories;
    QList<PaymentMethod> paymentMethods;
    PosConfig config;
    QList<PosUser> users;
    QList<PosTax> taxes;
    QList<Json> warehouses;
    QList<Json> locations;
    QList<Json> salesJournals;
    QList<Json> coaFields;
    Json organisation = Json::object();

    // The configuration's four defaults resolved against their lists.
    PosDefaults defaults() const
    {
        return {resolveDefault(config.defaultWarehouse, warehouses), resolveDefault(config.defaultLocation, locations),
                resolveDefault(config.defaultSalesJournal, salesJournals),
                resolveDefault(config.defaultCoaAccount, coaFields)};
    }

    // The methods a checkout offers: those the configuration enables, in the load's order; with
    // none enabled, those the load allows in the point of sale.
    QList<PaymentMethod> checkoutMethods() const
    {
        QList<PaymentMethod> offered;
        for (const PaymentMethod &method : paymentMethods)
            if (config.paymentMethods.isEmpty() ? method.allowedInPos : config.paymentMethods.contains(method.id))
                offered << method;
        return offered;
    }
};

} // namespace pos
