#pragma once
// The organisation's stock locations and their bins, as "/inventory/ops/getdata" lists them.
#include <QList>
#include <QString>
#include <optional>
#include "core/Id.h"
#include "core/Json.h"

namespace inventory {

// A bin of a stock location.
struct StockBin {
    QString id;
    QString code;
    QString name;
};

// A stock location as "/inventory/ops/getdata" lists it.
struct StockLocation {
    Id id;  // as the host sent it, and sent back so
    QString code;
    QString name;
    QString type;  // "stock", "customer", "supplier", "virtual", "internal", "transit"
    std::optional<QString> description;
    Json warehouse;  // "wh", as sent
    QList<StockBin> bins;

    static StockLocation fromJson(const Json &location);
    bool isStock() const { return type == QLatin1String("stock"); }
};

// The name of the first location whose id equals `id` (by text form); nothing for no match.
std::optional<QString> locationName(const QList<StockLocation> &locations, const std::optional<QString> &id);
// The name of the first bin, over the bins of all locations in order, whose id equals `id`.
std::optional<QString> binName(const QList<StockLocation> &locations, const std::optional<QString> &id);

} // namespace inventory
