// The point of sale's writes as a cashier or a manager sends them.
#include "pages/WriteModes.h"
#include "testkit/FakeOrderBook.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"

#include "api/WriteCatalog.h"
#include "core/pos/OrderAttempt.h"
#include "core/pos/Payments.h"
#include "screens/pos/admin/PosOrdersScreen.h"
#include "screens/pos/checkout/CheckoutPaymentPanel.h"
#include "screens/pos/checkout/PosCheckoutScreen.h"
#include "screens/pos/till/PosSalesScreen.h"

#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using testkit::ScriptedReply;
using testkit::js;
using writemodes::Driver;
using writemodes::Mode;
using writemodes::Scene;

namespace {
// A lamp at 95.00, paid in cash or by card.
Json shopData()
{
    return js("{'products':[{'id':1,'productname':'Lamp','sellingPrice':'95','stockQuantity':5}],"
              "'categories':[],'users':[],'taxes':[],"
              "'payment_methods':[{'id':1,'code':'cash','name':'Cash','type':'cash'},{'id':2,'code':'card','name':'Card','type':'bank'}],"
              "'config':{'payment_methods':[1,2],'default_warehouse':1,'default_location':2,"
              "'default_sales_journal':4,'default_coa_account':10},"
              "'warehouses':[{'id':1}],'locations':[{'id':2}],'sales_journals':[{'id':4}],'coa_fields':[{'id':10}]}");
}

void pressNamed(QWidget *page, const char *name)
{
    auto *b = page->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(b && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

bool isOrderList(const Json &body) { return json::str(body, "type") == QLatin1String("list"); }

Json ordersOf(const QList<Json> &records, const Json &body)
{
    Json listed = Json::array();
    for (const Json &order : records)
        if (!body.contains("session_id") || json::text(json::at(order, "session_id")) == json::text(json::at(body, "session_id")))
            listed.push_back(order);
    return Json{{"orders", listed}};
}
} // namespace

// The till's order: the lamp added, the checkout opened, paid exactly in cash, completed.
WRITE_DRIVER(tillOrder)
{
    Driver d(api::declared::placeOrder, QStringLiteral("the till's checkout"), QStringLiteral("/pointofsale/order"),
             QStringLiteral("/pointofsale/order"), "orders");
    d.isRead = isOrderList;
    d.recordOf = [](const Json &sent, qint64 id) { return testkit::FakeOrderBook::recordOf(sent, id, QDateTime::currentDateTime()); };
    d.listReply = ordersOf;
    d.otherContent = [](const Json &sent) {
        Json other = sent;
        other["payments"][0]["method"] = "card";
        return other;
    };
    d.setUp = [](Scene &s) {
        s.api().reply(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, shopData()));
        s.api().reply(QStringLiteral("/pointofsale"), ScriptedReply::json(200, js("{}")));
    };
    d.open = [](Scene &s) -> QWidget * {
        auto *sales = qobject_cast<PosSalesScreen *>(s.open(QStringLiteral("/pos/session"), QVariant::fromValue(qint64(12))));
        if (!sales)
            return nullptr;
        if (!QTest::qWaitFor([sales] { return !sales->isLoading(); }))
            return nullptr;
        if (sales->tabs().cart().isEmpty()) {
            auto *grid = sales->findChild<QListView *>(QStringLiteral("productGrid"));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        }
        pressNamed(sales, "checkout");
        auto *screen = qobject_cast<PosCheckoutScreen *>(s.harness().currentPage());
        if (!screen || !QTest::qWaitFor([screen] { return !screen->isLoading(); }))
            return nullptr;
        return screen;
    };
    d.press = [](Scene &, QWidget *page) {
        auto *screen = qobject_cast<PosCheckoutScreen *>(page);
        // A sale whose order is unresolved takes no payment: the press only looks.
        if (screen->payments().lines().empty()) {
            pressNamed(page, "exactAmount");
            pressNamed(page, "addPayment");
        }
        pressNamed(page, "completeOrder");
    };
    // The sale can be completed afresh: it is not frozen by an unresolved order, nor out.
    d.offered = [](Scene &, QWidget *page) {
        auto *blocked = page->findChild<QLabel *>(QStringLiteral("paymentsBlocked"));
        auto *screen = qobject_cast<PosCheckoutScreen *>(page);
        return screen->panel()->completeButton()->isEnabled()
            && !(blocked && blocked->isVisible() && blocked->text() == pos::saleFrozenText());
    };
    // The checkout is left by Cancel: its payments stay with the sale's tab.
    d.leave = [](Scene &s, QWidget *page) {
        pressNamed(page, "cancelCheckout");
        QTRY_VERIFY(qobject_cast<PosSalesScreen *>(s.harness().currentPage()));
    };
    // The till's baseline is the session's orders read when it took the session up, not a read
    // before each order: that read failing is the till's own test (the cashier then chooses).
    d.skip = {Mode::BaselineFails};
    return d;
}

// The orders screen's refund of a draft order, asked first.
WRITE_DRIVER(posRefund)
{
    Driver d(api::declared::refundOrder, QStringLiteral("/pos/orders"), QStringLiteral("/pointofsale/refund"),
             QStringLiteral("/pointofsale/order"), "orders");
    d.recordOf = [](const Json &sent, qint64) {
        return Json{{"id", json::at(sent, "order_id")}, {"pos_status", "refunded"}, {"total", 95.0}};
    };
    d.setUp = [](Scene &s) { s.book().hold(js("{'id':'812','pos_status':'draft','total':95.0,'line_items':[]}")); };
    d.open = [](Scene &s) -> QWidget * {
        auto *screen = qobject_cast<PosOrdersScreen *>(s.open(QStringLiteral("/pos/orders")));
        if (screen)
            screen->setExpanded(true);
        return screen;
    };
    d.press = [](Scene &, QWidget *page) {
        pressNamed(page, "refundOrder");
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Refund")));
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *refund = page->findChild<QPushButton *>(QStringLiteral("refundOrder"));
        return refund && refund->isVisible() && refund->isEnabled();
    };
    d.reload = [](Scene &, QWidget *page) { qobject_cast<PosOrdersScreen *>(page)->loadOrders(); };
    return d;
}
