/*
 * Checks how a product is read from a map and written back to one. Rows patch a minimal map and
 * state either the expected id, stock and cost or that reading must throw AppError. Stock is read
 * leniently, while prices, name and optional texts are strict. The writing tests fix key order and
 * number format, and the round trip joins both directions through JSON text.
 */
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "models/Product.h"
#include "core/AppError.h"

#include <QTest>

using testkit::keysOf;

namespace {
// The order counts: toMapKeepsOrderAndTypes and roundTrip both compare the written keys with this
// list.
const QStringList productKeys = {
    "id", "productname", "imageUrl", "stockQuantity", "costPrice", "sellingPrice", "description",
    "sku", "barcode", "defaultSalesTaxId", "defaultPurchaseTaxId", "defaultIncomeAccount",
    "defaultExpenseAccount", "hasVariants", "category", "producttype", "uom"};


// The smallest map that builds, changed by the row: a value "<absent>" removes the key.
Json productMap(const QString &changes)
{
    // Only the name and the two prices are required. The cost of 1.5 is the 150 cents that rows
    // not about cost expect.
    Json map = {{"productname", "Pen"}, {"costPrice", 1.5}, {"sellingPrice", 2.5}};
    // The parse result is dereferenced at once, so a row must hold valid JSON with double quotes.
    const Json patch = *json::parse(changes.toUtf8());
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.value() == "<absent>")
            map.erase(it.key());
        else
            map[it.key()] = it.value();
    }
    return map;
}
} // namespace

class ProductTest : public QObject {
    Q_OBJECT
private slots:
    void fromMap_data()
    {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<bool>("builds");
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<qint64>("cost");  // cents
        QTest::newRow("id number") << R"({"id": 17})" << true << "17" << qint64(0) << qint64(150);
        QTest::newRow("id text") << R"({"id": "p-9"})" << true << "p-9" << qint64(0) << qint64(150);
        // The id is kept as text in the form the number was written, so 2.0 stays "2.0" and is not
        // shortened to "2".
        QTest::newRow("id real") << R"({"id": 2.0})" << true << "2.0" << qint64(0) << qint64(150);
        // A missing id becomes the four-letter text null, not an empty string.
        QTest::newRow("no id") << R"({})" << true << "null" << qint64(0) << qint64(150);
        QTest::newRow("stock text") << R"({"stockQuantity": "12"})" << true << "null" << qint64(12) << qint64(150);
        QTest::newRow("stock number") << R"({"stockQuantity": -3})" << true << "null" << qint64(-3) << qint64(150);
        // A stock that is not a whole number gives 0 and is not rounded: 12.5 does not become 12,
        // and even 12.0 gives 0. Only integers and whole-number text count.
        QTest::newRow("stock decimal") << R"({"stockQuantity": 12.5})" << true << "null" << qint64(0) << qint64(150);
        QTest::newRow("stock whole real") << R"({"stockQuantity": 12.0})" << true << "null" << qint64(0) << qint64(150);
        QTest::newRow("stock letters") << R"({"stockQuantity": "twelve"})" << true << "null" << qint64(0) << qint64(150);
        QTest::newRow("stock null") << R"({"stockQuantity": null})" << true << "null" << qint64(0) << qint64(150);
        QTest::newRow("cost text") << R"({"costPrice": "12.50"})" << true << "null" << qint64(0) << qint64(1250);
        QTest::newRow("cost whole number") << R"({"costPrice": 3})" << true << "null" << qint64(0) << qint64(300);
        // A double holds 2.675 as slightly less than that, yet the result must be 268 cents, not
        // 267.
        QTest::newRow("cost with a third decimal") << R"({"costPrice": 2.675})" << true << "null" << qint64(0) << qint64(268);
        QTest::newRow("optional texts null") << R"({"sku": null, "uom": null, "imageUrl": null})" << true << "null" << qint64(0) << qint64(150);
        QTest::newRow("hasVariants null") << R"({"hasVariants": null})" << true << "null" << qint64(0) << qint64(150);

        // Qt Test wants a value for every column, so failing rows fill id, stock and cost with
        // dummies; fromMap returns before fetching them.
        auto fails = [](const char *name, const char *changes) {
            QTest::newRow(name) << changes << false << QString() << qint64(0) << qint64(0);
        };
        fails("cost letters", R"({"costPrice": "abc"})");
        fails("no cost", R"({"costPrice": "<absent>"})");
        // Null is refused for a price, while a null stock reads as 0.
        fails("cost null", R"({"costPrice": null})");
        fails("no selling price", R"({"sellingPrice": "<absent>"})");
        fails("selling price flag", R"({"sellingPrice": true})");
        fails("no name", R"({"productname": "<absent>"})");
        fails("name number", R"({"productname": 5})");
        fails("sku number", R"({"sku": 5})");
        fails("imageUrl object", R"({"imageUrl": {}})");
        // Only a real JSON flag or null is accepted; the text true and the number 1 both fail.
        fails("hasVariants text", R"({"hasVariants": "true"})");
        fails("hasVariants number", R"({"hasVariants": 1})");
    }
    void fromMap()
    {
        QFETCH(QString, changes);
        QFETCH(bool, builds);
        const Json map = productMap(changes);
        if (!builds) {
            QVERIFY_THROWS_EXCEPTION(AppError, Product::fromMap(map));
            return;
        }
        QFETCH(QString, id);
        QFETCH(qint64, stock);
        QFETCH(qint64, cost);
        const Product p = Product::fromMap(map);
        QCOMPARE(p.id, id);
        QCOMPARE(p.stockQuantity, stock);
        QCOMPARE(p.costPrice.cents(), cost);
        QCOMPARE(p.productname, QStringLiteral("Pen"));
        // No row sets a category, so it reads as the text null, like a missing id.
        QCOMPARE(p.category, QStringLiteral("null"));
        QVERIFY(!p.hasVariants);
        // Holds for missing keys and for those given as null: both leave the optional fields
        // unset.
        QVERIFY(!p.sku && !p.uom && !p.imageUrl);
    }

    // The top-level value must be an object; a list or a bare text throws the same AppError as a
    // bad field.
    void notAnObjectFails()
    {
        QVERIFY_THROWS_EXCEPTION(AppError, Product::fromMap(Json::array({1, 2})));
        QVERIFY_THROWS_EXCEPTION(AppError, Product::fromMap(Json("Pen")));
    }

    void toMapKeepsOrderAndTypes()
    {
        Product p;
        p.id = QStringLiteral("17");
        p.productname = QStringLiteral("Pen");
        p.stockQuantity = 4;
        p.costPrice = Money::fromCents(300);
        p.sellingPrice = Money::fromCents(425);
        p.category = QStringLiteral("2");
        p.sku = QStringLiteral("PEN-1");
        const Json m = p.toMap();
        QCOMPARE(keysOf(m), productKeys);
        // The exact text pins the number types: 300 cents are written as 3.0, a real even when
        // whole, while stock stays the integer 4. Unset optional fields are written as null.
        QCOMPARE(json::dump(m),
                 QByteArray(R"({"id":"17","productname":"Pen","imageUrl":null,"stockQuantity":4,"costPrice":3.0,)"
                            R"("sellingPrice":4.25,"description":null,"sku":"PEN-1","barcode":null,)"
                            R"("defaultSalesTaxId":null,"defaultPurchaseTaxId":null,"defaultIncomeAccount":null,)"
                            R"("defaultExpenseAccount":null,"hasVariants":false,"category":"2","producttype":null,"uom":null})"));
    }

    void roundTrip()
    {
        Product full;
        full.id = QStringLiteral("42");
        full.productname = QStringLiteral("Tea – green, 100 g");
        full.imageUrl = QStringLiteral("https://example.test/tea.png");
        full.stockQuantity = -7;
        // 30 cents travel as 0.3, which a double cannot hold exactly, and must still come back as
        // 30.
        full.costPrice = Money::fromCents(30);
        full.sellingPrice = Money::fromCents(100000000);
        full.description = QString();  // present but empty stays present
        full.sku = QStringLiteral("T-1");
        // The leading zeros survive only because the barcode is text from end to end.
        full.barcode = QStringLiteral("0012345678905");
        full.defaultSalesTaxId = QStringLiteral("3");
        full.defaultPurchaseTaxId = QStringLiteral("4");
        full.defaultIncomeAccount = QStringLiteral("400");
        full.defaultExpenseAccount = QStringLiteral("500");
        full.hasVariants = true;
        full.category = QStringLiteral("9");
        full.producttype = QStringLiteral("storable");
        full.uom = QStringLiteral("box");

        // Uses the text null for id and category because fromMap gives exactly that when they are
        // missing, so this is a product as read from a minimal map.
        Product bare;
        bare.id = QStringLiteral("null");
        bare.productname = QStringLiteral("Pen");
        bare.category = QStringLiteral("null");

        for (const Product &p : {full, bare}) {
            // Through the JSON text too, as the map travels between pages and caches.
            const Json again = *json::parse(json::dump(p.toMap()));
            // Parsing has to keep the key order as well, or this comparison fails even when all
            // the values match.
            QCOMPARE(keysOf(again), productKeys);
            QVERIFY(Product::fromMap(again) == p);
        }
    }
};
TARVEL_TEST(ProductTest)
#include "tst_product.moc"
