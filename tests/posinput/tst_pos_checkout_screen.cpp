// The checkout as a cashier uses it: handed the cart by the sales screen, paid split over card
// and cash with the change shown, a voucher applied, the order booked once (also when the
// connection drops), a refusal that keeps everything, and a second press that sends nothing.
#include "testkit/PosLoad.h"
#include "testkit/FakeOrderBook.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "CheckoutSteps.h"
#include "TillHarness.h"
#include "testkit/TestRegistry.h"

#include "app/Navigator.h"
#include "app/RouteRegistration.h"
#include "core/Preferences.h"
#include "core/list/RecordTableModel.h"  // Json as a test data type
#include "core/pos/OrderAttempt.h"
#include "core/pos/Payments.h"
#include "core/pos/PosPreferences.h"
#include "core/pos/SaleTabs.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/checkout/CheckoutPaymentPanel.h"
#include "screens/pos/checkout/CheckoutPaymentsList.h"
#include "screens/pos/checkout/CheckoutRewards.h"
#include "screens/pos/checkout/PosCheckoutScreen.h"
#include "screens/pos/till/PosSalesScreen.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;
using postest::press;
using postest::shown;

namespace {
Json tillData()
{
    return testkit::posLoad(js("{'products':[{'id':1,'productname':'Lamp','sellingPrice':'100','stockQuantity':5}],"
              "'categories':[],'users':[],'taxes':[],"
              "'payment_methods':[{'id':1,'code':'cash','name':'Cash','type':'cash'},"
              "{'id':2,'code':'card','name':'Card','type':'bank'},{'id':3,'code':'eft','name':'Bank transfer','type':'bank'}],"
              "'config':{'payment_methods':[1,2],'default_warehouse':1,'default_location':2,'default_sales_journal':4,"
              "'default_coa_account':10},"
              "'warehouses':[{'id':1}],'locations':[{'id':2}],'sales_journals':[{'id':4}],'coa_fields':[{'id':10}]}"));
}

Json createsOf(const QList<testkit::RecordedRequest> &requests, int *count)
{
    Json last;
    *count = 0;
    for (const testkit::RecordedRequest &r : requests)
        if (r.json && json::str(*r.json, "type") == QLatin1String("create")) {
            ++*count;
            last = *r.json;
        }
    return last;
}

} // namespace

class PosCheckoutScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;
    bool m_booked = false;

    // The order list shows the posted order once the host has booked it.
    void serveOrders(const ScriptedReply &createReply)
    {
        m_harness->api().handle(QStringLiteral("/pointofsale/order"), [this, createReply](const testkit::RecordedRequest &r) {
            if (json::str(*r.json, "type") == QLatin1String("create")) {
                m_booked = createReply.status == 200;
                return createReply;
            }
            return ScriptedReply::json(200, m_booked ? js("{'orders':[{'id':812,'total':90.0}]}")
                                                     : js("{'orders':[]}"));
        });
    }

    PosCheckoutScreen *openCheckout(qint64 totalCents = 10000, std::optional<Json> resume = std::nullopt)
    {
        PosCheckoutSale sale;
        Json line = js("{'product_id':1,'product_name':'Lamp','quantity':1}");
        line["price"] = double(totalCents) / 100;
        sale.items = {pos::CartLine::fromJson(line)};
        sale.subtotal = Money::fromCents(totalCents);
        sale.total = Money::fromCents(totalCents);
        sale.resumeState = std::move(resume);
        sale.sessionId = 12;
        sale.defaults = {js("{'id':1}"), js("{'id':2}"), js("{'id':4}"),
                         js("{'id':10}")};
        auto *screen = new PosCheckoutScreen(std::move(sale));
        m_harness->push(screen);
        [&] { QTRY_VERIFY(!screen->isLoading()); }();
        return screen;
    }

    // Card 50.00 of 90.00, then +50 in cash: R 10.00 change.
    static void paySplit(PosCheckoutScreen *screen)
    {
        press(screen, "method_card");
        QCOMPARE(shown(screen, "typedAmount"), QStringLiteral("R 90.00"));
        press(screen, "clearAmount");
        for (const char *key : {"pay5", "pay0", "pay00"})
            press(screen, key);
        press(screen, "addPayment");
        press(screen, "method_cash");
        press(screen, "quick50");
        QCOMPARE(shown(screen, "changeBox"), QStringLiteral("CHANGE: R 10.00"));
        press(screen, "addPayment");
        QCOMPARE(shown(screen, "remaining"), QStringLiteral("R 0.00"));
    }

    QString lastRewardType() const
    {
        const QList<testkit::RecordedRequest> sent = m_harness->api().requests(QStringLiteral("/pointofsale"));
        return sent.isEmpty() ? QString() : json::str(*sent.last().json, "type");
    }

    static void applyVoucher(PosCheckoutScreen *screen)
    {
        press(screen, "applyVoucher");
        auto *dialog = testkit::openDialog<CheckoutFieldDialog>();
        QTest::keyClicks(dialog->field(), QStringLiteral("save10"));
        QCOMPARE(dialog->field()->text(), QStringLiteral("SAVE10"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(shown(screen, "voucherDiscount"), QStringLiteral("R -10.00"));
    }

private slots:
    void init()
    {
        m_harness = postest::tillHarness();
        QVERIFY(m_harness->started());
        Preferences::instance().remove(QStringLiteral("pos_multi_tabs_cache"));
        m_harness->api().reply(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, tillData()));
        m_harness->api().handle(QStringLiteral("/pointofsale"), [](const testkit::RecordedRequest &r) {
            if (json::str(*r.json, "type") == QLatin1String("get_member"))
                return ScriptedReply::json(200, js("{'member':{'id':41,'name':'Lerato','points':300}}"));
            if (json::str(*r.json, "type") == QLatin1String("validate"))
                return ScriptedReply::json(200, js("{'valid':true,'voucher':{'code':'SAVE10','type':'percentage','value':10}}"));
            return ScriptedReply::json(200, js("{}"));
        });
        m_booked = false;
        MessageBar::clearHistory();
    }

    // From the sales screen and back: a cancelled checkout keeps its payments with the tab and
    // resumes them; a completed one books the order once, redeems the voucher after it, and
    // empties the tab.
    void cashierPaysSplitWithVoucher()
    {
        serveOrders(ScriptedReply::json(200, js("{'order_id':812}")));
        auto *sales = qobject_cast<PosSalesScreen *>(m_harness->open(QStringLiteral("/pos/session"), QVariant::fromValue(qint64(12))));
        QVERIFY(sales);
        QTRY_VERIFY(!sales->isLoading());
        sales->addTile(0);
        sales->checkout();
        auto *screen = qobject_cast<PosCheckoutScreen *>(m_harness->currentPage());
        QVERIFY(screen);
        QTRY_VERIFY(!screen->isLoading());
        // Only the methods the configuration enables.
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("method_card")));
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("method_eft")));

        press(screen, "method_card");
        press(screen, "addPayment");
        press(screen, "cancelCheckout");
        QTRY_COMPARE(m_harness->currentPage(), sales);
        QVERIFY(sales->tabs().checkoutState().has_value());
        QCOMPARE(sales->tabs().cart().count(), 1);

        sales->checkout();
        screen = qobject_cast<PosCheckoutScreen *>(m_harness->currentPage());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(shown(screen, "paid"), QStringLiteral("R 100.00"));
        // The bin on the payment's card takes it back.
        CheckoutPaymentsList *list = screen->paymentsList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->removeRect(0).center());
        QVERIFY(screen->payments().lines().empty());
        applyVoucher(screen);
        paySplit(screen);
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "completedChange"), QStringLiteral("Change: R 10.00"));
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: POS-812"));
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("printReceipt"))->isEnabled());
        // "Order Complete", with no way back but "New Order".
        QCOMPARE(shown(screen, "pageTitle"), QStringLiteral("Order Complete"));
        QVERIFY(!screen->findChild<QToolButton *>(QStringLiteral("backButton"))->isVisible());

        int creates = 0;
        const Json order = createsOf(m_harness->api().requests(QStringLiteral("/pointofsale/order")), &creates);
        QCOMPARE(creates, 1);
        QCOMPARE(json::dump(order["total"]), QByteArray("90.0"));
        QCOMPARE(json::dump(order["voucher_discount"]), QByteArray("10.0"));
        QCOMPARE(json::dump(order["total_paid"]), QByteArray("90.0"));
        QCOMPARE(json::dump(order["change"]), QByteArray("10.0"));
        QCOMPARE(json::dump(order["payments"]),
                 qb("[{'method':'card','method_name':'Card','amount':50.0,'tendered':50.0,'journal_field_id':2},"
                    "{'method':'cash','method_name':'Cash','amount':40.0,'tendered':50.0,'journal_field_id':1}]"));
        QCOMPARE(json::dump(order["applied_voucher"]["code"]), QByteArray("\"SAVE10\""));
        QCOMPARE(json::dump(order["session_id"]), QByteArray("12"));
        QCOMPARE(json::dump(order["coa_account_id"]), QByteArray("10"));
        // The voucher is redeemed against the booked order, after it.
        QTRY_COMPARE(lastRewardType(), QStringLiteral("redeem"));
        QCOMPARE(*m_harness->api().requests(QStringLiteral("/pointofsale")).last().json,
                 js("{'action':'voucher','type':'redeem','org_id':17,'voucher_code':'SAVE10','order_id':812}"));

        press(screen, "newOrder");
        QTRY_COMPARE(m_harness->currentPage(), sales);
        QVERIFY(sales->tabs().cart().isEmpty());
        QVERIFY(!sales->tabs().checkoutState());
    }

    // A shop without warehouses, locations, journals or accounts listed, or an organisation
    // record, sells all the same: the till shows its products and the checkout books the sale
    // (the configuration's defaults stand for themselves).
    void aLoadWithoutTheListsItMayLackStillSells()
    {
        Json load = tillData();
        for (const char *key : {"warehouses", "locations", "sales_journals", "coa_fields", "organisation"})
            load.erase(key);
        m_harness->api().reply(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, load));
        serveOrders(ScriptedReply::json(200, js("{'order_id':812}")));
        auto *sales = qobject_cast<PosSalesScreen *>(m_harness->open(QStringLiteral("/pos/session"), QVariant::fromValue(qint64(12))));
        QVERIFY(sales);
        QTRY_VERIFY(!sales->isLoading());
        QVERIFY2(!MessageBar::kindHistory().contains(MessageBar::Kind::Error), qPrintable(MessageBar::history().join(u'\n')));
        sales->addTile(0);
        QCOMPARE(sales->tabs().cart().count(), 1);
        sales->checkout();
        auto *screen = qobject_cast<PosCheckoutScreen *>(m_harness->currentPage());
        QVERIFY(screen);
        QTRY_VERIFY(!screen->isLoading());
        press(screen, "method_card");
        press(screen, "addPayment");
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        int creates = 0;
        const Json order = createsOf(m_harness->api().requests(QStringLiteral("/pointofsale/order")), &creates);
        QCOMPARE(creates, 1);
        QCOMPARE(json::dump(order["coa_account_id"]), QByteArray("10"));
    }

    // A sale whose default location is not configured takes no payment: the page says what is
    // missing and "Back to Sales" returns to the till with the sale as it was.
    void aMissingDefaultAsksForConfiguration()
    {
        PosCheckoutSale sale;
        sale.items = {pos::CartLine::fromJson(js("{'product_id':1,'product_name':'Lamp','quantity':1,'price':100.0}"))};
        sale.subtotal = sale.total = Money::fromCents(10000);
        sale.sessionId = 12;
        sale.defaults = {js("{'id':1}"), std::nullopt, js("{'id':4}"), js("{'id':10}")};
        QWidget *till = m_harness->push(new QWidget);
        auto *screen = new PosCheckoutScreen(std::move(sale));
        m_harness->push(screen);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(shown(screen, "pageTitle"), QStringLiteral("Configuration Required"));
        QCOMPARE(shown(screen, "missingConfigurations"), QStringLiteral("Missing Configurations:\n• Default Location"));
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("addPayment"))->isVisible());
        press(screen, "backToSales");
        QTRY_COMPARE(m_harness->currentPage(), till);
        QVERIFY(m_harness->api().requests(QStringLiteral("/pointofsale/order")).isEmpty());
    }

    // The connection drops while the order is out: the host booked it, so the checkout completes
    // from the session's orders without sending it again.
    void droppedOrderIsBookedOnce()
    {
        m_harness->api().setKeepAlive(true);
        testkit::FakeOrderBook book(m_harness->api());
        book.setCreate(testkit::FakeOrderBook::Create::LoseAnswer);
        PosCheckoutScreen *screen = openCheckout();
        applyVoucher(screen);
        paySplit(screen);
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        QTRY_COMPARE(lastRewardType(), QStringLiteral("redeem"));
        m_harness->api().setKeepAlive(false);
        QCOMPARE(book.creates(), 1);
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        QCOMPARE(*m_harness->api().requests(QStringLiteral("/pointofsale")).last().json,
                 js("{'action':'voucher','type':'redeem','org_id':17,'voucher_code':'SAVE10','order_id':812}"));
    }

    // A refused order keeps the checkout as it was and says why; a second press while the order
    // is out sends nothing.
    void refusalKeepsEverythingAndSecondPressSendsNothing()
    {
        serveOrders(ScriptedReply::json(400, js("{'message':'Session is closed'}")).after(300));
        PosCheckoutScreen *screen = openCheckout();
        applyVoucher(screen);
        paySplit(screen);
        press(screen, "completeOrder");
        QTest::keyClick(screen, Qt::Key_Return);
        QVERIFY(!screen->panel()->completeButton()->isEnabled());
        QTRY_VERIFY(screen->panel()->completeButton()->isEnabled());
        int creates = 0;
        createsOf(m_harness->api().requests(QStringLiteral("/pointofsale/order")), &creates);
        QCOMPARE(creates, 1);
        QVERIFY(!screen->isCompleted());
        QCOMPARE(shown(screen, "orderError"), QStringLiteral("Session is closed"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QCOMPARE(screen->payments().lines().size(), size_t(2));
        QVERIFY(screen->payments().voucher().has_value());
        QCOMPARE(shown(screen, "total"), QStringLiteral("R 90.00"));
        // No voucher or points are redeemed for an order the host did not book.
        for (const testkit::RecordedRequest &r : m_harness->api().requests(QStringLiteral("/pointofsale")))
            QCOMPARE(json::str(*r.json, "type"), QStringLiteral("validate"));
    }

    // A member found by e-mail redeems points (the dialog opens by itself) and earns on what is
    // left; the points move on the host only after the order, redeemed before earned.
    void loyaltyMemberRedeemsAndEarns()
    {
        serveOrders(ScriptedReply::json(200, js("{'order_id':812}")));
        PosCheckoutScreen *screen = openCheckout();
        press(screen, "findMember");
        auto *lookup = testkit::openDialog<CheckoutFieldDialog>();
        QTest::keyClicks(lookup->field(), QStringLiteral(" lerato@example.com "));
        QTest::mouseClick(lookup->confirmButton(), Qt::LeftButton);
        auto *redeem = testkit::openDialog<RedeemPointsDialog>();
        QTest::keyClicks(redeem->field(), QStringLiteral("5"));
        QTest::mouseClick(redeem->redeemButton(), Qt::LeftButton);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Invalid points amount"));
        QVERIFY(redeem->isVisible());
        redeem->field()->setText(QStringLiteral("100"));
        QTest::mouseClick(redeem->redeemButton(), Qt::LeftButton);
        QTRY_VERIFY(!redeem->isVisible());
        QCOMPARE(shown(screen, "loyaltyDiscount"), QStringLiteral("R -10.00"));
        QCOMPARE(shown(screen, "pointsToEarn"), QStringLiteral("90 pts"));
        QCOMPARE(m_harness->api().requests(QStringLiteral("/pointofsale")).size(), 1);  // the look-up alone
        QCOMPARE(json::str(*m_harness->api().requests(QStringLiteral("/pointofsale")).first().json, "identifier"),
                 QStringLiteral("lerato@example.com"));

        press(screen, "exactAmount");
        press(screen, "addPayment");
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        QTRY_COMPARE(lastRewardType(), QStringLiteral("add_points"));
        const QList<testkit::RecordedRequest> sent = m_harness->api().requests(QStringLiteral("/pointofsale"));
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[1].body, qb("{'action':'loyalty','type':'redeem_points','org_id':17,'partner_id':41,'points':100,'order_id':812}"));
        QCOMPARE(sent[2].body, qb("{'action':'loyalty','type':'add_points','org_id':17,'partner_id':41,'points':90,'order_id':812}"));
        m_harness->api().setKeepAlive(false);
    }

    // The host books the order but answers without its "order_id": the till learns the order's id
    // from the session's orders, and the points move against that order (never against none, and
    // never left unsaid).
    void followUpsGoWithTheOrderLearnedFromTheSession()
    {
        // The follow-ups go one after another on kept connections, as a real host keeps them: a
        // connection the host closes after each answer may be taken up for the next write just as
        // it goes, and a write is never sent twice.
        m_harness->api().setKeepAlive(true);
        auto booked = std::make_shared<Json>();
        m_harness->api().handle(QStringLiteral("/pointofsale/order"), [booked](const testkit::RecordedRequest &r) {
            if (json::str(*r.json, "type") == QLatin1String("create")) {
                *booked = *r.json;
                (*booked)["id"] = 812;
                return ScriptedReply::json(200, js("{'message':'Order created'}"));
            }
            return ScriptedReply::json(200, Json{{"orders", booked->is_null() ? Json::array() : Json::array({*booked})}});
        });
        PosCheckoutScreen *screen = openCheckout();
        press(screen, "findMember");
        auto *lookup = testkit::openDialog<CheckoutFieldDialog>();
        QTest::keyClicks(lookup->field(), QStringLiteral("lerato@example.com"));
        QTest::mouseClick(lookup->confirmButton(), Qt::LeftButton);
        auto *redeem = testkit::openDialog<RedeemPointsDialog>();
        redeem->field()->setText(QStringLiteral("100"));
        QTest::mouseClick(redeem->redeemButton(), Qt::LeftButton);
        QTRY_VERIFY(!redeem->isVisible());
        press(screen, "exactAmount");
        press(screen, "addPayment");
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        QTRY_COMPARE(lastRewardType(), QStringLiteral("add_points"));
        const QList<testkit::RecordedRequest> sent = m_harness->api().requests(QStringLiteral("/pointofsale"));
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[1].body, qb("{'action':'loyalty','type':'redeem_points','org_id':17,'partner_id':41,'points':100,'order_id':812}"));
        QCOMPARE(sent[2].body, qb("{'action':'loyalty','type':'add_points','org_id':17,'partner_id':41,'points':90,'order_id':812}"));
    }

    // The keyboard of the till: digits, F-keys for quick amounts, Enter adds and then completes.
    void keysTakePayment()
    {
        serveOrders(ScriptedReply::json(200, js("{'order_id':812,'receipt_number':'R-1'}")));
        PosCheckoutScreen *screen = openCheckout();
        screen->setFocus();
        QTest::keyClicks(screen, QStringLiteral("95"));
        QCOMPARE(shown(screen, "typedAmount"), QStringLiteral("R 0.95"));
        QTest::keyClick(screen, Qt::Key_Escape);
        QTest::keyClick(screen, Qt::Key_F4);
        QTest::keyClick(screen, Qt::Key_F5);
        QCOMPARE(shown(screen, "change"), QStringLiteral("R 200.00"));
        QTest::keyClick(screen, Qt::Key_Return);
        QCOMPARE(shown(screen, "remaining"), QStringLiteral("R 0.00"));
        QTest::keyClick(screen, Qt::Key_Return);
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "completedChange"), QStringLiteral("Change: R 200.00"));
    }

    // The host books the order, but its answer is lost and the session's orders cannot be read
    // at first. The attempt stays with the sale's tab, in the tab cache too: Cancel and a new
    // checkout look for the order before anything is sent, and say so; once the orders answer,
    // the booked order is taken and nothing is sent twice. The booked sale leaves its tab at once,
    // before "New Order".
    void anUnansweredOrderStaysWithTheSale()
    {
        m_harness->api().setKeepAlive(true);
        testkit::FakeOrderBook book(m_harness->api());
        book.setCreate(testkit::FakeOrderBook::Create::LoseAnswer);
        auto *sales = qobject_cast<PosSalesScreen *>(m_harness->open(QStringLiteral("/pos/session"), QVariant::fromValue(qint64(12))));
        QTRY_VERIFY(!sales->isLoading());
        QTRY_VERIFY(sales->tabs().seenOrders(12));
        // The session's orders are read just before the order goes out; then they stop answering.
        book.setOnCreate([&book] { book.setListFails(true); });
        auto *grid = sales->findChild<QListView *>(QStringLiteral("productGrid"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        press(sales, "checkout");
        auto *screen = qobject_cast<PosCheckoutScreen *>(m_harness->currentPage());
        QVERIFY(screen);
        QTRY_VERIFY(!screen->isLoading());
        press(screen, "quick100");
        press(screen, "addPayment");
        press(screen, "completeOrder");
        QTRY_COMPARE(shown(screen, "writeCheckText"), pos::orderMayBeBookedText());
        QVERIFY(!screen->isCompleted());

        press(screen, "cancelCheckout");
        QTRY_COMPARE(m_harness->currentPage(), sales);
        const qint64 tab = sales->tabs().currentId();
        QVERIFY(sales->tabs().orderAttempt(tab));
        // Kept in the tab cache, so a restart keeps it too.
        const Json cached = *json::parse(prefs::posTabsCache.get().toUtf8());
        QVERIFY(cached[0]["orderAttempt"].is_object());
        QCOMPARE(json::dump(cached[0]["orderAttempt"]["order"]["total"]), QByteArray("100.0"));

        press(sales, "checkout");
        screen = qobject_cast<PosCheckoutScreen *>(m_harness->currentPage());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(shown(screen, "writeCheckText"), pos::orderMayBeBookedText());
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->panel()->completeButton()->isEnabled());
        QCOMPARE(shown(screen, "writeCheckText"), pos::orderMayBeBookedText());
        book.setListFails(false);
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        m_harness->api().setKeepAlive(false);
        QCOMPARE(book.creates(), 1);
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        // Booked: the tab is empty and written before "New Order" is pressed.
        QVERIFY(sales->tabs().cart().isEmpty());
        QVERIFY(!sales->tabs().orderAttempt(tab));
        const Json after = *json::parse(prefs::posTabsCache.get().toUtf8());
        QCOMPARE(after[0]["cartItems"].size(), size_t(0));
        QVERIFY(after[0]["orderAttempt"].is_null());
    }

    // Cash 100.00 on a 95.00 sale, then a 10 % voucher (9.50): the customer is owed R 14.50, on
    // the panel, the completion and in the order, whose cash payment covers what it owes.
    void changeAfterADiscountIsOneFigure()
    {
        serveOrders(ScriptedReply::json(200, js("{'order_id':812}")));
        PosCheckoutScreen *screen = openCheckout(9500);
        press(screen, "quick100");
        QCOMPARE(shown(screen, "changeBox"), QStringLiteral("CHANGE: R 5.00"));
        press(screen, "addPayment");
        QCOMPARE(shown(screen, "change"), QStringLiteral("R 5.00"));
        press(screen, "applyVoucher");
        auto *dialog = testkit::openDialog<CheckoutFieldDialog>();
        QTest::keyClicks(dialog->field(), QStringLiteral("save10"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(shown(screen, "voucherDiscount"), QStringLiteral("R -9.50"));
        QCOMPARE(shown(screen, "change"), QStringLiteral("R 14.50"));
        QCOMPARE(shown(screen, "changeBox"), QStringLiteral("CHANGE: R 14.50"));
        QCOMPARE(shown(screen, "remaining"), QStringLiteral("R 0.00"));
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "completedChange"), QStringLiteral("Change: R 14.50"));
        int creates = 0;
        const Json order = createsOf(m_harness->api().requests(QStringLiteral("/pointofsale/order")), &creates);
        QCOMPARE(json::dump(order["total"]), QByteArray("85.5"));
        QCOMPARE(json::dump(order["total_paid"]), QByteArray("85.5"));
        QCOMPARE(json::dump(order["change"]), QByteArray("14.5"));
        QCOMPARE(json::dump(order["payments"]),
                 qb("[{'method':'cash','method_name':'Cash','amount':85.5,'tendered':100.0,'journal_field_id':1}]"));
    }

    // A checkout resumed after the cart was cut: a card payment of 115.00 on 95.00 is refused
    // with a message and nothing completes until it is taken back; no order goes out with change
    // the cash never covered.
    void aResumeNeverOvercharges()
    {
        serveOrders(ScriptedReply::json(200, js("{'order_id':812}")));
        PosCheckoutScreen *screen = openCheckout(
            9500, js("{'payments':[{'method':'card','method_name':'Card','amount':115.0,'tendered':115.0,"
                     "'journal_field_id':2}],'amount_cents':0,'total_paid':115.0,'selected_payment_method_id':2}"));
        QTRY_VERIFY(MessageBar::lastText().startsWith(QStringLiteral("The card and other non-cash payments (R 115.00)")));
        QVERIFY(!screen->panel()->completeButton()->isEnabled());
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("paymentsBlocked"))->isVisible());
        screen->setFocus();
        QTest::keyClick(screen, Qt::Key_Return);
        QVERIFY(m_harness->api().settle());
        int creates = 0;
        createsOf(m_harness->api().requests(QStringLiteral("/pointofsale/order")), &creates);
        QCOMPARE(creates, 0);

        CheckoutPaymentsList *list = screen->paymentsList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->removeRect(0).center());
        QVERIFY(!screen->findChild<QLabel *>(QStringLiteral("paymentsBlocked"))->isVisible());
        press(screen, "exactAmount");
        press(screen, "addPayment");
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        const Json order = createsOf(m_harness->api().requests(QStringLiteral("/pointofsale/order")), &creates);
        QCOMPARE(json::dump(order["total_paid"]), QByteArray("95.0"));
        QCOMPARE(json::dump(order["change"]), QByteArray("0.0"));
    }

    // A voucher the host says is not valid is never applied; its reason is shown.
    void anInvalidVoucherIsNotApplied()
    {
        m_harness->api().handle(QStringLiteral("/pointofsale"), [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js("{'valid':false,'message':'Voucher expired','voucher':{'code':'OLD','value':50}}"));
        });
        PosCheckoutScreen *screen = openCheckout();
        press(screen, "applyVoucher");
        auto *dialog = testkit::openDialog<CheckoutFieldDialog>();
        QTest::keyClicks(dialog->field(), QStringLiteral("old"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Voucher expired"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QVERIFY(!screen->payments().voucher());
        QCOMPARE(shown(screen, "total"), QStringLiteral("R 100.00"));
    }

    // As a screen reader meets the checkout: the figures are read with their values, and "Card"
    // chosen through the chip's accessible action takes the card payment, as a click would.
    void aScreenReaderReadsTheFiguresAndChoosesTheMethod()
    {
        PosCheckoutScreen *screen = openCheckout();
        const auto spoken = [screen](const char *name) {
            QAccessibleInterface *figure = QAccessible::queryAccessibleInterface(screen->findChild<QLabel *>(QLatin1String(name)));
            return figure ? figure->text(QAccessible::Name) : QString();
        };
        QCOMPARE(spoken("total"), QStringLiteral("Total R 100.00"));
        QCOMPARE(spoken("remaining"), QStringLiteral("Remaining R 100.00"));
        QCOMPARE(spoken("paid"), QStringLiteral("Paid R 0.00"));
        press(screen, "quick20");
        QCOMPARE(spoken("typedAmount"), QStringLiteral("Amount R 20.00"));

        auto *card = screen->findChild<QPushButton *>(QStringLiteral("method_card"));
        QAccessibleInterface *chip = QAccessible::queryAccessibleInterface(card);
        QVERIFY(chip && chip->actionInterface());
        const QStringList actions = chip->actionInterface()->actionNames();
        QVERIFY(!actions.isEmpty());
        chip->actionInterface()->doAction(actions.first());
        QTRY_VERIFY(card->isChecked());
        QCOMPARE(screen->payments().methods()[*screen->payments().method()].code, QStringLiteral("card"));
        QCOMPARE(shown(screen, "typedAmount"), QStringLiteral("R 100.00"));  // the card fills in what remains
        press(screen, "addPayment");
        QCOMPARE(screen->payments().lines().front().method, QStringLiteral("card"));
        QCOMPARE(spoken("paid"), QStringLiteral("Paid R 100.00"));
    }
};

TARVEL_TEST(PosCheckoutScreenTest)
#include "tst_pos_checkout_screen.moc"
