// The point of sale's writes as a cashier or a manager sends them.
#include "pages/WriteModes.h"
#include "testkit/FakeOrderBook.h"
#include "testkit/JsonText.h"
#include "testkit/PosLoad.h"
#include "testkit/OpenDialog.h"

#include "api/WriteCatalog.h"
#include "api/pos/Receipts.h"
#include "api/pos/Rewards.h"
#include "core/Preferences.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/WriteCheckView.h"
#include "core/pos/OrderAttempt.h"
#include "core/pos/Payments.h"
#include "screens/pos/PosScreens.h"
#include "screens/pos/admin/PaymentAcquirersScreen.h"
#include "screens/pos/admin/PosAdminParts.h"
#include "screens/pos/admin/PosOrdersScreen.h"
#include "screens/pos/cashup/CashUpCounting.h"
#include "screens/pos/cashup/PosCashupScreen.h"
#include "screens/pos/checkout/CheckoutPage.h"
#include "screens/pos/checkout/CheckoutPaymentPanel.h"
#include "screens/pos/checkout/CheckoutRewards.h"
#include "screens/pos/checkout/PosCheckoutScreen.h"
#include "screens/pos/rewards/RewardCardPainting.h"
#include "screens/pos/rewards/RewardDialogs.h"
#include "screens/pos/rewards/LoyaltyManagerScreen.h"
#include "screens/pos/rewards/VoucherCreateForm.h"
#include "screens/pos/rewards/VoucherManagerScreen.h"
#include "screens/pos/till/PosSalesScreen.h"
#include "screens/restaurant/PosRestaurantCheckout.h"
#include "screens/restaurant/PosRestaurantFloor.h"
#include "screens/restaurant/PosTableManagement.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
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
    return testkit::posLoad(js("{'products':[{'id':1,'productname':'Lamp','sellingPrice':'95','stockQuantity':5}],"
              "'categories':[],'users':[],'taxes':[],"
              "'payment_methods':[{'id':1,'code':'cash','name':'Cash','type':'cash'},{'id':2,'code':'card','name':'Card','type':'bank'}],"
              "'config':{'payment_methods':[1,2],'default_warehouse':1,'default_location':2,"
              "'default_sales_journal':4,'default_coa_account':10},"
              "'warehouses':[{'id':1}],'locations':[{'id':2}],'sales_journals':[{'id':4}],'coa_fields':[{'id':10}]}"));
}

void pressNamed(QWidget *page, const char *name)
{
    auto *b = page->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(b && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

bool isOrderList(const Json &body) { return json::str(body, "type") == QLatin1String("list"); }

// The host's record of an order: every leaf the till sent, with its id, and the forms the host
// lists some of them in besides ("line_items", "payment_method", "discount_total", "pos_status",
// its receipt number and time): the look compares both.
Json orderRecordOf(const Json &sent, qint64 id)
{
    Json record = sent;
    record.update(testkit::FakeOrderBook::recordOf(sent, id, QDateTime::currentDateTime()));
    return record;
}

Json ordersOf(const QList<Json> &records, const Json &body)
{
    Json listed = Json::array();
    for (const Json &order : records)
        if (!body.contains("session_id") || json::text(json::at(order, "session_id")) == json::text(json::at(body, "session_id")))
            listed.push_back(order);
    return Json{{"orders", listed}};
}
} // namespace

namespace {
// A sale's order from a checkout: the sales screen `sales` gives (loaded with `data`), its first
// product added when the cart is empty, the checkout opened, paid exactly in cash, completed.
Driver checkoutOrderDriver(QString name, Json data, std::function<PosSalesScreen *(Scene &)> sales)
{
    Driver d(api::declared::placeOrder, std::move(name), QStringLiteral("/pointofsale/order"), QStringLiteral("/pointofsale/order"),
             "orders");
    d.isRead = isOrderList;
    d.recordOf = orderRecordOf;
    d.listReply = ordersOf;
    d.setUp = [data](Scene &s) {
        // Nothing this machine kept of an earlier sale or table stands in for this one.
        for (const QString &key : Preferences::instance().keysWithPrefix(QStringLiteral("pos_")))
            Preferences::instance().remove(key);
        s.api().reply(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, data));
        s.api().reply(QStringLiteral("/pointofsale"), ScriptedReply::json(200, js("{}")));
        // The host answers an order booked with its id and its receipt number.
        s.book().setAnswerOf([](const Json &order) {
            return Json{{"order_id", json::at(order, "id")}, {"receipt_number", json::at(order, "receipt_number")}};
        });
    };
    d.open = [sales](Scene &s) -> QWidget * {
        PosSalesScreen *screen = sales(s);
        if (!screen || !QTest::qWaitFor([screen] { return !screen->isLoading(); }))
            return nullptr;
        if (screen->tabs().cart().isEmpty()) {
            auto *grid = screen->findChild<QListView *>(QStringLiteral("productGrid"));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        }
        pressNamed(screen, "checkout");
        auto *checkout = qobject_cast<CheckoutPage *>(s.harness().currentPage());
        if (!checkout || !QTest::qWaitFor([checkout] { return !checkout->isLoading(); }))
            return nullptr;
        return checkout;
    };
    d.press = [](Scene &, QWidget *page) {
        // A sale whose order is unresolved takes no payment: the press only looks.
        if (qobject_cast<CheckoutPage *>(page)->payments().lines().empty()) {
            pressNamed(page, "exactAmount");
            pressNamed(page, "addPayment");
        }
        pressNamed(page, "completeOrder");
    };
    // The sale can be completed afresh: it is not frozen by an unresolved order, nor out.
    d.offered = [](Scene &, QWidget *page) {
        auto *blocked = page->findChild<QLabel *>(QStringLiteral("paymentsBlocked"));
        return qobject_cast<CheckoutPage *>(page)->panel()->completeButton()->isEnabled()
            && !(blocked && blocked->isVisible() && blocked->text() == pos::saleFrozenText());
    };
    // The checkout is left by Cancel: its payments stay with the sale's tab.
    d.leave = [](Scene &s, QWidget *page) {
        // Left already (a restart leaves it before it is reached again): nothing more to leave.
        if (!page)
            return;
        pressNamed(page, "cancelCheckout");
        QTRY_VERIFY(qobject_cast<PosSalesScreen *>(s.harness().currentPage()));
    };
    // The host's receipt number names the booked order: the till completes under it.
    d.answerNamedBy = QStringLiteral("the receipt number");
    // The read just before the order goes out failing is the till's own test: the order then goes
    // without a baseline, and the cashier chooses (UnansweredOrderTest).
    d.skip = {Mode::BaselineFails};
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("a sale's order is kept in its own tab: a second tab is a second sale with its own "
                                                      "cart and its own order, never a second form of this one, and this sale's "
                                                      "checkout only looks while its order is not known")}};
    return d;
}

// A bobotie at 70.00 in restaurant mode, paid in cash or by card.
Json restaurantData()
{
    return testkit::posLoad(js("{'products':[{'id':1,'productname':'Bobotie','sellingPrice':'70','stockQuantity':5}],"
              "'categories':[],'users':[],'taxes':[],"
              "'payment_methods':[{'id':1,'code':'cash','name':'Cash','type':'cash'},{'id':2,'code':'card','name':'Card','type':'bank'}],"
              "'config':{'restaurant_mode':true,'payment_methods':[1,2],'default_warehouse':1,'default_location':2,"
              "'default_sales_journal':4,'default_coa_account':10},"
              "'warehouses':[{'id':1}],'locations':[{'id':2}],'sales_journals':[{'id':4}],'coa_fields':[{'id':10}]}"));
}
} // namespace

// The till's order: the lamp added, the checkout opened, paid exactly in cash, completed.
WRITE_DRIVER(tillOrder)
{
    return checkoutOrderDriver(QStringLiteral("the till's checkout"), shopData(), [](Scene &s) {
        return qobject_cast<PosSalesScreen *>(s.open(QStringLiteral("/pos/session"), QVariant::fromValue(qint64(12))));
    });
}

// The same order from the restaurant's checkout: table 7's bobotie, the checkout opened from its
// sales screen. Its body holds what the till's does not: the table, the tip, the salesperson.
WRITE_DRIVER(restaurantOrder)
{
    return checkoutOrderDriver(QStringLiteral("the restaurant's checkout"), restaurantData(), [](Scene &s) {
        // Opened again after Cancel, the table's sales screen is there already.
        if (auto *sales = qobject_cast<PosSalesScreen *>(s.harness().currentPage()))
            return sales;
        auto *sales = new PosSalesScreen(12, 7, QStringLiteral("Patio 7"));
        s.harness().push(sales);
        return sales;
    });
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
    // Reloaded or opened again (also after a restart), the list shows the order refunded (the
    // host booked it): the page settles the refund by its look then, never leaving it "could not
    // be read" beside an order it shows refunded, so no unresolved refund is left to show.
    d.skip = {Mode::TimedReload, Mode::LeftAndReopened, Mode::Restarted};
    return d;
}

namespace {
bool isSessionRead(const Json &body)
{
    const QString type = json::str(body, "type");
    return type == QLatin1String("list") || type == QLatin1String("get");
}

// The host's sessions: a list ("sessions") or one asked for by its id ("session").
Json sessionsOf(const QList<Json> &records, const Json &body)
{
    if (json::str(body, "type") == QLatin1String("get")) {
        for (const Json &session : records)
            if (json::text(json::at(session, "id")) == json::text(json::at(body, "session_id")))
                return Json{{"session", session}};
        return Json{{"session", nullptr}};
    }
    Json list = Json::array();
    for (const Json &session : records)
        list.push_back(session);
    return Json{{"sessions", list}};
}

QWidget *sessionsPage(Scene &s)
{
    auto *page = s.open(QStringLiteral("/pos/session"));
    if (!page)
        return nullptr;
    // The till and its float are typed: the page as the cashier has it before pressing Start.
    auto *till = page->findChild<QLineEdit *>(QStringLiteral("posId"));
    auto *cash = page->findChild<QLineEdit *>(QStringLiteral("cashFloat"));
    QTest::keyClicks(till, QStringLiteral("Front  till"));
    cash->clear();
    QTest::keyClicks(cash, QStringLiteral("75"));
    return page;
}

// A session of the cash-up, as the host lists it at the stage given.
Json cashUpSession(const char *stage)
{
    Json session = js("{'id':12,'pos_id':'Till 1','pos_status':'open','cash_float':'150','total_sales':'1250.5',"
                      "'order_count':3,'total_cash':'200.00'}");
    session["cashup_pos_status"] = stage;
    return session;
}

void serveCashUp(Scene &s)
{
    s.api().handle(QStringLiteral("/pointofsale/manager"),
                   [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'is_manager':true}")); });
    s.api().handle(QStringLiteral("/pointofsale/config"), [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'config':{}}")); });
    s.api().handle(QStringLiteral("/pointofsale/order"), [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'orders':[]}")); });
}

QWidget *cashUpPage(Scene &s)
{
    QWidget *page = PosScreens::cashUpFactory()(12, js("{'id':12,'pos_id':'Till 1'}"));
    s.harness().push(page);
    s.harness().settle();
    return page;
}

void confirmCashUp()
{
    QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Confirm")));
}

Driver cashUpDriver(const api::WriteDecl &decl, QString name, const char *before, const char *after, QString writePath)
{
    Driver d(decl, std::move(name), writePath, QStringLiteral("/pointofsale/session"), "sessions");
    d.isRead = isSessionRead;
    d.listReply = sessionsOf;
    const std::string reached = after;
    d.recordOf = [reached](const Json &, qint64) { return cashUpSession(reached.c_str()); };
    d.setUp = [before](Scene &s) {
        serveCashUp(s);
        s.book().hold(cashUpSession(before));
    };
    d.open = cashUpPage;
    return d;
}
} // namespace

// Opening a till's session: the till and its float typed, "Start Session" pressed.
WRITE_DRIVER(sessionOpen)
{
    Driver d(api::declared::startSession, QStringLiteral("/pos/session"), QStringLiteral("/pointofsale/session"),
             QStringLiteral("/pointofsale/session"), "sessions");
    d.isRead = isSessionRead;
    d.listReply = sessionsOf;
    // The host lists a session with every leaf sent but the envelope ("action", "type", "org_id":
    // the request's verb and the user's organisation, left out by the declaration), and with
    // what it adds itself: its state and when it was opened.
    d.recordOf = [](const Json &sent, qint64 id) {
        Json session = Json::object();
        session["id"] = id;
        session["pos_id"] = json::at(sent, "pos_id");
        session["pos_status"] = "open";
        session["cash_float"] = json::at(sent, "cash_float");
        session["opened_at"] = "2024-03-05T08:00:00";
        return session;
    };
    // The host answers a session opened with the session under "session".
    d.setUp = [](Scene &s) {
        s.book().hold(js("{'id':9,'pos_id':'Back till','pos_status':'closed'}"));
        s.book().setAnswerOf([](const Json &session) { return Json{{"session", session}}; });
    };
    d.open = sessionsPage;
    d.press = [](Scene &, QWidget *page) { pressNamed(page, "startSession"); };
    d.offered = [](Scene &, QWidget *page) { return page->findChild<QPushButton *>(QStringLiteral("startSession"))->isEnabled(); };
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("a session is its till's, not a form's draft: one till holds one open session, so "
                                                      "a second Start Session for the same till looks for the first and sends nothing, "
                                                      "and another till's session is a record of its own")}};
    return d;
}

// Closing a session, asked first.
WRITE_DRIVER(sessionClose)
{
    Driver d(api::declared::closeSession, QStringLiteral("/pos/session"), QStringLiteral("/pointofsale/session"),
             QStringLiteral("/pointofsale/session"), "sessions");
    d.isRead = isSessionRead;
    d.listReply = sessionsOf;
    d.recordOf = [](const Json &sent, qint64) {
        Json session = js("{'pos_id':'Front till','pos_status':'closed','closed_at':'2024-03-05T17:00:00'}");
        session["id"] = json::at(sent, "session_id");
        return session;
    };
    d.setUp = [](Scene &s) { s.book().hold(js("{'id':12,'pos_id':'Front till','pos_status':'open','opened_at':'2024-03-05T08:00:00'}")); };
    d.open = [](Scene &s) { return s.open(QStringLiteral("/pos/session")); };
    d.press = [](Scene &, QWidget *page) {
        pressNamed(page, "closeSession");
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Close Session")));
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *close = page->findChild<QPushButton *>(QStringLiteral("closeSession"));
        return close->isVisibleTo(page) && close->isEnabled();
    };
    d.reload = [](Scene &, QWidget *page) { pressNamed(page, "refreshSessions"); };
    return d;
}

// The cash-up's start, asked first.
WRITE_DRIVER(cashUpStart)
{
    Driver d = cashUpDriver(api::declared::initiateCashUp, QStringLiteral("cash-up: Start Cash Up"), "", "in_progress",
                            QStringLiteral("/pointofsale/cashup"));
    d.press = [](Scene &, QWidget *page) {
        pressNamed(page, "startCashUp");
        confirmCashUp();
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *start = page->findChild<QPushButton *>(QStringLiteral("startCashUp"));
        return start->isVisibleTo(page) && start->isEnabled();
    };
    return d;
}

// The cash-up's completion: the drawer counted as one total, "Complete Cash Up".
WRITE_DRIVER(cashUpComplete)
{
    Driver d = cashUpDriver(api::declared::completeCashUp, QStringLiteral("cash-up: Complete Cash Up"), "in_progress", "completed",
                            QStringLiteral("/pointofsale/cashup"));
    d.press = [](Scene &, QWidget *page) {
        auto *screen = qobject_cast<PosCashupScreen *>(page);
        screen->counting()->findChild<QRadioButton *>(QStringLiteral("enterTotalAmount"))->click();
        screen->counting()->manualField()->clear();
        QTest::keyClicks(screen->counting()->manualField(), QStringLiteral("200"));
        pressNamed(page, "completeCashUp");
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *complete = page->findChild<QPushButton *>(QStringLiteral("completeCashUp"));
        return complete && complete->isVisibleTo(page) && complete->isEnabled();
    };
    // Opened again (also after a restart), the host shows the session complete (it booked it): the
    // page settles the completion by its look then, never showing "Cash Up Complete!" beside
    // "could not be read".
    d.skip = {Mode::LeftAndReopened, Mode::Restarted};
    return d;
}

// The cash-up's restart, asked first.
WRITE_DRIVER(cashUpRestart)
{
    Driver d = cashUpDriver(api::declared::restartCashUp, QStringLiteral("cash-up: Restart Cash Up"), "", "in_progress",
                            QStringLiteral("/pointofsale/cashup"));
    d.setUp = [](Scene &s) {
        serveCashUp(s);
        // In progress: what a restart finds; the look cannot tell a restart from the count before it.
        s.book().hold(cashUpSession("in_progress"));
    };
    d.press = [](Scene &, QWidget *page) {
        pressNamed(page, "restartCashUp");
        confirmCashUp();
    };
    d.offered = [](Scene &, QWidget *page) { return page->findChild<QPushButton *>(QStringLiteral("completeCashUp"))->isEnabled(); };
    // A restart leaves the session in progress as it was: nothing the host lists tells one apart,
    // so the look finds it done whether or not it arrived, also the look made before it goes again
    // after a refusal (a second restart is harmless).
    d.skip = {Mode::DroppedBeforeBooking, Mode::BookedAfterTheLook, Mode::RefusedNotBooked};
    return d;
}

// The recalculation of the session's totals, asked first.
WRITE_DRIVER(cashUpRecalculate)
{
    Driver d = cashUpDriver(api::declared::recalculateSession, QStringLiteral("cash-up: Recalculate Totals"), "", "",
                            QStringLiteral("/pointofsale/session"));
    d.press = [](Scene &, QWidget *page) {
        pressNamed(page, "recalculateTotals");
        confirmCashUp();
    };
    d.offered = [](Scene &, QWidget *page) { return page->findChild<QAbstractButton *>(QStringLiteral("recalculateTotals"))->isEnabled(); };
    // The host works the totals out itself: whatever the session holds after is what it is, so
    // every look finds it saved, also the look made before it goes again after a refusal (a second
    // recalculation is harmless); it sends no field a record could hold one step off, in another
    // form, a third value, or not at all.
    d.skip = {Mode::DroppedBeforeBooking, Mode::BookedAfterTheLook, Mode::RefusedNotBooked, Mode::FieldOff, Mode::HostForms,
              Mode::UnlistedChange, Mode::SendAgainDiffers};
    return d;
}

namespace {
bool isAcquirerRead(const Json &body)
{
    const QString type = json::str(body, "type");
    return type == QLatin1String("get_acquirer_templates") || type == QLatin1String("get_acquirers");
}

// The host's templates, and its configured acquirers kept by name.
Json acquirersOf(const QList<Json> &records, const Json &body)
{
    if (json::str(body, "type") == QLatin1String("get_acquirer_templates"))
        return js("{'templates':[{'name':'yoco','displayName':'Yoco','description':'Card machines',"
                  "'fields':[{'key':'terminal_id','label':'Terminal ID'},{'key':'api_key','label':'API key','type':'password'}]}]}");
    Json list = Json::array();
    for (const Json &acquirer : records)
        list.push_back(acquirer);
    return Json{{"acquirers", list}};
}

Driver acquirerDriver(const api::WriteDecl &decl, QString name)
{
    Driver d(decl, std::move(name), QStringLiteral("/pointofsale"), QStringLiteral("/pointofsale"), "acquirers");
    d.isRead = isAcquirerRead;
    d.listReply = acquirersOf;
    d.open = [](Scene &s) -> QWidget * {
        auto *screen = new PaymentAcquirersScreen;
        s.harness().push(screen);
        s.harness().settle();
        return screen;
    };
    d.reload = [](Scene &, QWidget *page) { qobject_cast<PaymentAcquirersScreen *>(page)->loadAcquirers(); };
    return d;
}
} // namespace

// A configured acquirer's settings: its terminal changed in its form, "Save".
WRITE_DRIVER(acquirerSave)
{
    Driver d = acquirerDriver(api::declared::saveAcquirer, QStringLiteral("payment acquirers: Save"));
    d.setUp = [](Scene &s) { s.book().hold(js("{'id':'yoco','name':'yoco','config':{'terminal_id':'T-1','api_key':'sk_live_1'}}")); };
    // The host lists a configured acquirer by its name with the values saved under "config"; it
    // leaves out the envelope ("action", "type", "orgid": the request's verb and the user's
    // organisation), which the declaration leaves out too.
    d.recordOf = [](const Json &sent, qint64) {
        Json acquirer = Json::object();
        acquirer["id"] = json::at(sent, "acquirer_name");
        acquirer["name"] = json::at(sent, "acquirer_name");
        acquirer["config"] = json::at(sent, "config");
        return acquirer;
    };
    d.masked = {QStringLiteral("/config/api_key")};
    d.press = [](Scene &, QWidget *page) {
        pressNamed(page, "configureAcquirer");
        auto *form = testkit::openDialog<AcquirerConfigDialog>();
        const QList<QLineEdit *> fields = form->findChildren<QLineEdit *>();
        QCOMPARE(fields.size(), 2);
        // The terminal changed; the key left as the form shows it (a new key is a change no read shows).
        fields[0]->clear();
        QTest::keyClicks(fields[0], QStringLiteral("T-9"));
        for (QPushButton *b : form->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Save"))
                QTest::mouseClick(b, Qt::LeftButton);
    };
    // The form waits while it is out, or while its outcome is not known (its check shown in it);
    // told not saved, its Save is offered again with what was typed.
    d.offered = [](Scene &, QWidget *page) {
        for (auto *form : page->findChildren<AcquirerConfigDialog *>())
            if (form->isVisible())
                for (QPushButton *b : form->findChildren<QPushButton *>())
                    if (b->text() == QLatin1String("Save"))
                        return b->isEnabled();
        auto *configure = page->findChild<QPushButton *>(QStringLiteral("configureAcquirer"));
        return configure && configure->isEnabled();
    };
    return d;
}

// The same save where the host lists its configured acquirers by their name only: no read shows
// what was saved, so the save is the user's to send again.
WRITE_DRIVER(acquirerSaveUnread)
{
    Driver d = acquirerDriver(api::declared::saveAcquirerUnread, QStringLiteral("payment acquirers listed by name: Save"));
    d.setUp = [](Scene &s) { s.book().hold(js("{'id':'yoco','name':'yoco'}")); };
    d.recordOf = [](const Json &sent, qint64) {
        Json acquirer = Json::object();
        acquirer["id"] = json::at(sent, "acquirer_name");
        acquirer["name"] = json::at(sent, "acquirer_name");
        return acquirer;
    };
    d.press = [](Scene &, QWidget *page) {
        pressNamed(page, "configureAcquirer");
        auto *form = testkit::openDialog<AcquirerConfigDialog>();
        const QList<QLineEdit *> fields = form->findChildren<QLineEdit *>();
        QCOMPARE(fields.size(), 2);
        fields[0]->clear();
        QTest::keyClicks(fields[0], QStringLiteral("T-9"));
        fields[1]->clear();
        QTest::keyClicks(fields[1], QStringLiteral("sk_live_9"));
        for (QPushButton *b : form->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Save"))
                QTest::mouseClick(b, Qt::LeftButton);
    };
    // No read shows this save: "Send again" sends without a look, so the read this row fails is
    // the page's own reload after it, rightly told as not read.
    d.cannotMeet = {{Mode::SendAgainLookFailed, QStringLiteral("no read shows this save: Send again sends without a look, and the "
                                                                "read the row fails is then the page's own reload, told as not read")}};
    // Its form's Save waits while it is out and while it is not known ("Send again" in its check
    // is the user's word then); the acquirer's Edit and Delete stay offered, opening the form
    // whose Save still waits.
    d.offered = [](Scene &, QWidget *page) {
        for (auto *form : page->findChildren<AcquirerConfigDialog *>())
            if (form->isVisible())
                for (QPushButton *b : form->findChildren<QPushButton *>())
                    if (b->text() == QLatin1String("Save"))
                        return b->isEnabled();
        for (WriteCheckView *view : page->findChildren<WriteCheckView *>())
            if (view->isVisible() && view->shows() == WriteCheckView::Shows::SendAgainOnly)
                return false;
        auto *configure = page->findChild<QPushButton *>(QStringLiteral("configureAcquirer"));
        return configure && configure->isEnabled();
    };
    return d;
}

// An acquirer's configuration deleted, asked first.
WRITE_DRIVER(acquirerDelete)
{
    Driver d = acquirerDriver(api::declared::deleteAcquirer, QStringLiteral("payment acquirers: Delete"));
    d.removes = [](const Json &sent) { return json::str(sent, "acquirer_name"); };
    d.setUp = [](Scene &s) { s.book().hold(js("{'id':'yoco','name':'yoco','config':{'terminal_id':'T-1'}}")); };
    d.press = [](Scene &, QWidget *page) {
        pressNamed(page, "deleteAcquirer");
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Delete")));
    };
    d.offered = [](Scene &, QWidget *page) {
        auto *remove = page->findChild<QPushButton *>(QStringLiteral("deleteAcquirer"));
        return remove && remove->isVisibleTo(page) && remove->isEnabled();
    };
    return d;
}

// The point-of-sale configuration: the receipt's footer typed, "Save".
WRITE_DRIVER(posConfigSave)
{
    Driver d(api::declared::savePosConfig, QStringLiteral("/pos/config"), QStringLiteral("/pointofsale/config"),
             QStringLiteral("/pointofsale/config"), "config");
    d.isRead = [](const Json &body) { return json::str(body, "type") == QLatin1String("get"); };
    // The host keeps one configuration: every leaf sent but the envelope ("action", "type",
    // "org_id": the request's verb and the user's organisation, left out by the declaration).
    d.recordOf = [](const Json &sent, qint64) {
        Json config = sent;
        for (const char *envelope : {"action", "type", "org_id"})
            config.erase(envelope);
        config["id"] = "config";
        return config;
    };
    d.listReply = [](const QList<Json> &records, const Json &) {
        return Json{{"config", records.isEmpty() ? Json::object() : records.last()}};
    };
    d.setUp = [](Scene &s) {
        s.book().hold(js("{'id':'config','restaurant_mode':false,'allow_pay_later':false,'allow_discount':false,"
                         "'allow_price_change':true,'receipt_header':'Demo Trading','receipt_footer':'','auto_print_receipt':false,"
                         "'payment_methods':[2],'cash_denominations':[],'enable_denominations':false,"
                         "'default_warehouse':'1','default_location':2,'default_sales_journal':4,'default_coa_account':10}"));
        s.api().reply(QStringLiteral("/pointofsale/load"),
                      ScriptedReply::json(200, testkit::posLoad(js(
                          "{'payment_methods':[{'id':1,'name':'Cash','type':'cash','code':'cash','allowed_in_pos':true},"
                          "{'id':2,'name':'Card','type':'bank','code':'card','allowed_in_pos':true}],"
                          "'warehouses':[{'id':1,'name':'Main warehouse'}],'locations':[{'id':2,'name':'Shop floor','code':'SHOP','wh':1}],"
                          "'sales_journals':[{'id':4,'name':'Point of sale','code':'POS'}],'coa_fields':[{'id':10,'name':'Sales','code':'4000'}]}"))));
    };
    d.open = [](Scene &s) { return s.open(QStringLiteral("/pos/config")); };
    d.press = [](Scene &, QWidget *page) {
        auto *footer = page->findChild<QPlainTextEdit *>(QStringLiteral("receiptFooter"));
        footer->setFocus();
        footer->clear();
        QTest::keyClicks(footer, QStringLiteral("Thank  you for shopping"));
        pressNamed(page, "saveIcon");
    };
    d.offered = [](Scene &, QWidget *page) { return page->findChild<QToolButton *>(QStringLiteral("saveIcon"))->isEnabled(); };
    return d;
}

namespace {
// The checkout of a sale of 20.00, loaded; the host books its order as 812.
PosCheckoutScreen *bulbCheckout(Scene &s)
{
    s.api().reply(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, shopData()));
    s.api().reply(QStringLiteral("/pointofsale/order"), ScriptedReply::json(200, js("{'order_id':812,'receipt_number':'R-812'}")));
    PosCheckoutSale sale;
    sale.items = {pos::CartLine::fromJson(js("{'product_id':1,'product_name':'Bulb','quantity':1,'price':20.0}"))};
    sale.subtotal = Money::fromCents(2000);
    sale.total = Money::fromCents(2000);
    sale.sessionId = 12;
    sale.defaults = {js("{'id':1}"), js("{'id':2}"), js("{'id':4}"), js("{'id':10}")};
    auto *screen = new PosCheckoutScreen(std::move(sale));
    s.harness().push(screen);
    if (!QTest::qWaitFor([screen] { return !screen->isLoading(); }))
        return nullptr;
    return screen;
}

// Paid exactly in cash, "Complete Order".
void payAndComplete(QWidget *screen)
{
    pressNamed(screen, "exactAmount");
    pressNamed(screen, "addPayment");
    pressNamed(screen, "completeOrder");
}

// A sale of 20.00 booked, its completion on show.
QWidget *completedSale(Scene &s)
{
    PosCheckoutScreen *screen = bulbCheckout(s);
    if (!screen)
        return nullptr;
    payAndComplete(screen);
    if (!QTest::qWaitFor([screen] { return screen->isCompleted(); }))
        return nullptr;
    return screen;
}
} // namespace

// A booked sale's receipt sent as a text message: the number typed, "Send". No read shows whether
// a receipt went: the next press asks before it goes again.
WRITE_DRIVER(receiptSend)
{
    Driver d(api::declared::sendReceipt, QStringLiteral("checkout completion: SMS receipt"), QStringLiteral("/pointofsale/printer"),
             QStringLiteral("/pointofsale/printer"), "results");
    d.isRead = [](const Json &) { return false; };
    d.open = completedSale;
    d.press = [](Scene &, QWidget *page) {
        pressNamed(page, "smsReceipt");
        auto *dialog = testkit::openDialog<QDialog>();
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("address")), QStringLiteral("+27 82 555 0101"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("send")), Qt::LeftButton);
    };
    const auto unresolved = [] {
        return api::PendingWrites::instance().isUnresolved(api::declared::sendReceipt,
                                                           api::pos::receiptRecord(api::pos::ReceiptChannel::Sms, 812));
    };
    d.showsUnresolved = [unresolved](Scene &, QWidget *) {
        return unresolved() && MessageBar::lastText().startsWith(QStringLiteral("The server did not answer: the receipt may have been sent"));
    };
    // The next press asks first ("Send Again?"): nothing goes as a fresh write.
    d.offered = [unresolved](Scene &, QWidget *) { return !unresolved(); };
    // The completion is left by "New Order": the sale is gone; the receipt's unknown outcome stays
    // with its order.
    d.skip = {Mode::LeftAndReopened};
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("a receipt is its sale's: the completion's second SMS Receipt asks before "
                                                      "the sale's receipt goes again, and another sale's receipt is another "
                                                      "sale's completion")}};
    return d;
}

namespace {
const QString kTablePath = QStringLiteral("/pointofsale/table");

bool isTableList(const Json &body) { return json::str(body, "type") == QLatin1String("list"); }

// Table 1, four seats, at the floor's top left.
Json tableOne()
{
    return js("{'id':11,'table_name':'Table 1','floor_id':1,'capacity':4,'pos_status':'available','x_position':40,'y_position':40}");
}

// A table as the host lists it after a write that makes or changes one: every leaf sent but the
// envelope ("action", "type", "org_id": the request's verb and the user's organisation) and the
// table's own id, which it lists as "id" (all three left out by the declaration).
Json tableOf(const Json &sent, const Json &id)
{
    Json table = Json::object();
    table["id"] = id;
    for (const char *key : {"table_name", "floor_id", "capacity", "pos_status"})
        table[key] = json::at(sent, key);
    return table;
}

void serveFloors(Scene &s)
{
    s.api().handle(QStringLiteral("/pointofsale/floor"),
                   [](const testkit::RecordedRequest &) { return ScriptedReply::json(200, js("{'floors':[{'id':1,'name':'Main Dining'}]}")); });
}

// A page without a route, opened on top and loaded.
template <typename Page>
QWidget *pushLoaded(Scene &s, Page *page)
{
    s.harness().push(page);
    if (!QTest::qWaitFor([page] { return !page->isLoading(); }))
        return nullptr;
    s.harness().settle();
    return page;
}

// The table editor, for a new table or for Table 1, loaded.
QWidget *tableEditorPage(Scene &s, std::optional<Json> table) { return pushLoaded(s, new PosTableManagement(std::move(table))); }

void retypeField(QWidget *page, const char *field, const QString &text)
{
    auto *edit = page->findChild<QLineEdit *>(QLatin1String(field));
    edit->clear();
    QTest::keyClicks(edit, text);
}

bool offeredButton(QWidget *page, const char *name)
{
    auto *b = page->findChild<QAbstractButton *>(QLatin1String(name));
    return b && b->isVisibleTo(page) && b->isEnabled();
}

// The table editor of a new table, or of `table`, saved: a name and six seats typed, then its
// Save ("Create Table", "Update Table").
Driver tableDriver(const api::WriteDecl &decl, QString name, std::optional<Json> table)
{
    Driver d(decl, std::move(name), kTablePath, kTablePath, "tables");
    d.isRead = isTableList;
    d.setUp = [](Scene &s) {
        serveFloors(s);
        s.book().hold(tableOne());
    };
    d.open = [table](Scene &s) { return tableEditorPage(s, table); };
    d.press = [](Scene &, QWidget *page) {
        retypeField(page, "tableName", QStringLiteral("Patio  table by the window"));
        retypeField(page, "tableCapacity", QStringLiteral("6"));
        pressNamed(page, "saveTable");
    };
    d.offered = [](Scene &, QWidget *page) { return offeredButton(page, "saveTable"); };
    return d;
}
} // namespace

// The floor's layout: design mode, "Add Table", "Save Layout". The host keeps the floor's tables
// as one layout, replaced by each save.
WRITE_DRIVER(saveLayout)
{
    Driver d(api::declared::saveLayout, QStringLiteral("restaurant floor: Save Layout"), kTablePath, kTablePath, "tables");
    d.isRead = isTableList;
    d.recordOf = [](const Json &sent, qint64) { return Json{{"id", "layout"}, {"tables", json::at(sent, "tables")}}; };
    d.listReply = [](const QList<Json> &records, const Json &) {
        return Json{{"tables", records.isEmpty() ? Json::array() : json::at(records.last(), "tables")}};
    };
    d.setUp = [](Scene &s) {
        serveFloors(s);
        s.book().hold(Json{{"id", "layout"}, {"tables", Json::array({tableOne()})}});
    };
    d.open = [](Scene &s) -> QWidget * {
        // Nothing this machine kept of an earlier floor stands in for the host's.
        for (const QString &key : Preferences::instance().keysWithPrefix(QStringLiteral("pos_")))
            Preferences::instance().remove(key);
        auto *floor = new PosRestaurantFloor(12);
        s.harness().push(floor);
        if (!QTest::qWaitFor([floor] { return !floor->isLoading() && !floor->plan().tables().isEmpty(); }))
            return nullptr;
        s.harness().settle();
        return floor;
    };
    d.press = [](Scene &, QWidget *page) {
        if (!offeredButton(page, "addTable"))
            pressNamed(page, "designMode");
        pressNamed(page, "addTable");
        pressNamed(page, "saveLayout");
    };
    d.offered = [](Scene &, QWidget *page) { return offeredButton(page, "saveLayout"); };
    // A layout is compared as a whole, each table in its place, by its check: no single field of it
    // is off by one step, in another form, or left unlisted.
    d.skip = {Mode::FieldOff, Mode::HostForms, Mode::UnlistedChange, Mode::SendAgainDiffers};
    return d;
}

// A table added in the table editor.
WRITE_DRIVER(tableCreate)
{
    Driver d = tableDriver(api::declared::createTable, QStringLiteral("table editor: Create Table"), std::nullopt);
    d.recordOf = [](const Json &sent, qint64 id) { return tableOf(sent, Json(id)); };
    // The host answers a table made by its status alone: the editor reads nothing of the answer
    // (the floor reads its tables again), so a 200 with or without a record is the same answer.
    d.answerUnread = QStringLiteral("the host answers a table made by its status alone");
    // Another new table's editor: another name and seats typed, "Create Table".
    d.pressOther = [](Scene &, QWidget *page) {
        retypeField(page, "tableName", QStringLiteral("Bar 4"));
        retypeField(page, "tableCapacity", QStringLiteral("2"));
        pressNamed(page, "saveTable");
    };
    return d;
}

// Table 1 changed in the table editor.
WRITE_DRIVER(tableUpdate)
{
    Driver d = tableDriver(api::declared::updateTable, QStringLiteral("table editor: Update Table"), tableOne());
    d.recordOf = [](const Json &sent, qint64) { return tableOf(sent, json::at(sent, "table_id")); };
    return d;
}

// Table 1 deleted from the table editor, asked first.
WRITE_DRIVER(tableDelete)
{
    Driver d = tableDriver(api::declared::deleteTable, QStringLiteral("table editor: Delete Table"), tableOne());
    d.removes = [](const Json &sent) { return json::text(json::at(sent, "table_id")); };
    d.press = [](Scene &, QWidget *page) {
        pressNamed(page, "deleteTable");
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Delete")));
    };
    d.offered = [](Scene &, QWidget *page) { return offeredButton(page, "deleteTable"); };
    return d;
}

namespace {
// The loyalty members and the vouchers are read and written on the one point-of-sale path.
const QString kRewards = QStringLiteral("/pointofsale");

Json lerato(qint64 points)
{
    Json member = js("{'id':41,'name':'Lerato Mokoena','email':'lerato@example.com','phone':'+27 82 555 0141'}");
    member["points"] = points;
    return member;
}

QWidget *loyaltyPage(Scene &s) { return pushLoaded(s, new LoyaltyManagerScreen); }

QWidget *voucherPage(Scene &s) { return pushLoaded(s, new VoucherManagerScreen); }

Driver rewardsDriver(const api::WriteDecl &decl, QString name, std::string listKey)
{
    Driver d(decl, std::move(name), kRewards, kRewards, std::move(listKey));
    d.isRead = api::pos::isRewardsRead;
    return d;
}

// Points added or redeemed from Lerato's card: its "+" or "−", five points typed, confirmed. The
// host keeps her balance, moved by every write that arrives.
Driver pointsDriver(const api::WriteDecl &decl, QString name, bool add)
{
    Driver d = rewardsDriver(decl, std::move(name), "members");
    auto balance = std::make_shared<qint64>(20);
    d.recordOf = [balance, add](const Json &sent, qint64) {
        const qint64 points = json::toInt(json::at(sent, "points"));
        *balance += add ? points : -points;
        return lerato(*balance);
    };
    // Her balance is 20 when each row begins.
    d.setUp = [balance](Scene &s) {
        *balance = 20;
        s.book().hold(lerato(20));
    };
    // The host answers points by their status alone: the page reads nothing of the answer (the
    // balance it shows is moved by the points sent), so a 200 with or without a record is the same answer.
    d.answerUnread = QStringLiteral("the host answers points by their status alone");
    d.open = loyaltyPage;
    d.press = [add](Scene &, QWidget *page) {
        QListView *list = qobject_cast<LoyaltyManagerScreen *>(page)->memberList();
        const QRect item = list->visualRect(list->model()->index(0, 0));
        const auto part = add ? rewards::MemberPart::AddPoints : rewards::MemberPart::RemovePoints;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rewards::memberPartRect(item, part).center());
        auto *dialog = testkit::openDialog<AdjustPointsDialog>();
        QTest::keyClicks(dialog->pointsField(), QStringLiteral("5"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    };
    // The card's buttons stay: while her points are out or unresolved they look, and send nothing.
    d.offered = [points = &decl](Scene &, QWidget *) {
        return !api::PendingWrites::instance().isUnresolved(*points, QStringLiteral("member:41"));
    };
    // Points are no record of their own but a move of her balance: a colleague's points moving it
    // meanwhile (before, or after a look found nothing yet), or a host that lists members without
    // ids, leave nothing the look can tell apart (a balance moved by more than the points sent is
    // the cashier's to judge); the fields of a record one step off are the balance itself, whose
    // moves the look reads.
    d.skip = {Mode::FieldOff, Mode::HostForms, Mode::StaleBaseline, Mode::ColleagueSameContent, Mode::LateLookAlike, Mode::RowsWithoutIds};
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("points are kept under their member, not a form's draft: a second Add Points "
                                                      "or Remove Points on her card looks for the first and sends nothing, and "
                                                      "another member's points are a write of that member's")}};
    return d;
}
} // namespace

// A loyalty member added: "Add Member", the name, e-mail and phone typed, "Add Member".
WRITE_DRIVER(memberCreate)
{
    Driver d = rewardsDriver(api::declared::createMember, QStringLiteral("loyalty: Add Member"), "members");
    // The host lists a member with every leaf sent but the envelope ("action", "type", "org_id":
    // the request's verb and the user's organisation, left out by the declaration), and its points.
    d.recordOf = [](const Json &sent, qint64 id) {
        Json member = Json::object();
        member["id"] = id;
        for (const char *key : {"name", "email", "phone"})
            member[key] = json::at(sent, key);
        member["points"] = 0;
        return member;
    };
    // The host answers a member made with the member under "member".
    d.setUp = [](Scene &s) {
        s.book().hold(lerato(20));
        s.book().setAnswerOf([](const Json &member) { return Json{{"member", member}}; });
    };
    d.open = loyaltyPage;
    // Refused, the dialog stays open with what was typed: its "Add Member" is pressed again.
    d.press = [](Scene &, QWidget *page) {
        for (auto *open : page->findChildren<AddMemberDialog *>())
            if (open->isVisible()) {
                QTest::mouseClick(open->addButton(), Qt::LeftButton);
                return;
            }
        QTest::mouseClick(qobject_cast<LoyaltyManagerScreen *>(page)->addMemberButton(), Qt::LeftButton);
        auto *dialog = testkit::openDialog<AddMemberDialog>();
        QTest::keyClicks(dialog->nameField(), QStringLiteral("Thandi  Nkosi Mahlangu"));
        QTest::keyClicks(dialog->emailField(), QStringLiteral("Thandi@Example.com"));
        QTest::keyClicks(dialog->phoneField(), QStringLiteral("082 555 0199"));
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    };
    // The dialog waits while the member is out; "Add Member" looks for an unresolved one and sends nothing.
    d.offered = [](Scene &, QWidget *page) {
        for (auto *dialog : page->findChildren<AddMemberDialog *>())
            if (dialog->isVisible())
                return dialog->addButton()->isEnabled();
        auto *screen = qobject_cast<LoyaltyManagerScreen *>(page);
        return screen->addMemberButton()->isVisible() && screen->addMemberButton()->isEnabled() && !screen->additionUnresolved();
    };
    // Another loyalty page's "Add Member", another member typed.
    d.pressOther = [](Scene &, QWidget *page) {
        QTest::mouseClick(qobject_cast<LoyaltyManagerScreen *>(page)->addMemberButton(), Qt::LeftButton);
        auto *dialog = testkit::openDialog<AddMemberDialog>();
        QTest::keyClicks(dialog->nameField(), QStringLiteral("Sipho Dlamini"));
        QTest::keyClicks(dialog->emailField(), QStringLiteral("sipho@example.com"));
        QTest::keyClicks(dialog->phoneField(), QStringLiteral("082 555 0177"));
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    };
    return d;
}

WRITE_DRIVER(pointsAdd) { return pointsDriver(api::declared::addPoints, QStringLiteral("loyalty: Add Points"), true); }

WRITE_DRIVER(pointsRedeem) { return pointsDriver(api::declared::redeemPoints, QStringLiteral("loyalty: Remove Points"), false); }

namespace {
Json save10() { return js("{'id':7,'code':'SAVE10','description':'Ten off','type':'percentage','value':10,'pos_status':'active'}"); }
} // namespace

// A voucher made on the "Create Voucher" tab: its code, description and value typed, "Create Voucher".
WRITE_DRIVER(voucherCreate)
{
    Driver d = rewardsDriver(api::declared::createVoucher, QStringLiteral("vouchers: Create Voucher"), "vouchers");
    // The host lists a voucher in its own keys ("type", "value", "minimum_amount" for what was sent
    // as "discount_type", "discount_value", "min_amount"), every leaf sent but the envelope
    // ("action", "type", "org_id": the request's verb and the user's organisation, left out by
    // the declaration).
    d.recordOf = [](const Json &sent, qint64 id) {
        Json voucher = Json::object();
        voucher["id"] = id;
        voucher["code"] = json::at(sent, "code");
        voucher["description"] = json::at(sent, "description");
        voucher["type"] = json::at(sent, "discount_type");
        voucher["value"] = json::at(sent, "discount_value");
        voucher["expiry_date"] = json::at(sent, "expiry_date");
        voucher["usage_limit"] = json::at(sent, "usage_limit");
        voucher["minimum_amount"] = json::at(sent, "min_amount");
        voucher["pos_status"] = "active";
        return voucher;
    };
    // The host answers a voucher made with the voucher under "voucher".
    d.setUp = [](Scene &s) {
        s.book().hold(save10());
        s.book().setAnswerOf([](const Json &voucher) { return Json{{"voucher", voucher}}; });
    };
    d.open = voucherPage;
    d.press = [](Scene &, QWidget *page) {
        auto *screen = qobject_cast<VoucherManagerScreen *>(page);
        QTabBar *tabs = screen->tabs()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        VoucherCreateForm *form = screen->createForm();
        if (form->codeField()->text().isEmpty()) {
            QTest::keyClicks(form->codeField(), QStringLiteral("spring20"));
            QTest::keyClicks(form->descriptionField(), QStringLiteral("Spring  special for all"));
            QTest::keyClicks(form->valueField(), QStringLiteral("20"));
        }
        QTest::mouseClick(form->createButton(), Qt::LeftButton);
    };
    // "Create Voucher" looks for an unresolved voucher and sends nothing.
    d.offered = [](Scene &, QWidget *page) {
        auto *screen = qobject_cast<VoucherManagerScreen *>(page);
        return screen->createForm()->createButton()->isEnabled() && !screen->creationUnresolved();
    };
    // Another voucher page's "Create Voucher" tab, another voucher typed.
    d.pressOther = [](Scene &, QWidget *page) {
        auto *screen = qobject_cast<VoucherManagerScreen *>(page);
        QTabBar *tabs = screen->tabs()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        VoucherCreateForm *form = screen->createForm();
        QTest::keyClicks(form->codeField(), QStringLiteral("winter15"));
        QTest::keyClicks(form->descriptionField(), QStringLiteral("Winter warmer"));
        QTest::keyClicks(form->valueField(), QStringLiteral("15"));
        QTest::mouseClick(form->createButton(), Qt::LeftButton);
    };
    return d;
}

// SAVE10 deactivated from its card's menu, asked first.
WRITE_DRIVER(voucherDeactivate)
{
    Driver d = rewardsDriver(api::declared::deactivateVoucher, QStringLiteral("vouchers: Deactivate"), "vouchers");
    d.recordOf = [](const Json &, qint64) {
        Json voucher = save10();
        voucher["pos_status"] = "inactive";
        return voucher;
    };
    d.setUp = [](Scene &s) { s.book().hold(save10()); };
    d.open = voucherPage;
    d.press = [](Scene &, QWidget *page) {
        QListView *list = qobject_cast<VoucherManagerScreen *>(page)->voucherList();
        const QRect item = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rewards::voucherPartRect(item, rewards::VoucherPart::Menu).center());
        auto *menu = testkit::openDialog<QMenu>();
        for (QAction *action : menu->actions())
            if (action->text() == QLatin1String("Deactivate"))
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        auto *dialog = testkit::openDialog<DeactivateVoucherDialog>();
        QTest::mouseClick(dialog->deactivateButton(), Qt::LeftButton);
    };
    // Offered on a voucher shown active; its menu's "Deactivate" looks for an unresolved one and sends nothing.
    d.offered = [](Scene &, QWidget *page) {
        const Json voucher = qobject_cast<VoucherManagerScreen *>(page)->vouchers().value(0);
        return json::str(voucher, "pos_status") == QLatin1String("active")
            && !api::PendingWrites::instance().isUnresolved(api::declared::deactivateVoucher, QStringLiteral("voucher:7"));
    };
    return d;
}

namespace {
// The checkout of a sale with one of its rewards taken up through its dialog: the reward's button,
// the text typed, the dialog's confirmation; the host's read answers `found`.
QWidget *checkoutWithReward(Scene &s, const char *button, const QString &typed)
{
    PosCheckoutScreen *screen = bulbCheckout(s);
    if (!screen)
        return nullptr;
    pressNamed(screen, button);
    auto *dialog = testkit::openDialog<CheckoutFieldDialog>();
    QTest::keyClicks(dialog->field(), typed);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    if (!QTest::qWaitFor([screen] { return screen->payments().voucher() || screen->payments().member(); }))
        return nullptr;
    s.harness().settle();
    return screen;
}

// A booked sale's reward: taken up at the checkout, the sale paid and completed; the reward goes
// out (as the host's `type`) once the order is booked. No read shows it: it is never sent again,
// and an unknown one is told so in `told`.
Driver saleRewardDriver(const api::WriteDecl &decl, QString name, const char *type, const char *step, Json found,
                        std::function<QWidget *(Scene &)> open, QString told)
{
    Driver d = rewardsDriver(decl, std::move(name), "members");
    const std::string sent = type;
    const auto isReward = [sent](const Json &body) { return json::str(body, "type").toStdString() == sent; };
    d.isWrite = isReward;
    d.isRead = [isReward](const Json &body) { return !isReward(body); };
    d.listReply = [found](const QList<Json> &, const Json &) { return found; };
    const QString record = QStringLiteral("order:812/") + QLatin1String(step);
    const auto unresolved = [&decl, record] { return api::PendingWrites::instance().isUnresolved(decl, record); };
    // A booked sale is found again on the orders list, not by selling it again: once its reward is
    // unresolved (left, or the program started again), the list's order 812 shows it.
    d.open = [open = std::move(open), unresolved](Scene &s) -> QWidget * {
        if (!unresolved())
            return open(s);
        s.api().handle(QStringLiteral("/pointofsale/order"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js("{'orders':[{'id':812,'receipt_number':'R-812','pos_status':'paid','total':20.0,"
                                               "'line_items':[]}]}"));
        });
        auto *orders = qobject_cast<PosOrdersScreen *>(s.open(QStringLiteral("/pos/orders")));
        if (orders)
            orders->setExpanded(true);
        return orders;
    };
    d.press = [](Scene &, QWidget *page) { payAndComplete(page); };
    d.showsUnresolved = [unresolved, told](Scene &, QWidget *) { return unresolved() && MessageBar::history().contains(told); };
    // Nothing offers a sale's reward again.
    d.offered = [unresolved](Scene &, QWidget *) { return !unresolved(); };
    // The completion is left by "New Order": the sale is gone; the reward's unknown outcome stays with its order.
    d.skip = {Mode::LeftAndReopened};
    d.cannotMeet = {{Mode::SecondForm, QStringLiteral("no form makes a sale's reward: it goes by itself once the sale's order is "
                                                      "booked, one per sale, so there is no second form of it")}};
    return d;
}
} // namespace

// A booked sale's voucher redeemed: SAVE10 applied ("Apply Voucher", the code typed, "Apply").
WRITE_DRIVER(saleVoucher)
{
    return saleRewardDriver(api::declared::useVoucher, QStringLiteral("checkout: a sale's voucher"), "redeem", "voucher",
                            js("{'valid':true,'voucher':{'id':7,'code':'SAVE10','type':'percentage','value':10}}"),
                            [](Scene &s) { return checkoutWithReward(s, "applyVoucher", QStringLiteral("save10")); },
                            QStringLiteral("Voucher SAVE10 may have been redeemed: the connection dropped before the server answered"));
}

// A booked sale's points earned: Lerato found ("Add Loyalty Member", her e-mail typed, "Find
// Member"); the sale of 20.00 earns her 20 points.
WRITE_DRIVER(salePoints)
{
    Json found = Json::object();
    found["member"] = lerato(20);
    return saleRewardDriver(api::declared::orderRewards, QStringLiteral("checkout: a sale's points"), "add_points", "add", found,
                            [](Scene &s) { return checkoutWithReward(s, "findMember", QStringLiteral("lerato@example.com")); },
                            QStringLiteral("20 points may have been added: the connection dropped before the server answered"));
}
