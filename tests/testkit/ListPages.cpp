/*
 * Ties each list page to the request that fills it, and makes that request answer with more rows
 * than the demo data holds. serveGrownList picks the demo replies that carry the page's lists,
 * grownReply splices copied rows into their text, and a filter on the host swaps the grown body in
 * when the page asks. openListPage then opens the page and brings its list into view. Call
 * serveGrownList first, because the filter acts only on later requests. The Served it returns is
 * shared with the filter, which rewrites it at each matching read.
 */
#include "testkit/ListPages.h"
#include "testkit/DemoData.h"
#include "testkit/FakeApiHost.h"
#include "testkit/PageHarness.h"
#include "testkit/UnroutedScreens.h"

#include "screens/accounting/BankDetailsPage.h"
#include "screens/accounting/BankingPage.h"
#include "screens/accounting/PaymentsPage.h"
#include "screens/accounting/journals/JournalDetailsPage.h"
#include "screens/accounting/journals/JournalEntriesPage.h"
#include "screens/calendar/CalendarManagementPage.h"
#include "screens/calendar/MonthGrid.h"
#include "screens/crm/NotificationsPage.h"
#include "screens/crm/PartnersPage.h"
#include "screens/help/TicketsPage.h"
#include "screens/inventory/CountingTabs.h"
#include "screens/inventory/ProductsPage.h"
#include "screens/inventory/StockCountsPage.h"
#include "screens/invoicing/InvoicesPage.h"
#include "screens/organisation/UsersPage.h"
#include "screens/pos/admin/PosOrdersScreen.h"
#include "screens/pos/rewards/LoyaltyManagerScreen.h"
#include "screens/pos/rewards/VoucherManagerScreen.h"
#include "screens/pos/till/PosSessionScreen.h"
#include "screens/sales/QuotationsPage.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QListView>
#include <QTextStream>
#include <cmath>

namespace testkit {

namespace {

// The rows a page of that class holds, by what it says it holds.
template <typename Page, typename Count>
std::function<qsizetype(QWidget *)> rowsOf(Count count)
{
    // A null widget or one of another class gives -1, which no size can equal, so it is not
    // mistaken for an empty list.
    return [count](QWidget *widget) -> qsizetype {
        auto *page = qobject_cast<Page *>(widget);
        return page ? qsizetype(count(page)) : -1;
    };
}

// The list at a path of keys and positions ("data.transactions", "coa.0.tree"); null when there is none.
Json *listAt(Json &reply, const QString &path)
{
    // Takes one step at a time: "coa.0.tree" is the key coa, its first element, then the key tree.
    // A step that reads as a number is only tried as a position, not as an object's key.
    Json *at = &reply;
    for (const QString &step : path.split(u'.')) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        if (isIndex && at->is_array() && index >= 0 && size_t(index) < at->size())
            at = &(*at)[size_t(index)];
        else if (!isIndex && at->is_object() && at->contains(step.toStdString()))
            at = &(*at)[step.toStdString()];
        else
            return nullptr;
    }
    // An empty list counts as none, since bytesPerRow divides by its size and grownRows reads its
    // first row.
    return at->is_array() && !at->empty() ? at : nullptr;
}

// A row's text split around its id, so that a copy with another id is two pieces and a number
// (a reply of tens of megabytes is made in a moment, without a JSON value per row).
struct RowText {
    // A row with an id leaves at least its closing brace in `after`, which is why an empty `after`
    // can mean that there is no id.
    QByteArray before, after;  // `after` empty: the row has no id
    bool textId = false;
};

RowText rowText(const Json &row)
{
    // Takes the id's place while the row is written, so that the spot can be found in the text. It
    // must not occur earlier in the row, because the first match is taken.
    constexpr qint64 marker = 918273645546372819;
    if (!row.is_object() || !row.contains("id"))
        return {json::dump(row), {}, false};
    Json marked = row;
    const bool textId = row["id"].is_string();
    marked["id"] = marker;
    const QByteArray text = json::dump(marked);
    const QByteArray number = QByteArray::number(marker);
    const qsizetype at = text.indexOf(number);
    // A row {"id":5,"name":"A"} gives {"id": before and ,"name":"A"} after, apart from spacing.
    // Ids nested deeper stay the same in each copy.
    return {text.left(at), text.mid(at + number.size()), textId};
}

// The text of `rows` rows made of the demo rows in turn, each with an id of its own in the demo's form.
QByteArray grownRows(const Json &demoRows, int rows)
{
    std::vector<RowText> texts;
    for (const Json &row : demoRows)
        texts.push_back(rowText(row));
    QByteArray out = "[";
    // Estimated from the first row: 12 leaves room for seven digits, two quotes and a comma, and 2
    // for the brackets. Longer rows only make the array grow again.
    out.reserve(qsizetype(rows) * (texts.front().before.size() + texts.front().after.size() + 12) + 2);
    for (int i = 0; i < rows; ++i) {
        const RowText &text = texts[size_t(i) % texts.size()];
        if (i > 0)
            out += ',';
        out += text.before;
        if (text.after.isEmpty())
            continue;
        // Seven digits for the first nine million rows, so copies of a row keep their length. The
        // count restarts for each list, so ids are unique within a list, not across two lists of
        // one reply.
        const QByteArray id = QByteArray::number(1000000 + i);
        out += text.textId ? '"' + id + '"' : id;
        out += text.after;
    }
    out += ']';
    return out;
}

// The size of one more row in each of the lists, as written.
qint64 bytesPerRow(const Json &reply, const QStringList &lists)
{
    Json copy = reply;
    qint64 total = 0;
    for (const QString &path : lists)
        if (const Json *rows = listAt(copy, path))
            total += json::dump(*rows).size() / qint64(rows->size()) + 1;
    return std::max<qint64>(total, 1);
}

} // namespace

QList<ListPage> listPages()
{
    // The values follow the order of ListPage's fields, so {} skips one: the calendar leaves out
    // show to give drawing, and the full count leaves out drawing to give label. The route
    // "/inventory/count" stands twice, so tell entries apart by name(), not by page.
    return {
        {QStringLiteral("/crm/partners"), {}, QStringLiteral("/crm/partners"), {QStringLiteral("partners")},
         rowsOf<PartnersPage>([](PartnersPage *p) { return p->partners().size(); })},
        {QStringLiteral("/inventory/products"), {}, QStringLiteral("/inventory/getproducts"), {QStringLiteral("products")},
         rowsOf<ProductsPage>([](ProductsPage *p) { return p->products().size(); })},
        {QStringLiteral("/invoicing/invoices/out"), {}, QStringLiteral("/invoicing/listinvoices/"), {QStringLiteral("invoices")},
         rowsOf<InvoicesPage>([](InvoicesPage *p) { return p->invoices().size(); })},
        {QStringLiteral("/sales/quotes"), {}, QStringLiteral("/users/listquote/"), {QStringLiteral("quotes")},
         rowsOf<QuotationsPage>([](QuotationsPage *p) { return p->quotations().size(); })},
        {QStringLiteral("/payments/customers"), {}, QStringLiteral("/accounting/journals/entries"), {QStringLiteral("entries")},
         rowsOf<PaymentsPage>([](PaymentsPage *p) { return p->state().payments.size(); })},
        {QStringLiteral("/payments/suppliers"), {}, QStringLiteral("/accounting/journals/entries"), {QStringLiteral("entries")},
         rowsOf<PaymentsPage>([](PaymentsPage *p) { return p->state().payments.size(); })},
        {QStringLiteral("journal-details"), {}, QStringLiteral("/accounting/journals/entries"),
         {QStringLiteral("entries"), QStringLiteral("items")},
         rowsOf<JournalDetailsPage>([](JournalDetailsPage *p) { return p->entries().size(); })},
        {QStringLiteral("bank-account"), {}, QStringLiteral("/accounting/banking/"), {QStringLiteral("data.transactions")},
         rowsOf<BankDetailsPage>([](BankDetailsPage *p) { return p->transactions().size(); }),
         [](QWidget *page) { qobject_cast<BankDetailsPage *>(page)->tabBar()->setCurrentIndex(2); }},
        {QStringLiteral("/accounting/banking"), {}, QStringLiteral("/accounting/banking"), {QStringLiteral("data.accounts")},
         rowsOf<BankingPage>([](BankingPage *p) { return p->accountList()->model()->rowCount(); })},
        {QStringLiteral("/accounting/journals"), {}, QStringLiteral("/accounting/coa"), {QStringLiteral("coa.0.tree")},
         rowsOf<JournalEntriesPage>([](JournalEntriesPage *p) { return p->list(0)->model()->rowCount(); })},
        {QStringLiteral("/pos/orders"), {}, QStringLiteral("/pointofsale/order"), {QStringLiteral("orders")},
         rowsOf<PosOrdersScreen>([](PosOrdersScreen *p) { return p->orderCount(); })},
        {QStringLiteral("/pos/session"), {}, QStringLiteral("/pointofsale/session"), {QStringLiteral("sessions")},
         rowsOf<PosSessionScreen>([](PosSessionScreen *p) { return p->sessionCount(); })},
        {QStringLiteral("loyalty-manager"), {}, QStringLiteral("/pointofsale"), {QStringLiteral("members")},
         rowsOf<LoyaltyManagerScreen>([](LoyaltyManagerScreen *p) { return p->memberCount(); })},
        {QStringLiteral("voucher-manager"), {}, QStringLiteral("/pointofsale"), {QStringLiteral("vouchers")},
         rowsOf<VoucherManagerScreen>([](VoucherManagerScreen *p) { return p->voucherCount(); })},
        {QStringLiteral("/sales/calendar"), {}, QStringLiteral("/crm/calendar/"), {QStringLiteral("events")},
         rowsOf<CalendarManagementPage>([](CalendarManagementPage *p) {
             // The page splits its events into three kinds, so the row count is their sum.
             return p->items().tasks.size() + p->items().meetings.size() + p->items().reminders.size();
         }),
         {}, [](QWidget *page) -> QWidget * { return qobject_cast<CalendarManagementPage *>(page)->monthGrid(); }},
        {QStringLiteral("/crm/messaging"), {}, QStringLiteral("/crm/messaging"), {QStringLiteral("messages")},
         rowsOf<NotificationsPage>([](NotificationsPage *p) { return p->messages().size(); })},
        {QStringLiteral("/inventory/count"), {}, QStringLiteral("/inventory/ops/getdata"), {QStringLiteral("data")},
         rowsOf<StockCountsPage>([](StockCountsPage *p) { return p->moves().size(); })},
        // The full count: every product with a count typed for it.
        {QStringLiteral("/inventory/count"), {}, QStringLiteral("/inventory/getproducts"), {QStringLiteral("products")},
         rowsOf<StockCountsPage>([](StockCountsPage *p) { return p->fullTab()->model()->rowCount(); }),
         [](QWidget *page) { qobject_cast<StockCountsPage *>(page)->tabBar()->setCurrentIndex(StockCountsPage::FullTab); }, {},
         QStringLiteral("stock-count")},
        {QStringLiteral("/support-tickets"), {}, QStringLiteral("/help/ticket"), {QStringLiteral("tickets")},
         rowsOf<TicketsPage>([](TicketsPage *p) { return p->tickets().size(); })},
        {QStringLiteral("/users"), {}, QStringLiteral("/organisation/users/"), {QStringLiteral("allusers")},
         rowsOf<UsersPage>([](UsersPage *p) { return p->allUsers().size(); })},
    };
}

QByteArray grownReply(const QByteArray &demoReply, const QStringList &lists, int rows)
{
    std::optional<Json> reply = json::parse(demoReply);
    if (!reply)
        return demoReply;
    // Each list is marked in place, the reply written, and each mark replaced by its rows.
    QList<QPair<QByteArray, QByteArray>> grown;
    for (const QString &path : lists) {
        Json *list = listAt(*reply, path);
        if (!list)
            continue;
        // The path keeps the marks of two lists apart, and the control characters keep a mark from
        // matching ordinary text of the reply.
        const std::string mark = "\x01grown list " + path.toStdString() + "\x01";
        // The mark is kept as it will be written, quotes and escapes included, so replacing it
        // leaves a bare array. The rows are made before the list is overwritten, as they are
        // copied from it.
        grown.append({json::dump(Json(mark)), grownRows(*list, rows)});
        *list = mark;
    }
    QByteArray text = json::dump(*reply);
    for (const auto &[mark, rowsText] : grown)
        text.replace(mark, rowsText);
    // With no list found the demo bytes go back as they came, not written anew.
    return grown.isEmpty() ? demoReply : text;
}

std::shared_ptr<const Served> serveGrownList(FakeApiHost &host, const ListPage &page, Growth growth)
{
    // Built now, before the page opens, for each of the demo data's replies to the request that
    // holds the lists (one path may answer in several ways, by its body's conditions).
    auto grown = std::make_shared<QHash<QByteArray, Served>>();
    QString unused;
    QTextStream err(&unused);
    const QHash<QString, ScriptedReply> replies = demoReplies(host, demoDataFolder(), err).value_or(QHash<QString, ScriptedReply>());
    for (auto it = replies.cbegin(); it != replies.cend(); ++it) {
        // A key may carry more after a "?", so only the part before it is compared with the path.
        if (it.key().section(u'?', 0, 0) != page.path || it->status != 200)
            continue;
        std::optional<Json> reply = json::parse(it->body);
        bool holdsLists = false;
        for (const QString &list : page.lists)
            holdsLists = holdsLists || (reply && listAt(*reply, list));
        if (!holdsLists)
            continue;
        Served served;
        served.rows = growth.rows;
        // A first guess from the size still to fill. For 1000000 bytes, a demo body of 2000 and
        // 500 bytes a row: 998000 / 500 = 1996, plus 1 makes 1997 rows.
        if (growth.bytes > 0)
            served.rows = int(std::ceil(double(growth.bytes - it->body.size()) / double(bytesPerRow(*reply, page.lists)))) + 1;
        served.body = grownReply(it->body, page.lists, served.rows);
        // The guess can fall short, since the demo's own rows are replaced and not added to. Each
        // round adds a twentieth plus one (1997 becomes 2097); the plus one keeps counts below 20
        // moving.
        while (served.body.size() < growth.bytes) {
            served.rows += served.rows / 20 + 1;
            served.body = grownReply(it->body, page.lists, served.rows);
        }
        // Keyed by the demo body, which is how the filter tells which of the path's replies the
        // host chose.
        grown->insert(it->body, std::move(served));
    }
    // Ready before the request, so that a benchmark can parse the same bytes in a process that has
    // not opened the page.
    auto served = std::make_shared<Served>(grown->isEmpty() ? Served{} : *grown->cbegin());
    // The filter holds shared pointers and its own copy of the path, so it can outlive this call
    // and the page passed in.
    host.setReplyFilter([path = page.path, grown, served](const RecordedRequest &request, ScriptedReply demo) {
        if (request.path != path)
            return demo;
        const auto it = grown->constFind(demo.body);
        if (it == grown->constEnd())
            return demo;
        *served = *it;
        demo.body = it->body;
        return demo;
    });
    return served;
}

QWidget *openListPage(PageHarness &harness, const ListPage &page)
{
    QWidget *opened = nullptr;
    // An empty maker means the name is a route, which is opened with its argument; a screen made
    // here gets no argument.
    if (const ScreenMaker make = unroutedScreen(page.page)) {
        // Such a screen opens over another page.
        harness.push(new QWidget, QStringLiteral("/below"));
        opened = harness.push(make(), page.page);
    } else {
        opened = harness.open(page.page, page.argument);
    }
    if (opened && page.show)
        page.show(opened);
    return opened;
}

} // namespace testkit
