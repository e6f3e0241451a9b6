/*
 * Runs the product editor's reads and writes against a scripted local host and checks both
 * directions of the traffic. A test queues replies for a path, awaits a read or sends a write,
 * then compares the records, error text or outcome with literals. Request bodies are compared as
 * bytes, so key order and number format are part of what is checked. Writes go through two
 * helpers: sent gives the answer or throws, while sendWrite turns the outcome into a text such as
 * "booked" or "unknown". The session values set in init reappear in the expected bodies, so the
 * two must change together.
 */
#include "api/WriteCatalog.h"
// The product editor's client against the fake host: bodies byte for byte, replies read into the
#include "api/WriteCatalog.h"
// detail, locations and save records, refusals and broken replies.
#include "api/WriteCatalog.h"
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/TestRegistry.h"
#include "testkit/WriteOutcomes.h"
#include "api/inventory/Products.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::ScriptedReply;
namespace inv = api::inventory;


namespace {
// Like values come in different JSON types here: the stock is text in the product and a number in
// its variant, and the prices are mixed too, so the reader has to convert them. The global
// attributes sit beside the products list, not inside a product. The second product, 99, must not
// affect the result.
const char *const kDetailReply = "{\n"
"  \"products\": [{\n"
"    \"id\": 41, \"productname\": \"Desk lamp\", \"sku\": \"LMP-1\", \"barcode\": 400123, \"stockQuantity\": \"12\",\n"
"    \"sellingPrice\": \"19.5\", \"costPrice\": 8, \"hasVariants\": true, \"category\": 3, \"uom\": \"kg\",\n"
"    \"is_variant\": false,\n"
"    \"variants\": [{\"id\": 42, \"productname\": \"Desk lamp / red\", \"stockQuantity\": 4, \"sellingPrice\": 12}],\n"
"    \"product_attributes\": [{\"id\": 7, \"attribute_name\": \"Colour\", \"attribute_values\": [\"red\", \"blue\"], \"parent_attr\": 2}],\n"
"    \"stocks\": {\"on_hand\": 12, \"stock_value\": 96.0,\n"
"               \"stockloc\": [{\"loc_name\": \"Main\", \"bins\": [{\"bin_code\": \"A1\", \"on_hand\": 0, \"stock_value\": 5}]}]},\n"
"    \"moves\": [{\"move_id\": 9, \"datetime\": \"2026-01-05\", \"moved_qty\": 3, \"status\": \"completed\", \"location_origin\": 1}]\n"
"  }, {\"id\": 99, \"productname\": \"ignored\"}],\n"
"  \"global_attributes\": [{\"id\": 2, \"attribute_name\": \"Colour\", \"attribute_values\": [\"red\", 5, true]}]\n"
"}";
} // namespace

// The tests share one host object and the Preferences singleton, so init must bring both back to a
// known state before every test and data row.
class InventoryClientTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-7"));
        // These two values fill org_id and userid in the request bodies, which is where the "9"
        // and "u1" in the expected literals come from.
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void detailSendsItsBodyAndReadsTheFirstProduct()
    {
        m_host.reply(QStringLiteral("/inventory/getproducts"), ScriptedReply::json(200, Json::parse(kDetailReply)));
        // The SKU is passed with spaces around it and must be sent trimmed. The null barcode must
        // go out as an empty string, not as null or a missing key.
        const auto detail = testkit::await(inv::fetchProductDetail(QStringLiteral("41"), QStringLiteral(" LMP-1 "), QString()));
        QCOMPARE(m_host.requests().first().body,
                 QByteArray("{\"org_id\":\"9\",\"sku\":\"LMP-1\",\"id\":\"41\",\"barcode\":\"\",\"userid\":\"u1\",\"get_more\":true}"));
        QCOMPARE(m_host.requests().first().header("Authorization"), QByteArray("Bearer tok-7"));
        QVERIFY(detail);
        const Product &p = detail->product;
        QCOMPARE(p.id, QStringLiteral("41"));
        QCOMPARE(p.barcode, QStringLiteral("400123"));
        // Sent as the text "12" and read as a whole number.
        QCOMPARE(p.stockQuantity, 12);
        // Prices are held in cents, whichever JSON type they came in: the text "19.5" gives 1950
        // and the number 8 gives 800.
        QCOMPARE(p.sellingPrice, Money::fromCents(1950));
        QCOMPARE(p.costPrice, Money::fromCents(800));
        QCOMPARE(p.category, QStringLiteral("3"));
        QCOMPARE(p.uom, QStringLiteral("kg"));
        // The reply names no product type, so this is the default. The absent sales tax gets none
        // and stays nullopt, which keeps "not set" apart from a real value.
        QCOMPARE(p.producttype, QStringLiteral("Stockable"));
        QCOMPARE(p.defaultSalesTaxId, std::nullopt);
        QCOMPARE(detail->variants.size(), 1);
        QCOMPARE(detail->variants.first().productname, QStringLiteral("Desk lamp / red"));
        QCOMPARE(detail->productAttributes.first().values, (QStringList{"red", "blue"}));
        QCOMPARE(detail->productAttributes.first().parentAttr, QStringLiteral("2"));
        // Values that are not text are converted, not dropped: the number 5 and the boolean true
        // become "5" and "true".
        QCOMPARE(detail->globalAttributes.first().values, (QStringList{"red", "5", "true"}));
        QCOMPARE(detail->stocks.onHand, QStringLiteral("12"));
        // A missing forecast reads as "0", unlike the optional fields, which stay empty.
        QCOMPARE(detail->stocks.forecasted, QStringLiteral("0"));
        // The amount is kept as text with its decimal, so 96.0 must not shrink to "96".
        QCOMPARE(detail->stocks.stockValue, QStringLiteral("96.0"));
        QCOMPARE(detail->stocks.locations.first().bins.first().binCode, QStringLiteral("A1"));
        // Nothing on hand: the per-unit value is 0, not infinity.
        QCOMPARE(detail->stocks.locations.first().bins.first().unitValue(), 0.0);
        QCOMPARE(detail->moves.first().locationOrigin, QStringLiteral("1"));
        // The move gives an origin but no destination. The origin number 1 becomes text, while the
        // missing side stays nullopt and does not turn into an empty id.
        QCOMPARE(detail->moves.first().locationDestination, std::nullopt);
        QVERIFY(detail->moves.first().isCompleted());
    }

    void detailWithoutProductGivesNothing_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::newRow("empty list") << ScriptedReply::json(200, Json::parse("{\"products\":[]}"));
        QTest::newRow("no products key") << ScriptedReply::json(200, Json::object());
        // The body does hold a product, but the 404 decides: a refused reply is not read for one.
        QTest::newRow("refused") << ScriptedReply::json(404, Json::parse("{\"products\":[{\"id\":1}]}"));
        QTest::newRow("refused as html") << ScriptedReply::raw(502, "<html/>");
    }
    void detailWithoutProductGivesNothing()
    {
        QFETCH(ScriptedReply, reply);
        m_host.reply(QStringLiteral("/inventory/getproducts"), reply);
        // Refusals and broken pages end as an empty result here and not as an exception, so a
        // caller cannot tell them from a product that does not exist. Loading the locations
        // behaves differently and throws.
        QVERIFY(!testkit::await(inv::fetchProductDetail(QStringLiteral("1"), QString(), QString())));
    }

    void locationsAreRead()
    {
        // The second location has no code and no bins, and neither has a description. Such gaps
        // must not make the reply fail.
        m_host.reply(QStringLiteral("/inventory/ops/getdata"), ScriptedReply::json(200, Json::parse("{\n"
"            \"locations\": [{\"id\": \"1\", \"code\": \"WH/S\", \"name\": \"Shelf\", \"type\": \"stock\", \"wh\": 3,\n"
"                           \"bins\": [{\"id\": 11, \"code\": \"B1\", \"name\": \"Bin 1\"}]},\n"
"                          {\"id\": \"2\", \"name\": \"Customers\", \"type\": \"customer\"}],\n"
"            \"warehouse\": [{\"id\": 3}]}")));
        const inventory::LocationsReply reply = testkit::await(inv::loadLocations(inv::editorLimits()));
        QCOMPARE(reply.locations.size(), 2);
        QCOMPARE(reply.locations.first().bins.first().name, QStringLiteral("Bin 1"));
        QVERIFY(reply.locations.first().isStock());
        QVERIFY(!reply.locations.last().isStock());
        QCOMPARE(reply.locations.last().description, std::nullopt);
        QCOMPARE(inventory::locationName(reply.locations, QStringLiteral("2")), QStringLiteral("Customers"));
        QCOMPARE(inventory::locationName(reply.locations, std::nullopt), std::nullopt);
        // Bins are found by their own id, and the number 11 in the reply matches the text "11".
        QCOMPARE(inventory::binName(reply.locations, QStringLiteral("11")), QStringLiteral("Bin 1"));
        // The id 1 belongs to a location and not to a bin, so the bin lookup must find nothing
        // instead of falling back to "Shelf".
        QCOMPARE(inventory::binName(reply.locations, QStringLiteral("1")), std::nullopt);
    }

    void locationsFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        // The host's message is put after a fixed prefix, and of the three rows this one alone
        // counts as a refusal. The other two came with status 200 but could not be read.
        QTest::newRow("refused") << ScriptedReply::json(403, Json{{"message", "no access"}})
                                 << "Exception: Failed to load locations: no access" << true;
        QTest::newRow("not a list") << ScriptedReply::json(200, Json{{"locations", "x"}})
                                    << "Exception: Unexpected reply from the server" << false;
        QTest::newRow("not json") << ScriptedReply::raw(200, "oops") << "Exception: The reply is not JSON" << false;
    }
    void locationsFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        QFETCH(bool, refused);
        m_host.reply(QStringLiteral("/inventory/ops/getdata"), reply);
        try {
            testkit::await(inv::loadLocations(inv::editorLimits()));
            // Without this line a call that returned normally would pass the test with nothing
            // compared.
            QFAIL("no failure");
        } catch (const api::ApiError &e) {
            QCOMPARE(e.displayText(), text);
            // The rows say just whether the failure is a refusal, so the other kinds are not told
            // apart here.
            QCOMPARE(e.kind() == api::Failure::Refused, refused);
        }
    }

    void saveSendsTheProductAndReadsTheAnswer_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("id");
        // The new id may come inside a product object, as the number 77, or at the top level, as
        // the text "78" in the next row. Both must end as text in productId.
        QTest::newRow("created with product") << ScriptedReply::json(200, Json::parse("{\"message\":\"Saved\",\"product\":{\"id\":77}}"))
                                              << true << "Saved" << "77";
        QTest::newRow("created with id") << ScriptedReply::json(200, Json::parse("{\"message\":\"Saved\",\"id\":\"78\"}"))
                                         << true << "Saved" << "78";
    }
    void saveSendsTheProductAndReadsTheAnswer()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QFETCH(QString, id);
        m_host.reply(QStringLiteral("/inventory/editproduct/"), reply);
        Json product = Json::object();
        product["id"] = "";
        // A double keeps its decimal in the body, so 2.0 is sent as 2.0 and not as 2.
        product["costPrice"] = 2.0;
        const inv::SaveReply answer = testkit::sent(inv::productWrite(true, product));
        QCOMPARE(answer.accepted, accepted);
        QCOMPARE(answer.message, message);
        // A missing id is compared as an empty string, so an answer without one fails the
        // comparison instead of reading an empty optional.
        QCOMPARE(answer.productId.value_or(QString()), id);
        QCOMPARE(m_host.requests(QStringLiteral("/inventory/editproduct/")).first().body,
                 QByteArray("{\"org_id\":\"9\",\"isnew\":true,\"product\":{\"id\":\"\",\"costPrice\":2.0}}"));
    }

    // A refusal is the host's word, in its own words when it gives any; a new product's 200 that
    // names no product says nothing of it, and it is looked for.
    void saveRefusalsAndAnswersWithoutTheProduct_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("told");
        // Without a message from the host the client's own text is shown. With one, as in the next
        // row, the host's words replace it entirely, with no prefix.
        QTest::newRow("refused without message") << ScriptedReply::json(400, Json::object()) << "Exception: Failed to save product";
        QTest::newRow("refused with message") << ScriptedReply::json(400, Json{{"message", "SKU taken"}}) << "Exception: SKU taken";
        // The host's 200 is its word that it saved: only what it holds is not known yet.
        QTest::newRow("answered {}") << ScriptedReply::json(200, Json::object()) << "booked";
        QTest::newRow("answered a message only") << ScriptedReply::json(200, Json{{"message", "ok"}}) << "booked";
    }
    void saveRefusalsAndAnswersWithoutTheProduct()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, told);
        m_host.reply(QStringLiteral("/inventory/editproduct/"), reply);
        // The look-up that follows a 200 without a product is made to fail as well, so nothing can
        // supply the id and the outcome has to stay "booked".
        m_host.reply(QStringLiteral("/inventory/getproducts"), ScriptedReply::json(500, Json::object()));
        QCOMPARE(testkit::sendWrite(inv::productWrite(true, Json{{"id", ""}, {"productname", "Lamp"}})), told);
    }

    // A 500 page that is not the host's own says nothing of the save: it is looked for.
    void saveAnsweredWithAPageIsLookedFor()
    {
        m_host.reply(QStringLiteral("/inventory/editproduct/"), ScriptedReply::raw(500, "<html/>"));
        // The outcome is "unknown" and not "booked", because no 200 from the host vouches for the
        // save. The write stays pending under the key for an empty id, which is why it is resolved
        // by that key before the next save.
        QCOMPARE(testkit::sendWrite(inv::productWrite(false, Json::object())), QStringLiteral("unknown"));
        // A 4xx is the host's refusal, whatever its body.
        api::PendingWrites::instance().resolve(api::declared::saveProduct, inv::productKey(QString()));
        // Replies for one path are queued, so the reset makes sure that no 500 page is left ahead
        // of the 400 set next.
        m_host.reset();
        m_host.reply(QStringLiteral("/inventory/editproduct/"), ScriptedReply::raw(400, "<html/>"));
        // The HTML body makes no difference at status 400: the write ends as an ApiError, where
        // the same kind of page with a 500 left it open.
        QVERIFY_THROWS_EXCEPTION(api::ApiError, testkit::sent(inv::productWrite(false, Json::object())));
    }

    void deleteAndArchive()
    {
        m_host.reply(QStringLiteral("/inventory/deleteproduct"), ScriptedReply::json(200, Json::object()));
        m_host.reply(QStringLiteral("/inventory/archiveproduct"), ScriptedReply::json(409, Json::object()));
        // The flag picks the endpoint: false deletes and true archives. An empty object is enough
        // for a successful delete.
        QVERIFY(testkit::sent(inv::productRemovalWrite(QStringLiteral("41"), false)));
        // The 409 carries no message, so the client's fallback text appears, and it is worded for
        // removal although this call archives.
        QCOMPARE(testkit::sendWrite(inv::productRemovalWrite(QStringLiteral("41"), true)), QStringLiteral("Exception: Failed to remove product"));
        QCOMPARE(m_host.requests(QStringLiteral("/inventory/deleteproduct")).first().body,
                 QByteArray("{\"org_id\":\"9\",\"product_id\":\"41\"}"));
    }

    void attributeBodies()
    {
        // The bodies are built from a session passed in directly, so this test needs no reply from
        // the host. The user id u1 appears in none of them.
        const api::Session s{"9", "u1"};
        // A missing parent is sent as an empty string when an attribute is created, but as null
        // when a value is added. The two forms must not be merged into one.
        QCOMPARE(json::dump(inv::createAttributeBody(s, QStringLiteral("Size"), std::nullopt)),
                 QByteArray("{\"org_id\":\"9\",\"manage_atribute\":true,\"attribute_name\":\"Size\",\"parent_id\":\"\"}"));
        QCOMPARE(json::dump(inv::addValueBody(s, QStringLiteral("Size"), QStringLiteral("XL"), std::nullopt)),
                 QByteArray("{\"org_id\":\"9\",\"manage_atribute\":true,\"attribute_name\":\"Size\",\"attribute_value\":\"XL\",\"parent_id\":null}"));
        // Removing names the attribute by its id, while adding a value uses its name, and an extra
        // flag marks the request as a deletion.
        QCOMPARE(json::dump(inv::removeValueBody(s, QStringLiteral("7"), QStringLiteral("red"), QStringLiteral("41"))),
                 QByteArray("{\"org_id\":\"9\",\"manage_atribute\":true,\"delete_attr_value\":true,\"attribute_id\":\"7\","
                            "\"attribute_value\":\"red\",\"parent_id\":\"41\"}"));
    }

    void attributeChangeAnswersTheMessageOrTheHostsRefusal()
    {
        // Two replies for the same path are served in the order they were queued, so the first
        // write gets the 200 and the second the 400.
        m_host.reply(QStringLiteral("/inventory/attributes/manage"), ScriptedReply::json(200, Json{{"message", "Added"}}));
        m_host.reply(QStringLiteral("/inventory/attributes/manage"), ScriptedReply::json(400, Json{{"message", "No"}}));
        QCOMPARE(testkit::sent(inv::attributeWrite(Json::object())), QStringLiteral("Added"));
        QCOMPARE(testkit::sendWrite(inv::attributeWrite(Json::object())), QStringLiteral("Exception: No"));
    }

    void categoryIsCreated()
    {
        m_host.reply(QStringLiteral("/inventory/categories"),
                     ScriptedReply::json(200, Json::parse("{\"categories\":[{\"id\":5,\"categoryname\":\"Lamps\"}]}")));
        // The second argument becomes parent_id. The organisation id is sent twice, once for the
        // request and once inside the category, and the image address goes out empty.
        const auto categories = testkit::sent(inv::categoryWrite(QStringLiteral("Lamps"), QStringLiteral("2")));
        QVERIFY(categories);
        // The rows keep the host's JSON as it came, and json::str gives the number 5 as text.
        QCOMPARE(json::str(categories->first(), "id"), QStringLiteral("5"));
        QCOMPARE(m_host.requests(QStringLiteral("/inventory/categories")).first().body,
                 QByteArray("{\"org_id\":\"9\",\"isnew\":true,\"category\":{\"categoryname\":\"Lamps\",\"parent_id\":\"2\","
                            "\"org_id\":\"9\",\"imageUrl\":\"\"}}"));
    }

    void adjustmentSendsQuantitiesInOrderAndFailsOnRefusal()
    {
        m_host.reply(QStringLiteral("/inventory/ops/getdata"), ScriptedReply::json(200, Json::object()));
        // This 500 carries the host's own JSON, so it counts as a refusal with a message. An HTML
        // page with the same status leaves a product save unknown instead.
        m_host.reply(QStringLiteral("/inventory/ops/getdata"), ScriptedReply::json(500, Json{{"message", "db down"}}));
        // The location goes back as the host sent it: here the number 1.
        inventory::StockLocation location;
        location.id = Id::fromJson(Json(1));
        // The pair becomes one entry under qty.locations, with the id as key and the quantity as a
        // number: "12" and 7 give {"12":7}.
        testkit::sent(inv::adjustmentWrite(QStringLiteral("41"), location, {{QStringLiteral("12"), 7}}));
        QCOMPARE(m_host.requests().first().body,
                 QByteArray("{\"stock_adjustment\":true,\"productid\":\"41\",\"moves\":1,\"org_id\":\"9\",\"qty\":{\"locations\":{\"12\":7}}}"));
        try {
            // An empty set of quantities does not stop the write: it still reaches the host and
            // takes the second queued reply.
            testkit::sent(inv::adjustmentWrite(QStringLiteral("41"), location, {}));
            QFAIL("no failure");
        } catch (const std::exception &e) {
            // The host's refusal in its own words.
            QCOMPARE(errorText(e), QStringLiteral("Exception: db down"));
        }
    }

private:
    // Lives as long as the test object, so replies and recorded requests would carry over between
    // tests if init did not reset it.
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(InventoryClientTest)

#include "tst_inventory_client.moc"
