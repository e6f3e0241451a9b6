#pragma once
// The page harness the till's screens are tested in: the point of sale's routes registered (and
// with them the screens they install), signed in to organisation 17.
#include <memory>
#include "core/Preferences.h"
#include "testkit/PageHarness.h"

void registerPosRoutes(RouteTable &table);

namespace postest {
inline std::unique_ptr<testkit::PageHarness> tillHarness()
{
    testkit::HarnessOptions options;
    options.routes = {registerPosRoutes};
    auto harness = std::make_unique<testkit::PageHarness>(options);
    Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("17"));
    return harness;
}
} // namespace postest
