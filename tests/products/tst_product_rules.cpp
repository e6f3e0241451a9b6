// The product editor's rules without widgets: typed prices, the choices of the form, filling the
// form from a product, the product a save sends, the units file and adjustment quantities.
#include "testkit/TestRegistry.h"
#include "testkit/JsonText.h"
#include "api/inventory/ProductEditing.h"
#include "core/AppError.h"

#include <QTemporaryDir>
#include <QTest>

using namespace inventory;
using testkit::parsed;

namespace {

// Feeds the editor's rules JSON text, typed strings and form fields, and compares the exact values
// that come back. The dropdown tests flatten their entries with texts(), so one comparison covers
// the ids, the labels, the order and the leading placeholder. Qt Test runs the private slots of
// ProductRulesTest and calls a slot ending in _data first to supply the rows of its namesake. The
// slots share no members, so each one builds its own input and can run alone.
QStringList texts(const QList<DropdownEntry> &entries)
{
    QStringList out;
    // An entry without a value comes out with a leading equals sign, which is how the placeholder
    // shows up in the expected lists.
    for (const DropdownEntry &e : entries)
        out << e.value + u'=' + e.text;
    return out;
}
} // namespace

// The class uses Q_OBJECT inside a .cpp file, so the moc include at the end has to stay; without
// it the meta-object is undefined and the program does not link.
class ProductRulesTest : public QObject {
    Q_OBJECT
private slots:
    // The rows pin one rule: a comma counts as a point, the first point stays, later ones are
    // dropped and outer blanks go.
    void normalizesTypedPrices_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "12,5" << "12.5" << 12.5;
        // The comma is not a grouping sign here: 1,234.5 turns into 1.234.5 and then loses its
        // second point, which gives 1.2345.
        QTest::newRow("thousands") << "1,234.5" << "1.2345" << 1.2345;
        QTest::newRow("three points") << "1.2.3" << "1.23" << 1.23;
        QTest::newRow("blanks") << "  7 " << "7" << 7.0;
        // Text that holds no number passes through the normalizer as typed, while the parser
        // answers 0.0 instead of failing.
        QTest::newRow("only a point") << "." << "." << 0.0;
        QTest::newRow("empty") << "" << "" << 0.0;
        QTest::newRow("letters") << "abc" << "abc" << 0.0;
    }
    void normalizesTypedPrices()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalized);
        QFETCH(double, value);
        QCOMPARE(normalizeDecimalInput(typed), normalized);
        // The parser gets the raw text, so it has to cope with commas and blanks itself. QCOMPARE
        // allows doubles a relative tolerance, which for an expected 0.0 leaves only an exact
        // zero.
        QCOMPARE(parseDecimalInput(typed), value);
    }

    // The reply's own shape: one element whose "tree" holds every tax and account, each with its
    // own use or type.
    void taxAndAccountChoicesFromOneTree()
    {
        // The sale and Sales spellings must both land in the Sales choices, and purchase in
        // Purchases, so the use cannot be matched as an exact string.
        const Json taxes = parsed("[{\"id\":1,\"name\":\"Taxes\",\"tree\":["
                                  "{\"id\":7,\"name\":\"VAT\",\"amount\":15,\"included_in_price\":false,\"type_tax_use\":\"sale\"},"
                                  "{\"id\":8,\"name\":\"Input VAT\",\"amount\":15,\"included_in_price\":false,\"type_tax_use\":\"purchase\"},"
                                  "{\"id\":9,\"name\":\"Zero\",\"amount\":0,\"included_in_price\":true,\"type_tax_use\":\"Sales\"}]}]");
        // An amount of 0 is a real rate and keeps its entry; the suffix appears only for the tax
        // whose price includes it.
        QCOMPARE(texts(taxEntries(taxes, QStringLiteral("Sales"))),
                 (QStringList{"=Select an option", "7=VAT at 15%", "9=Zero at 0% - Inclusive"}));
        QCOMPARE(texts(taxEntries(taxes, QStringLiteral("Purchases"))), (QStringList{"=Select an option", "8=Input VAT at 15%"}));

        // The bank account matches neither type asked for below, so it must be missing from both
        // lists.
        const Json coa = parsed("[{\"id\":1,\"name\":\"Chart\",\"tree\":["
                                "{\"id\":40,\"code\":\"4000\",\"name\":\"Sales\",\"user_type_id\":\"revenue\"},"
                                "{\"id\":41,\"code\":\"1000\",\"name\":\"Bank\",\"user_type_id\":\"bank\"},"
                                "{\"id\":50,\"code\":\"5000\",\"name\":\"COGS\",\"user_type_id\":\"direct_costs\"}]}]");
        QCOMPARE(texts(accountEntries(coa, QStringLiteral("revenue"))), (QStringList{"=Select an option", "40=4000 - Sales"}));
        QCOMPARE(texts(accountEntries(coa, QStringLiteral("direct_costs"))), (QStringList{"=Select an option", "50=5000 - COGS"}));
    }

    // Replies grouped per type are still read by the group's type.
    void taxAndAccountChoices()
    {
        // Here the type sits on the group and the taxes carry none. Two groups match Sales, and
        // only the first is used: tax 9 must not appear.
        const Json taxes = parsed("[{\"type_tax_use\":\"Purchases\",\"tree\":[{\"id\":1,\"name\":\"In\",\"amount\":5}]},"
                                  "{\"type_tax_use\":\"sale\",\"tree\":[{\"id\":7,\"name\":\"VAT\",\"amount\":16,\"included_in_price\":true},"
                                  "{\"id\":8,\"name\":\"Zero\",\"amount\":0.0}]},"
                                  "{\"type_tax_use\":\"Sales\",\"tree\":[{\"id\":9,\"name\":\"Later\",\"amount\":1}]}]");
        // Amounts keep their JSON form, so 16 gives 16% and 0.0 gives 0.0%. Tax 8 has no
        // included_in_price and counts as not inclusive.
        QCOMPARE(texts(taxEntries(taxes, QStringLiteral("Sales"))),
                 (QStringList{"=Select an option", "7=VAT at 16% - Inclusive", "8=Zero at 0.0%"}));
        QCOMPARE(texts(taxEntries(taxes, QStringLiteral("Purchases"))), (QStringList{"=Select an option", "1=In at 5%"}));
        // With no taxes at all the placeholder is still offered, so the list is never empty.
        QCOMPARE(texts(taxEntries(Json::array(), QStringLiteral("Sales"))), QStringList{"=Select an option"});

        const Json coa = parsed("[{\"user_type_id\":\"revenue\",\"tree\":[{\"id\":40,\"code\":\"4000\",\"name\":\"Sales\"}]},"
                                "{\"user_type_id\":\"direct_costs\",\"tree\":[{\"id\":50,\"code\":\"5000\",\"name\":\"COGS\"}]}]");
        QCOMPARE(texts(accountEntries(coa, QStringLiteral("direct_costs"))),
                 (QStringList{"=Select an option", "50=5000 - COGS"}));
    }

    void categoriesShowTheirParent()
    {
        // The parent id arrives as the text "1" although category 1 has a numeric id, and the two
        // must still match. Parent 99 does not exist, so that category shows its own name alone.
        const QList<Json> categories{parsed("{\"id\":1,\"categoryname\":\"Lighting\"}"),
                                     parsed("{\"id\":2,\"categoryname\":\"Lamps\",\"parent_id\":\"1\"}"),
                                     parsed("{\"id\":3,\"categoryname\":\"Orphan\",\"parent_id\":99}")};
        QCOMPARE(texts(categoryEntries(categories)),
                 (QStringList{"=Type to select or create a category", "1=Lighting", "2=Lighting > Lamps", "3=Orphan"}));
    }

    void unitsFileAndItsFallback()
    {
        const QList<Unit> units = readUnits("{\"uom\":[{\"units\":[{\"code\":\"unit\",\"symbol\":\"unit\",\"type\":\"units\"},"
                                            "{\"code\":\"dozen\",\"symbol\":\"dz\",\"type\":\"units\",\"conversion_factor\":12}]},"
                                            "{\"units\":[{\"code\":\"kg\",\"symbol\":\"kg\",\"type\":\"weight\"}]}]}");
        // The units of both groups end up in one flat list: two from the first and one from the
        // second.
        QCOMPARE(units.size(), 3);
        QCOMPARE(units.at(1).conversionFactor, 12.0);
        // Only units of type units are offered, so kg is read but left out. The value is the code
        // and the text is the symbol.
        QCOMPARE(texts(unitEntries(units)), (QStringList{"unit=unit", "dozen=dz"}));

        QTemporaryDir dir;
        // The directory is new and empty, so the file cannot exist and the single fallback unit
        // must appear.
        QCOMPARE(texts(unitEntries(loadUnits(dir.filePath(QStringLiteral("missing.json"))))), QStringList{"unit=unit"});
        // The units the program ships: the usual counting units are offered.
        const QStringList shipped = texts(unitEntries(loadUnits(qEnvironmentVariable("TARVEL_ASSETS") + "/shared/uom.json")));
        QVERIFY(shipped.contains("unit=unit"));
        // This is the check that proves the file was read, because unit=unit is also what the
        // fallback gives. It needs TARVEL_ASSETS to point at the assets folder.
        QVERIFY(shipped.contains("dozen=dz"));
    }

    void fillTakesTheProductAndTheOrganisationsDefaults()
    {
        const Json organisation = parsed("{\"currency\":\"KES\",\"sales_tax\":7,\"purchases_tax\":8,"
                                         "\"product_sales\":40,\"product_cost_of_goods\":50}");
        ProductForm form;
        form.applyDefaults(organisation);
        // The organisation holds its ids as numbers while the form keeps them as text, so 7 must
        // become "7".
        QCOMPARE(form.salesTax, QStringLiteral("7"));
        QCOMPARE(form.expenseAccount, QStringLiteral("50"));

        const Product product = Product::fromMap(parsed(
            "{\"id\":41,\"productname\":\"Lamp\",\"costPrice\":8,\"sellingPrice\":\"12\",\"stockQuantity\":12,"
            "\"defaultPurchaseTaxId\":\"3\",\"uom\":\"kg\"}"));
        form.fill(product, OrgDefaults::fromOrganisation(organisation));
        // Prices gain a decimal part whether the map held a number (8) or a text ("12"); the stock
        // quantity stays a whole number.
        QCOMPARE(form.sellingPrice, QStringLiteral("12.0"));
        QCOMPARE(form.costPrice, QStringLiteral("8.0"));
        QCOMPARE(form.stockQuantity, QStringLiteral("12"));
        QCOMPARE(form.salesTax, QStringLiteral("7"));     // the product has none: the organisation's
        QCOMPARE(form.purchaseTax, QStringLiteral("3"));  // the product's own
        QCOMPARE(form.category, std::nullopt);            // "null" from a map without a category
        // The map names no product type, so this is the value used when there is none.
        QCOMPARE(form.productType, QStringLiteral("Stockable"));
        QCOMPARE(form.uom, QStringLiteral("kg"));

        // An empty organisation leaves the selections as they are.
        form.applyDefaults(Json::object());
        QCOMPARE(form.salesTax, QStringLiteral("7"));
    }

    void productMapHasItsKeysInOrderAndTyped()
    {
        ProductForm form;
        form.name = QStringLiteral("Lamp");
        form.costPrice = QStringLiteral("1,234.5");
        form.sellingPrice = QStringLiteral("12");
        form.stockQuantity = QStringLiteral("12");
        // An empty text differs from a field left alone: it is sent as "", while the untouched
        // purchase tax goes out as null.
        form.salesTax = QString();
        form.category = QStringLiteral("3");
        // Comparing the dumped bytes checks key order and number types too: the quantity must be
        // the integer 12, the selling price 12.0, and the id a text.
        QCOMPARE(json::dump(form.productMap(QStringLiteral("41"), QString())),
                 QByteArray("{\"id\":\"41\",\"productname\":\"Lamp\",\"sku\":\"\",\"barcode\":\"\",\"stockQuantity\":12,"
                            "\"costPrice\":1.2345,\"sellingPrice\":12.0,\"description\":\"\",\"imageUrl\":\"\","
                            "\"hasVariants\":false,\"category\":\"3\",\"producttype\":\"Stockable\",\"defaultSalesTaxId\":\"\","
                            "\"defaultPurchaseTaxId\":null,\"defaultIncomeAccount\":null,\"defaultExpenseAccount\":null,"
                            "\"uom\":\"unit\"}"));
    }

    void adjustmentQuantities_data()
    {
        QTest::addColumn<bool>("withBins");
        QTest::addColumn<QStringList>("typed");  // bin 11, bin 12 (or the one field)
        QTest::addColumn<QString>("sent");       // the quantities as JSON, or the error
        // An empty bin is left out of the result; it is not sent as 0.
        QTest::newRow("second bin only") << true << QStringList{"", "7"} << "{\"12\":7}";
        QTest::newRow("no bin filled") << true << QStringList{"", ""} << "{}";
        QTest::newRow("negative") << true << QStringList{"-4", " 3 "} << "{\"11\":-4,\"12\":3}";
        QTest::newRow("decimal") << true << QStringList{"2.5", ""} << "Exception: Invalid whole number: \"2.5\"";
        // Without bins the quantity goes under the location's id, 1, and not under the key of the
        // form field.
        QTest::newRow("no bins") << false << QStringList{"12"} << "{\"1\":12}";
        // The single field may not be empty, unlike a bin field, which is skipped when empty.
        QTest::newRow("no bins, empty") << false << QStringList{""} << "Exception: Invalid whole number: \"\"";
    }
    void adjustmentQuantities()
    {
        QFETCH(bool, withBins);
        QFETCH(QStringList, typed);
        QFETCH(QString, sent);
        StockLocation location;
        location.id = Id::fromJson(Json(1));
        QList<QPair<QString, QString>> fields;
        if (withBins) {
            location.bins = {StockBin{"11", "B1", "Bin 1"}, StockBin{"12", "B2", "Bin 2"}};
            fields = {{"11", typed.at(0)}, {"12", typed.at(1)}};
        } else {
            fields = {{MainQuantityKey, typed.at(0)}};
        }
        // Rows that expect a result and rows that expect an error share this block. If an error
        // row did not throw, its JSON would differ from the error text and fail the comparison.
        try {
            Json out = Json::object();
            // The namespace is needed because this slot has the same name and would hide the free
            // function inside the class.
            for (const auto &[key, quantity] : inventory::adjustmentQuantities(&location, fields))
                out[key.toStdString()] = quantity;
            QCOMPARE(QString::fromUtf8(json::dump(out)), sent);
        } catch (const AppError &e) {
            QCOMPARE(e.displayText(), sent);
        }
        // A missing location must throw for each row, even when the typed quantities are valid.
        QVERIFY_THROWS_EXCEPTION(AppError, inventory::adjustmentQuantities(nullptr, fields));
    }
};
TARVEL_TEST(ProductRulesTest)

#include "tst_product_rules.moc"
