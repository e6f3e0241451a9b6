#pragma once
// The menus on the page harness: stand-in pages for the routes the menus open.
#include <QLabel>
#include <QStringList>
#include "testkit/PageHarness.h"
#include "testkit/TestEnvironment.h"

namespace menutest {

inline testkit::HarnessOptions options(testkit::SessionStart session)
{
    testkit::HarnessOptions o;
    o.session = session;
    o.standIns = {
        QStringLiteral("/start"), QStringLiteral("/home"), QStringLiteral("/login"),
        QStringLiteral("/invoicing/invoices/out"), QStringLiteral("/sales/quotes"), QStringLiteral("/crm/partners"),
        QStringLiteral("/crm/messaging"), QStringLiteral("/users"), QStringLiteral("/accounting/chart-of-accounts"),
    };
    return o;
}

} // namespace menutest
