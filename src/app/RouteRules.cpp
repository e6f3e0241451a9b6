/*
 * Turns a route name and an untyped argument into the kind of page to build and its named values,
 * or into a reason for refusing. A table built on first use holds one rule per route. Resolving
 * looks the rule up, starts from its fixed values, then checks the argument and adds what it
 * supplies. Where a rule reads the argument, a wrong type ends in a refusal, not in a guess.
 */
#include "app/RouteRules.h"

#include <QMetaType>
#include <iterator>
#include "models/Partner.h"

// Tells a missing value from an empty one: a name never inserted gives nullopt, an inserted empty
// text gives an empty QString.
std::optional<QString> PageCall::optionalText(const QString &name) const
{
    if (!values.contains(name))
        return std::nullopt;
    return values.value(name).toString();
}

// Only a missing name gives nullopt. A value that cannot convert to Json comes back as a
// default-constructed Json.
std::optional<Json> PageCall::map(const QString &name) const
{
    if (!values.contains(name))
        return std::nullopt;
    return values.value(name).value<Json>();
}

namespace {

using K = PageKind;
using A = ArgumentKind;

// The argument kind keeps its default, Ignored, so the fixed values are all such a page receives.
RouteRule plain(const char *route, PageKind kind, std::vector<std::pair<QString, QVariant>> fixed = {})
{
    RouteRule r{QString::fromLatin1(route), kind};
    r.fixed = std::move(fixed);
    return r;
}

// The first name is looked up in the argument, the second is what the page reads: "invoicetype" in
// the argument fills "documentType". Without a fallback, an absent key leaves the page value
// unset.
MapField text(const char *key, const char *value, std::optional<QString> fallback = std::nullopt)
{
    return MapField{QString::fromLatin1(key), QString::fromLatin1(value), FieldType::Text, std::move(fallback)};
}

MapField map(const char *key, const char *value)
{
    return MapField{QString::fromLatin1(key), QString::fromLatin1(value), FieldType::Map, std::nullopt};
}

RouteRule optionalMap(const char *route, PageKind kind, std::vector<MapField> fields)
{
    RouteRule r{QString::fromLatin1(route), kind, A::OptionalMap};
    r.fields = std::move(fields);
    return r;
}

// The helpers cover rules that ignore the argument or read optional fields. The three rules built
// by hand first need `value`, which no helper sets.
std::vector<RouteRule> buildRules()
{
    const QString documentType = QStringLiteral("documentType");
    const QString paymentType = QStringLiteral("paymentType");
    const QString reportType = QStringLiteral("reportType");
    const QString editing = QStringLiteral("editing");
    const auto invoiceout = QStringLiteral("invoiceout");

    RouteRule chart{QStringLiteral("/accounting/chart-of-accounts"), K::ChartOfAccountsPage, A::RequiredMap};
    chart.value = QStringLiteral("organisation");

    // One route, two screens: with no argument it opens PosSessionScreen, with 42 it opens
    // PosSalesScreen and passes sessionId 42.
    RouteRule posSession{QStringLiteral("/pos/session"), K::PosSessionScreen, A::OptionalInteger};
    posSession.value = QStringLiteral("sessionId");
    posSession.integerKind = K::PosSalesScreen;

    // Shares PartnerFormPage with /crm/partners/new; the fixed `editing` flag tells the two uses
    // apart.
    RouteRule partnerEdit{QStringLiteral("/crm/partners/edit"), K::PartnerFormPage, A::RequiredPartner};
    partnerEdit.value = QStringLiteral("partner");
    partnerEdit.fixed = {{editing, true}};

    return {
        plain("/organisations", K::OrganisationsPage),
        plain("/users", K::UsersPage),
        optionalMap("/invoicing/invoices", K::InvoicesPage,
                    {text("invoicetype", "documentType", invoiceout), text("invoiceid", "invoiceId")}),
        plain("/invoicing/invoices/in", K::InvoicesPage, {{documentType, QStringLiteral("invoicein")}}),
        plain("/invoicing/invoices/out", K::InvoicesPage, {{documentType, invoiceout}}),
        plain("/invoicing/credits/in", K::InvoicesPage, {{documentType, QStringLiteral("creditin")}}),
        plain("/invoicing/credits/out", K::InvoicesPage, {{documentType, QStringLiteral("creditout")}}),
        optionalMap("/invoicing/invoice/new", K::NewInvoicePage,
                    {text("type", "documentType", invoiceout), map("invoice", "invoice"),
                     map("partner", "partner"), map("product", "product"), text("draft", "draft")}),
        chart,
        plain("/sales/quotes", K::QuotationsPage),
        plain("/sales/calendar", K::CalendarManagementPage),
        plain("/pos/dashboard", K::PosDashboardScreen),
        posSession,
        plain("/pos/orders", K::PosOrdersScreen),
        plain("/pos/reports", K::PosReportsScreen),
        plain("/pos/config", K::PosConfigScreen),
        plain("/crm/partners/new", K::PartnerFormPage, {{editing, false}}),
        partnerEdit,
        plain("/crm/partners", K::PartnersPage),
        plain("/templates", K::TemplatesPage),
        optionalMap("/sales/quotations/new", K::NewQuotationPage,
                    {map("quotation", "quotation"), map("customer", "customer"), map("product", "product"),
                     text("draft", "draft")}),
        plain("/payments/suppliers", K::PaymentsPage, {{paymentType, QStringLiteral("supplier")}}),
        plain("/payments/customers", K::PaymentsPage, {{paymentType, QStringLiteral("customer")}}),
        plain("/accounting/journals", K::JournalEntriesPage),
        plain("/accounting/banking", K::BankingPage),
        plain("/accounting/reports", K::FinancialReportsPage),
        plain("/accounting/tax-report", K::FinancialReportsPage, {{reportType, QStringLiteral("vat")}}),
        plain("/crm/messaging", K::NotificationsPage),
        plain("/reports/analysis", K::BusinessAnalyticsPage),
        plain("/reports/sales-report", K::FinancialReportsPage, {{reportType, QStringLiteral("income_expenditure")}}),
    };
}

// A JSON null inside the variant counts as no argument, like an invalid variant.
bool isAbsent(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    // The type is tested first because value<Json>() on another type can yield a default Json, and
    // a wrong argument would then pass for a missing one.
    return v.metaType() == QMetaType::fromType<Json>() && v.value<Json>().is_null();
}

RouteResolution refuse(const QString &why) { return RouteResolution{std::nullopt, why}; }

// For JSON the inner type is named, so a refusal reads "JSON array" and not the C++ type name.
QString typeName(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Json>())
        return QStringLiteral("JSON ") + QString::fromLatin1(v.value<Json>().type_name());
    return QString::fromLatin1(v.metaType().name());
}

} // namespace

namespace RouteRules {

const std::vector<RouteRule> &all()
{
    // Built once and never changed afterwards, so the pointers find() hands out stay valid while
    // the program runs.
    static const std::vector<RouteRule> rules = buildRules();
    return rules;
}

// Exact, case-sensitive match; the first rule wins, so a second rule for the same route would
// never be reached. The caller does not own the result, and it is null for an unknown route.
const RouteRule *find(const QString &route)
{
    for (const RouteRule &r : all())
        if (r.route == route)
            return &r;
    return nullptr;
}

QStringList routesOpening(PageKind kind)
{
    QStringList routes;
    // integerKind counts too: PosSalesScreen is no rule's main kind, yet it yields /pos/session.
    // An unset integerKind equals no kind.
    for (const RouteRule &r : all())
        if (r.kind == kind || r.integerKind == kind)
            routes << r.route;
    return routes;
}

QString kindName(PageKind kind)
{
    // Indexed by the enum value, so the names must stand in the order of PageKind.
    static const char *const names[] = {
        "OrganisationsPage", "UsersPage", "TemplatesPage", "InvoicesPage", "NewInvoicePage",
        "ChartOfAccountsPage", "PaymentsPage", "JournalEntriesPage", "BankingPage", "QuotationsPage",
        "NewQuotationPage", "CalendarManagementPage", "NotificationsPage", "PosDashboardScreen",
        "PosSessionScreen", "PosSalesScreen", "PosOrdersScreen", "PosReportsScreen", "PosConfigScreen",
        "PartnerFormPage", "PartnersPage", "FinancialReportsPage", "BusinessAnalyticsPage",
    };
    // Stops the build when a kind is added without a name. It compares counts only, and relies on
    // BusinessAnalyticsPage staying the last kind; the order has to be kept by hand.
    static_assert(std::size(names) == static_cast<size_t>(PageKind::BusinessAnalyticsPage) + 1);
    return QString::fromLatin1(names[static_cast<int>(kind)]);
}

bool isMap(const QVariant &value)
{
    // The stored type must be Json itself: a QVariantMap is not accepted.
    return value.metaType() == QMetaType::fromType<Json>() && value.value<Json>().is_object();
}

// Accepts the signed int and long long types only; unsigned numbers, doubles and numeric text are
// refused.
bool isInteger(const QVariant &value)
{
    const int id = value.metaType().id();
    return id == QMetaType::Int || id == QMetaType::LongLong;
}

bool isPartner(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<Partner>();
}

RouteResolution resolve(const QString &route, const QVariant &argument)
{
    const RouteRule *rule = find(route);
    if (!rule)
        return refuse(QStringLiteral("no such route"));

    // Fixed values go in first. Since insert replaces, an argument value of the same name would
    // win over a fixed one.
    PageCall call{rule->kind, {}};
    for (const auto &[name, value] : rule->fixed)
        call.values.insert(name, value);

    switch (rule->argument) {
    case ArgumentKind::Ignored:
        break;
    case ArgumentKind::OptionalMap: {
        // A missing argument becomes an empty object and takes the same loop, so fallbacks still
        // apply: /invoicing/invoices opened with nothing gets documentType "invoiceout" and no
        // invoiceId.
        Json map = Json::object();
        if (!isAbsent(argument)) {
            if (!isMap(argument))
                return refuse(QStringLiteral("the argument must be a map, not ") + typeName(argument));
            map = argument.value<Json>();
        }
        for (const MapField &f : rule->fields) {
            const Json &v = json::at(map, f.key.toUtf8().constData());
            if (v.is_null()) {
                if (f.fallback)
                    call.values.insert(f.value, *f.fallback);
                continue;
            }
            if (f.type == FieldType::Text) {
                // An empty string is still text: it is stored as given and does not trigger the
                // fallback. A number here refuses the whole route.
                if (!v.is_string())
                    return refuse(QStringLiteral("\"%1\" must be text").arg(f.key));
                call.values.insert(f.value, json::qstr(v.get<std::string>()));
            } else {
                if (!v.is_object())
                    return refuse(QStringLiteral("\"%1\" must be a map").arg(f.key));
                call.values.insert(f.value, QVariant::fromValue(v));
            }
        }
        break;
    }
    case ArgumentKind::RequiredMap:
        if (isAbsent(argument))
            return refuse(QStringLiteral("a map argument is required"));
        if (!isMap(argument))
            return refuse(QStringLiteral("the argument must be a map, not ") + typeName(argument));
        // Passed on whole; which keys the map holds is not checked here.
        call.values.insert(rule->value, argument);
        break;
    case ArgumentKind::OptionalInteger:
        // Leaving early keeps the rule's own kind and adds no value.
        if (isAbsent(argument))
            break;
        if (!isInteger(argument))
            return refuse(QStringLiteral("the argument must be an integer, not ") + typeName(argument));
        // Every OptionalInteger rule must set integerKind, as it is dereferenced without a test.
        call.kind = *rule->integerKind;
        // An int is widened, so the page finds a 64-bit integer whichever type was passed.
        call.values.insert(rule->value, argument.toLongLong());
        break;
    case ArgumentKind::RequiredPartner:
        if (isAbsent(argument))
            return refuse(QStringLiteral("a partner argument is required"));
        if (!isPartner(argument))
            return refuse(QStringLiteral("the argument must be a partner, not ") + typeName(argument));
        call.values.insert(rule->value, argument);
        break;
    }
    return RouteResolution{std::move(call), {}};
}

} // namespace RouteRules
