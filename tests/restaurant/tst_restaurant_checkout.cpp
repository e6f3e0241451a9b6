// The restaurant checkout as a cashier uses it: the table's order paid at the keypad with the tip
// collected, kept on this machine while it is open and removed only once the host booked it, a
// refused order that keeps everything, the bill split among customers who pay on their own
// page, and the sales screen that opens it in restaurant mode and reads how it closed.
#include "testkit/PosLoad.h"
#include "testkit/ScreenReaderActions.h"
#include "testkit/FakeOrderBook.h"
#include "testkit/JsonText.h"
#include "testkit/OpenDialog.h"
#include "testkit/PageHarness.h"
#include "posinput/CheckoutSteps.h"
#include "posinput/TillHarness.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "core/pos/OrderAttempt.h"
#include "core/list/RecordTableModel.h"  // Json in a QVariant
#include "core/pos/Payments.h"
#include "core/pos/PosPreferences.h"
#include "core/pos/SaleTabs.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/checkout/CheckoutPaymentPanel.h"
#include "screens/restaurant/GroupPaymentPage.h"
#include "screens/restaurant/PosRestaurantCheckout.h"
#include "screens/pos/till/PosSalesScreen.h"
#include "screens/pos/checkout/CheckoutPaymentsList.h"
#include "screens/restaurant/RestaurantSplitDialogs.h"
#include "screens/restaurant/RestaurantSplitTab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QStandardItemModel>
#include <QListView>
#include <QPointer>
#include <QTest>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;
using postest::press;
using postest::shown;

namespace {
Json restaurantData()
{
    return testkit::posLoad(js("{'products':[{'id':1,'productname':'Bobotie','sellingPrice':'70','stockQuantity':5}],"
              "'categories':[],'users':[],'taxes':[],"
              "'payment_methods':[{'id':1,'code':'cash','name':'Cash','type':'cash'},"
              "{'id':2,'code':'card','name':'Card','type':'bank'}],"
              "'config':{'restaurant_mode':true,'payment_methods':[1,2],'default_warehouse':1,'default_location':2,"
              "'default_sales_journal':4,'default_coa_account':10},"
              "'warehouses':[{'id':1}],'locations':[{'id':2}],'sales_journals':[{'id':4}],'coa_fields':[{'id':10}],"
              "'organisation':{'name':'Karoo Kitchen','street1':'3 Church Street','phone':'021 555 0123'}}"));
}

pos::RestaurantSale tableSale(qint64 totalCents, qint64 tipCents)
{
    pos::RestaurantSale sale;
    sale.items = {pos::CartLine::fromJson(js("{'product_id':1,'product_name':'Bobotie','quantity':1,'price':70.0}")),
                  pos::CartLine::fromJson(js("{'product_id':2,'product_name':'Malva pudding','quantity':1,'price':30.0}"))};
    sale.subtotal = Money::fromCents(totalCents);
    sale.total = Money::fromCents(totalCents);
    sale.tip = Money::fromCents(tipCents);
    sale.sessionId = 12;
    sale.tableId = 7;
    sale.tableName = QStringLiteral("Patio 7");
    sale.defaults = {js("{'id':1}"), js("{'id':2}"), js("{'id':4}"), js("{'id':10}")};
    return sale;
}


void typeAmount(QWidget *page, const QString &digits)
{
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Escape);
    QTest::keyClicks(page, digits);
}

std::optional<Json> keptOrder()
{
    if (!prefs::posTableOrder.isSet(QStringLiteral("7")))
        return std::nullopt;
    return json::parse(prefs::posTableOrder.get(QStringLiteral("7")).toUtf8());
}

// Ticks a cart line in the open assignment dialog and closes it.
void tick(int line)
{
    QPointer<AssignItemsDialog> dialog = testkit::openDialog<AssignItemsDialog>();
    QVERIFY(dialog);
    const QModelIndex index = dialog->model()->index(line, 0);
    dialog->lines()->setCurrentIndex(index);
    QTest::keyClick(dialog->lines(), Qt::Key_Space);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("close")), Qt::LeftButton);
    QTRY_VERIFY(!dialog);  // its question is over: the next press opens another
}

QList<qint64> shareCents(const RestaurantSplitTab *split)
{
    QList<qint64> shares;
    for (const pos::SplitGroup &g : split->split().groups())
        shares << g.total.cents();
    return shares;
}

int createsOf(const QList<testkit::RecordedRequest> &requests)
{
    int count = 0;
    for (const testkit::RecordedRequest &r : requests)
        count += r.json && json::str(*r.json, "type") == QLatin1String("create");
    return count;
}
} // namespace

class RestaurantCheckoutTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::PageHarness> m_harness;
    bool m_booked = false;

    void serveOrders(const ScriptedReply &createReply)
    {
        m_harness->api().handle(QStringLiteral("/pointofsale/order"), [this, createReply](const testkit::RecordedRequest &r) {
            if (json::str(*r.json, "type") == QLatin1String("create")) {
                m_booked = createReply.status == 200 || createReply.drop;
                return createReply;
            }
            return ScriptedReply::json(200, m_booked ? js("{'orders':[{'id':812,'total':80.0}]}") : js("{'orders':[]}"));
        });
    }

    PosRestaurantCheckout *openCheckout(qint64 totalCents, qint64 tipCents, std::optional<Json> state = std::nullopt)
    {
        auto *screen = new PosRestaurantCheckout(tableSale(totalCents, tipCents), std::move(state));
        m_harness->push(screen);
        [&] { QTRY_VERIFY(!screen->isLoading()); }();
        return screen;
    }

    // The sales screen of table 7 (which reads the session's orders), a bobotie in the cart, and
    // its restaurant checkout.
    PosRestaurantCheckout *checkoutAtTable()
    {
        auto *sales = new PosSalesScreen(12, 7, QStringLiteral("Patio 7"));
        m_harness->push(sales);
        PosRestaurantCheckout *screen = nullptr;
        [&] {
            QTRY_VERIFY(!sales->isLoading());
            QTRY_VERIFY(sales->tabs().seenOrders(12) && sales->tabs().seenOrders(12)->isRead());
            sales->addTile(0);
            sales->checkout();
            screen = qobject_cast<PosRestaurantCheckout *>(m_harness->currentPage());
            QVERIFY(screen);
            QTRY_VERIFY(!screen->isLoading());
        }();
        return screen;
    }

    // The Split Bill tab, split equally among `people` through its dialog.
    RestaurantSplitTab *splitEqually(PosRestaurantCheckout *screen, int people)
    {
        screen->tabs()->setCurrentIndex(2);
        RestaurantSplitTab *split = screen->splitTab();
        [&] {
            press(split, "Split Equally");
            auto *equal = testkit::openDialog<EqualSplitDialog>();
            equal->people()->setValue(people);
            QTest::mouseClick(equal->splitButton(), Qt::LeftButton);
            QTRY_VERIFY(split->splitMode());
        }();
        return split;
    }

    // What remains, in cash, and Complete Order.
    static void payInFull(PosRestaurantCheckout *screen)
    {
        press(screen, "exactAmount");
        press(screen, "addPayment");
        press(screen, "completeOrder");
    }

    // Pays the chosen customer's whole share on their page with the cash the keypad's exact
    // amount gives, and comes back to the checkout.
    void payShare(PosRestaurantCheckout *screen, int group, const QString &expectedTotal)
    {
        RestaurantSplitTab *split = screen->splitTab();
        split->findChild<QTableView *>(QStringLiteral("groups"))->selectRow(group);
        press(split, "payGroup");
        auto *page = qobject_cast<GroupPaymentPage *>(m_harness->currentPage());
        QVERIFY(page);
        QCOMPARE(shown(page, "total"), expectedTotal);
        press(page, "exactAmount");
        press(page, "addPayment");
        press(page, "completeOrder");
        QTRY_COMPARE(m_harness->currentPage(), screen);
    }

private slots:
    void init()
    {
        m_harness = postest::tillHarness();
        QVERIFY(m_harness->started());
        Preferences::instance().remove(QStringLiteral("pos_multi_tabs_cache"));
        Preferences::instance().remove(QStringLiteral("pos_table_order_7"));
        m_harness->api().reply(QStringLiteral("/pointofsale/load"), ScriptedReply::json(200, restaurantData()));
        m_booked = false;
        MessageBar::clearHistory();
    }

    // 70.00 and a tip of 10.00: 80.00 is due. Cash is chosen, the keys type cents, cash over
    // the balance gives change and card over it is refused.
    void paymentsAtTheKeypad()
    {
        PosRestaurantCheckout *screen = openCheckout(7000, 1000);
        const testkit::RecordedRequest load = m_harness->api().requests(QStringLiteral("/pointofsale/load")).first();
        QCOMPARE(load.header("Authorization"), QByteArray("Bearer test-token"));
        QCOMPARE(load.body, qb("{'action':'load','org_id':'17'}"));
        QCOMPARE(shown(screen, "tip"), QStringLiteral("R 10.00"));
        QCOMPARE(shown(screen, "total"), QStringLiteral("R 80.00"));
        QCOMPARE(shown(screen, "tableLine"), QStringLiteral("Table: Patio 7"));
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("method_cash"))->isChecked());
        screen->completeOrder();
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Payment incomplete. Remaining: R 80.00"));
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("payLater"))->isVisible());

        typeAmount(screen, QStringLiteral("1234"));
        QCOMPARE(shown(screen, "typedAmount"), QStringLiteral("R 12.34"));
        QTest::keyClick(screen, Qt::Key_Backspace);
        QCOMPARE(shown(screen, "typedAmount"), QStringLiteral("R 1.23"));

        press(screen, "method_card");
        QCOMPARE(shown(screen, "typedAmount"), QStringLiteral("R 80.00"));
        typeAmount(screen, QStringLiteral("10000"));
        press(screen, "addPayment");
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Overpayment only allowed for cash"));
        QVERIFY(screen->payments().lines().empty());

        press(screen, "method_cash");
        QCOMPARE(shown(screen, "changeBox"), QStringLiteral("CHANGE: R 20.00"));
        QTest::keyClick(screen, Qt::Key_Return);
        QCOMPARE(screen->payments().lines().size(), size_t(1));
        QCOMPARE(json::dump(screen->payments().lines()[0].toJson()),
                 qb("{'method':'cash','method_name':'Cash','amount':80.0,'tendered':100.0,'journal_field_id':1}"));
        QCOMPARE(shown(screen, "remaining"), QStringLiteral("R 0.00"));
        // The change stays in sight until it is handed back with the completed order.
        QCOMPARE(shown(screen, "changeBox"), QStringLiteral("CHANGE: R 20.00"));
    }

    // Table 7 opened with a saved state of one payment: the kept order has it and follows every
    // payment. A refused order keeps the order, the payments and the entry; a second press sends
    // nothing; the entry goes only once the host has booked the order.
    void tableOrderKeptUntilTheHostBooksIt()
    {
        serveOrders(ScriptedReply::json(400, js("{'message':'Session is closed'}")).after(300));
        Json state = js("{'payments':[{'method':'card','method_name':'Card','amount':30.0,'tendered':30.0,"
                        "'journal_field_id':2}],'amount_cents':0,'total_paid':30.0,'selected_payment_method_id':2}");
        PosRestaurantCheckout *screen = openCheckout(7000, 1000, state);
        QVERIFY(keptOrder());
        QCOMPARE(json::dump((*keptOrder())["payments"]), qb("[{'method':'card','method_name':'Card','amount':30.0,"
                                                           "'tendered':30.0,'journal_field_id':2}]"));
        QCOMPARE(json::dump((*keptOrder())["splitGroups"]), QByteArray("[]"));
        QCOMPARE(shown(screen, "remaining"), QStringLiteral("R 50.00"));

        press(screen, "exactAmount");
        press(screen, "addPayment");
        QCOMPARE((*keptOrder())["payments"].size(), size_t(2));

        press(screen, "completeOrder");
        QVERIFY(!screen->panel()->completeButton()->isEnabled());
        QCOMPARE(screen->panel()->completeButton()->text(), QStringLiteral("Processing..."));
        QTest::keyClick(screen, Qt::Key_Return);
        screen->completeOrder();
        QVERIFY(keptOrder());  // not before the host's answer
        QTRY_VERIFY(screen->panel()->completeButton()->isEnabled());
        QCOMPARE(createsOf(m_harness->api().requests(QStringLiteral("/pointofsale/order"))), 1);
        QVERIFY(!screen->isCompleted());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Session is closed"));
        QCOMPARE(screen->payments().lines().size(), size_t(2));
        QCOMPARE((*keptOrder())["payments"].size(), size_t(2));

        serveOrders(ScriptedReply::json(200, js("{'order_id':812,'receipt_number':'R-9'}")));
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        QVERIFY(!keptOrder());
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-9"));
        QCOMPARE(shown(screen, "completedTable"), QStringLiteral("Table: Patio 7"));
        const testkit::RecordedRequest order = m_harness->api().requests(QStringLiteral("/pointofsale/order")).last();
        QCOMPARE(json::dump((*order.json)["table_id"]), QByteArray("7"));
        QCOMPARE(json::dump((*order.json)["total"]), QByteArray("80.0"));
        QCOMPARE(json::dump((*order.json)["change"]), QByteArray("0.0"));

        // The receipt by text message, for the booked order.
        m_harness->api().reply(QStringLiteral("/pointofsale/printer"),
                               ScriptedReply::json(200, js("{'results':{'sms':{'success':true}}}")));
        press(screen, "smsReceipt");
        auto *dialog = testkit::openDialog<QDialog>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("SMS Receipt"));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("address")), QStringLiteral("+27 82 555 0141"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("send")), Qt::LeftButton);
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Receipt sent to +27 82 555 0141"));
        QCOMPARE(m_harness->api().requests(QStringLiteral("/pointofsale/printer")).first().body,
                 qb("{'action':'printer','type':'send_receipt','org_id':'17','order_id':812,'phone':'+27 82 555 0141'}"));
    }

    // The table's sale from the sales screen: the session already holds the same bobotie at
    // 70.00 from two minutes ago. Booked and its answer lost, the order is found with its own
    // receipt, never the earlier one; it reached the host once and the table is free again.
    void droppedOrderIsRecognisedAsAtTheTill()
    {
        m_harness->api().setKeepAlive(true);
        testkit::FakeOrderBook book(m_harness->api());
        book.hold(testkit::FakeOrderBook::saleOf(700, 70.0, QDateTime::currentDateTime().addSecs(-120), QStringLiteral("Bobotie")));
        book.setCreate(testkit::FakeOrderBook::Create::LoseAnswer);
        PosRestaurantCheckout *screen = checkoutAtTable();
        payInFull(screen);
        QTRY_VERIFY(screen->isCompleted());
        m_harness->api().setKeepAlive(false);
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        QCOMPARE(book.creates(), 1);
        QVERIFY(!keptOrder());
    }

    // While the table's order is unresolved (booked, answer lost, the session's orders not
    // answering) nothing of the sale changes: no payment at the keypad or from a split customer,
    // no line at the sales screen. The next press finds it once the orders answer.
    void theTablesSaleIsFrozenWhileUnresolved()
    {
        Json data = restaurantData();
        data["config"]["allow_pay_later"] = true;
        m_harness->api().handle(QStringLiteral("/pointofsale/load"),
                                [data](const testkit::RecordedRequest &) { return ScriptedReply::json(200, data); });
        m_harness->api().setKeepAlive(true);
        testkit::FakeOrderBook book(m_harness->api());
        book.setCreate(testkit::FakeOrderBook::Create::LoseAnswer);
        PosRestaurantCheckout *screen = checkoutAtTable();
        // The session's orders are read just before the order goes out; then they stop answering.
        book.setOnCreate([&book] { book.setListFails(true); });
        typeAmount(screen, QStringLiteral("4000"));
        press(screen, "addPayment");
        press(screen, "payLater");
        QTRY_COMPARE(shown(screen, "writeCheckText"), pos::orderMayBeBookedText());
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("payLater"))->isVisible());
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("method_card"))->isEnabled());
        RestaurantSplitTab *split = splitEqually(screen, 2);
        press(split, "payGroup");
        QCOMPARE(MessageBar::lastText(), pos::saleFrozenText());
        QCOMPARE(m_harness->currentPage(), screen);
        QCOMPARE(screen->payments().lines().size(), size_t(1));

        press(screen, "cancelCheckout");
        QTRY_VERIFY(qobject_cast<PosSalesScreen *>(m_harness->currentPage()));
        auto *sales = qobject_cast<PosSalesScreen *>(m_harness->currentPage());
        MessageBar::clearHistory();
        sales->addTile(0);
        QCOMPARE(MessageBar::lastText(), pos::saleFrozenText());
        QCOMPARE(sales->tabs().cart().lines().at(0).quantity, 1);

        sales->checkout();
        screen = qobject_cast<PosRestaurantCheckout *>(m_harness->currentPage());
        QTRY_VERIFY(screen && !screen->isLoading());
        book.setListFails(false);
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        m_harness->api().setKeepAlive(false);
        QCOMPARE(book.creates(), 1);
        QCOMPARE(shown(screen, "completedPaid"), QStringLiteral("Paid: R 40.00"));
        QVERIFY(!keptOrder());
    }

    // Lost before the host booked it: not found yet, never "nothing was booked"; the table keeps
    // its order on this machine, and only "Send again" sends it once more.
    void theTablesOrderNotFoundYetIsSentAgainOnlyByChoice()
    {
        m_harness->api().setKeepAlive(true);
        testkit::FakeOrderBook book(m_harness->api());
        book.setCreate(testkit::FakeOrderBook::Create::LoseOrder);
        PosRestaurantCheckout *screen = checkoutAtTable();
        payInFull(screen);
        QTRY_COMPARE(shown(screen, "writeCheckText"), pos::orderNotFoundYetText());
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->panel()->completeButton()->isEnabled());
        QCOMPARE(book.creates(), 1);
        QVERIFY(keptOrder());
        book.setCreate(testkit::FakeOrderBook::Create::Answer);
        press(screen, "sendAgain");
        QTRY_VERIFY(screen->isCompleted());
        m_harness->api().setKeepAlive(false);
        QCOMPARE(book.creates(), 2);
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        QVERIFY(!keptOrder());
    }

    // Table 7's bobotie is lost before the host books it; meanwhile another waiter's bobotie of
    // the same total is booked, differing in one leaf this table's order sent: another table, a
    // tip, another journal. It is never this table's order: not found yet, and the table keeps its
    // order. Once not found yet, an identical one booked since is only offered, never taken.
    void anotherTablesOrderIsNeverTaken_data()
    {
        QTest::addColumn<Json>("differs");
        QTest::newRow("table 9") << js("{'table_id':9}");
        QTest::newRow("with a tip") << js("{'tip_amount':10.0}");
        QTest::newRow("another journal") << js("{'sales_journal_id':99}");
    }
    void anotherTablesOrderIsNeverTaken()
    {
        QFETCH(Json, differs);
        m_harness->api().setKeepAlive(true);
        testkit::FakeOrderBook book(m_harness->api());
        book.setCreate(testkit::FakeOrderBook::Create::LoseOrder);
        const Json bobotie = testkit::FakeOrderBook::saleOf(900, 70.0, QDateTime::currentDateTime(), QStringLiteral("Bobotie"));
        book.setOnCreate([&book, bobotie, differs] {
            Json other = bobotie;
            other.update(differs);
            book.hold(other);
        });
        PosRestaurantCheckout *screen = checkoutAtTable();
        payInFull(screen);
        QTRY_COMPARE(shown(screen, "writeCheckText"), pos::orderNotFoundYetText());
        QVERIFY(!screen->isCompleted());
        QVERIFY(keptOrder());

        book.setOnCreate({});
        Json same = bobotie;
        same["id"] = 901;
        book.hold(same);
        press(screen, "completeOrder");
        QTRY_COMPARE(shown(screen, "writeCheckText"), pos::orderCandidatesText());
        QVERIFY(!screen->isCompleted());
        QCOMPARE(book.creates(), 1);
        m_harness->api().setKeepAlive(false);
        QCOMPARE(MessageBar::history().filter(QStringLiteral("R-90")).size(), 0);
    }

    // A checkout whose data could not be read says so with Retry, never that no payment method is
    // configured.
    void aFailedLoadSaysSo()
    {
        m_harness->api().handle(QStringLiteral("/pointofsale/load"),
                                [](const testkit::RecordedRequest &) { return ScriptedReply::raw(200, "<html>busy</html>"); });
        auto *screen = new PosRestaurantCheckout(tableSale(7000, 0), std::nullopt);
        m_harness->push(screen);
        auto *failed = screen->findChild<LoadFailedView *>();
        QTRY_VERIFY(failed->isVisible());
        QCOMPARE(failed->errorText(), QStringLiteral("The reply is not JSON"));
        QVERIFY(failed->retryButton()->isVisible());
        QVERIFY(!screen->tabs()->isVisible());
    }

    // Pay Later passes the checks Complete does: a card payment of 100.00 kept from before the
    // bill was cut to 70.00 is never booked, by Complete, Enter or Pay Later.
    void payLaterAtTheTableIsChecked()
    {
        Json data = restaurantData();
        data["config"]["allow_pay_later"] = true;
        m_harness->api().handle(QStringLiteral("/pointofsale/load"),
                                [data](const testkit::RecordedRequest &) { return ScriptedReply::json(200, data); });
        testkit::FakeOrderBook book(m_harness->api());
        PosRestaurantCheckout *screen = openCheckout(
            7000, 0, js("{'payments':[{'method':'card','method_name':'Card','amount':100.0,'tendered':100.0,"
                        "'journal_field_id':2}],'amount_cents':0,'total_paid':100.0}"));
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("payLater"))->isVisible());
        const QString refusal = QStringLiteral("The card and other non-cash payments (R 100.00) are more than the total "
                                               "(R 70.00): remove or reduce them before completing");
        screen->completeOrder(true);
        QCOMPARE(MessageBar::lastText(), refusal);
        screen->completeOrder(false);
        QCOMPARE(MessageBar::lastText(), refusal);
        MessageBar::clearHistory();
        typeAmount(screen, QString());
        QTest::keyClick(screen, Qt::Key_Return);
        QCOMPARE(MessageBar::lastText(), refusal);
        QVERIFY(m_harness->api().settle());
        QCOMPARE(book.creates(), 0);
    }

    // R 100.00 split three ways: the shares add up to it. A customer pays cash on their own page
    // (tendered typed as at the checkout), cannot pay twice, and owes again once that payment is
    // taken back.
    void splitBillPaidByEachCustomer()
    {
        PosRestaurantCheckout *screen = openCheckout(10000, 0);
        RestaurantSplitTab *split = splitEqually(screen, 3);
        QCOMPARE(shareCents(split), (QList<qint64>{3334, 3333, 3333}));

        press(split, "payGroup");
        auto *page = qobject_cast<GroupPaymentPage *>(m_harness->currentPage());
        QVERIFY(page);
        QCOMPARE(shown(page, "total"), QStringLiteral("R 33.34"));
        typeAmount(page, QStringLiteral("5000"));
        QCOMPARE(shown(page, "changeBox"), QStringLiteral("CHANGE: R 16.66"));
        press(page, "addPayment");
        press(page, "completeOrder");
        QTRY_COMPARE(m_harness->currentPage(), screen);
        QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Payment completed for Customer 1"));
        QCOMPARE(json::dump(screen->payments().lines()[0].toJson()),
                 qb("{'method':'cash','method_name':'Cash','amount':33.34,'tendered':50.0,'journal_field_id':1}"));
        QCOMPARE(shown(screen, "remaining"), QStringLiteral("R 66.66"));
        QCOMPARE(json::dump((*keptOrder())["splitGroups"][0]["paid"]), QByteArray("true"));

        press(split, "payGroup");
        QCOMPARE(MessageBar::lastText(), QStringLiteral("This group has already been paid"));
        QCOMPARE(m_harness->currentPage(), screen);

        // The bin on the payment's card takes it back.
        CheckoutPaymentsList *list = screen->paymentsList();
        screen->tabs()->setCurrentIndex(0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->removeRect(0).center());
        QVERIFY(screen->payments().lines().empty());
        QVERIFY(!split->split().groups()[0].paid);
        QCOMPARE(shown(screen, "remaining"), QStringLiteral("R 100.00"));
        QCOMPARE(json::dump((*keptOrder())["splitGroups"][0]["paid"]), QByteArray("false"));
    }

    // Each customer takes lines of the cart; a line taken by two is divided between them. Paid
    // customers stay when split mode is left and taken up again.
    void customSplitByItems()
    {
        serveOrders(ScriptedReply::json(200, js("{'order_id':812}")));
        PosRestaurantCheckout *screen = openCheckout(10000, 0);
        screen->tabs()->setCurrentIndex(2);
        RestaurantSplitTab *split = screen->splitTab();
        press(split, "Custom Split");
        QCOMPARE(split->split().groups().size(), 2);
        press(split, "addItem");  // Customer 1: the bobotie and the pudding
        QCOMPARE(testkit::openDialog<AssignItemsDialog>()->windowTitle(), QStringLiteral("Assign Items to Customer 1"));
        tick(0);
        press(split, "addItem");
        tick(1);
        split->findChild<QTableView *>(QStringLiteral("groups"))->selectRow(1);
        press(split, "addItem");  // Customer 2 shares the pudding
        tick(1);
        QCOMPARE(shareCents(split), (QList<qint64>{8500, 1500}));

        press(split, "payGroup");
        auto *page = qobject_cast<GroupPaymentPage *>(m_harness->currentPage());
        QVERIFY(page);
        press(page, "method_card");
        press(page, "addPayment");
        press(page, "completeOrder");
        QTRY_COMPARE(m_harness->currentPage(), screen);
        QTRY_COMPARE(screen->payments().lines().size(), size_t(1));
        QCOMPARE(json::dump(screen->payments().lines()[0].toJson()),
                 qb("{'method':'card','method_name':'Card','amount':15.0,'tendered':15.0,'journal_field_id':2}"));

        // Off, by a screen reader's toggle: the paid customer stays.
        QVERIFY(testkit::toggleAccessibly(split->findChild<QCheckBox *>(QStringLiteral("splitMode"))));
        press(split, "splitMode");  // on again: two new customers after it
        QCOMPARE(split->split().groups().size(), 3);
        QVERIFY(split->split().groups()[0].paid);
        QCOMPARE(split->split().groups()[0].total, Money::fromCents(1500));
        QCOMPARE(shown(screen, "remaining"), QStringLiteral("R 85.00"));
    }

    // 10.00 at 33.33, 33.33 and 33.34 %: the shares are 3.33, 3.33 and 3.34, so once each
    // customer paid the order is booked with all of it paid, not a cent short.
    void percentageSharesAddUpToTheBill()
    {
        serveOrders(ScriptedReply::json(200, js("{'order_id':812}")));
        PosRestaurantCheckout *screen = openCheckout(1000, 0);
        screen->tabs()->setCurrentIndex(2);
        RestaurantSplitTab *split = screen->splitTab();
        press(split, "Percentage Split");
        auto *dialog = testkit::openDialog<PercentageSplitDialog>();
        dialog->customers()->setValue(3);
        QTest::keyClicks(dialog->field(0), QStringLiteral("33.33"));
        QTest::keyClicks(dialog->field(1), QStringLiteral("33.33"));
        QTest::keyClicks(dialog->field(2), QStringLiteral("33.34"));
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(split->splitMode());
        QCOMPARE(shareCents(split), (QList<qint64>{333, 333, 334}));
        payShare(screen, 0, QStringLiteral("R 3.33"));
        payShare(screen, 1, QStringLiteral("R 3.33"));
        payShare(screen, 2, QStringLiteral("R 3.34"));
        QCOMPARE(shown(screen, "remaining"), QStringLiteral("R 0.00"));
        screen->tabs()->setCurrentIndex(0);  // the order is completed from the payment tab
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        const Json order = *m_harness->api().requests(QStringLiteral("/pointofsale/order")).last().json;
        QCOMPARE(json::dump(order["total"]), QByteArray("10.0"));
        QCOMPARE(json::dump(order["total_paid"]), QByteArray("10.0"));
        QCOMPARE(json::dump(order["change"]), QByteArray("0.0"));
    }

    // R 100 with R 60 already taken by card: the lines of R 70 and R 30 share the R 40 still due
    // (R 28 and R 12), and each customer pays their part.
    void aSplitByLinesDividesWhatIsStillDue()
    {
        serveOrders(ScriptedReply::json(200, js("{'order_id':812}")));
        PosRestaurantCheckout *screen = openCheckout(10000, 0);
        press(screen, "method_card");
        typeAmount(screen, QStringLiteral("6000"));
        press(screen, "addPayment");
        QCOMPARE(shown(screen, "remaining"), QStringLiteral("R 40.00"));
        screen->tabs()->setCurrentIndex(2);
        RestaurantSplitTab *split = screen->splitTab();
        press(split, "Custom Split");
        press(split, "addItem");
        tick(0);
        split->findChild<QTableView *>(QStringLiteral("groups"))->selectRow(1);
        press(split, "addItem");
        tick(1);
        QCOMPARE(shareCents(split), (QList<qint64>{2800, 1200}));
        payShare(screen, 0, QStringLiteral("R 28.00"));
        payShare(screen, 1, QStringLiteral("R 12.00"));
        QCOMPARE(screen->payments().lines().size(), size_t(3));
        QCOMPARE(screen->payments().lines()[2].amount, Money::fromCents(1200));
        screen->tabs()->setCurrentIndex(0);
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        const Json order = *m_harness->api().requests(QStringLiteral("/pointofsale/order")).last().json;
        QCOMPARE(json::dump(order["total_paid"]), QByteArray("100.0"));
        QCOMPARE(order["payments"].size(), size_t(3));
    }

    // The cashier chooses how many customers share by percentage; anything but 100 % in all is
    // refused in the dialog, which stays open with what was typed.
    void percentagesThatAreNotTheWholeBillAreRefused()
    {
        PosRestaurantCheckout *screen = openCheckout(10000, 0);
        screen->tabs()->setCurrentIndex(2);
        RestaurantSplitTab *split = screen->splitTab();
        press(split, "Percentage Split");
        auto *dialog = testkit::openDialog<PercentageSplitDialog>();
        dialog->customers()->setValue(3);
        QTest::keyClicks(dialog->field(0), QStringLiteral("60"));
        QTest::keyClicks(dialog->field(1), QStringLiteral("50"));
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        QCOMPARE(dialog->refusal()->text(), QStringLiteral("The percentages add up to more than 100%"));
        QVERIFY(dialog->isVisible());
        // 50 and 49.99 would book the bill a cent short.
        dialog->field(0)->setText(QStringLiteral("50"));
        dialog->field(1)->setText(QStringLiteral("49.99"));
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        QCOMPARE(dialog->refusal()->text(), QStringLiteral("The percentages add up to less than 100%"));
        QVERIFY(dialog->isVisible());
        // The fields keep two decimals, and say so.
        QTest::keyClicks(dialog->field(2), QStringLiteral("0.015"));
        QCOMPARE(dialog->field(2)->text(), QStringLiteral("0.01"));
        QCOMPARE(dialog->field(2)->placeholderText(), QStringLiteral("0.00"));
        QCOMPARE(dialog->field(2)->accessibleDescription(), QStringLiteral("Up to two decimals"));
        dialog->field(0)->setText(QStringLiteral("60"));
        dialog->field(1)->setText(QStringLiteral("30"));
        dialog->field(2)->setText(QStringLiteral("10"));
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(split->splitMode());
        QCOMPARE(shareCents(split), (QList<qint64>{6000, 3000, 1000}));
    }

    // In restaurant mode the sales screen opens this checkout for its table and reads the three
    // ways it closes: nothing (back before any payment), the state (Cancel, or back with a
    // payment), and the completed order, which empties the tab.
    void salesScreenHandsTheTableOver()
    {
        serveOrders(ScriptedReply::json(200, js("{'order_id':812}")));
        auto *sales = new PosSalesScreen(12, 7, QStringLiteral("Patio 7"));
        m_harness->push(sales);
        QTRY_VERIFY(!sales->isLoading());
        sales->addTile(0);
        sales->tabs().cart().setTip(Money::fromCents(1000));

        sales->checkout();
        auto *screen = qobject_cast<PosRestaurantCheckout *>(m_harness->currentPage());
        QVERIFY(screen);
        QCOMPARE(screen->sale().tableId, std::optional<qint64>(7));
        QCOMPARE(screen->sale().amountDue(), Money::fromCents(8000));
        QTRY_VERIFY(!screen->isLoading());
        press(screen, "backButton");
        QTRY_COMPARE(m_harness->currentPage(), sales);
        QVERIFY(!sales->tabs().checkoutState());
        QCOMPARE(sales->tabs().cart().count(), 1);

        sales->checkout();
        screen = qobject_cast<PosRestaurantCheckout *>(m_harness->currentPage());
        QTRY_VERIFY(!screen->isLoading());
        press(screen, "method_card");
        typeAmount(screen, QStringLiteral("3000"));
        press(screen, "addPayment");
        press(screen, "backButton");  // with a payment entered, back keeps it as Cancel does
        QTRY_COMPARE(m_harness->currentPage(), sales);
        QVERIFY(sales->tabs().checkoutState().has_value());

        sales->checkout();
        screen = qobject_cast<PosRestaurantCheckout *>(m_harness->currentPage());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(shown(screen, "paid"), QStringLiteral("R 30.00"));
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("method_cash"))->isChecked());
        press(screen, "exactAmount");
        press(screen, "addPayment");
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        press(screen, "newOrder");
        QTRY_COMPARE(m_harness->currentPage(), sales);
        QVERIFY(sales->tabs().cart().isEmpty());
        QVERIFY(!sales->tabs().checkoutState());
    }
};

TARVEL_TEST(RestaurantCheckoutTest)
#include "tst_restaurant_checkout.moc"
