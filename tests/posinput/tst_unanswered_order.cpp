// An order whose answer never came, as a cashier meets it at the till: the session's earlier
// sales are never taken for it, the booked order shows its own receipt, the sale takes no change
// until the order is found or sent again by the cashier's choice, a slow host is found on the
// next press, look-alike orders are the cashier's to choose, and Pay Later passes the checks
// Complete does.
#include "testkit/PosLoad.h"
#include "testkit/JsonText.h"
#include "testkit/FakeOrderBook.h"
#include "testkit/PageHarness.h"
#include "CheckoutSteps.h"
#include "TillHarness.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "core/list/RecordTableModel.h"  // Json as a test data type
#include "core/pos/OrderAttempt.h"
#include "core/pos/Payments.h"
#include "core/pos/SaleTabs.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/checkout/CheckoutPaymentPanel.h"
#include "screens/pos/checkout/CheckoutPaymentsList.h"
#include "screens/pos/checkout/OrderCheckView.h"
#include "screens/pos/checkout/PosCheckoutScreen.h"
#include "screens/pos/till/PosSalesScreen.h"

#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using testkit::FakeOrderBook;
using testkit::ScriptedReply;
using testkit::js;
using postest::press;
using postest::shown;

namespace {
// A lamp at 95.00 and a vase at 20.00, paid in cash or by card; Pay Later allowed.
Json shopData()
{
    return testkit::posLoad(js("{'products':[{'id':1,'productname':'Lamp','sellingPrice':'95','stockQuantity':5},"
              "{'id':2,'productname':'Vase','sellingPrice':'20','stockQuantity':5}],"
              "'categories':[],'users':[],'taxes':[],"
              "'payment_methods':[{'id':1,'code':'cash','name':'Cash','type':'cash'},{'id':2,'code':'card','name':'Card','type':'bank'}],"
              "'config':{'payment_methods':[1,2],'allow_pay_later':true,'default_warehouse':1,'default_location':2,"
              "'default_sales_journal':4,'default_coa_account':10},"
              "'warehouses':[{'id':1}],'locations':[{'id':2}],'sales_journals':[{'id':4}],'coa_fields':[{'id':10}]}"));
}

void tapTile(PosSalesScreen *sales, int row)
{
    auto *grid = sales->findChild<QListView *>(QStringLiteral("productGrid"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
}

bool barShowsError(QWidget *page)
{
    auto *bar = page->window()->findChild<MessageBar *>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly);
    return bar && bar->isVisible() && bar->kind() == MessageBar::Kind::Error;
}
} // namespace

class UnansweredOrderTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;
    std::unique_ptr<FakeOrderBook> m_book;

    // The sales screen of session 12, once it has read the session's orders.
    PosSalesScreen *openSales()
    {
        auto *sales = qobject_cast<PosSalesScreen *>(m_harness->open(QStringLiteral("/pos/session"), QVariant::fromValue(qint64(12))));
        [&] {
            QVERIFY(sales);
            QTRY_VERIFY(!sales->isLoading());
            QTRY_VERIFY(sales->tabs().seenOrders(12) && sales->tabs().seenOrders(12)->isRead());
        }();
        return sales;
    }

    // Checkout of what the cart holds, with the checkout loaded.
    PosCheckoutScreen *checkout(PosSalesScreen *sales)
    {
        press(sales, "checkout");
        auto *screen = qobject_cast<PosCheckoutScreen *>(m_harness->currentPage());
        [&] {
            QVERIFY(screen);
            QTRY_VERIFY(!screen->isLoading());
        }();
        return screen;
    }

    // One lamp, paid exactly in cash, completed.
    PosCheckoutScreen *sellALamp(PosSalesScreen *sales)
    {
        tapTile(sales, 0);
        PosCheckoutScreen *screen = checkout(sales);
        press(screen, "exactAmount");
        press(screen, "addPayment");
        press(screen, "completeOrder");
        return screen;
    }

private slots:
    void init()
    {
        m_harness = postest::tillHarness();
        QVERIFY(m_harness->started());
        m_harness->api().reply(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, shopData()));
        m_harness->api().reply(QStringLiteral("/pointofsale"), ScriptedReply::json(200, js("{}")));
        // Drops are answered on kept connections, as a real host's are.
        m_harness->api().setKeepAlive(true);
        m_book = std::make_unique<FakeOrderBook>(m_harness->api());
        MessageBar::clearHistory();
    }

    void cleanup()
    {
        m_harness->api().setKeepAlive(false);
        m_book.reset();  // leaves its path answering 404, so the host never reaches it again
        m_harness.reset();
    }

    // The session holds a 95.00 lamp sale from two minutes ago and an undated order of 95.00.
    // A lamp sale whose answer is lost after the host booked it completes with its own receipt;
    // the next, lost before the host booked it, is not found yet: no other sale's receipt, the
    // sale stays in its tab, and the next press looks again without sending. Only "Send again"
    // sends it once more.
    void anEarlierSaleIsNeverTakenForThisOne()
    {
        m_book->hold(FakeOrderBook::saleOf(700, 95.0, QDateTime::currentDateTime().addSecs(-120)));
        m_book->hold(FakeOrderBook::saleOf(701, 95.0, QDateTime()));
        m_book->setCreate(FakeOrderBook::Create::LoseAnswer);
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        QVERIFY(MessageBar::history().contains(QStringLiteral("The connection dropped, but the order was booked: R-812")));
        press(screen, "newOrder");
        QTRY_COMPARE(m_harness->currentPage(), sales);

        m_book->setCreate(FakeOrderBook::Create::LoseOrder);
        screen = sellALamp(sales);
        QTRY_COMPARE(shown(screen, "orderError"), pos::orderNotFoundYetText());
        QVERIFY(!screen->isCompleted());
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("sendAgain"))->isVisible());
        press(screen, "completeOrder");  // looks again, sends nothing
        QTRY_VERIFY(screen->panel()->completeButton()->isEnabled());
        QCOMPARE(shown(screen, "orderError"), pos::orderNotFoundYetText());
        QCOMPARE(m_book->creates(), 2);
        // No receipt of another sale was ever shown: neither of the earlier ones nor the first lamp's again.
        QVERIFY(MessageBar::history().filter(QStringLiteral("R-70")).isEmpty());
        QCOMPARE(MessageBar::history().filter(QStringLiteral("was booked")).size(), 1);

        // Left, the sale waits in its tab, unchanged, with its order.
        press(screen, "cancelCheckout");
        QTRY_COMPARE(m_harness->currentPage(), sales);
        QCOMPARE(sales->tabs().cart().count(), 1);
        QVERIFY(sales->tabs().orderAttempt(sales->tabs().currentId()));

        screen = checkout(sales);
        press(screen, "completeOrder");
        QTRY_COMPARE(shown(screen, "orderError"), pos::orderNotFoundYetText());
        m_book->setCreate(FakeOrderBook::Create::Answer);
        press(screen, "sendAgain");
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-813"));
        QCOMPARE(m_book->creates(), 3);
        QCOMPARE(m_book->orders().size(), 4);  // 700, 701 and this till's two lamps
    }

    // Orders that may be this sale are the cashier's to choose: two identical lamp sales after
    // the send (another till sold one meanwhile), then one of the same total with other lines.
    void lookAlikesAreTheCashiersChoice()
    {
        m_book->setCreate(FakeOrderBook::Create::LoseAnswer);
        PosSalesScreen *sales = openSales();
        m_book->hold(FakeOrderBook::saleOf(900, 95.0, QDateTime::currentDateTime()));
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_COMPARE(shown(screen, "orderError"), pos::orderCandidatesText());
        auto *list = screen->findChild<QListWidget *>(QStringLiteral("orderCandidates"));
        QCOMPARE(list->count(), 2);
        QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Order #900 · ")));
        QVERIFY(list->item(1)->text().startsWith(QStringLiteral("Order #812 · ")));
        QVERIFY(list->item(1)->text().endsWith(QStringLiteral(" · R 95.00\n1 × Lamp R 95.00")));
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("thisIsTheSale"))->isEnabled());
        list->setCurrentRow(1);
        press(screen, "thisIsTheSale");
        QVERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        press(screen, "newOrder");
        QTRY_COMPARE(m_harness->currentPage(), sales);

        // The other till's lamp is still there, and now a vase and bowl at 95.00 too, which is no
        // lamp: the cashier says neither is this sale and sends the lamp again.
        m_book->setCreate(FakeOrderBook::Create::LoseOrder);
        m_book->hold(FakeOrderBook::saleOf(901, 95.0, QDateTime::currentDateTime(), QStringLiteral("Vase and bowl")));
        screen = sellALamp(sales);
        QTRY_COMPARE(shown(screen, "orderError"), pos::orderCandidatesText());
        list = screen->findChild<QListWidget *>(QStringLiteral("orderCandidates"));
        QCOMPARE(list->count(), 2);
        QVERIFY(list->item(1)->text().endsWith(QStringLiteral("1 × Vase and bowl R 95.00")));
        m_book->setCreate(FakeOrderBook::Create::LoseAnswer);
        press(screen, "notThisSale");
        QTRY_VERIFY(screen->isCompleted());  // the lamp sent again and found: neither 900 nor 901 taken
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-813"));
        QCOMPARE(m_book->creates(), 3);
    }

    // A 95.00 sale paid with 100.00 in cash, booked, its answer lost, and the session's orders
    // not answering. Until the order is found nothing of the sale changes: not the cart (a 20.00
    // vase is refused), not the payments, not the discounts; Enter only looks again. What the
    // completion shows is the order the host holds.
    void theSaleIsFrozenUntilItsOrderIsFound()
    {
        m_book->setCreate(FakeOrderBook::Create::LoseAnswer);
        PosSalesScreen *sales = openSales();
        m_book->setListFails(true);
        tapTile(sales, 0);
        PosCheckoutScreen *screen = checkout(sales);
        press(screen, "quick100");
        press(screen, "addPayment");
        press(screen, "completeOrder");
        QTRY_COMPARE(shown(screen, "orderError"), pos::orderMayBeBookedText());
        QCOMPARE(shown(screen, "paymentsBlocked"), pos::saleFrozenText());
        for (const char *control : {"addPayment", "quick20", "applyVoucher", "findMember", "method_card"})
            QVERIFY2(!screen->findChild<QPushButton *>(QLatin1String(control))->isEnabled(), control);
        CheckoutPaymentsList *payments = screen->paymentsList();
        QTest::mouseClick(payments->viewport(), Qt::LeftButton, {}, payments->removeRect(0).center());
        QCOMPARE(MessageBar::lastText(), pos::saleFrozenText());
        QCOMPARE(screen->payments().lines().size(), size_t(1));

        press(screen, "cancelCheckout");
        QTRY_COMPARE(m_harness->currentPage(), sales);
        QVERIFY(sales->findChild<QLabel *>(QStringLiteral("cartFrozen"))->isVisible());
        tapTile(sales, 1);
        QCOMPARE(MessageBar::lastText(), pos::saleFrozenText());
        QCOMPARE(sales->tabs().cart().count(), 1);
        QCOMPARE(sales->tabs().cart().totals().total(), Money::fromCents(9500));

        screen = checkout(sales);
        QCOMPARE(shown(screen, "total"), QStringLiteral("R 95.00"));
        screen->setFocus();
        QTest::keyClick(screen, Qt::Key_Return);  // looks: still unreadable
        QTRY_VERIFY(screen->panel()->completeButton()->isEnabled());
        QCOMPARE(shown(screen, "orderError"), pos::orderMayBeBookedText());
        m_book->setListFails(false);
        QTest::keyClick(screen, Qt::Key_Return);
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "completedTotal"), QStringLiteral("Total: R 95.00"));
        QCOMPARE(shown(screen, "completedPaid"), QStringLiteral("Paid: R 95.00"));
        QCOMPARE(shown(screen, "completedChange"), QStringLiteral("Change: R 5.00"));
        QCOMPARE(m_book->creates(), 1);
        QVERIFY(sales->tabs().cart().isEmpty());
        QVERIFY(!sales->tabs().cart().frozen());
    }

    // A host that books the order a moment after the till looked: told as not found yet, and
    // the next press finds it. The host holds one order.
    void aSlowHostIsFoundOnTheNextPress()
    {
        m_book->setCreate(FakeOrderBook::Create::BookLate);
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_COMPARE(shown(screen, "orderError"), pos::orderNotFoundYetText());
        m_book->bookLate();
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        QCOMPARE(m_book->creates(), 1);
        QCOMPARE(m_book->orders().size(), 1);
    }

    // No order is ever booked with card payments above its total, whichever way it is completed;
    // Pay Later leaves what remains owed, and is offered only while something does.
    void payLaterPassesTheChecksOfComplete_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("cardCents");   // taken before the checkout was left, on a 95.00 sale
        QTest::addColumn<QString>("refusal");  // "" when the order goes out
        const QString above = QStringLiteral("The card and other non-cash payments (R 115.00) are more than the total "
                                             "(R 95.00): remove or reduce them before completing");
        QTest::newRow("Complete, card above the total") << "complete" << 11500 << above;
        QTest::newRow("Enter, card above the total") << "enter" << 11500 << above;
        QTest::newRow("Pay Later, card above the total") << "pay later" << 11500 << above;
        QTest::newRow("Complete, 40.00 of 95.00") << "complete" << 4000
                                                 << QStringLiteral("Payment incomplete. Remaining: R 55.00");
        QTest::newRow("Pay Later, 40.00 of 95.00") << "pay later" << 4000 << "";
    }
    void payLaterPassesTheChecksOfComplete()
    {
        QFETCH(QString, way);
        QFETCH(int, cardCents);
        QFETCH(QString, refusal);
        Json state = js("{'payments':[{'method':'card','method_name':'Card','tendered':0,'journal_field_id':2}],"
                        "'amount_cents':0,'selected_payment_method_id':2}");
        state["payments"][0]["amount"] = Money::fromCents(cardCents).toJson();
        state["payments"][0]["tendered"] = Money::fromCents(cardCents).toJson();
        PosCheckoutSale sale;
        sale.items = {pos::CartLine::fromJson(js("{'product_id':1,'product_name':'Lamp','quantity':1,'price':95.0}"))};
        sale.subtotal = sale.total = Money::fromCents(9500);
        sale.sessionId = 12;
        sale.defaults = {js("{'id':1}"), js("{'id':2}"), js("{'id':4}"), js("{'id':10}")};
        sale.resumeState = state;
        auto *screen = new PosCheckoutScreen(std::move(sale));
        m_harness->push(screen);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->findChild<QPushButton *>(QStringLiteral("payLater"))->isVisible(), cardCents < 9500);
        MessageBar::clearHistory();
        if (way == QLatin1String("enter")) {
            screen->setFocus();
            QTest::keyClick(screen, Qt::Key_Return);
        } else {
            screen->completeOrder(way == QLatin1String("pay later"));
        }
        if (!refusal.isEmpty()) {
            QCOMPARE(MessageBar::lastText(), refusal);
            QVERIFY(m_harness->api().settle());
            QCOMPARE(m_book->creates(), 0);
            return;
        }
        QTRY_VERIFY(screen->isCompleted());
        const Json order = *m_harness->api().requests(QStringLiteral("/pointofsale/order")).last().json;
        QCOMPARE(json::dump(order["pay_later"]), QByteArray("true"));
        QCOMPARE(json::dump(order["total_paid"]), QByteArray("40.0"));
        QCOMPARE(json::dump(order["change"]), QByteArray("0.0"));  // no cash handed back
    }

    // A checkout whose data could not be loaded says so with Retry, never that no payment method
    // is configured; Retry loads again.
    void aFailedLoadSaysSoWithRetry()
    {
        const auto down = std::make_shared<bool>(true);
        m_harness->api().handle(QStringLiteral("/pointofsale/load"), [down](const testkit::RecordedRequest &) {
            return *down ? ScriptedReply::json(500, js("{'message':'Maintenance'}")) : ScriptedReply::json(200, shopData());
        });
        PosCheckoutSale sale;
        sale.items = {pos::CartLine::fromJson(js("{'product_id':1,'product_name':'Lamp','quantity':1,'price':95.0}"))};
        sale.subtotal = sale.total = Money::fromCents(9500);
        sale.sessionId = 12;
        sale.defaults = {js("{'id':1}"), js("{'id':2}"), js("{'id':4}"), js("{'id':10}")};
        auto *screen = new PosCheckoutScreen(std::move(sale));
        m_harness->push(screen);
        auto *failed = screen->findChild<LoadFailedView *>();
        QTRY_VERIFY(failed->isVisible());
        QCOMPARE(failed->errorText(), QStringLiteral("Maintenance"));
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("addPayment"))->isVisible());
        *down = false;
        QTest::mouseClick(failed->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->findChild<QPushButton *>(QStringLiteral("method_cash")));
        QTRY_VERIFY(screen->findChild<QPushButton *>(QStringLiteral("addPayment"))->isVisible());
        QVERIFY(!failed->isVisible());
    }

    // A refused press leaves its red bar; the press that completes the order takes it down, so
    // "Order Complete!" is never read under an error. A voucher resumed with the checkout that
    // no longer fits the cart is named, not dropped unsaid.
    void theCompletionIsNotReadUnderAnError()
    {
        m_book->setCreate(FakeOrderBook::Create::Refuse);
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_VERIFY(barShowsError(screen));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Session is closed"));
        m_book->setCreate(FakeOrderBook::Create::Answer);
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        QVERIFY(!barShowsError(screen));
        press(screen, "newOrder");
        QTRY_COMPARE(m_harness->currentPage(), sales);

        tapTile(sales, 1);
        sales->tabs().setCheckoutState(js("{'payments':[],'amount_cents':0,"
                                          "'applied_voucher':{'code':'BIG','type':'fixed','value':10,'min_amount':90}}"));
        screen = checkout(sales);
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("The voucher BIG can no longer be applied: The order is below "
                                                            "this voucher's minimum of R 90.00"));
        QVERIFY(!screen->payments().voucher());
        QCOMPARE(shown(screen, "total"), QStringLiteral("R 20.00"));
    }
};

TARVEL_TEST(UnansweredOrderTest)
#include "tst_unanswered_order.moc"
