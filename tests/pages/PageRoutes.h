#pragma once
// The pages the whole-page checks open: every route of the route table, each with an argument
// it accepts, and the screens that have no route of their own (testkit/UnroutedScreens.h).
#include <QHash>
#include <QString>
#include <QVariant>
#include <QList>
#include <functional>
#include <initializer_list>
#include <memory>
#include "testkit/PageHarness.h"

class QTestData;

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

// A data function's columns "route" and "argument"; a row of them for a page, its name the
// page's label followed by `suffix` (more columns may be streamed after it); and the two at once
// for a check that takes nothing else.
void addPageColumns();
QTestData &addPageRow(const PageCase &page, const QString &suffix = {});
void addPageRows();
// Every page once at each width: the columns above and "width".
void addPageRowsAtWidths(std::initializer_list<int> widths);

// Gives the harness's host the demo data; false with the reason in `error` when it cannot.
bool seedDemoData(testkit::PageHarness &harness, QString &error);
// The demo data given, the page opened and its loads settled; null with the reason in `why`.
QWidget *openSeeded(testkit::PageHarness &harness, const PageCase &page, QString &why);
// The same for the current row of addPageRowsAtWidths, in a window of its width made here.
QWidget *openSeededRow(std::unique_ptr<testkit::PageHarness> &harness, QString &why);

// What `check` finds on the page and on every tab of its tab widgets, each once: the controls of
// every tab count, not only those of the tab a page opens on. Each tab is shown while it is checked.
QStringList problemsOnEveryTab(QWidget *page, const std::function<QStringList(QWidget *)> &check);

} // namespace pages
