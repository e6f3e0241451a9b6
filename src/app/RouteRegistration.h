#pragma once
// Plugs the page of a business area into the route table through the route's argument rule
// (RouteRules.h). An area calls this from its route registration once its page exists:
//
//     for (const QString &route : RouteRules::routesOpening(PageKind::InvoicesPage))
//         registerRoutePage(table, route, [](const PageCall &c) {
//             return new InvoicesPage(c.text("documentType"), c.optionalText("invoiceId")); });
#include <functional>
#include "app/Navigator.h"
#include "app/RouteRules.h"

using PageFactory = std::function<QWidget *(const PageCall &)>;

// False when the route has no rule. The builder refuses (nullptr and a diagnostic line) when the
// argument breaks the rule, or when the factory returns nothing for the kind it was asked for.
bool registerRoutePage(RouteTable &table, const QString &route, PageFactory factory);
