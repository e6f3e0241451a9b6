#pragma once
// A window with a navigator, the fake API host, an in-memory credential store, a fake URL
// launcher and stand-in pages for "/home" and "/login".
#include <QLabel>
#include <QTest>
#include <memory>
#include "app/Navigator.h"
#include "core/AppConfig.h"
#include "testkit/FakeApiHost.h"
#include "testkit/FakeUrlLauncher.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestEnvironment.h"

void registerSignUpRoutes(RouteTable &table);

namespace signuptest {

struct Fixture {
    std::unique_ptr<testkit::FakeApiHost> host;
    std::unique_ptr<Navigator> nav;
    testkit::MemorySecretStore *secrets = nullptr;
    testkit::FakeUrlLauncher *urls = nullptr;

    bool setUp()
    {
        testkit::resetSession();
        secrets = &testkit::installMemorySecrets();
        urls = &testkit::installFakeUrlLauncher();
        host = std::make_unique<testkit::FakeApiHost>();
        if (!host->start())
            return false;
        RouteTable &table = RouteTable::instance();
        registerSignUpRoutes(table);
        for (const char *name : {"/home", "/login"}) {
            const QString route = QLatin1String(name);
            table.add(route, [route](const RouteSettings &) -> QWidget * {
                auto *stand = new QLabel(route);
                stand->setObjectName(route);
                return stand;
            });
        }
        nav = std::make_unique<Navigator>();
        Navigator::setApplication(nav.get());
        nav->resize(800, 700);
        nav->show();
        return true;
    }

    void tearDown()
    {
        nav.reset();
        host.reset();
    }
};

// Every request of the sign-in family goes without a bearer token.
inline bool anyAuthorization(const testkit::FakeApiHost &host)
{
    for (const auto &r : host.requests())
        if (!r.header("Authorization").isEmpty())
            return true;
    return false;
}

} // namespace signuptest
