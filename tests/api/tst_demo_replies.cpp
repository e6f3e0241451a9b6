// The demo host's data read through the area clients: every seeded reply is in the shape the API
// host sends, so a reader that only understands a shape of its own fails here, not in use.
#include "testkit/WriteOutcomes.h"
#include "testkit/Await.h"
#include "testkit/DemoData.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "api/accounting/ChartOfAccounts.h"
#include "api/crm/Calendar.h"
#include "api/crm/Partners.h"
#include "api/inventory/ProductEditing.h"
#include "api/inventory/Products.h"
#include "core/Preferences.h"
#include "core/inventory/StockByLocation.h"

#include <QTest>
#include <QTextStream>

namespace inv = api::inventory;

namespace {
QStringList shown(const QList<DropdownEntry> &entries)
{
    QStringList result;
    for (const DropdownEntry &e : entries)
        result << e.value + u'=' + e.text;
    return result;
}
} // namespace

class DemoRepliesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testkit::freshSignedInSession(QStringLiteral("demo-token"), QStringLiteral("demo@tarvel.test"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("1"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("1"));
        QVERIFY(m_host.start());
        QString errors;
        QTextStream err(&errors);
        QVERIFY2(testkit::seedDemoData(m_host, testkit::demoDataFolder(), err), qPrintable(errors));
    }

    // The chart of accounts holds one tree of every account and one of every tax, each entry
    // typed on its own: the product form offers each kind from them.
    void productFormOffersEveryKindOfTaxAndAccount()
    {
        const api::accounting::ChartOfAccounts setup = testkit::await(api::accounting::loadChart());
        QVERIFY(setup.isComplete());
        QCOMPARE(shown(inventory::taxEntries(setup.taxes, QStringLiteral("Sales"))),
                 (QStringList{"=Select an option", "1=VAT at 15%", "3=VAT incl. at 15% - Inclusive"}));
        QCOMPARE(shown(inventory::taxEntries(setup.taxes, QStringLiteral("Purchases"))),
                 (QStringList{"=Select an option", "2=Input VAT at 15%"}));
        QCOMPARE(shown(inventory::accountEntries(setup.coa, QStringLiteral("revenue"))),
                 (QStringList{"=Select an option", "10=4000 - Sales", "11=4100 - Service income"}));
        QCOMPARE(shown(inventory::accountEntries(setup.coa, QStringLiteral("direct_costs"))),
                 (QStringList{"=Select an option", "20=5000 - Cost of goods sold"}));
    }

    // Location ids come as text, warehouse ids as numbers: they still match by their text.
    void locationsListUnderTheirWarehouses()
    {
        const inventory::LocationsReply reply = testkit::await(inv::loadLocations(inv::editorLimits()));
        QCOMPARE(reply.locations.size(), 6);
        QCOMPARE(inventory::locationsOfWarehouse(reply.locations, Json(1)).size(), 2);
        QCOMPARE(inventory::locationsOfWarehouse(reply.locations, Json(2)).size(), 1);
        QCOMPARE(inventory::locationName(reply.locations, QStringLiteral("2")), QStringLiteral("Shop floor"));
    }

    void invoicesOfferThePaymentTerms()
    {
        const std::vector<Json> terms = testkit::await(api::crm::loadPaymentTerms());
        QCOMPARE(terms.size(), 4u);
        QCOMPARE(json::str(terms.front(), "paylabel"), QStringLiteral("Cash on delivery"));
    }

    // Each calendar write answers what its sender tests for success.
    void calendarLoadsAndAcceptsItsWrites()
    {
        const api::crm::CalendarEvents loaded = testkit::await(api::crm::loadCalendarEvents());
        QCOMPARE(loaded.events.size(), size_t(6));
        QCOMPARE(loaded.unreadable, 0);
        QVERIFY(testkit::sent(api::crm::taskDoneWrite(Json(501))).done);
        QVERIFY(testkit::sent(api::crm::taskRescheduleWrite(Json(506), QDateTime(QDate(2026, 12, 22), QTime(9, 0)))).done);
        QVERIFY(testkit::sent(api::crm::taskDeleteWrite(Json(506))).done);
        QVERIFY(testkit::sent(api::crm::appointmentDeleteWrite(Json(504))).done);
    }

private:
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(DemoRepliesTest)

#include "tst_demo_replies.moc"
