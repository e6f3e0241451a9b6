/*
 * Turns the host's location objects into StockLocation values and finds display names in a list of
 * them. Both lookups scan in list order and return nothing for a missing id as well as for an
 * unknown one, so a caller cannot tell the two cases apart.
 */
#include "core/inventory/StockLocations.h"

namespace inventory {

StockLocation StockLocation::fromJson(const Json &location)
{
    StockLocation l;
    l.id = Id::fromJson(json::at(location, "id"));
    l.code = json::str(location, "code");
    l.name = json::str(location, "name");
    l.type = json::str(location, "type");
    if (const Json &description = json::at(location, "description"); !description.is_null())
        l.description = json::text(description);
    l.warehouse = json::at(location, "wh");
    // A "bins" value that is not an array leaves the list empty, and elements that are not objects
    // are skipped.
    if (const Json &bins = json::at(location, "bins"); bins.is_array())
        for (const Json &bin : bins)
            if (bin.is_object())
                l.bins << StockBin{json::str(bin, "id"), json::str(bin, "code"), json::str(bin, "name")};
    return l;
}

std::optional<QString> locationName(const QList<StockLocation> &locations, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const StockLocation &l : locations)
        if (l.id.text() == *id)
            return l.name;
    return std::nullopt;
}

std::optional<QString> binName(const QList<StockLocation> &locations, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const StockLocation &l : locations)
        for (const StockBin &b : l.bins)
            if (b.id == *id)
                return b.name;
    return std::nullopt;
}

} // namespace inventory
