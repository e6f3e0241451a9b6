/*
 * Keeps a stack of pages, each with its route and a result object, and turns route names into
 * pages through one shared table of builders. A named push builds its page before it touches the
 * stack, so a refused route leaves the stack as it was. Pages leave through removeEntry, which
 * emits the result and frees page and result object later; showTop then brings the new top forward
 * and announces its route. The closing calls ask the page's guards first, the replacing ones do
 * not.
 */
#include "app/Navigator.h"
#include "screens/partials/MessageBar.h"
#include "app/LeaveGuard.h"
#include "core/SignalWait.h"
#include "core/SessionEvents.h"
#include "screens/partials/MessageBar.h"

#include <QDebug>
#include <QUrl>

RouteTable &RouteTable::instance()
{
    static RouteTable table;
    return table;
}

void RouteTable::add(const QString &name, PageBuilder builder) { m_builders.insert(name, std::move(builder)); }
void RouteTable::remove(const QString &name) { m_builders.remove(name); }

QWidget *RouteTable::build(const RouteSettings &settings) const
{
    // The whole name is the key, query included: "/social_callback?x=1" does not match an entry
    // "/social_callback" here and is recognised by its path below.
    auto it = m_builders.constFind(settings.name);
    if (it != m_builders.constEnd())
        return (*it)(settings);
    // Generated route: only a link whose path is exactly "/social_callback".
    const QUrl url(settings.name, QUrl::StrictMode);
    if (m_socialCallback && url.isValid() && url.path() == QLatin1String("/social_callback"))
        return m_socialCallback(settings);
    return nullptr;
}

namespace {
// Reads null once that navigator is destroyed, so the fallback in Navigator::of cannot hand out a
// dead one.
QPointer<Navigator> g_application;

bool mayLeave(QWidget *page)
{
    if (!page)
        return true;
    // The search covers children at any depth and stops at the first refusal, so guards after it
    // are not asked.
    for (LeaveGuard *guard : page->findChildren<LeaveGuard *>())
        if (!guard->mayLeave())
            return false;
    return true;
}
} // namespace

namespace {
// The session layer reports a refused session; pages are the UI's business, so the first
// navigator made connects the report to the message bar and the sign-in route.
void followSessionEvents()
{
    // The connections below have no receiver that would end them, so a second navigator connecting
    // again would show each message twice.
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    SessionEvents &events = SessionEvents::instance();
    QObject::connect(&events, &SessionEvents::expired, [](QObject *origin, const QString &message) {
        MessageBar::show(qobject_cast<QWidget *>(origin), message);
    });
    // The page on top is replaced without asking its guards. An origin outside any navigator falls
    // back to the application's.
    QObject::connect(&events, &SessionEvents::ended, [](QObject *origin) {
        // A page already gone asked nothing of anyone: no page to leave.
        if (auto *page = qobject_cast<QWidget *>(origin))
            if (Navigator *nav = Navigator::of(page))
                nav->replaceNamed(QStringLiteral("/login"));
    });
}
} // namespace

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent) { followSessionEvents(); }

Navigator *Navigator::of(QWidget *widget)
{
    // The walk starts at the widget itself, so a navigator passed in is its own answer.
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(w))
            return nav;
    return g_application;
}

Navigator *Navigator::application() { return g_application; }
void Navigator::setApplication(Navigator *navigator) { g_application = navigator; }

QWidget *Navigator::buildOrRefuse(const RouteSettings &settings)
{
    QWidget *page = RouteTable::instance().build(settings);
    if (!page) {
        // Only the path: a link's query or fragment may carry a sign-in token.
        qDebug() << "Could not find a route named" << QUrl(settings.name).path();
        // Say why, wherever the push came from: a button that does nothing leaves the user guessing.
        const QString reason = RouteTable::instance().takeRefusal();
        // Taking the reason also clears it, so a later refusal without one gets the general text.
        MessageBar::showError(this, reason.isEmpty() ? QStringLiteral("This page is not available.")
                                                     : QStringLiteral("This page cannot be opened: %1.").arg(reason));
        emit routeRefused(settings.name);
    }
    return page;
}

void Navigator::pushEntry(QWidget *page, const RouteSettings &settings)
{
    Entry entry{page, settings, new PageResult};
    entry.result->setParent(this);
    m_stack.append(entry);
    // The stacked widget becomes the page's parent and so its owner.
    addWidget(page);
    showTop();
}

void Navigator::showTop()
{
    if (m_stack.isEmpty())
        return;
    QWidget *top = m_stack.last().page;
    // A page deleted from elsewhere leaves its entry behind with a null pointer; the route is
    // still announced.
    if (top) {
        setCurrentWidget(top);
        top->setFocus(Qt::OtherFocusReason);
    }
    emit routeChanged(m_stack.last().settings.name);
}

void Navigator::removeEntry(int index, const QVariant &result)
{
    // The entry is off the stack before its result goes out, so code run by that signal already
    // sees the stack without it.
    Entry entry = m_stack.takeAt(index);
    if (entry.page) {
        removeWidget(entry.page);
        entry.page->hide();
        // Deferred, because a page may be closing itself from one of its own slots and must
        // outlive that call.
        entry.page->deleteLater();
    }
    if (entry.result) {
        // Emitted before the caller reaches showTop, so a directly connected slot runs before the
        // new top is announced.
        emit entry.result->done(result);
        entry.result->deleteLater();
    }
}

bool Navigator::pushNamed(const QString &name, const QVariant &argument)
{
    const RouteSettings settings{name, argument};
    QWidget *page = buildOrRefuse(settings);
    if (!page)
        return false;
    pushEntry(page, settings);
    return true;
}

QCoro::Task<QVariant> Navigator::pushNamedForResult(QString name, QVariant argument)
{
    // A refused route ends the call at once; otherwise the wait below takes the last entry, the
    // one just pushed.
    if (!pushNamed(name, argument))
        co_return QVariant();
    // The result object belongs to the navigator: destroying the navigator ends the wait with nothing.
    co_return (co_await signalOrGone(m_stack.last().result.data(), &PageResult::done)).value_or(QVariant());
}

void Navigator::push(QWidget *page, const QString &name) { pushEntry(page, RouteSettings{name, {}}); }

QCoro::Task<QVariant> Navigator::pushForResult(QWidget *page, QString name)
{
    push(page, name);
    // The result object belongs to the navigator: destroying the navigator ends the wait with nothing.
    co_return (co_await signalOrGone(m_stack.last().result.data(), &PageResult::done)).value_or(QVariant());
}

bool Navigator::replaceNamed(const QString &name, const QVariant &argument)
{
    const RouteSettings settings{name, argument};
    QWidget *page = buildOrRefuse(settings);
    if (!page)
        return false;
    // Taken before the push, since the old top keeps this index: with three pages it is 2, the new
    // page lands at 3, and 2 is removed. On an empty stack it is -1 and nothing is removed.
    // Whoever waits on the replaced page gets an invalid QVariant.
    const int below = m_stack.size() - 1;
    pushEntry(page, settings);
    if (below >= 0)
        removeEntry(below, QVariant());
    return true;
}

void Navigator::replace(QWidget *page, const QString &name)
{
    const int below = m_stack.size() - 1;
    pushEntry(page, RouteSettings{name, {}});
    if (below >= 0)
        removeEntry(below, QVariant());
}

bool Navigator::pushNamedAndRemoveUntil(const QString &name, const QVariant &argument,
                                        const std::function<bool(const QString &)> &keep)
{
    const RouteSettings settings{name, argument};
    QWidget *page = buildOrRefuse(settings);
    if (!page)
        return false;
    // Remove from the top down until a page that is kept.
    while (!m_stack.isEmpty() && !(keep && keep(m_stack.last().settings.name)))
        removeEntry(m_stack.size() - 1, QVariant());
    // The stack may be empty by now. Pages uncovered by the removals were not announced;
    // routeChanged comes for the new page.
    pushEntry(page, settings);
    return true;
}

bool Navigator::pop(const QVariant &result)
{
    // The size is tested first, so a last page that cannot close anyway does not have its guards
    // asked.
    if (m_stack.size() <= 1 || !mayLeave(m_stack.last().page))
        return false;
    removeEntry(m_stack.size() - 1, result);
    showTop();
    return true;
}

bool Navigator::popPage(QWidget *page, const QVariant &result)
{
    for (int i = m_stack.size() - 1; i >= 0; --i) {
        QWidget *p = m_stack.at(i).page;
        if (p && (p == page || p->isAncestorOf(page))) {
            if (m_stack.size() <= 1 || !mayLeave(p))
                return false;
            // Read before the removal shortens the stack. With three pages, closing index 1 leaves
            // the top as it was, so nothing is shown or announced anew.
            const bool wasTop = i == m_stack.size() - 1;
            removeEntry(i, result);
            if (wasTop)
                showTop();
            return true;
        }
    }
    return false;
}

bool Navigator::popUntil(QWidget *page)
{
    int index = -1;
    for (int i = 0; i < m_stack.size(); ++i)
        if (page && m_stack.at(i).page == page)
            index = i;
    if (index < 0)
        return false;
    // All guards above the page are asked before anything is removed, so one refusal leaves the
    // whole stack standing. With five pages and index 1, pages 2, 3 and 4 are asked, then removed
    // as 4, 3, 2.
    for (int i = index + 1; i < m_stack.size(); ++i)
        if (!mayLeave(m_stack.at(i).page))
            return false;
    while (m_stack.size() > index + 1)
        removeEntry(m_stack.size() - 1, QVariant());
    showTop();
    return true;
}

QList<QWidget *> Navigator::pages() const
{
    // Holds a null for an entry whose page was deleted elsewhere, which keeps the positions in
    // step with routeNames.
    QList<QWidget *> found;
    for (const auto &e : m_stack)
        found << e.page.data();
    return found;
}

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (const auto &e : m_stack)
        names << e.settings.name;
    return names;
}

QWidget *Navigator::currentPage() const { return m_stack.isEmpty() ? nullptr : m_stack.last().page.data(); }
QString Navigator::currentRouteName() const { return m_stack.isEmpty() ? QString() : m_stack.last().settings.name; }
QVariant Navigator::currentArgument() const { return m_stack.isEmpty() ? QVariant() : m_stack.last().settings.argument; }
