#pragma once
// A root window with stand-in pages for the routes the menus open, and a fresh session.
#include <QLabel>
#include <QStringList>
#include "app/AppRoot.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestEnvironment.h"

namespace menutest {

inline QWidget *standIn(const RouteSettings &s)
{
    auto *page = new QLabel(s.name);
    page->setObjectName(s.name);
    return page;
}

inline const QStringList &standInRoutes()
{
    static const QStringList routes = {
        QStringLiteral("/start"), QStringLiteral("/home"), QStringLiteral("/login"),
        QStringLiteral("/invoicing/invoices/out"), QStringLiteral("/sales/quotes"), QStringLiteral("/crm/partners"),
        QStringLiteral("/crm/messaging"), QStringLiteral("/users"), QStringLiteral("/accounting/chart-of-accounts"),
    };
    return routes;
}

inline void addStandIns()
{
    for (const QString &r : standInRoutes())
        RouteTable::instance().add(r, standIn);
}

inline void removeStandIns()
{
    for (const QString &r : standInRoutes())
        RouteTable::instance().remove(r);
}

} // namespace menutest
