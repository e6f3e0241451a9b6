#pragma once
// What the whole-page checks share: the fake hosts, the route table, and a signed-in window
// showing one page ("more" names the more menu, which has no route of its own).
#include "testkit/FakeApiHost.h"
#include "testkit/FakeSocketHost.h"
#include "testkit/MemorySecretStore.h"
#include "app/AppRoot.h"
#include "app/Startup.h"
#include "core/Preferences.h"
#include "screens/home/MoreMenuPage.h"

namespace pages {

struct Hosts {
    testkit::FakeApiHost api;
    testkit::FakeSocketHost socket;
    bool start()
    {
        if (!api.start() || !socket.start())
            return false;
        registerRoutes();
        return true;
    }
};

inline bool openSignedIn(AppRoot &root, const QString &route, QSize size)
{
    testkit::freshSignedInSession();
    Preferences::instance().setString(QStringLiteral("language"), QStringLiteral("en"));
    root.resize(size);
    root.show();
    if (route == QLatin1String("more")) {
        root.navigator()->push(new MoreMenuPage);
        return true;
    }
    return root.navigator()->pushNamed(route);
}

} // namespace pages
