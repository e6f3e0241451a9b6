#pragma once
// Records packed as a list read while its reply is decoded holds them, for tests that check a
// list behaves alike either way.
#include "core/list/Rows.h"

namespace testkit {

inline list::Rows packed(const std::vector<Json> &records)
{
    list::Rows::Packer packer;
    for (const Json &record : records)
        packer.add(record);
    return packer.finish();
}

} // namespace testkit
