// An order whose answer never came, as a cashier meets it at the till: the session's earlier
// sales are never taken for it, nor another till's or another tab's sale, paid another way or not
// yet resolved; the booked order shows its own receipt; the sale takes no change until the order
// is found or sent again by the cashier's choice ("Send again" looks first); a slow host, or one
// whose clock is behind, is found on the next press; look-alike orders are the cashier's to
// choose, none chosen beforehand; and Pay Later passes the checks Complete does.
#include "testkit/PosLoad.h"
#include "testkit/JsonText.h"
#include "testkit/FakeOrderBook.h"
#include "testkit/PageHarness.h"
#include "testkit/OpenDialog.h"
#include "CheckoutSteps.h"
#include "TillHarness.h"
#include "testkit/TestRegistry.h"

#include "core/Preferences.h"
#include "core/SessionEnd.h"
#include "core/list/RecordTableModel.h"  // Json as a test data type
#include "core/pos/OrderAttempt.h"
#include "core/pos/Payments.h"
#include "core/pos/SaleTabs.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/MessageBar.h"
#include "screens/pos/checkout/CheckoutPaymentPanel.h"
#include "screens/pos/checkout/CheckoutPaymentsList.h"
#include "screens/partials/WriteCheckView.h"
#include "screens/pos/checkout/PosCheckoutScreen.h"
#include "screens/pos/till/PosSalesScreen.h"

#include <QApplication>
#include <QListView>
#include <QMessageBox>
#include <QListWidget>
#include <QPointer>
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

// What the sale's unresolved order shows: the check's text.
QString checkText(QWidget *page)
{
    auto *check = page->findChild<WriteCheckView *>(QStringLiteral("writeCheck"));
    return check && check->isVisible() ? check->text() : QString();
}

bool offered(QWidget *page, const char *button)
{
    auto *b = page->findChild<QPushButton *>(QLatin1String(button));
    return b && b->isVisible() && b->isEnabled();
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
    // sends it once more, after one more look.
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
        QTRY_COMPARE(checkText(screen), pos::orderNotFoundYetText());
        QVERIFY(!screen->isCompleted());
        QVERIFY(offered(screen, "sendAgain"));
        press(screen, "completeOrder");  // looks again, sends nothing
        QTRY_VERIFY(screen->panel()->completeButton()->isEnabled());
        QCOMPARE(checkText(screen), pos::orderNotFoundYetText());
        QCOMPARE(m_book->creates(), 2);
        // No receipt of another sale was ever shown: neither of the earlier ones nor the first lamp's again.
        QVERIFY(MessageBar::history().filter(QStringLiteral("R-70")).isEmpty());
        QCOMPARE(MessageBar::history().filter(QStringLiteral("was booked")).size(), 1);

        // Left, the sale waits in its tab, unchanged, with its order; opened again, it says so.
        press(screen, "cancelCheckout");
        QTRY_COMPARE(m_harness->currentPage(), sales);
        QCOMPARE(sales->tabs().cart().count(), 1);
        QVERIFY(sales->tabs().orderAttempt(sales->tabs().currentId()));

        screen = checkout(sales);
        QCOMPARE(checkText(screen), pos::orderNotFoundYetText());
        m_book->setCreate(FakeOrderBook::Create::Answer);
        press(screen, "sendAgain");
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-813"));
        QCOMPARE(m_book->creates(), 3);
        QCOMPARE(m_book->orders().size(), 4);  // 700, 701 and this till's two lamps
    }

    // Another till of the session sells the same lamp. Before this till's order goes out (after the
    // till took the session up), it is never this sale: the orders are read just before the send.
    // While this till's is out, paid the same way, both are the cashier's to choose, none chosen
    // beforehand; paid by card, another till's lamp is never this cash sale, and neither is a vase
    // and bowl of the same total.
    void anotherTillsSaleIsNeverTakenForThisOne()
    {
        m_book->setCreate(FakeOrderBook::Create::LoseAnswer);
        PosSalesScreen *sales = openSales();
        m_book->hold(FakeOrderBook::saleOf(899, 95.0, QDateTime::currentDateTime()));
        m_book->setOnCreate([this] {
            m_book->hold(FakeOrderBook::saleOf(900, 95.0, QDateTime::currentDateTime()));
            m_book->setOnCreate({});
        });
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_COMPARE(checkText(screen), pos::orderCandidatesText());
        auto *list = screen->findChild<QListWidget *>(QStringLiteral("writeCandidates"));
        QCOMPARE(list->count(), 2);
        QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Order #900 · ")));
        QVERIFY(list->item(1)->text().startsWith(QStringLiteral("Order #812 · ")));
        QVERIFY(list->item(1)->text().endsWith(QStringLiteral(" · R 95.00 · cash\n1 × Lamp R 95.00")));
        QCOMPARE(list->currentRow(), -1);
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("thisIsIt"))->isEnabled());
        list->setCurrentRow(1);
        press(screen, "thisIsIt");
        QVERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        press(screen, "newOrder");
        QTRY_COMPARE(m_harness->currentPage(), sales);

        // The vase this time, paid in cash, lost before the host booked it; meanwhile another till
        // sells a vase by card, and a vase and bowl for the same 20.00 in cash.
        m_book->setCreate(FakeOrderBook::Create::LoseOrder);
        m_book->hold(FakeOrderBook::saleOf(910, 20.0, QDateTime::currentDateTime(), QStringLiteral("Vase"), QStringLiteral("card")));
        m_book->hold(FakeOrderBook::saleOf(911, 20.0, QDateTime::currentDateTime(), QStringLiteral("Vase and bowl")));
        tapTile(sales, 1);
        screen = checkout(sales);
        press(screen, "exactAmount");
        press(screen, "addPayment");
        press(screen, "completeOrder");
        QTRY_COMPARE(checkText(screen), pos::orderNotFoundYetText());
        QVERIFY(!screen->isCompleted());
        QVERIFY(sales->tabs().orderAttempt(sales->tabs().currentId()));
        QCOMPARE(MessageBar::history().filter(QStringLiteral("R-91")).size(), 0);
    }

    // A 95.00 sale paid with 100.00 in cash, booked, its answer lost, and the session's orders
    // not answering. Until the order is found nothing of the sale changes: not the cart (a 20.00
    // vase is refused), not the payments, not the discounts, not the cart's buttons; Enter only
    // looks again. What the completion shows is the order the host holds.
    void theSaleIsFrozenUntilItsOrderIsFound()
    {
        m_book->setCreate(FakeOrderBook::Create::LoseAnswer);
        PosSalesScreen *sales = openSales();
        // The session's orders are read just before the order goes out; then they stop answering.
        m_book->setOnCreate([this] { m_book->setListFails(true); });
        tapTile(sales, 0);
        PosCheckoutScreen *screen = checkout(sales);
        press(screen, "quick100");
        press(screen, "addPayment");
        press(screen, "completeOrder");
        QTRY_COMPARE(checkText(screen), pos::orderMayBeBookedText());
        // Nothing read decides it: the cashier may look again, send it again or say it was not booked.
        QVERIFY(offered(screen, "checkAgain"));
        QVERIFY(offered(screen, "sendAgain"));
        QVERIFY(offered(screen, "saidNotDone"));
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
        QCOMPARE(checkText(screen), pos::orderMayBeBookedText());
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

    // A host that books the order a moment after the till looked, or whose clock is behind the
    // till's, or that writes UTC without a zone: told as not found yet, and the next press (or
    // "Send again", which looks first) offers it, never takes it: after "not found yet" it may be
    // another till's sale of the same lamp. The cashier chooses it. The host holds one order.
    void aSlowHostIsFoundOnTheNextPress_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("clock");
        QTest::newRow("Complete again") << "completeOrder" << "";
        QTest::newRow("Send again looks first") << "sendAgain" << "";
        QTest::newRow("a host six minutes behind") << "completeOrder" << "behind";
        QTest::newRow("UTC without a zone") << "sendAgain" << "utc";
    }
    void aSlowHostIsFoundOnTheNextPress()
    {
        QFETCH(QString, press);
        QFETCH(QString, clock);
        m_book->setCreate(FakeOrderBook::Create::BookLate);
        m_book->setClockBehind(clock == QLatin1String("behind") ? 6 * 60 : 0);
        m_book->setUtcWithoutZone(clock == QLatin1String("utc"));
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_COMPARE(checkText(screen), pos::orderNotFoundYetText());
        m_book->bookLate();
        postest::press(screen, press.toLatin1().constData());
        QTRY_COMPARE(checkText(screen), pos::orderCandidatesText());
        QVERIFY(!screen->isCompleted());
        auto *list = screen->findChild<QListWidget *>(QStringLiteral("writeCandidates"));
        QCOMPARE(list->count(), 1);
        QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Order #812 · ")));
        QCOMPARE(list->currentRow(), -1);
        list->setCurrentRow(0);
        postest::press(screen, "thisIsIt");
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        QCOMPARE(m_book->creates(), 1);
        QCOMPARE(m_book->orders().size(), 1);
    }

    // The host answers the first lamp sale without its order's id. The next lamp sale is lost
    // before the host books it: never shown booked under the first sale's number.
    void anOrderAnsweredWithoutItsIdIsNeverTakenAgain()
    {
        m_book->setAnswersWithoutId(true);
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_VERIFY(screen->isCompleted());
        press(screen, "newOrder");
        QTRY_COMPARE(m_harness->currentPage(), sales);
        QTRY_COMPARE(sales->tabs().seenOrders(12)->bookedIds, QStringList{QStringLiteral("812")});
        MessageBar::clearHistory();

        m_book->setCreate(FakeOrderBook::Create::LoseOrder);
        screen = sellALamp(sales);
        QTRY_COMPARE(checkText(screen), pos::orderNotFoundYetText());
        QVERIFY(!screen->isCompleted());
        QCOMPARE(MessageBar::history().filter(QStringLiteral("was booked")).size(), 0);
    }

    // This till's lamp sale is lost before the host books it; meanwhile another till's lamp sale
    // of the same total is booked, differing in one leaf this till sent that the host lists: it is
    // never this sale. The sale is not found yet, and no other sale's receipt is told.
    void aSaleDifferingInOneLeafIsNeverTaken_data()
    {
        QTest::addColumn<Json>("differs");
        QTest::newRow("another journal") << js("{'sales_journal_id':9}");
        QTest::newRow("another warehouse") << js("{'warehouse_id':3}");
        QTest::newRow("other change") << js("{'change':5.0,'total_paid':100.0}");
        QTest::newRow("another customer") << js("{'customer_id':41}");
        QTest::newRow("paid later") << js("{'pay_later':true}");
    }
    void aSaleDifferingInOneLeafIsNeverTaken()
    {
        QFETCH(Json, differs);
        m_book->setCreate(FakeOrderBook::Create::LoseOrder);
        PosSalesScreen *sales = openSales();
        m_book->setOnCreate([this, differs] {
            Json other = FakeOrderBook::saleOf(900, 95.0, QDateTime::currentDateTime());
            other.update(differs);
            m_book->hold(other);
        });
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_COMPARE(checkText(screen), pos::orderNotFoundYetText());
        QVERIFY(!screen->isCompleted());
        QCOMPARE(MessageBar::history().filter(QStringLiteral("R-900")).size(), 0);
        QVERIFY(sales->tabs().orderAttempt(sales->tabs().currentId()));
    }

    // The host books the order, then refuses it: a 500 with its own message, or a 303 to a page
    // that is not found. The refusal is told as the host's; a redirect is no answer, and the look
    // finds the order. Either way the next Complete never books the sale a second time.
    void anOrderBookedThenRefusedIsNeverBookedTwice_data()
    {
        QTest::addColumn<int>("create");
        QTest::addColumn<bool>("refused");
        QTest::newRow("500 with the host's message") << int(FakeOrderBook::Create::BookThenRefuse) << true;
        QTest::newRow("303 to a page not found") << int(FakeOrderBook::Create::BookThenRedirect) << false;
    }
    void anOrderBookedThenRefusedIsNeverBookedTwice()
    {
        QFETCH(int, create);
        QFETCH(bool, refused);
        m_book->setCreate(FakeOrderBook::Create(create));
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        if (refused) {
            QTRY_VERIFY(MessageBar::history().filter(QStringLiteral("Stock could not be posted")).size() == 1);
            QTRY_VERIFY(screen->panel()->completeButton()->isEnabled());
            QVERIFY(!screen->isCompleted());
            m_book->setCreate(FakeOrderBook::Create::Answer);
            press(screen, "completeOrder");
        }
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        QCOMPARE(m_book->creates(), 1);
        QCOMPARE(m_book->orders().size(), 1);
        // The order found is this till's: no other sale's look takes it.
        QCOMPARE(sales->tabs().seenOrders(12)->bookedIds, QStringList{QStringLiteral("812")});
        // Booked, the sale has left its tab: nothing of it stays unresolved or refused.
        QVERIFY(!sales->tabs().orderAttempt(sales->tabs().currentId()));
        QVERIFY(!sales->tabs().refusedOrder(sales->tabs().currentId()));
    }

    // A refused order's look survives the program stopping: the tab keeps it, and the next
    // Complete of the same sale after a restart looks first, finds it, and sends nothing.
    void aRefusedOrderIsLookedForAfterARestart()
    {
        m_book->setCreate(FakeOrderBook::Create::BookThenRefuse);
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_VERIFY(MessageBar::history().filter(QStringLiteral("Stock could not be posted")).size() == 1);
        const qint64 tab = sales->tabs().currentId();
        QVERIFY(sales->tabs().refusedOrder(tab));
        const std::optional<pos::CachedTab> cached = pos::readCachedTab(sales->tabs().tab(0).toJson(QStringLiteral("17"), QStringLiteral("4"), QDateTime::currentDateTime()));
        QVERIFY(cached && cached->tab.refusedOrder);
        QCOMPARE(cached->tab.refusedOrder->order, sales->tabs().refusedOrder(tab)->order);
    }

    // The host answers without the order's id: no answer, the look names it. Another till's
    // identical lamp booked before this one went out is in the read made just before it, so the
    // order found is this one; booked while it was out, two orders hold its content and neither is
    // taken: the cashier chooses, and nothing is sent for another till's order.
    void anAnsweredOrderIsNamedAgainstItsOwnRead_data()
    {
        QTest::addColumn<bool>("otherFirst");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("another till's lamp before this one went out") << true << QStringList{QStringLiteral("812")};
        QTest::newRow("another till's lamp while this one was out") << false << QStringList{};
    }
    void anAnsweredOrderIsNamedAgainstItsOwnRead()
    {
        QFETCH(bool, otherFirst);
        QFETCH(QStringList, named);
        m_book->setAnswersWithoutId(true);
        PosSalesScreen *sales = openSales();
        const auto other = [this] { m_book->hold(FakeOrderBook::saleOf(900, 95.0, QDateTime::currentDateTime())); };
        if (otherFirst)
            other();
        else
            m_book->setOnCreate(other);
        PosCheckoutScreen *screen = sellALamp(sales);
        if (named.isEmpty()) {
            QTRY_COMPARE(checkText(screen), pos::orderCandidatesText());
            QVERIFY(!screen->isCompleted());
        } else {
            QTRY_VERIFY(screen->isCompleted());
            QTRY_COMPARE(sales->tabs().seenOrders(12)->bookedIds, named);
            QVERIFY(!shown(screen, "receiptNumber").contains(QStringLiteral("900")));
        }
        QCOMPARE(m_book->creates(), 1);
    }

    // Lost before the host booked it, this till's lamp is not found yet. Another till's identical
    // lamp booked since is offered, never taken: by the next Complete, nor by "Send again" (which
    // shows it rather than send). Said not to be the sale, "Send again" sends this one once.
    void aLookAlikeAfterNotFoundYetIsOnlyOffered_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::newRow("Complete again") << "completeOrder";
        QTest::newRow("Send again") << "sendAgain";
    }
    void aLookAlikeAfterNotFoundYetIsOnlyOffered()
    {
        QFETCH(QString, pressed);
        m_book->setCreate(FakeOrderBook::Create::LoseOrder);
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_COMPARE(checkText(screen), pos::orderNotFoundYetText());
        m_book->hold(FakeOrderBook::saleOf(900, 95.0, QDateTime::currentDateTime()));
        press(screen, pressed.toLatin1().constData());
        QTRY_COMPARE(checkText(screen), pos::orderCandidatesText());
        QVERIFY(!screen->isCompleted());
        auto *list = screen->findChild<QListWidget *>(QStringLiteral("writeCandidates"));
        QCOMPARE(list->count(), 1);
        QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Order #900 · ")));
        QCOMPARE(list->currentRow(), -1);
        QCOMPARE(m_book->creates(), 1);
        press(screen, "noneOfThese");
        QTRY_COMPARE(checkText(screen), pos::orderNotFoundYetText());
        m_book->setCreate(FakeOrderBook::Create::Answer);
        press(screen, "sendAgain");
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        QCOMPARE(m_book->creates(), 2);
    }

    // The host answers the order with its receipt number alone: the sale is booked and completes
    // under that number, never told "did not answer" nor sent again; the next sale of the same
    // content that goes unanswered is never taken for it without the cashier.
    void anOrderAnsweredWithItsReceiptNumberAloneCompletes()
    {
        m_book->setAnswersReceiptOnly(true);
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        QCOMPARE(m_book->creates(), 1);
        QVERIFY(MessageBar::history().filter(QStringLiteral("did not answer")).isEmpty());
        press(screen, "newOrder");
        QTRY_COMPARE(m_harness->currentPage(), sales);

        m_book->setAnswersReceiptOnly(false);
        m_book->setCreate(FakeOrderBook::Create::LoseOrder);
        screen = sellALamp(sales);
        QTRY_VERIFY(!checkText(screen).isEmpty());
        QVERIFY(!screen->isCompleted());
        QCOMPARE(MessageBar::history().filter(QStringLiteral("was booked")).size(), 0);
    }

    // Reopened on an order whose look failed, the checkout looks at once and finds it booked; its
    // own load answers after that: the completion stays, with its receipt and its way out.
    void aCheckoutCompletedBeforeItsLoadStaysCompleted()
    {
        m_book->setCreate(FakeOrderBook::Create::LoseAnswer);
        // The look made after the order went out cannot read the session's orders.
        m_book->setOnCreate([this] { m_book->setListFails(true); });
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_COMPARE(checkText(screen), pos::orderMayBeBookedText());
        press(screen, "cancelCheckout");
        QTRY_COMPARE(m_harness->currentPage(), sales);
        m_book->setListFails(false);
        m_harness->api().handle(QStringLiteral("/pointofsale/load"), [](const testkit::RecordedRequest &) { return ScriptedReply::held(); });
        press(sales, "checkout");
        auto *again = qobject_cast<PosCheckoutScreen *>(m_harness->currentPage());
        QVERIFY(again);
        QTRY_VERIFY(again->isCompleted());
        QVERIFY(m_harness->api().answerHeld(ScriptedReply::json(200, shopData())) >= 1);
        QVERIFY(m_harness->settle());
        QVERIFY(again->isCompleted());
        QCOMPARE(shown(again, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        QVERIFY(offered(again, "newOrder"));
        press(again, "newOrder");
        QTRY_COMPARE(m_harness->currentPage(), sales);
        QCOMPARE(m_book->creates(), 1);
    }

    // While the order is out the sale takes nothing: no payment, no voucher; the order booked is
    // the sale as it went.
    void theSaleTakesNothingWhileItsOrderIsOut()
    {
        m_book->setCreate(FakeOrderBook::Create::HoldAnswer);
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_COMPARE(m_book->creates(), 1);
        QVERIFY(screen->payments().frozen());
        QVERIFY(screen->payments().applyVoucher(Json{{"code", "TEN"}, {"type", "fixed"}, {"value", 10}}).has_value());
        QVERIFY(!screen->payments().voucher());
        QVERIFY(!screen->panel()->findChild<QPushButton *>(QStringLiteral("addPayment"))->isEnabled());
    }

    // A sale left unsettled outlives the end of the session (the host refusing it, or a sign-out):
    // another user signing in on the till is told of it and never shown it as theirs; its own
    // user finds it again, looked for, and nothing is rung up twice.
    void anUnsettledSaleOutlivesTheSession()
    {
        m_book->setCreate(FakeOrderBook::Create::LoseAnswer);
        // The look made after the order went out cannot read the session's orders.
        m_book->setOnCreate([this] { m_book->setListFails(true); });
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_COMPARE(checkText(screen), pos::orderMayBeBookedText());
        const QString user = Preferences::instance().getString(QStringLiteral("userid")).value_or(QString());
        const QString org = Preferences::instance().getString(QStringLiteral("org_id")).value_or(QString());
        m_harness->navigator().popUntil(m_harness->navigator().pages().first());
        QVERIFY(m_harness->settle());
        QVERIFY(sessionend::clearPreferences());
        m_book->setListFails(false);

        // Another user.
        Preferences::instance().setString(QStringLiteral("userid"), user + QStringLiteral("-next"));
        Preferences::instance().setString(QStringLiteral("org_id"), org);
        MessageBar::clearHistory();
        sales = openSales();
        QVERIFY(!sales->tabs().orderAttempt(sales->tabs().currentId()));
        QCOMPARE(sales->tabs().cart().count(), 0);
        QVERIFY2(!MessageBar::history().filter(QStringLiteral("another user rang up")).isEmpty(), qPrintable(MessageBar::history().join(u'|')));
        m_harness->navigator().popUntil(m_harness->navigator().pages().first());
        QVERIFY(m_harness->settle());

        // Its own user again.
        Preferences::instance().setString(QStringLiteral("userid"), user);
        sales = openSales();
        QVERIFY(sales->tabs().orderAttempt(sales->tabs().currentId()));
        screen = checkout(sales);
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        QCOMPARE(m_book->creates(), 1);
    }

    // Every unresolved state has the cashier's way out: said not booked, the sale is the
    // cashier's again (it changes, and Complete sends it afresh).
    void theCashierMaySayTheSaleWasNotBooked()
    {
        m_book->setCreate(FakeOrderBook::Create::LoseOrder);
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_COMPARE(checkText(screen), pos::orderNotFoundYetText());
        QVERIFY(offered(screen, "saidNotDone"));
        press(screen, "saidNotDone");
        QTRY_VERIFY(!sales->tabs().orderAttempt(sales->tabs().currentId()));
        QVERIFY(!screen->payments().frozen());
        QVERIFY(MessageBar::history().contains(QStringLiteral("Not booked, as you said: the sale can be completed again.")));
        m_book->setCreate(FakeOrderBook::Create::Answer);
        press(screen, "completeOrder");
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(m_book->creates(), 2);
    }

    // Two tabs with the same lamp: the cash tab's order is lost before the host books it, the card
    // tab's is booked and its answer lost. The card tab finds its own order; the cash tab never
    // takes it and is not found yet. Paid the same way, neither takes an order without the cashier.
    void anotherTabsOrderIsNeverTakenForThisOne_data()
    {
        QTest::addColumn<QString>("secondMethod");
        QTest::addColumn<bool>("asked");
        QTest::newRow("paid by card") << "method_card" << false;
        QTest::newRow("paid in cash too") << "method_cash" << true;
    }
    void anotherTabsOrderIsNeverTakenForThisOne()
    {
        QFETCH(QString, secondMethod);
        QFETCH(bool, asked);
        PosSalesScreen *sales = openSales();
        m_book->setCreate(FakeOrderBook::Create::LoseOrder);
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_COMPARE(checkText(screen), pos::orderNotFoundYetText());
        press(screen, "cancelCheckout");
        QTRY_COMPARE(m_harness->currentPage(), sales);

        sales->tabs().createTab();
        tapTile(sales, 0);
        m_book->setCreate(FakeOrderBook::Create::LoseAnswer);
        screen = checkout(sales);
        press(screen, secondMethod.toLatin1().constData());
        press(screen, "exactAmount");
        press(screen, "addPayment");
        press(screen, "completeOrder");
        if (asked) {
            QTRY_COMPARE(checkText(screen), pos::orderCandidatesText());
            QCOMPARE(screen->findChild<QListWidget *>(QStringLiteral("writeCandidates"))->count(), 1);
            return;
        }
        QTRY_VERIFY(screen->isCompleted());
        QCOMPARE(shown(screen, "receiptNumber"), QStringLiteral("Receipt: R-812"));
        press(screen, "newOrder");
        QTRY_COMPARE(m_harness->currentPage(), sales);

        sales->tabs().switchTo(0);
        screen = checkout(sales);
        press(screen, "completeOrder");
        QTRY_COMPARE(checkText(screen), pos::orderNotFoundYetText());
        QVERIFY(!screen->isCompleted());
        QCOMPARE(m_book->creates(), 2);
    }

    // While a sale's order is unresolved, "Cash Up" and "Exit" tell the cashier before going on,
    // and the cash-up shows it above its figures.
    void cashUpAndExitTellOfAnUnresolvedSale()
    {
        m_book->setCreate(FakeOrderBook::Create::LoseOrder);
        PosSalesScreen *sales = openSales();
        PosCheckoutScreen *screen = sellALamp(sales);
        QTRY_COMPARE(checkText(screen), pos::orderNotFoundYetText());
        press(screen, "cancelCheckout");
        QTRY_COMPARE(m_harness->currentPage(), sales);
        const QString told = QStringLiteral("1 sale's order is unresolved (R 95.00)");

        press(sales, "exitPos");
        QPointer<QMessageBox> box = testkit::openDialog<QMessageBox>();
        QVERIFY2(box->text().startsWith(told), qPrintable(box->text()));
        QVERIFY(testkit::pressButton(box, QStringLiteral("Cancel")));
        QTRY_VERIFY(!box);  // the question is over
        QCOMPARE(m_harness->currentPage(), sales);

        m_harness->api().reply(QStringLiteral("/pointofsale/session"),
                               ScriptedReply::json(200, js("{'session':{'id':12,'pos_id':'POS-1','pos_status':'open','cash_float':100}}")));
        press(sales, "cashUp");
        box = testkit::openDialog<QMessageBox>();
        QVERIFY2(box->text().startsWith(told), qPrintable(box->text()));
        QVERIFY(testkit::pressButton(box, QStringLiteral("Go to Cash Up")));
        QTRY_VERIFY(!box);
        // The cart holds the unresolved sale: it is kept in its tab.
        QVERIFY(testkit::pressButton(testkit::openDialog<QMessageBox>(), QStringLiteral("Save & Continue")));
        QTRY_VERIFY(m_harness->currentPage() != sales);
        auto *unresolved = m_harness->currentPage()->findChild<QLabel *>(QStringLiteral("unresolvedSales"));
        QVERIFY(unresolved);
        QTRY_VERIFY(unresolved->isVisible());
        QVERIFY(unresolved->text().startsWith(told));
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
