#pragma once
// One set-up for tests of whole pages: the fake API host (and the assistant's socket host when
// asked), the routes, a signed-in or signed-out session, and an AppRoot window or a bare
// navigator of a given size. Tests script the hosts, open a route and look inside the page.
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>
#include "app/AppRoot.h"
#include "app/Navigator.h"
#include "testkit/FakeApiHost.h"
#include "testkit/FakeSocketHost.h"
#include "testkit/MemorySecretStore.h"

namespace testkit {

enum class SessionStart {
    SignedIn,   // fresh preferences and session store, then a stored session record
    SignedOut,  // fresh preferences and an empty session store
    Kept,       // what the previous harness left, as a restart of the program would find it
};

enum class WindowKind {
    Root,       // an AppRoot: theme, locale and its navigator
    Navigator,  // a bare navigator, made the application's
};

struct HarnessOptions {
    SessionStart session = SessionStart::SignedIn;
    QString token = QStringLiteral("test-token");  // of the stored session when signed in
    WindowKind window = WindowKind::Root;
    QSize size{1000, 800};
    bool show = true;  // false: the test shows the window when it wants
    bool socketHost = false;
    // Every route of the program (registerRoutes); otherwise the test registers what it needs.
    bool allRoutes = false;
    // Route registrations of the areas under test, run before the stand-ins are added.
    std::vector<std::function<void(RouteTable &)>> routes;
    // Routes answered by a label whose object name is the route; removed again at the end.
    QStringList standIns;
    // Stored as the language preference when given.
    QString language;
};

class PageHarness {
public:
    explicit PageHarness(HarnessOptions options = {});
    ~PageHarness();
    PageHarness(const PageHarness &) = delete;
    PageHarness &operator=(const PageHarness &) = delete;

    // False when a host could not listen.
    bool started() const { return m_started; }

    FakeApiHost &api() { return *m_api; }
    FakeSocketHost &socket();  // only with options.socketHost
    MemorySecretStore &secrets() { return *m_secrets; }

    // The window, made (and shown) on first use.
    Navigator &navigator();
    AppRoot *root() { return m_root.get(); }  // null with WindowKind::Navigator
    QWidget &window();
    void resize(QSize size);

    // Pushes the route; the new page, or null when the route opened nothing.
    QWidget *open(const QString &route, const QVariant &argument = {});
    // Pushes a page made by the test ("more", the more menu, has no route).
    QWidget *push(QWidget *page, const QString &name = {});
    QWidget *currentPage();

    template <typename T = QWidget>
    T *find(const QString &name) { return currentPage() ? currentPage()->findChild<T *>(name) : nullptr; }
    template <typename T = QWidget>
    static T *find(QWidget *inside, const char *name) { return inside ? inside->findChild<T *>(QLatin1String(name)) : nullptr; }

    // Waits until no request is in flight and the API host has seen nothing new for quietMs.
    // False when nothing at all has happened for stillMs without that (FakeApiHost::settle).
    bool settle(int quietMs = 100, int stillMs = FakeApiHost::kStillMs);

    // A label page whose object name is its route.
    static QWidget *standIn(const RouteSettings &settings);

private:
    // What the destructor does, once: also done when the next harness is made while this one
    // still stands.
    void end();

    HarnessOptions m_options;
    std::unique_ptr<FakeApiHost> m_api;
    std::unique_ptr<FakeSocketHost> m_socket;
    MemorySecretStore *m_secrets = nullptr;
    std::unique_ptr<AppRoot> m_root;
    std::unique_ptr<Navigator> m_navigator;
    bool m_started = false;
};

} // namespace testkit
