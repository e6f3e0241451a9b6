#pragma once
// The point of sale's load reply in its whole shape: the lists and records a test does not give
// are there, empty, as the host sends them for a shop that has none. A reply without one of them
// could not be read.
#include "core/Json.h"

namespace testkit {

inline Json posLoad(Json given)
{
    for (const char *list : {"products", "categories", "payment_methods", "users", "taxes", "warehouses", "locations",
                             "sales_journals", "coa_fields"})
        if (!given.contains(list))
            given[list] = Json::array();
    for (const char *record : {"config", "organisation"})
        if (!given.contains(record))
            given[record] = Json::object();
    return given;
}

} // namespace testkit
