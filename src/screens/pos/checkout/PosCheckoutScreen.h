#pragma once
// The page on which a sale of the till is paid: the payment methods, split payments with change
// for cash, a voucher and loyalty points, and the order booked on the host once (CheckoutPage).
// While one of the four defaults is missing it takes no payment and says what to configure.
// After the order it redeems the voucher and moves the points, and prints or sends the receipt.
#include <optional>
#include <vector>
#include "core/Json.h"
#include "core/pos/CartLine.h"
#include "core/pos/PosConfig.h"
#include "core/pos/SaleTabs.h"
#include "screens/pos/checkout/CheckoutPage.h"

// What the sales screen hands over: the cart as it stands, its figures without the tip, the
// customer, the session and the four defaults, the tab the sale is in and a checkout of that tab
// left earlier.
struct PosCheckoutSale {
    std::vector<pos::CartLine> items;
    Money subtotal;
    Money taxTotal;
    Money total;
    std::optional<Json> customer;
    qint64 sessionId = 0;
    pos::PosDefaults defaults;
    std::optional<Json> resumeState;
    pos::TabLink tab;
};

class PosCheckoutScreen : public CheckoutPage {
    Q_OBJECT
public:
    explicit PosCheckoutScreen(PosCheckoutSale sale, QWidget *parent = nullptr);
    ~PosCheckoutScreen() override;

    // The result the page closes with, as the sales screen reads it.
    static QVariant resultOf(const Json &result);

protected:
    Json orderBody(bool payLater) const override;
    QCoro::Task<void> printReceipt() override;
    void loaded(const pos::PosData &data) override;
    void booked(const api::pos::PlacedOrder &placed) override;

private:
    QWidget *buildConfigurationRequired(const QStringList &missing);

    PosCheckoutSale m_sale;
    Json m_organisation = Json::object();
    Json m_receipt;
    QWidget *m_configurationRequired = nullptr;
};
