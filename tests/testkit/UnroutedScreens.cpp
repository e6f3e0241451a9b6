#include "testkit/UnroutedScreens.h"
#include "screens/accounting/BankDetailsPage.h"
#include "screens/accounting/RegisterPaymentScreen.h"
#include "screens/accounting/TransactionDetailsPage.h"
#include "screens/accounting/journals/JournalDetailsPage.h"
#include "screens/home/MoreMenuPage.h"
#include "screens/organisation/EditUserPage.h"
#include "screens/pos/admin/PaymentAcquirersScreen.h"
#include "screens/pos/admin/PosConfigEntries.h"
#include "screens/pos/checkout/CheckoutCompletion.h"
#include "screens/pos/cashup/PosCashupScreen.h"
#include "screens/pos/checkout/PosCheckoutScreen.h"
#include "screens/pos/till/PosPinAuthDialog.h"
#include "screens/restaurant/PosRestaurantCheckout.h"
#include "screens/restaurant/RestaurantPrinting.h"
#include "screens/restaurant/PosRestaurantFloor.h"
#include "screens/restaurant/PosTableManagement.h"
#include "screens/printing/NativePrinterSetupScreen.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace testkit {

namespace {
Json sampleMember()
{
    Json user = Json::object();
    user["id"] = "u2";
    user["first_name"] = "Thandi";
    user["last_name"] = "Nkosi";
    user["email"] = "thandi@tarvel.test";
    user["is_admin"] = false;
    return user;
}
// An open customer invoice with part of it still due, as the invoice editor holds it.
Json samplePaymentInvoice()
{
    Json partner = Json::object();
    partner["id"] = 101;
    partner["display_name"] = "Protea Home Goods";
    Json invoice = Json::object();
    invoice["id"] = 57;
    invoice["invoicenumber"] = "INV-0057";
    invoice["invoicetype"] = "invoiceout";
    invoice["due_amount"] = 1495.5;
    invoice["partner"] = partner;
    return invoice;
}
// The four defaults of the till, each the record of id 1.
pos::PosDefaults sampleDefaults()
{
    Json id = Json::object();
    id["id"] = 1;
    return {id, id, id, id};
}
// A card payment taken before the cashier went back to the sale.
Json sampleCardPayment(double amount)
{
    Json payment = Json::object();
    payment["method"] = "card";
    payment["method_name"] = "Card";
    payment["amount"] = amount;
    payment["tendered"] = amount;
    payment["journal_field_id"] = 2;
    return payment;
}
// A sale of three lines as the sales screen hands it to the checkout, with a card payment and
// a voucher taken before the cashier went back to the cart.
PosCheckoutSale sampleCheckoutSale()
{
    PosCheckoutSale sale;
    const char *lines[][2] = {{"Brass desk lamp", "899.0"}, {"Warm white bulb E27", "59.9"}, {"LED strip, 2 m", "329.0"}};
    for (const auto &[name, price] : lines) {
        Json line = Json::object();
        line["product_id"] = 1;
        line["product_name"] = name;
        line["quantity"] = 1;
        line["price"] = std::stod(price);
        sale.items.push_back(pos::CartLine::fromJson(line));
    }
    sale.subtotal = Money::fromCents(111913);
    sale.taxTotal = Money::fromCents(16787);
    sale.total = Money::fromCents(128700);
    sale.sessionId = 12;
    sale.defaults = sampleDefaults();
    const Json payment = sampleCardPayment(500.0);
    Json voucher = Json::object();
    voucher["code"] = "SAVE10";
    voucher["type"] = "percentage";
    voucher["value"] = 10;
    Json state = Json::object();
    state["payments"] = Json::array({payment});
    state["amount_cents"] = 5000;
    state["selected_payment_method_id"] = 1;
    state["applied_voucher"] = voucher;
    sale.resumeState = state;
    return sale;
}

// A table's order as the sales screen hands it to the restaurant checkout, with a tip and a card
// payment taken before the waiter went back to the table.
PosRestaurantCheckout *sampleRestaurantCheckout()
{
    pos::RestaurantSale sale;
    const char *lines[][3] = {{"Bobotie with yellow rice", "2", "145.0"}, {"Cape Malay chicken curry", "1", "165.0"},
                              {"Malva pudding", "2", "62.0"}, {"Rooibos iced tea", "3", "38.0"}};
    for (const auto &[name, quantity, price] : lines) {
        Json line = Json::object();
        line["product_id"] = 1;
        line["product_name"] = name;
        line["quantity"] = std::stoi(quantity);
        line["price"] = std::stod(price);
        line["tax_rate"] = 0.15;
        line["tax_included"] = true;
        sale.items.push_back(pos::CartLine::fromJson(line));
    }
    const pos::CartTotals totals = pos::cartTotals(sale.items);
    sale.subtotal = totals.subtotal;
    sale.taxTotal = totals.tax;
    sale.total = totals.total();
    sale.tip = Money::fromCents(6500);
    sale.sessionId = 12;
    sale.tableId = 7;
    sale.tableName = QStringLiteral("Patio 7");
    sale.defaults = sampleDefaults();
    Json state = Json::object();
    state["payments"] = Json::array({sampleCardPayment(350.0)});
    state["amount_cents"] = 0;
    state["total_paid"] = 350.0;
    return new PosRestaurantCheckout(std::move(sale), state);
}

// What the completion view shows of a booked sale.
CompletedOrder sampleCompletedOrder()
{
    return {QString(), QStringLiteral("POS-812"), Money::fromCents(199042), Money::fromCents(199042), Money::fromCents(958)};
}
// A table's order as the restaurant checkout hands it to its printing tabs.
pos::RestaurantTicket sampleTableTicket()
{
    pos::RestaurantTicket ticket;
    for (const char *line : {R"({"product_name": "Grilled kingklip", "quantity": 2, "price": 145.0})",
                             R"({"product_name": "Malva pudding with custard", "quantity": 1, "price": 55.0})",
                             R"({"product_name": "Rooibos iced tea", "quantity": 3, "price": 28.5})"})
        ticket.lines << Json::parse(line);
    ticket.subtotal = Money::fromCents(37883);
    ticket.tax = Money::fromCents(5682);
    ticket.total = Money::fromCents(43565);
    ticket.tableId = 12;
    ticket.tableName = QStringLiteral("Window 4");
    ticket.organisation = Json::parse(R"({"name": "Harbour Grill", "street1": "1 Dock Road", "phone": "021 555 0101"})");
    return ticket;
}

// The two tabs as the checkout page holds them, that one shown.
QWidget *restaurantPrintingTabs(int current)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("restaurantPrinting"));
    auto *tabs = new QTabWidget(page);
    tabs->addTab(new RestaurantBillTab(sampleTableTicket), QStringLiteral("Print Bill"));
    tabs->addTab(new RestaurantKitchenTab(sampleTableTicket), QStringLiteral("Kitchen"));
    tabs->setCurrentIndex(current);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);
    return page;
}
} // namespace

QList<QPair<QString, ScreenMaker>> unroutedScreens()
{
    return {
        {QStringLiteral("more"), [] { return static_cast<QWidget *>(new MoreMenuPage); }},
        // As the point of sale's configuration opens it, once the routes are registered.
        {QStringLiteral("printer-manager"),
         [] { return PosConfigEntries::printerManagerFactory() ? PosConfigEntries::printerManagerFactory()() : nullptr; }},
        {QStringLiteral("loyalty-manager"),
         [] { return PosConfigEntries::loyaltyManagerFactory() ? PosConfigEntries::loyaltyManagerFactory()() : nullptr; }},
        {QStringLiteral("voucher-manager"),
         [] { return PosConfigEntries::voucherManagerFactory() ? PosConfigEntries::voucherManagerFactory()() : nullptr; }},
        // As the point of sale's configuration opens it.
        {QStringLiteral("payment-acquirers"), [] { return static_cast<QWidget *>(new PaymentAcquirersScreen); }},
        {QStringLiteral("native-printer-setup"), [] { return static_cast<QWidget *>(new NativePrinterSetupScreen); }},
        // As the users page opens it for a member of the organisation.
        {QStringLiteral("user-editor"), [] { return static_cast<QWidget *>(new EditUserPage(sampleMember())); }},
        // As a discount above the threshold asks for a colleague's PIN; laid out as a page, so
        // that the checks and the pictures see what the dialog shows.
        {QStringLiteral("pin-dialog"),
         [] {
             auto *dialog = new PosPinAuthDialog(QStringLiteral("Discount Authorization"),
                                                 QStringLiteral("Enter PIN to authorize 15.0% discount"), {});
             dialog->setWindowFlags(Qt::Widget);
             return static_cast<QWidget *>(dialog);
         }},
        // As the banking overview opens it, with the account's record as listed.
        {QStringLiteral("bank-account"), [] {
             Json account = Json::object();
             account["id"] = 1;
             account["account_name"] = "FNB Business Cheque";
             return static_cast<QWidget *>(new BankDetailsPage(account));
         }},
        // As the invoice editor opens it for an open customer invoice.
        {QStringLiteral("register-payment"), [] {
             return static_cast<QWidget *>(new RegisterPaymentScreen(samplePaymentInvoice(), std::nullopt, QStringLiteral("inbound")));
         }},
        // As the banking overview opens a transaction, with the chart's accounts and taxes.
        {QStringLiteral("reconciliation"), [] {
             Json transaction = Json::object();
             transaction["id"] = 102;
             Json account = Json::object();
             account["id"] = 10;
             account["name"] = "Sales";
             Json tax = Json::object();
             tax["id"] = 1;
             tax["name"] = "VAT";
             tax["amount"] = 15;
             return static_cast<QWidget *>(new TransactionDetailsPage(transaction, {account}, {tax}));
         }},
        // As the journal browser opens a journal.
        {QStringLiteral("journal-details"), [] {
             Json details = Json::object();
             details["id"] = 4;
             details["name"] = "FNB Business Cheque";
             return static_cast<QWidget *>(new JournalDetailsPage(details));
         }},
        // As the partner page opens it for a supplier.
        {QStringLiteral("register-payment-partner"), [] {
             Json partner = Json::object();
             partner["id"] = 204;
             partner["display_name"] = "Karoo Office Supplies";
             partner["partner_type"] = "supplier";
             partner["email"] = "accounts@karoo-office.test";
             partner["phone"] = "+27 21 555 0190";
             return static_cast<QWidget *>(new RegisterPaymentScreen(std::nullopt, partner, std::nullopt));
         }},
        // As the sales screen opens it for a sale that was paid in part and left.
        {QStringLiteral("pos-checkout"), [] { return static_cast<QWidget *>(new PosCheckoutScreen(sampleCheckoutSale())); }},
        // As the sales screen opens it in restaurant mode for a table paid in part.
        {QStringLiteral("restaurant-checkout"), [] { return static_cast<QWidget *>(sampleRestaurantCheckout()); }},
        // As the sessions screen opens it for the open session whose cash-up has begun, with its
        // record as listed.
        {QStringLiteral("pos-cashup"), [] {
             Json session = Json::object();
             session["id"] = 12;
             session["pos_id"] = "POS-1";
             session["pos_status"] = "open";
             session["cashup_pos_status"] = "in_progress";
             return static_cast<QWidget *>(new PosCashupScreen(12, session));
         }},
        // The checkout once the host booked the sale: the receipt and what can be done with it.
        {QStringLiteral("pos-receipt"), [] {
             auto *view = new CheckoutCompletion;
             view->showOrder(sampleCompletedOrder());
             return static_cast<QWidget *>(view);
         }},
        // The restaurant checkout's "Print Bill" and "Kitchen" tabs for a table's order.
        {QStringLiteral("restaurant-printing"), [] { return restaurantPrintingTabs(0); }},
        {QStringLiteral("restaurant-kitchen"), [] { return restaurantPrintingTabs(1); }},
        // As the sales screen opens it in restaurant mode, for its session.
        {QStringLiteral("restaurant-floor"), [] { return static_cast<QWidget *>(new PosRestaurantFloor(12)); }},
        // As the floor opens it for a table tapped in design mode.
        {QStringLiteral("table-editor"), [] {
             Json table = Json::object();
             table["id"] = 12;
             table["table_name"] = "Table 12";
             table["floor_id"] = 1;
             table["capacity"] = 4;
             table["pos_status"] = "reserved";
             table["x_position"] = 450;
             table["y_position"] = 150;
             return static_cast<QWidget *>(new PosTableManagement(table));
         }},
    };
}

ScreenMaker unroutedScreen(const QString &name)
{
    for (const auto &[screen, make] : unroutedScreens())
        if (screen == name)
            return make;
    return {};
}

} // namespace testkit
