#include "app/RouteRegistration.h"
#include "screens/accounting/BankingPage.h"
#include "screens/accounting/ChartOfAccountsPage.h"
#include "screens/accounting/PaymentsPage.h"
#include "screens/accounting/RegisterPaymentScreen.h"
#include "screens/crm/PartnerFormPage.h"

void registerAccountingRoutes(RouteTable &table)
{
    for (const QString &route : RouteRules::routesOpening(PageKind::BankingPage))
        registerRoutePage(table, route, [](const PageCall &) -> QWidget * { return new BankingPage; });
    for (const QString &route : RouteRules::routesOpening(PageKind::ChartOfAccountsPage))
        registerRoutePage(table, route, [](const PageCall &c) -> QWidget * {
            return new ChartOfAccountsPage(c.map(QStringLiteral("organisation")).value_or(Json::object()));
        });
    for (const QString &route : RouteRules::routesOpening(PageKind::PaymentsPage))
        registerRoutePage(table, route, [](const PageCall &c) -> QWidget * { return new PaymentsPage(c.text("paymentType")); });
    // A partner's page registers a payment for that partner.
    PartnerFormPage::paymentScreenFactory() = [](const Json &partner) {
        return new RegisterPaymentScreen(std::nullopt, partner, std::nullopt);
    };
}
