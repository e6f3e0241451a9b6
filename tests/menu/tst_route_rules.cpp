// The routes to the pages of the business areas, opened through the navigator with stand-in pages.
#include "app/Navigator.h"
#include "screens/partials/MessageBar.h"
#include "app/RouteRegistration.h"
#include "testkit/TestRegistry.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "models/Partner.h"

// Only the name is filled in; describe prints a partner as <partner> whatever its fields hold.
static Partner samplePartner()
{
    Partner p;
    p.partnername = QStringLiteral("Acme");
    return p;
}

namespace {
// Records what the route asked for, in place of a real page.
class StandInPage : public QWidget {
public:
    // Takes the call by value and moves it in, so the page keeps its own copy after the builder's
    // reference has ended. A test reads it from there.
    explicit StandInPage(PageCall c) : call(std::move(c)) {}
    PageCall call;
};

// "name=value;…" in key order: JSON maps dumped, the partner as <partner>.
QString describe(const PageCall &call)
{
    QStringList parts;
    // The map is walked in key order, so the expected strings in opens_data have to name their
    // keys in that order: "documentType=creditin;invoiceId=42", never the other way round.
    for (auto it = call.values.cbegin(); it != call.values.cend(); ++it) {
        const QVariant &v = it.value();
        QString text;
        // JSON and partners are handled first because QVariant::toString() gives an empty text for
        // types it cannot convert. Numbers and strings reach the last branch.
        if (v.metaType() == QMetaType::fromType<Json>())
            text = QString::fromUtf8(json::dump(v.value<Json>()));
        else if (RouteRules::isPartner(v))
            text = QStringLiteral("<partner>");
        else if (v.metaType().id() == QMetaType::Bool)
            text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else
            text = v.toString();
        parts << it.key() + QLatin1Char('=') + text;
    }
    return parts.join(QLatin1Char(';'));
}

// Dereferences the parse result unchecked, so the text must be valid JSON. The variant holds a
// Json value, which lets the rules tell it from a plain string.
QVariant jsonArg(const char *text) { return QVariant::fromValue(*json::parse(QByteArray(text))); }
} // namespace

class RouteRulesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // registerRoutePage returns false for a route without a rule, so a failure here means that
        // the two disagree.
        for (const RouteRule &rule : RouteRules::all())
            QVERIFY(registerRoutePage(RouteTable::instance(), rule.route,
                                      [](const PageCall &c) { return new StandInPage(c); }));
        // /start has no rule and is added to the table directly. It gives the tests a page to
        // stand on, so that a refused push leaves something to compare.
        RouteTable::instance().add(QStringLiteral("/start"), [](const RouteSettings &) { return new QWidget; });
    }

    void unknownRouteSaysSo()
    {
        Navigator nav;
        QVERIFY(nav.pushNamed(QStringLiteral("/start")));
        // The message history is shared by all navigators. Cleared here, the last text can only
        // come from the push below.
        MessageBar::clearHistory();
        QVERIFY(!nav.pushNamed(QStringLiteral("/nowhere")));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("This page is not available."));
    }

    void cleanupTestCase()
    {
        for (const RouteRule &rule : RouteRules::all())
            RouteTable::instance().remove(rule.route);
        RouteTable::instance().remove(QStringLiteral("/start"));
    }

    void thirtyDistinctRoutes()
    {
        // A set drops duplicates, so 30 rules with 30 names means that no route is listed twice.
        QSet<QString> names;
        for (const RouteRule &rule : RouteRules::all())
            names.insert(rule.route);
        QCOMPARE(RouteRules::all().size(), size_t(30));
        QCOMPARE(names.size(), 30);
        // A route without a rule is turned away at registration, and the return value says so.
        QVERIFY(!registerRoutePage(RouteTable::instance(), QStringLiteral("/inventory/categories"),
                                   [](const PageCall &c) { return new StandInPage(c); }));
        // Plain invoices, invoices in and out, credits in and out.
        QCOMPARE(RouteRules::routesOpening(PageKind::InvoicesPage).size(), 5);
        // /pos/session has two outcomes, the session list without an argument and the sales screen
        // with a number, yet it is listed once for the sales screen.
        QCOMPARE(RouteRules::routesOpening(PageKind::PosSalesScreen), QStringList{QStringLiteral("/pos/session")});
    }

    void opens_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("page");  // empty: refused
        QTest::addColumn<QString>("values");

        // An invalid QVariant, the same as pushing the route with no argument.
        const QVariant none;
        const QVariant org = jsonArg(R"({"name":"Acme","country":"KE"})");
        const QVariant partner = QVariant::fromValue(samplePartner());
        // Returns the row by reference so that the columns can be streamed into it.
        auto row = [](const char *tag) -> QTestData & { return QTest::newRow(tag); };

        row("organisations") << "/organisations" << none << "OrganisationsPage" << "";
        row("users ignores argument") << "/users" << jsonArg(R"({"x":1})") << "UsersPage" << "";
        row("invoices without argument") << "/invoicing/invoices" << none << "InvoicesPage" << "documentType=invoiceout";
        // The map's "invoiceid" reaches the page as invoiceId, and the type that was not given
        // falls back to invoiceout.
        row("invoices map without type") << "/invoicing/invoices" << jsonArg(R"({"invoiceid":"42"})")
                                         << "InvoicesPage" << "documentType=invoiceout;invoiceId=42";
        // A null id counts as no id: nothing is passed on and nothing is refused.
        row("invoices with type") << "/invoicing/invoices" << jsonArg(R"({"invoicetype":"creditin","invoiceid":null})")
                                  << "InvoicesPage" << "documentType=creditin";
        row("invoices in") << "/invoicing/invoices/in" << none << "InvoicesPage" << "documentType=invoicein";
        // Here the route settles the type, so the creditin in the map changes nothing.
        row("invoices out ignores map") << "/invoicing/invoices/out" << jsonArg(R"({"invoicetype":"creditin"})")
                                        << "InvoicesPage" << "documentType=invoiceout";
        row("credits in") << "/invoicing/credits/in" << none << "InvoicesPage" << "documentType=creditin";
        row("credits out") << "/invoicing/credits/out" << none << "InvoicesPage" << "documentType=creditout";
        row("new invoice empty") << "/invoicing/invoice/new" << none << "NewInvoicePage" << "documentType=invoiceout";
        // Nested objects are handed on whole; only the missing type is filled in.
        row("new invoice only invoice") << "/invoicing/invoice/new" << jsonArg(R"({"invoice":{"id":3}})")
                                        << "NewInvoicePage" << R"(documentType=invoiceout;invoice={"id":3})";
        row("new invoice full") << "/invoicing/invoice/new"
                                << jsonArg(R"({"type":"invoicein","partner":{"id":1},"product":{"id":2}})")
                                << "NewInvoicePage" << R"(documentType=invoicein;partner={"id":1};product={"id":2})";
        row("chart of accounts") << "/accounting/chart-of-accounts" << org << "ChartOfAccountsPage"
                                 << R"(organisation={"name":"Acme","country":"KE"})";
        row("quotes") << "/sales/quotes" << none << "QuotationsPage" << "";
        row("calendar") << "/sales/calendar" << none << "CalendarManagementPage" << "";
        row("pos dashboard") << "/pos/dashboard" << none << "PosDashboardScreen" << "";
        row("pos session list") << "/pos/session" << none << "PosSessionScreen" << "";
        // A number selects one session and opens the sales screen; the row above has none and gets
        // the list.
        row("pos session 12") << "/pos/session" << QVariant(12) << "PosSalesScreen" << "sessionId=12";
        // Beyond 32 bits: cut to that size, 5000000000 would become 705032704 and another session
        // would open.
        row("pos session 64-bit") << "/pos/session" << QVariant(qint64(5000000000)) << "PosSalesScreen"
                                  << "sessionId=5000000000";
        row("pos orders") << "/pos/orders" << none << "PosOrdersScreen" << "";
        row("pos reports") << "/pos/reports" << none << "PosReportsScreen" << "";
        row("pos config") << "/pos/config" << none << "PosConfigScreen" << "";
        row("new partner") << "/crm/partners/new" << none << "PartnerFormPage" << "editing=false";
        // The argument has to be a Partner object. A JSON map with an id is refused further down.
        row("edit partner") << "/crm/partners/edit" << partner << "PartnerFormPage" << "editing=true;partner=<partner>";
        row("partners ignore partner type") << "/crm/partners" << jsonArg(R"({"partner_type":"customer"})")
                                            << "PartnersPage" << "";
        row("templates") << "/templates" << none << "TemplatesPage" << "";
        row("new quotation") << "/sales/quotations/new" << jsonArg(R"({"customer":{"id":9}})")
                             << "NewQuotationPage" << R"(customer={"id":9})";
        row("supplier payments") << "/payments/suppliers" << none << "PaymentsPage" << "paymentType=supplier";
        row("customer payments") << "/payments/customers" << none << "PaymentsPage" << "paymentType=customer";
        row("journals") << "/accounting/journals" << none << "JournalEntriesPage" << "";
        row("banking") << "/accounting/banking" << none << "BankingPage" << "";
        row("reports") << "/accounting/reports" << none << "FinancialReportsPage" << "";
        // The same page as /accounting/reports, which passes no reportType; the route alone picks
        // the report.
        row("tax report") << "/accounting/tax-report" << none << "FinancialReportsPage" << "reportType=vat";
        row("messaging") << "/crm/messaging" << none << "NotificationsPage" << "";
        row("analysis") << "/reports/analysis" << none << "BusinessAnalyticsPage" << "";
        row("sales report") << "/reports/sales-report" << none << "FinancialReportsPage"
                            << "reportType=income_expenditure";

        // Refused: a required argument missing or of the wrong type, or a map value of the wrong type.
        row("chart without map") << "/accounting/chart-of-accounts" << none << "" << "";
        row("chart with text") << "/accounting/chart-of-accounts" << QVariant(QStringLiteral("Acme")) << "" << "";
        // The variant does hold Json here, but a list and not a map, so checking the variant's
        // type alone would let it through.
        row("chart with JSON list") << "/accounting/chart-of-accounts" << jsonArg("[1]") << "" << "";
        row("edit partner without one") << "/crm/partners/edit" << none << "" << "";
        row("edit partner with a map") << "/crm/partners/edit" << jsonArg(R"({"id":1})") << "" << "";
        // Text is not converted: "12" is refused although the number 12 opens the session.
        row("pos session with text") << "/pos/session" << QVariant(QStringLiteral("12")) << "" << "";
        row("invoices with a text argument") << "/invoicing/invoices" << QVariant(QStringLiteral("in")) << "" << "";
        // A value of the wrong type is refused and not replaced by the default, unlike a missing
        // or null one.
        row("invoices with a numeric type") << "/invoicing/invoices" << jsonArg(R"({"invoicetype":5})") << "" << "";
        row("new invoice partner as text") << "/invoicing/invoice/new" << jsonArg(R"({"partner":"Acme"})") << "" << "";
        row("new quotation product as list") << "/sales/quotations/new" << jsonArg(R"({"product":[]})") << "" << "";
    }

    void opens()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        QFETCH(QString, page);
        QFETCH(QString, values);

        Navigator nav;
        QVERIFY(nav.pushNamed(QStringLiteral("/start")));
        // Attached after /start was pushed, so it counts only refusals of the route under test.
        QSignalSpy refused(&nav, &Navigator::routeRefused);
        // Has to be set before the push that logs the warning. It is a check as well: QTest fails
        // the row if no such message comes. The routes hold only letters, slashes and hyphens, so
        // they can go into the pattern unescaped.
        if (page.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Route %1 refused: ").arg(route)));
        MessageBar::clearHistory();
        const bool opened = nav.pushNamed(route, argument);
        if (page.isEmpty()) {
            QVERIFY(!opened);
            QCOMPARE(refused.size(), 1);
            // The user is told why nothing opened.
            QVERIFY2(MessageBar::lastText().startsWith(QStringLiteral("This page cannot be opened: ")), qPrintable(MessageBar::lastText()));
            QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
            // A refused route leaves the stack as it was.
            QCOMPARE(nav.routeNames(), QStringList{QStringLiteral("/start")});
            return;
        }
        QVERIFY(opened);
        // StandInPage has no Q_OBJECT, so qobject_cast cannot be used for it.
        auto *standIn = dynamic_cast<StandInPage *>(nav.currentPage());
        QVERIFY(standIn);
        // The kind is compared by name, which keeps the page column readable and shows the wrong
        // page's name when a row fails.
        QCOMPARE(RouteRules::kindName(standIn->call.kind), page);
        QCOMPARE(describe(standIn->call), values);
        QCOMPARE(nav.routeNames(), (QStringList{QStringLiteral("/start"), route}));
    }
};

TARVEL_TEST(RouteRulesTest)
#include "tst_route_rules.moc"
