/*
 * Checks the JSON that partners and their contact addresses write. Each test fills a few fields,
 * calls toJson and compares keys, order and values; nothing is read back. State and second street
 * line are each written under two keys, which must always agree. Unset optional fields stay in the
 * output as null, so the set of keys does not depend on what is filled in.
 */
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "models/Partner.h"

#include <QTest>

using testkit::keysOf;

class PartnerTest : public QObject {
    Q_OBJECT
private slots:
    void partnerKeysInOrder()
    {
        // A default Partner already writes all 32 keys, so a new field has to be added here at its
        // exact position, and to the count in partnerValues.
        const QStringList expected = {
            "id", "partnername", "email", "phone", "address", "partner_type", "imageUrl", "partnerref",
            "tax_id", "website", "notes", "is_active", "is_business", "salutation", "company_name",
            "display_name", "mobile", "billingAddress", "shippingAddress", "paymentTermId",
            "has_portal_access", "contacts", "company_id", "partnerposition", "country",
            "state_or_province", "state", "city", "street", "street2", "street_2", "zip_code"};
        QCOMPARE(keysOf(Partner().toJson()), expected);
    }

    void partnerValues()
    {
        Partner p;
        p.id = QStringLiteral("8");
        p.partnername = QStringLiteral("Acme");
        p.partnerType = QStringLiteral("customer");
        p.isActive = true;
        p.companyName = QStringLiteral("Acme Ltd");
        p.displayName = QStringLiteral("Acme");
        p.stateOrProvince = QStringLiteral("Gauteng");
        p.street2 = QStringLiteral("Unit 4");
        // Contacts are raw JSON objects. Left unset they are written as null, not as an empty
        // list.
        p.contacts = std::vector<Json>{Json{{"partnername", "Ann"}}};
        const Json j = p.toJson();
        QCOMPARE(j.size(), size_t(32));
        // stateOrProvince feeds both state_or_province and state, just as street2 feeds street2
        // and street_2. Dropping one of a pair breaks readers of that key.
        QCOMPARE(j["state_or_province"], Json("Gauteng"));
        QCOMPARE(j["state"], Json("Gauteng"));
        QCOMPARE(j["street2"], Json("Unit 4"));
        QCOMPARE(j["street_2"], Json("Unit 4"));
        QCOMPARE(j["is_active"], Json(true));
        QCOMPARE(j["is_business"], Json(false));
        QCOMPARE(j["partner_type"], Json("customer"));
        QCOMPARE(json::dump(j["contacts"]), QByteArray(R"([{"partnername":"Ann"}])"));
        QVERIFY(j["email"].is_null());

        const Json empty = Partner().toJson();
        // The key is passed as the message, so a failure names the field that was not null.
        for (const char *key : {"id", "state_or_province", "state", "street2", "street_2", "contacts", "zip_code"})
            QVERIFY2(empty[key].is_null(), key);
        // Required texts are never null, only empty.
        QCOMPARE(empty["partnername"], Json(""));
        QCOMPARE(empty["company_name"], Json(""));
    }

    void contactAddress()
    {
        ContactAddress a;
        a.partnername = QStringLiteral("Warehouse");
        a.address = QStringLiteral("1 Dock Road");
        a.isShippingAddress = true;
        a.stateOrProvince = QStringLiteral("Western Cape");
        a.street2 = QStringLiteral("Gate B");
        const Json j = a.toJson();
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(keysOf(j), (QStringList{
            "id", "partnername", "address", "phone", "email", "tax_id", "is_billing_address",
            "is_shipping_address", "notes", "partner_id", "country", "state_or_province", "state",
            "city", "street", "street2", "street_2", "zip_code"}));
        QCOMPARE(j["state"], Json("Western Cape"));
        QCOMPARE(j["state_or_province"], Json("Western Cape"));
        QCOMPARE(j["street_2"], Json("Gate B"));
        QCOMPARE(j["street2"], Json("Gate B"));
        QCOMPARE(j["partner_id"], Json(""));  // a partner not yet saved
        QCOMPARE(j["is_shipping_address"], Json(true));
        // id and city were never set, so they are null, unlike partner_id, which is written as
        // empty text.
        QVERIFY(j["id"].is_null() && j["city"].is_null());
        QVERIFY(ContactAddress().toJson()["street_2"].is_null());
    }
};
TARVEL_TEST(PartnerTest)
#include "tst_partner.moc"
