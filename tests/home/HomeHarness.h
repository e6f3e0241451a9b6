#pragma once
// The home page on the page harness: a signed-in session, the fake API host answering the
// session refresh, and a navigator showing the home page, with stand-in pages for the routes it
// opens. Plus the link replies the home tests script.
#include "testkit/HomeSamples.h"
#include "testkit/PageHarness.h"
#include "testkit/TestEnvironment.h"
#include "core/Preferences.h"
#include "screens/home/HomePage.h"

#include <QDialog>
#include <QLabel>
#include <QTest>

void registerHomeRoutes(RouteTable &table);

namespace homekit {

inline QWidget *standIn(const RouteSettings &s) { return testkit::PageHarness::standIn(s); }

inline testkit::HarnessOptions homeOptions(bool signedIn, bool fresh)
{
    testkit::HarnessOptions o;
    o.session = !fresh ? testkit::SessionStart::Kept
                       : (signedIn ? testkit::SessionStart::SignedIn : testkit::SessionStart::SignedOut);
    o.window = testkit::WindowKind::Navigator;
    o.routes = {registerHomeRoutes};
    o.standIns = {QStringLiteral("/login"), QStringLiteral("/organisations"), QStringLiteral("/settings"),
                  QStringLiteral("/accounting/banking"), QStringLiteral("/sales/quotes")};
    return o;
}

struct Harness : testkit::PageHarness {
    testkit::FakeApiHost &host;
    Navigator &nav;
    testkit::MemorySecretStore *secrets;

    // signedIn false: an empty session store. fresh false: keeps the preferences and the
    // session of the previous harness, as a restart of the program would.
    explicit Harness(bool signedIn = true, bool fresh = true)
        : PageHarness(homeOptions(signedIn, fresh)), host(api()), nav(navigator()), secrets(&PageHarness::secrets())
    {
        if (!fresh && signedIn)
            testkit::signIn();
    }

    HomePage *open(int width = 1000)
    {
        resize(QSize(width, 800));
        nav.pushNamed(QStringLiteral("/home"));
        return qobject_cast<HomePage *>(nav.currentPage());
    }

    // Opens the page and waits until the dashboard shows.
    HomePage *openDashboard(int width = 1000)
    {
        HomePage *page = open(width);
        if (!page)
            return nullptr;
        if (!QTest::qWaitFor([page] { return !page->isLoading() && page->findChild<QWidget *>(QStringLiteral("dashboard")); }))
            return nullptr;
        return page;
    }

    using PageHarness::find;
};

} // namespace homekit
