#pragma once
// The sign-up pages on the page harness: a signed-out session, a navigator, the fake API host,
// a fake URL launcher and stand-in pages for "/home" and "/login".
#include <QTest>
#include <memory>
#include "core/AppConfig.h"
#include "testkit/FakeUrlLauncher.h"
#include "testkit/PageHarness.h"
#include "testkit/TestEnvironment.h"
#include <QLabel>

void registerSignUpRoutes(RouteTable &table);

namespace signuptest {

struct Fixture {
    std::unique_ptr<testkit::PageHarness> harness;
    testkit::FakeApiHost *host = nullptr;
    Navigator *nav = nullptr;
    testkit::MemorySecretStore *secrets = nullptr;
    testkit::FakeUrlLauncher *urls = nullptr;

    bool setUp()
    {
        testkit::HarnessOptions o;
        o.session = testkit::SessionStart::SignedOut;
        o.window = testkit::WindowKind::Navigator;
        o.size = QSize(800, 700);
        o.routes = {registerSignUpRoutes};
        o.standIns = {QStringLiteral("/home"), QStringLiteral("/login")};
        harness = std::make_unique<testkit::PageHarness>(o);
        secrets = &harness->secrets();
        urls = &testkit::installFakeUrlLauncher();
        if (!harness->started())
            return false;
        host = &harness->api();
        nav = &harness->navigator();
        return true;
    }

    void tearDown()
    {
        harness.reset();
        host = nullptr;
        nav = nullptr;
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
