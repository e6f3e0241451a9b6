#pragma once
// A signed-in session, the fake API host answering the session refresh, and a navigator that
// shows the home page, with stand-in pages for the routes it opens.
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestEnvironment.h"
#include "app/Navigator.h"
#include "core/Preferences.h"
#include "screens/home/HomePage.h"

#include <QDialog>
#include <QLabel>
#include <QTest>

void registerHomeRoutes(RouteTable &table);

namespace homekit {

inline QWidget *standIn(const RouteSettings &s)
{
    auto *page = new QLabel(s.name);
    page->setObjectName(s.name);
    return page;
}

inline void registerStandIns()
{
    registerHomeRoutes(RouteTable::instance());
    for (const char *name : {"/login", "/organisations", "/settings", "/accounting/banking", "/sales/quotes"})
        RouteTable::instance().add(QString::fromLatin1(name), standIn);
}

inline Json user(bool emailConfirmed = false, const std::string &socialProvider = "")
{
    Json u = Json::object();
    u["org_id"] = "7";
    u["first_name"] = "Ann";
    u["last_name"] = "Lee";
    u["email_confirmed"] = emailConfirmed;
    u["social_provider"] = socialProvider;
    return u;
}

// An organisation with nothing missing.
inline Json completeOrganisation()
{
    Json o = Json::object();
    o["name"] = "Acme";
    o["email"] = "office@acme.test";
    o["phone"] = "123";
    o["street"] = "1 Main St";
    o["city"] = "Cape Town";
    o["country"] = "ZA";
    o["logo_url"] = "http://127.0.0.1:1/logo.png";  // refused at once: the building icon shows
    o["tax"] = false;
    return o;
}

inline Json linkReply(const std::optional<Json> &organisation, const Json &invites = Json::array(), const Json &u = user())
{
    Json reply = Json::object();
    reply["user"] = u;
    if (organisation)
        reply["organisation"] = *organisation;
    reply["invites"] = invites;
    return reply;
}

struct Harness {
    testkit::FakeApiHost host;
    Navigator nav;
    testkit::MemorySecretStore *secrets = nullptr;

    // signedIn false: an empty session store. fresh false: keeps the preferences and the
    // session of the previous harness, as a restart of the program would.
    explicit Harness(bool signedIn = true, bool fresh = true)
    {
        if (fresh || !secrets)
            secrets = &testkit::installMemorySecrets();
        if (fresh)
            testkit::resetSession();
        if (signedIn)
            testkit::signIn();
        host.start();
        registerStandIns();
        nav.resize(1000, 800);
    }

    HomePage *open(int width = 1000)
    {
        nav.resize(width, 800);
        nav.show();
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

    template <typename T = QWidget>
    static T *find(QWidget *page, const char *name)
    {
        return page->findChild<T *>(QString::fromLatin1(name));
    }
};

} // namespace homekit
