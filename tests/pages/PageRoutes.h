#pragma once
// The pages the whole-page checks open: every route of the route table, each with an argument
// it accepts, and the screens that have no route of their own (testkit/UnroutedScreens.h).
#include <QHash>
#include <QString>
#include <QVariant>
#include <QList>
#include "testkit/PageHarness.h"

namespace pages {

struct PageCase {
    QString route;  // or the name of a screen without a route
    QVariant argument;
    // The route with its integer argument, if any ("/pos/session 12"): the name of a test row.
    QString label() const;
};

// Every route once registerRoutes() has run, sorted, each with every kind of argument its rule
// accepts (a route that takes an integer or nothing is opened both ways), then the screens
// without a route.
QList<PageCase> allPages();

// The options the checks share: a signed-in window with all routes, in English.
testkit::HarnessOptions options(QSize size);

// Opens the page of a case; null (with the reason in `why`) when the route refused to build one.
QWidget *open(testkit::PageHarness &harness, const PageCase &page, QString &why);

} // namespace pages
