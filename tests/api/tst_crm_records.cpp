// Partner rules without a host: rows into records, the saved object, the address sheet's map,
// contact links, the related lists' formats and the country data.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "api/crm/AddressDraft.h"
#include "api/crm/PartnerActivity.h"
#include "api/crm/PartnerDraft.h"
#include "api/crm/PartnerRecords.h"
#include "core/CountryData.h"
#include "core/list/RecordTableModel.h"  // Json as a test data type

#include <QTest>

using testkit::js;
using testkit::qb;

namespace {
// Returns the keys in the order the object holds them. The tests compare whole lists, so they
// check which keys exist and where they stand, and they rely on Json keeping insertion order.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (const auto &item : object.items())
        keys << QString::fromStdString(item.key());
    return keys;
}
} // namespace

// Checks the partner rules as plain calls: a value goes in and the result is compared, with no
// session, preferences or host to prepare. The tests share no state and can run in any order. Rows
// and drafts are built in place, and the current time is passed in, so results do not depend on
// the day of the run. Only the last test reads data from outside, the country files that ship with
// the program.
class CrmRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void rowBecomesPartnerWithOlderKeyNames()
    {
        // This row uses the alternative keys: display_name fills the name, state the province,
        // street_2 the second street line and zip the postcode. Numeric ids become text, so 17 is
        // read as "17".
        const Partner p = crm::partnerFromRow(
            js("{'id':17,'display_name':'Acme Ltd','taxId':'T1','state':'KZN','street_2':'Unit 4','zip':'4001',"
               "'company_id':3,'contacts':[{'id':1}]}"));
        QCOMPARE(p.id, std::optional<QString>(QStringLiteral("17")));
        QCOMPARE(p.partnername, QStringLiteral("Acme Ltd"));
        QCOMPARE(p.taxId, std::optional<QString>(QStringLiteral("T1")));
        QCOMPARE(p.stateOrProvince, std::optional<QString>(QStringLiteral("KZN")));
        QCOMPARE(p.street2, std::optional<QString>(QStringLiteral("Unit 4")));
        QCOMPARE(p.zipCode, std::optional<QString>(QStringLiteral("4001")));
        QCOMPARE(p.companyId, std::optional<QString>(QStringLiteral("3")));
        // The row says nothing about type, activity, business or portal, so these are the
        // defaults: an active business customer without portal access. An absent email stays
        // without a value instead of becoming empty text.
        QCOMPARE(p.partnerType, QStringLiteral("customer"));
        QVERIFY(p.isActive && p.isBusiness && !p.hasPortalAccess);
        QVERIFY(!p.email);
        QCOMPARE(p.contacts->size(), size_t(1));

        // The postcode is also accepted as 'zipcode', and an explicit false beats the business
        // default. Without any name key the name is empty text, while a missing id stays unset, so
        // the two must be tested differently.
        const Partner bare = crm::partnerFromRow(js("{'zipcode':'9','is_business':false}"));
        QCOMPARE(bare.partnername, QString());
        QCOMPARE(bare.zipCode, std::optional<QString>(QStringLiteral("9")));
        QVERIFY(!bare.isBusiness);
        QVERIFY(!bare.id);
    }

    void messagingNumbers_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("sent");
        // A number with a plus keeps its own country code and only loses the plus, blanks and
        // dashes.
        QTest::newRow("plus with blanks and dashes") << "+27 82-123" << "2782123";
        // Without a plus, 27 is put in front: a leading zero is replaced by it, and bare digits
        // simply get it added. Both this row and the next therefore end as 27825550100.
        QTest::newRow("leading zero") << "082 555 0100" << "27825550100";
        QTest::newRow("bare digits") << "825550100" << "27825550100";
    }
    void messagingNumbers()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, sent);
        QCOMPARE(crm::links::messagingNumber(mobile), sent);
    }

    void gridColumnsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The widths sit on both sides of the steps: 499 gives one column and 500 two, 999 two and
        // 1000 three, 1499 four and 1500 six. The step from three to four lies somewhere between
        // 1000 and 1499 and is not pinned here. Only the first pair names its type; the others
        // take it from there.
        for (auto [w, c] : {std::pair{499, 1}, {500, 2}, {999, 2}, {1000, 3}, {1499, 4}, {1500, 6}})
            QTest::addRow("%d px", w) << w << c;
    }
    void gridColumnsByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(crm::gridColumns(width), columns);
    }

    void rowTotals()
    {
        // The partner type chooses the figure: a customer shows its sales, a supplier its
        // purchases. The number keeps its decimal as "1200.0", and a total that arrives as text is
        // shown as it is.
        QCOMPARE(crm::rowTotal(js("{'partner_type':'customer','total_sales':1200.0,'total_purchases':5}")), QStringLiteral("1200.0"));
        QCOMPARE(crm::rowTotal(js("{'partner_type':'supplier','total_sales':1,'total_purchases':'75.5'}")), QStringLiteral("75.5"));
        // A row without a type does not show its sales, although partnerFromRow would read the
        // same row as a customer.
        QCOMPARE(crm::rowTotal(js("{'total_sales':1}")), QStringLiteral("0.0"));
    }

    void linksArePercentEncoded()
    {
        QCOMPARE(crm::links::phoneCall(QStringLiteral("+27 82 555")).toEncoded(), QByteArray("tel:+27%2082%20555"));
        // The ampersand and equals sign must be encoded, or the rest of the number would be read
        // as a message body of the link. The mail case below does the same for a question mark
        // that would otherwise start a cc field.
        QCOMPARE(crm::links::sms(QStringLiteral("082&body=x")).toEncoded(), QByteArray("sms:082%26body%3Dx"));
        QCOMPARE(crm::links::mail(QStringLiteral("a+b@x.co?cc=e")).toEncoded(), QByteArray("mailto:a+b@x.co%3Fcc%3De"));
        QCOMPARE(crm::links::mapSearch(QStringLiteral("1 Main Rd, Durban")).toEncoded(),
                 QByteArray("https://www.google.com/maps/search/?api=1&query=1%20Main%20Rd%2C%20Durban"));
        // Here the plus becomes %2B, because a bare plus in a query is commonly read as a blank.
        // The blank itself survives, so this link takes the number as given and does not pass it
        // through messagingNumber.
        QCOMPARE(crm::links::messagingApp(QStringLiteral("+1 555&x")).toEncoded(),
                 QByteArray("whatsapp://send?phone=%2B1%20555%26x"));
    }

    void saveObjectOfABusinessAndOfAnIndividual()
    {
        crm::PartnerDraft d;
        d.name = QStringLiteral("Acme");
        d.displayName = QStringLiteral("Acme");
        // The salutation, company and position belong to an individual. They are filled in while
        // the draft is still a business to show what the saved object does with them.
        d.salutation = QStringLiteral("Dr");
        d.companyId = QStringLiteral("3");
        d.position = QStringLiteral("CEO");
        const Json business = d.saveObject(Json("u1"), std::nullopt);
        // For a business the salutation stays as a key but is null, while company_id and
        // partnerposition are left out. There is no id because the draft was never stored, and no
        // imageUrl because no image was passed.
        QCOMPARE(keysOf(business),
                 QStringList({"partnername", "is_business", "salutation", "company_name", "display_name", "email", "phone",
                              "mobile", "website", "billingAddress", "shippingAddress", "paymentTermId",
                              "has_portal_access", "partner_type", "user_id", "is_active", "partnerref", "created_by",
                              "country", "state_or_province", "city", "street", "street2", "tax_id", "zip_code"}));
        QVERIFY(business["salutation"].is_null());

        // The same draft now becomes a stored individual, so the values set above reappear without
        // being entered again.
        d.isBusiness = false;
        d.partnerId = QStringLiteral("41");
        d.companyId.reset();
        const Json individual = d.saveObject(Json("u1"), QByteArray("AAEC"));
        QCOMPARE(keysOf(individual).first(), QStringLiteral("id"));
        QCOMPARE(individual["salutation"], Json("Dr"));
        // A cleared company is sent as an explicit null rather than being left out.
        QVERIFY(individual["company_id"].is_null());
        QCOMPARE(individual["partnerposition"], Json("CEO"));
        QCOMPARE(individual["imageUrl"], Json("AAEC"));
        // The image has a fixed place directly before created_by. It is added only when an image
        // is passed, and its text goes through unchanged.
        QCOMPARE(keysOf(individual).indexOf(QStringLiteral("imageUrl")) + 1,
                 keysOf(individual).indexOf(QStringLiteral("created_by")));
    }

    void addressesOfTheForm()
    {
        crm::PartnerDraft d;
        ContactAddress both;
        both.id = QStringLiteral("9");
        both.isBillingAddress = both.isShippingAddress = true;
        d.addStoredAddress(both);
        d.addStoredAddress(both);  // the same record fetched as billing and as shipping
        QCOMPARE(d.billingAddressId, QStringLiteral("9"));
        QCOMPARE(d.shippingAddressId, QStringLiteral("9"));
        // One removal has to leave the list empty although the record was added twice. It must
        // also clear the billing and shipping ids, or the draft would go on pointing at an address
        // it no longer holds.
        d.removeAddress(both);
        QVERIFY(d.addresses.empty());
        QCOMPARE(d.billingAddressId, QString());
        QCOMPARE(d.shippingAddressId, QString());

        // The reply does not name its partner, so the id comes from the second argument. Fields
        // the record lacks stay unset, and the billing flag is false.
        const ContactAddress fromReply = crm::addressFromRecord(js("{'id':4,'partnername':'Depot'}"), QStringLiteral("41"));
        QCOMPARE(fromReply.id, std::optional<QString>(QStringLiteral("4")));
        QCOMPARE(fromReply.partnerId, QStringLiteral("41"));
        QVERIFY(!fromReply.phone && !fromReply.isBillingAddress);
    }

    void namesPassWithBlanksOnly()
    {
        // Only empty text is refused. Two blanks pass, so nothing here trims the name before
        // judging it. The name and the display name have separate texts.
        QVERIFY(!crm::PartnerDraft::nameError(QStringLiteral("  ")));
        QCOMPARE(crm::PartnerDraft::nameError(QString()), std::optional<QString>(QStringLiteral("Name is required")));
        QCOMPARE(crm::PartnerDraft::displayNameError(QString()), std::optional<QString>(QStringLiteral("Required field")));
    }

    void addressSheetMap()
    {
        crm::AddressDraft a;
        // The missing fields are named by their keys in the saved map, so the contact name is
        // reported as 'partnername'. Their order is fixed as well.
        QCOMPARE(a.missingRequired(), QStringList({"partnername", "country", "street", "city"}));
        a.contactName = QStringLiteral("Depot");
        a.street = QStringLiteral("Main Road");
        a.city = QStringLiteral("Durban");
        a.country = QStringLiteral("South Africa");
        QVERIFY(a.missingRequired().isEmpty());
        const Json m = a.addressData();
        // The parts that were never filled, such as the province, are skipped together with their
        // comma.
        QCOMPARE(m["address"], Json("Main Road, Durban, South Africa"));
        QCOMPARE(keysOf(m), QStringList({"partnername", "street", "street1", "city", "state_or_province", "country",
                                         "address", "phone", "email", "tax_id", "is_billing_address",
                                         "is_shipping_address", "notes", "partner_id"}));
        // An address without a partner sends empty text here, not null. The keys of unfilled
        // fields are present in the map too.
        QCOMPARE(m["partner_id"], Json(""));
        QCOMPARE(m["is_billing_address"], Json(false));

        // A street of two blanks is not treated as empty: it is joined as it stands and keeps its
        // comma. Only truly empty parts are skipped.
        a.street = QStringLiteral("  ");
        QCOMPARE(a.joinedAddress(), QStringLiteral("  , Durban, South Africa"));
    }

    void dialCodeRemoval_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("rest");
        // The blank ends the code after one digit, and the blank itself goes too.
        QTest::newRow("one digit") << "+1 555 0100" << "555 0100";
        // Up to three digits go, whatever the country code really was.
        QTest::newRow("three digits at most") << "+27821234" << "21234";
        // Without a plus no digits are removed, not even the leading zero; only the outer blanks
        // are trimmed.
        QTest::newRow("no plus") << " 082 123 " << "082 123";
    }
    void dialCodeRemoval()
    {
        QFETCH(QString, phone);
        QFETCH(QString, rest);
        QCOMPARE(crm::AddressDraft::withoutDialCode(phone), rest);
    }

    // Each value runs through both formatters, so a row also shows what the one makes of input
    // meant for the other. An amount that cannot be read becomes 0.00, while a date that cannot be
    // read is shown as its own text.
    void amountsAndDates_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("date");
        QTest::newRow("null") << Json() << "0.00" << "";
        QTest::newRow("number") << Json(1234.5) << "1234.50" << "1234.5";
        QTest::newRow("text") << Json("12") << "12.00" << "12";
        // The comma keeps this from being read as a number, so the amount is 0.00 and not 1200.00.
        QTest::newRow("grouped text") << Json("1,200.00") << "0.00" << "1,200.00";
        // Day and month lose their leading zeros and swap places: 2024-12-01 becomes 1/12/2024. A
        // time after the date is dropped, as the next row shows.
        QTest::newRow("iso date") << Json("2024-12-01") << "0.00" << "1/12/2024";
        QTest::newRow("iso date-time") << Json("2024-03-05T10:00:00") << "0.00" << "5/3/2024";
        QTest::newRow("not iso") << Json("01/12/2024") << "0.00" << "01/12/2024";
    }
    void amountsAndDates()
    {
        QFETCH(Json, value);
        QFETCH(QString, amount);
        QFETCH(QString, date);
        QCOMPARE(crm::formatAmount(value), amount);
        QCOMPARE(crm::formatDate(value), date);
    }

    void statusIconsAndTones()
    {
        QCOMPARE(crm::statusGlyph(QStringLiteral("draft")), crm::StatusGlyph::EditNote);
        // The glyph depends on the exact case: 'Draft' gets the general icon that 'paid' also
        // gets. The tone below does recognise 'Draft', so the two lookups must not be assumed to
        // agree.
        QCOMPARE(crm::statusGlyph(QStringLiteral("Draft")), crm::StatusGlyph::Article);
        QCOMPARE(crm::statusGlyph(QStringLiteral("paid")), crm::StatusGlyph::Article);
        QCOMPARE(crm::statusTone(QStringLiteral("Draft")), crm::StatusTone::Grey);
        QCOMPARE(crm::statusTone(QStringLiteral("paid")), crm::StatusTone::BlueGrey);
        QCOMPARE(crm::statusTone(std::nullopt), crm::StatusTone::BlueGrey);
    }

    void appointmentsByDay()
    {
        const QDateTime now(QDate(2024, 5, 3), QTime(12, 0));
        const std::vector<Json> events = {js("{'title':'late','start_datetime':'2024-05-04T15:00:00'}"),
                                          js("{'title':'untimed'}"),
                                          js("{'title':'early','start_datetime':'2024-05-04T08:00:00'}")};
        // The event without a start time is grouped under 3 May, the day of both the day argument
        // and now. The two timed ones form the group of 4 May, where the 08:00 event moves ahead
        // of the 15:00 one that was listed first.
        const auto groups = crm::groupByDay(events, QDate(2024, 5, 3), now);
        QCOMPARE(groups.size(), size_t(2));
        QCOMPARE(groups[0].day, QDate(2024, 5, 3));
        QCOMPARE(json::str(groups[1].events[0], "title"), QStringLiteral("early"));
        QCOMPARE(crm::visibleEvents(events, QDate(2024, 5, 4)).size(), size_t(2));
        QCOMPARE(crm::visibleEvents(events, QDate(2024, 5, 3)).size(), size_t(0));  // the untimed one hides
        QCOMPARE(crm::summaryText(0), QStringLiteral("No appointments"));
        QCOMPARE(crm::summaryText(1), QStringLiteral("Showing 1 appointment"));
        QCOMPARE(crm::summaryText(3), QStringLiteral("Showing 3 appointments"));
    }

    void countryStatesAndCities()
    {
        const std::vector<Json> states = {js("{'name':'KwaZulu-Natal','state_code':'KZN','country_code':'ZA'}"),
                                          js("{'name':'Texas','state_code':'TX','country_code':'US'}")};
        const Json za = js("{'name':'South Africa','iso2':'za'}");
        // The last argument decides whether case is ignored when codes are compared: 'za' finds
        // the state of 'ZA' with true and nothing with false.
        QCOMPARE(CountryData::statesOf(states, za, true).size(), size_t(1));
        QCOMPARE(CountryData::statesOf(states, za, false).size(), size_t(0));
        // A country without an iso2 code cannot be matched to states and throws, so callers have
        // to be ready for that instead of an empty list.
        QVERIFY_THROWS_EXCEPTION(std::exception, CountryData::statesOf(states, js("{'name':'X'}"), true));
        // The fields are filled by position: name, country code, state code. The JSON entries
        // above list the state code first, so swapping the two here would go unnoticed by the
        // compiler.
        const StateEntry kzn{QStringLiteral("KwaZulu-Natal"), QStringLiteral("ZA"), QStringLiteral("KZN")};
        const std::vector<Json> cities = {js("{'name':'Durban','state_code':'KZN','country_code':'ZA'}"),
                                          js("{'name':'Elsewhere','state_code':'KZN','country_code':'za'}")};
        // Cities are matched with exact case, so the entry with 'za' stays out although its state
        // code fits.
        QCOMPARE(CountryData::citiesOf(cities, kzn), QStringList({"Durban"}));
        QCOMPARE(CountryData::flagOf(js("{'name':'X'}")), QStringLiteral("\U0001F3F3\uFE0F"));
        // The search ignores case and looks inside the name: 'AFR' is found in 'South Africa' and
        // not in 'Zambia'.
        QCOMPARE(CountryData::matching({za, js("{'name':'Zambia'}")}, QStringLiteral("AFR")).size(), size_t(1));
    }

    void shippedCountryFiles()
    {
        const std::vector<Json> countries = CountryData::entries(CountryData::countriesFile);
        QVERIFY(countries.size() > 200);
        const auto za = std::find_if(countries.begin(), countries.end(), [](const Json &c) { return json::str(c, "iso2") == u"ZA"; });
        // This must stay ahead of the uses of *za below, because dereferencing the end iterator is
        // undefined.
        QVERIFY(za != countries.end());
        QCOMPARE(json::str(*za, "phone_code"), QStringLiteral("27"));
        // Exact matching is used on purpose with the shipped data: the country and state files
        // have to spell the code in the same case for KZN to be found.
        const auto states = CountryData::statesOf(CountryData::list(CountryData::statesFile), *za, false);
        QVERIFY(std::any_of(states.begin(), states.end(), [](const StateEntry &s) { return s.stateCode == u"KZN"; }));
        const StateEntry kzn{QStringLiteral("KwaZulu-Natal"), QStringLiteral("ZA"), QStringLiteral("KZN")};
        QVERIFY(CountryData::citiesOf(CountryData::list(CountryData::citiesFile), kzn).contains(QStringLiteral("Durban")));
        // A file that does not exist yields an empty list rather than an exception, so an empty
        // result can also mean a wrong file name.
        QVERIFY(CountryData::entries(QStringLiteral("missing.json")).empty());
    }
};
TARVEL_TEST(CrmRecordsTest)

#include "tst_crm_records.moc"
