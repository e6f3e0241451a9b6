#include "testkit/PageHarness.h"
#include "testkit/TestEnvironment.h"
#include "app/Startup.h"
#include "core/Http.h"
#include "core/Preferences.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

namespace testkit {

namespace {
// The harness that stands, if any: there is one at a time.
PageHarness *g_standing = nullptr;
} // namespace

PageHarness::PageHarness(HarnessOptions options) : m_options(std::move(options))
{
    // A test's init() makes its harness into the member that still holds the previous test's,
    // which the assignment destroys only after this one is made. That one ends first: what it
    // still had out would otherwise end once this harness had reset the session, and a write it
    // left without an answer (unresolved, with its look) would stand in this test's session;
    // its pages would close into this session and its stand-ins would take this one's routes.
    if (g_standing)
        g_standing->end();
    g_standing = this;
    switch (m_options.session) {
    case SessionStart::SignedIn:
        m_secrets = &freshSignedInSession(m_options.token);
        break;
    case SessionStart::SignedOut:
        resetSession();
        m_secrets = &installMemorySecrets();
        break;
    case SessionStart::Kept:
        m_secrets = &installMemorySecrets();
        break;
    }
    if (!m_options.language.isEmpty())
        Preferences::instance().setString(QStringLiteral("language"), m_options.language);
    m_api = std::make_unique<FakeApiHost>();
    m_started = m_api->start();
    if (m_options.socketHost) {
        m_socket = std::make_unique<FakeSocketHost>();
        m_started = m_socket->start() && m_started;
    }
    if (m_options.allRoutes)
        registerRoutes();
    for (const auto &registerArea : m_options.routes)
        registerArea(RouteTable::instance());
    for (const QString &route : m_options.standIns)
        RouteTable::instance().add(route, standIn);
}

PageHarness::~PageHarness() { end(); }

void PageHarness::end()
{
    if (g_standing != this)
        return;
    g_standing = nullptr;
    // What is still out ends here, with what it sets off (a write's look for its outcome), so that
    // nothing of this test reaches the next test's host.
    Http::endAll();
    m_root.reset();
    if (m_navigator && Navigator::application() == m_navigator.get())
        Navigator::setApplication(nullptr);
    m_navigator.reset();
    for (const QString &route : m_options.standIns)
        RouteTable::instance().remove(route);
    m_socket.reset();
    m_api.reset();
}

FakeSocketHost &PageHarness::socket()
{
    Q_ASSERT_X(m_socket, "PageHarness::socket", "the harness was made without a socket host");
    return *m_socket;
}

Navigator &PageHarness::navigator()
{
    if (m_root)
        return *m_root->navigator();
    if (m_navigator)
        return *m_navigator;
    if (m_options.window == WindowKind::Root) {
        m_root = std::make_unique<AppRoot>();
        m_root->resize(m_options.size);
        if (m_options.show)
            m_root->show();
        return *m_root->navigator();
    }
    m_navigator = std::make_unique<Navigator>();
    Navigator::setApplication(m_navigator.get());
    m_navigator->resize(m_options.size);
    if (m_options.show)
        m_navigator->show();
    return *m_navigator;
}

QWidget &PageHarness::window()
{
    Navigator &nav = navigator();
    return m_root ? static_cast<QWidget &>(*m_root) : static_cast<QWidget &>(nav);
}

void PageHarness::resize(QSize size)
{
    m_options.size = size;
    window().resize(size);
}

QWidget *PageHarness::open(const QString &route, const QVariant &argument)
{
    Navigator &nav = navigator();
    return nav.pushNamed(route, argument) ? nav.currentPage() : nullptr;
}

QWidget *PageHarness::push(QWidget *page, const QString &name)
{
    navigator().push(page, name);
    return navigator().currentPage();
}

QWidget *PageHarness::currentPage()
{
    return navigator().currentPage();
}

bool PageHarness::settle(int quietMs, int stillMs)
{
    return m_api->settle(quietMs, stillMs);
}

QWidget *PageHarness::standIn(const RouteSettings &settings)
{
    auto *page = new QLabel(settings.name);
    page->setObjectName(settings.name);
    return page;
}

} // namespace testkit
