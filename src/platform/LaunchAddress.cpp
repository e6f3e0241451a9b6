#include "platform/LaunchAddress.h"

#include <QDir>

namespace {
QUrl g_address;
}

QUrl LaunchAddress::current()
{
    return g_address.isValid() && !g_address.isEmpty() ? g_address : QUrl::fromLocalFile(QDir::currentPath());
}

void LaunchAddress::set(const QUrl &address) { g_address = address; }
void LaunchAddress::clear() { g_address = QUrl(); }

QString LaunchAddress::pathOf(const QUrl &link)
{
    if (!link.isValid())
        return {};
    // "tarvel-accounting://social_callback?..." names its route as the host part.
    return link.host().isEmpty() ? link.path() : u'/' + link.host() + link.path();
}

QString LaunchAddress::routeOf(const QUrl &link)
{
    // Links come from outside (any page or mail can hold one): they hand back the web sign-in
    // and open nothing else, least of all a page that needs a session.
    QString route = pathOf(link);
    if (route != QLatin1String(callbackPath))
        return {};
    if (link.hasQuery())
        route += u'?' + link.query(QUrl::FullyEncoded);
    if (link.hasFragment())
        route += u'#' + link.fragment(QUrl::FullyEncoded);
    return route;
}
