#pragma once
// The list pages: the pages whose lists grow with the business (partners, products, invoices,
// payments, a journal's entries, a bank account's transactions, orders...), each with the request
// that reads its list and the rows it holds once that list is read. The whole-page check of large
// lists and the list pages' benchmark serve each of them the demo data's reply with its lists grown
// to any number of rows, and look for those rows on the page.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;

namespace testkit {

class FakeApiHost;
class PageHarness;

struct ListPage {
    QString page;          // its route, or the name of a screen without one (UnroutedScreens.h)
    QVariant argument;     // what the route is opened with
    QString path;          // the request that reads its list
    QStringList lists;     // where the demo data's reply to it holds the list(s): "partners", "data.transactions"
    // The rows the page holds once its list is read (-1 while it has not read it).
    std::function<qsizetype(QWidget *page)> rows;
    // What a user does to see the list once the page is open (its tab), when it is not shown at once.
    std::function<void(QWidget *page)> show = {};
    // The widget that draws the rows, when it is no item view (the calendar's month).
    std::function<QWidget *(QWidget *page)> drawing = {};
    // What the list is called where its page holds another list too ("/inventory/count" its
    // history and its full count); the page itself otherwise.
    QString label = {};

    QString name() const { return label.isEmpty() ? page : label; }
};

QList<ListPage> listPages();

// A reply of the demo data with each of its lists grown (or cut) to `rows` rows: copies of the
// demo rows in turn, each with an id of its own. The reply as it was when it holds none of them.
QByteArray grownReply(const QByteArray &demoReply, const QStringList &lists, int rows);

// How far the page's list is grown: to so many rows, or to as many as make its reply at least so
// many bytes.
struct Growth {
    int rows = 0;
    qint64 bytes = 0;
};
// What the host served for the list read, once it has (before that, what it will serve): the body,
// and the rows of each list.
struct Served {
    QByteArray body;
    int rows = 0;
};

// Makes the host answer the page's list read with its lists grown, built once, and every other
// request as before (the demo data, which the host already holds).
std::shared_ptr<const Served> serveGrownList(FakeApiHost &host, const ListPage &page, Growth growth);

// Opens the page on the harness, its route or the screen of that name over a page of its own, and
// shows its list.
QWidget *openListPage(PageHarness &harness, const ListPage &page);

} // namespace testkit
