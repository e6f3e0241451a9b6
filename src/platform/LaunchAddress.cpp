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

QString LaunchAddress::routeOf(const QUrl &link)
{
    if (!link.isValid())
        return {};
    // "tarvel-accounting://social_callback?..." names its route as the host part.
    QString route = link.path();
    if (!link.host().isEmpty())
        route = u'/' + link.host() + route;
    if (route.isEmpty())
        return {};
    if (link.hasQuery())
        route += u'?' + link.query(QUrl::FullyEncoded);
    if (link.hasFragment())
        route += u'#' + link.fragment(QUrl::FullyEncoded);
    return route;
}
