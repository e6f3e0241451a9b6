/*
 * Binds the accounting pages to their routes and gives two other parts of the program the means to
 * open accounting screens. Each kind of page is registered under the routes that RouteRules gives
 * for it, with a builder that takes what it needs from the PageCall. The two factories are plain
 * assignments, so running this again replaces them.
 */
#include "app/RouteRegistration.h"
#include "screens/accounting/BankingCards.h"
#include "screens/accounting/BankingPage.h"
#include "screens/accounting/ChartOfAccountsPage.h"
#include "screens/accounting/PaymentsPage.h"
#include "screens/accounting/RegisterPaymentScreen.h"
#include "screens/accounting/TransactionDetailsPage.h"
#include "screens/accounting/journals/JournalEntriesPage.h"
#include "screens/crm/PartnerFormPage.h"

void registerAccountingRoutes(RouteTable &table)
{
    for (const QString &route : RouteRules::routesOpening(PageKind::BankingPage))
        registerRoutePage(table, route, [](const PageCall &) -> QWidget * { return new BankingPage; });
    for (const QString &route : RouteRules::routesOpening(PageKind::ChartOfAccountsPage))
        registerRoutePage(table, route, [](const PageCall &c) -> QWidget * {
            // A call without an organisation still opens the page, with an empty object.
            return new ChartOfAccountsPage(c.map(QStringLiteral("organisation")).value_or(Json::object()));
        });
    for (const QString &route : RouteRules::routesOpening(PageKind::PaymentsPage))
        registerRoutePage(table, route, [](const PageCall &c) -> QWidget * { return new PaymentsPage(c.text("paymentType")); });
    for (const QString &route : RouteRules::routesOpening(PageKind::JournalEntriesPage))
        registerRoutePage(table, route, [](const PageCall &) -> QWidget * { return new JournalEntriesPage; });
    // A bank transaction opens its reconciliation from the banking pages.
    banking::transactionPageFactory() = [](Json transaction, QList<Json> accounts, QList<Json> taxes) {
        // The arguments arrive by value and are moved on, sparing a second copy.
        return new TransactionDetailsPage(std::move(transaction), std::move(accounts), std::move(taxes));
    };
    // A partner's page registers a payment for that partner.
    PartnerFormPage::paymentScreenFactory() = [](const Json &partner) {
        // Only the partner is filled in; the other two arguments stay unset.
        return new RegisterPaymentScreen(std::nullopt, partner, std::nullopt);
    };
}
