/*
 * Connects the invoicing pages to the application's route table. The editor's output actions and
 * the list's status handler are installed first, then a builder is registered for each route that
 * opens one of the two pages. The handler passes the page's own ActionScreen to runStatusAction,
 * so row menus and bulk cancelling share one path.
 */
#include "app/RouteRegistration.h"
#include "screens/invoicing/InvoiceStatusActions.h"
#include "screens/invoicing/InvoicesPage.h"
#include "screens/invoicing/NewInvoicePage.h"

void registerInvoicingRoutes(RouteTable &table)
{
    NewInvoicePage::installOutputActions();
    InvoicesPage::statusActionHandler() = [](InvoicesPage *page, invoicing::StatusAction action, const Json &row) {
        return invoicing::runStatusAction(page->actionScreen(), action, row);
    };
    for (const QString &route : RouteRules::routesOpening(PageKind::NewInvoicePage))
        registerRoutePage(table, route, [](const PageCall &c) -> QWidget * {
            return new NewInvoicePage(c.text(QStringLiteral("documentType")), c.map(QStringLiteral("invoice")),
                                      c.map(QStringLiteral("partner")), c.map(QStringLiteral("product")),
                                      c.optionalText(QStringLiteral("draft")).value_or(QString()));
        });
    for (const QString &route : RouteRules::routesOpening(PageKind::InvoicesPage))
        registerRoutePage(table, route, [](const PageCall &c) -> QWidget * {
            // A call without an invoiceId gives the page an empty one.
            return new InvoicesPage(c.text(QStringLiteral("documentType")),
                                    c.optionalText(QStringLiteral("invoiceId")).value_or(QString()));
        });
}
