/*
 * Joins a restaurant sale to the general checkout page: it fills the page's setup from the sale,
 * adds the tabs for paying, printing and splitting, and keeps the table's order on this machine in
 * step. The sale is fixed once the page is built, while payments change, so tickets and saved
 * orders are put together afresh from m_sale and payments() whenever they are needed. A change of
 * the payment lines saves the order and refreshes both print tabs. Booking removes the kept order.
 */
#include "screens/restaurant/PosRestaurantCheckout.h"

#include "api/pos/Load.h"
#include "api/pos/Orders.h"
#include "core/pos/Cart.h"
#include "core/pos/Payments.h"
#include "screens/restaurant/RestaurantPrinting.h"
#include "screens/restaurant/RestaurantSplitTab.h"

#include <QDateTime>
#include <QDebug>
#include <QTabWidget>

namespace {
CheckoutPage::Setup setupOf(const pos::RestaurantSale &sale, std::optional<Json> savedState, pos::TabLink tab)
{
    CheckoutPage::Setup setup;
    setup.title = sale.title();
    // The tip is collected with the order: what is due includes it.
    setup.due = sale.amountDue();
    setup.subtotal = sale.subtotal;
    setup.tax = sale.taxTotal;
    setup.panel.rewards = false;
    setup.panel.quickAmounts = false;
    setup.panel.tip = sale.tip;
    setup.panel.tableLine = sale.tableLine();
    setup.panel.completeText = QStringLiteral("Complete Order");
    setup.panel.keysHint = QStringLiteral("Enter: Pay | Esc: Clear | Ctrl+E: Exact");
    setup.completion = {QStringLiteral("Email"), QStringLiteral("SMS")};
    setup.tab = std::move(tab);
    setup.resumeState = std::move(savedState);
    // The saved method is not taken back: once the methods load, cash (else the first) is chosen.
    setup.resumeMethod = false;
    setup.receiptPrefix = QStringLiteral("REST-");
    return setup;
}
} // namespace

// Copies what the checkout needs out of the cart, so the sale does not follow later changes to it.
// Without a cart only the session, table and defaults are filled in, and the items and amounts
// stay as a new RestaurantSale has them.
pos::RestaurantSale restaurantSaleOf(const PosScreens::RestaurantCheckout &opened)
{
    pos::RestaurantSale sale;
    if (const pos::Cart *cart = opened.cart) {
        sale.items = cart->lines();
        sale.subtotal = cart->totals().subtotal;
        sale.taxTotal = cart->totals().tax;
        sale.total = cart->totals().total();
        sale.tip = cart->tip();
        sale.customer = cart->customer();
        sale.salesperson = cart->salesperson();
    }
    sale.sessionId = opened.sessionId;
    sale.tableId = opened.tableId;
    sale.tableName = opened.tableName;
    sale.defaults = opened.defaults;
    return sale;
}

// The base class is initialised before m_sale, so setupOf still reads a whole sale before the move
// empties it.
PosRestaurantCheckout::PosRestaurantCheckout(pos::RestaurantSale sale, std::optional<Json> savedState, pos::TabLink tab,
                                             QWidget *parent)
    : CheckoutPage(setupOf(sale, std::move(savedState), std::move(tab)), parent), m_sale(std::move(sale))
{
    setObjectName(QStringLiteral("PosRestaurantCheckout"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("checkoutTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Checkout"));
    m_tabs->addTab(payingView(), QStringLiteral("Payment"));
    // The tabs get a function and not a ticket: each call builds one with the payments and
    // organisation of that moment.
    const RestaurantTicketSource source = [this] { return ticket(); };
    m_bill = new RestaurantBillTab(source, m_tabs);
    m_tabs->addTab(m_bill, QStringLiteral("Print Bill"));
    m_split = new RestaurantSplitTab(m_sale.items, &payments(), this, m_tabs);
    m_tabs->addTab(m_split, QStringLiteral("Split Bill"));
    m_kitchen = new RestaurantKitchenTab(source, m_tabs);
    m_tabs->addTab(m_kitchen, QStringLiteral("Kitchen"));
    addPage(m_tabs);

    // Every payment taken or taken back, a group's too, is kept with the table at once.
    connect(&payments().model(), &LineModelBase::linesChanged, this, [this] {
        saveTableOrder();
        refreshPrintTabs();
    });
    // The group records are part of the saved order, so a paid group writes it too, beside the
    // save that a changed payment line brings.
    connect(m_split, &RestaurantSplitTab::groupPaid, this, &PosRestaurantCheckout::saveTableOrder);
    // Saved once before any payment, so that the table's order is kept from the moment the page
    // opens.
    saveTableOrder();
    // Comes last because loaded() uses m_split and both print tabs without testing them for null.
    start();
}

PosRestaurantCheckout::~PosRestaurantCheckout() = default;

void PosRestaurantCheckout::loaded(const pos::PosData &data)
{
    // Set before the tabs are refreshed, since ticket() copies it; until the data has loaded a
    // ticket carries an empty object.
    m_organisation = data.organisation;
    m_split->setMethods(data.checkoutMethods());
    showPage(m_tabs);
    refreshPrintTabs();
}

void PosRestaurantCheckout::saveTableOrder()
{
    // Writes the whole order each time, not just the change. With no split tab the group records
    // are an empty list. A failed write is only logged and does not stop the payment.
    if (!pos::writeTableOrder(m_sale, payments().lines(), m_split ? m_split->groupRecords() : QList<Json>(),
                              QDateTime::currentDateTime()))
        qDebug() << "Could not keep the table's order on this machine";
}

void PosRestaurantCheckout::refreshPrintTabs()
{
    m_bill->refresh();
    m_kitchen->refresh();
}

pos::RestaurantTicket PosRestaurantCheckout::ticket() const
{
    pos::RestaurantTicket t;
    for (const pos::CartLine &line : m_sale.items)
        t.lines << line.toJson();
    t.subtotal = m_sale.subtotal;
    t.tax = m_sale.taxTotal;
    t.total = m_sale.total;
    t.tip = m_sale.tip;
    t.tableId = m_sale.tableId;
    t.tableName = m_sale.tableName;
    t.organisation = m_organisation;
    for (const pos::PaymentLine &payment : payments().lines())
        t.payments << payment.toJson();
    t.receiptNumber = receiptNumber();
    return t;
}

// The row must still be in the model when this is called, because the group is read from it.
void PosRestaurantCheckout::paymentRemoved(int row)
{
    // A group whose payment is taken back owes it again.
    m_split->paymentRemoved(payments().model().at(row).splitGroup);
}

Json PosRestaurantCheckout::orderBody(bool payLater) const
{
    return pos::restaurantOrderBody(QString::fromStdString(api::Session::current().orgId), m_sale, payments(), payLater);
}

// A kept order that cannot be removed is only logged: the host has the order by then.
void PosRestaurantCheckout::booked(const api::pos::PlacedOrder &)
{
    // Booked: the table is free again.
    if (!pos::removeTableOrder(m_sale.tableId))
        qDebug() << "Could not remove the table's kept order";
    refreshPrintTabs();
}

QCoro::Task<void> PosRestaurantCheckout::printReceipt()
{
    return printRestaurantDocument(this, pos::RestaurantDocument::Receipt, ticket());
}
