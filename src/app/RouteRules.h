#pragma once
// The routes that open the pages of the business areas (invoicing, point of sale, accounting,
// quotations, partners, organisation, calendar, reports), each with the rule that turns its route
// argument into the values its page is built with. Widget-free: resolving a route only says which
// page to build and with what, or why the argument is refused; RouteRegistration.h plugs a page
// factory into the route table through these rules once that page exists.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <vector>
#include "core/Json.h"

enum class PageKind {
    OrganisationsPage, UsersPage, TemplatesPage,
    InvoicesPage, NewInvoicePage,
    ChartOfAccountsPage, PaymentsPage, JournalEntriesPage, BankingPage,
    QuotationsPage, NewQuotationPage,
    CalendarManagementPage, NotificationsPage,
    PosDashboardScreen, PosSessionScreen, PosSalesScreen, PosOrdersScreen, PosReportsScreen, PosConfigScreen,
    PartnerFormPage, PartnersPage,
    FinancialReportsPage, BusinessAnalyticsPage,
};

// What a route reads from its argument.
enum class ArgumentKind {
    Ignored,          // reads nothing; any argument is ignored
    OptionalMap,      // a JSON object or nothing; the fields below are read from it
    RequiredMap,      // a JSON object, handed over whole under `value`
    OptionalInteger,  // an integer selects `integerKind` with it under `value`; nothing selects `kind`
    RequiredPartner,  // a Partner, handed over under `value`
};

enum class FieldType { Text, Map };

// One key read from a map argument. Absent (or null) gives the fallback text, or no value at all.
struct MapField {
    QString key;
    QString value;  // name of the page value it fills
    FieldType type = FieldType::Text;
    std::optional<QString> fallback;
};

struct RouteRule {
    QString route;
    PageKind kind;
    ArgumentKind argument = ArgumentKind::Ignored;
    std::vector<MapField> fields;                    // OptionalMap
    QString value;                                   // RequiredMap, OptionalInteger, RequiredPartner
    std::vector<std::pair<QString, QVariant>> fixed; // values the route always passes
    std::optional<PageKind> integerKind;             // OptionalInteger
};

// The page to build and its values: text as QString, maps as QVariant::fromValue(Json),
// integers as qint64, flags as bool, the partner as given. A value that is none is absent.
struct PageCall {
    PageKind kind;
    QVariantMap values;

    bool has(const QString &name) const { return values.contains(name); }
    QString text(const QString &name) const { return values.value(name).toString(); }
    std::optional<QString> optionalText(const QString &name) const;
    std::optional<Json> map(const QString &name) const;
};

struct RouteResolution {
    std::optional<PageCall> call;
    QString refusal;  // why nothing is built; empty when call is set
};

namespace RouteRules {
const std::vector<RouteRule> &all();
const RouteRule *find(const QString &route);
// The routes whose rule can build this kind of page.
QStringList routesOpening(PageKind kind);
QString kindName(PageKind kind);
// Applies the route's rule to the argument.
RouteResolution resolve(const QString &route, const QVariant &argument);
// The argument checks, shared with anything that hands such values over.
bool isMap(const QVariant &value);
bool isInteger(const QVariant &value);
bool isPartner(const QVariant &value);
}
