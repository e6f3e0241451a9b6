// The product list's and the stock movement's rules without widgets: grid columns, stock levels,
// prices, category lines, filters and sorting, the proposed locations, bins and the movement body.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "api/inventory/ProductListing.h"
#include "api/inventory/StockMovement.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>

using namespace inventory;
using testkit::js;
using testkit::qb;

namespace {
// Keeps the order of the array. The tests rely on it, because the ends of a movement are positions
// in this list and not location ids: the customer has id 3 but sits at position 2.
QList<StockLocation> locationsFrom(const char *text)
{
    QList<StockLocation> out;
    for (const Json &l : js(text))
        out << StockLocation::fromJson(l);
    return out;
}

// Two stock locations (the second with bins), a customer, a supplier and two virtual ones.
const char *const kRuleLocations =
    "[{'id':1,'code':'WH1','name':'Main','type':'stock'},"
    " {'id':2,'code':'WH2','name':'Back','type':'stock','bins':[{'id':21,'code':'B1','name':'Shelf'},{'id':22,'code':'B2'}]},"
    " {'id':3,'code':'CUS','name':'Customers','type':'customer'},"
    " {'id':4,'code':'SUP','name':'Vendors','type':'supplier'},"
    " {'id':5,'code':'VX','name':'Scrap','type':'virtual'},"
    " {'id':6,'code':'VADJ','name':'Adjust','type':'virtual'}]";

// Sets only the three fields that the filters, the sorting and the name search need; a test that
// needs another one, such as the sku, sets it afterwards.
Product product(const QString &name, double price, qint64 stock)
{
    Product p;
    p.productname = name;
    p.sellingPrice = Money::fromDouble(price);
    p.stockQuantity = stock;
    return p;
}
} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once for each row, so the column names and types in the
// two must match.
class StockRulesTest : public QObject {
    Q_OBJECT
private slots:
    // The widths sit on both sides of each step: 650 is the first width with four columns and 1100
    // the first with six.
    void gridColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("649") << 649 << 2;
        QTest::newRow("650") << 650 << 4;
        QTest::newRow("1099") << 1099 << 4;
        QTest::newRow("1100") << 1100 << 6;
    }
    void gridColumnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(productGridColumns(width), columns);
    }

    // The three levels meet without a gap: 0 and below is out of stock, 1 to 9 is low, 10 and
    // above is healthy. A negative stock counts as out, not as low.
    void stockLevels()
    {
        QVERIFY(isHealthyStock(10));
        QVERIFY(!isHealthyStock(9));
        QVERIFY(!isHealthyStock(-3));
        QVERIFY(isLowStock(1) && isLowStock(9) && !isLowStock(0) && !isLowStock(10));
        QVERIFY(isOutOfStock(0) && isOutOfStock(-3) && !isOutOfStock(1));
    }

    void priceFollowsTheCurrencyPattern()
    {
        // The preference has to be unset here, because the first check expects the form used
        // without any pattern.
        Preferences::instance().remove(QStringLiteral("currencyfomart"));
        QCOMPARE(productPriceText(Money::fromCents(123450)), QStringLiteral("1,234.50"));
        // The text around the braces is kept and the amount takes their place. Thousands are
        // grouped although the pattern shows no comma, and a minus sign stays with the number,
        // after the prefix.
        Preferences::instance().setString(QStringLiteral("currencyfomart"), QStringLiteral("R {0.00}"));
        QCOMPARE(productPriceText(Money::fromCents(123450)), QStringLiteral("R 1,234.50"));
        QCOMPARE(productPriceText(Money::fromCents(-1200)), QStringLiteral("R -12.00"));
        // Preferences are shared by the whole process, so the pattern is removed again for the
        // tests that follow.
        Preferences::instance().remove(QStringLiteral("currencyfomart"));
    }

    void categoryLineNamesTheChildThenItsParent()
    {
        // The ids mix numbers and the text '2', while the lookup passes text, so both forms must
        // match. Parent 99 is not in the list and parent 4 has an empty name; in both cases the
        // line shows the child alone.
        const QList<Json> categories{js("{'id':1,'categoryname':'Lighting'}"), js("{'id':'2','categoryname':'Lamps','parent_id':1}"),
                                     js("{'id':3,'categoryname':'Orphan','parent_id':99}"), js("{'id':4,'categoryname':''}"),
                                     js("{'id':5,'categoryname':'Under blank','parent_id':4}")};
        QCOMPARE(categoryLine(QStringLiteral("2"), categories), QStringLiteral("Lamps > Lighting"));
        QCOMPARE(categoryLine(QStringLiteral("1"), categories), QStringLiteral("Lighting"));
        QCOMPARE(categoryLine(QStringLiteral("3"), categories), QStringLiteral("Orphan"));
        QCOMPARE(categoryLine(QStringLiteral("5"), categories), QStringLiteral("Under blank"));
        // An id that is not in the list and an empty id both give the fallback text rather than an
        // empty line.
        QCOMPARE(categoryLine(QStringLiteral("7"), categories), QStringLiteral("Uncategorized"));
        QCOMPARE(categoryLine(QString(), categories), QStringLiteral("Uncategorized"));
    }

    // productOrder returns positions in the list it was given and leaves the products where they
    // are, so each expected list names the original positions in display order.
    void filtersAndSortsReorderTheProducts()
    {
        // The stocks are 12, 0, 4, -2 and 7, so positions 2 and 4 are low, 1 and 3 are out, and
        // only position 0 is healthy.
        const QList<Product> products{product("pear", 3, 12), product("Apple", 9, 0), product("fig", 1, 4),
                                      product("date", 5, -2), product("Banana", 3, 7)};
        using V = std::vector<int>;
        // The parentheses around the braced list are needed: the preprocessor would otherwise
        // split the macro's arguments at its commas.
        QCOMPARE(productOrder(products, StockFilter::All, ProductSort::None), (V{0, 1, 2, 3, 4}));
        QCOMPARE(productOrder(products, StockFilter::LowStock, ProductSort::None), (V{2, 4}));
        QCOMPARE(productOrder(products, StockFilter::OutOfStock, ProductSort::None), (V{1, 3}));
        QCOMPARE(productOrder(products, StockFilter::All, ProductSort::Name), (V{1, 4, 3, 2, 0}));
        // pear at 0 and Banana at 4 both cost 3, so 0 must come before 4; an unstable sort could
        // swap them.
        QCOMPARE(productOrder(products, StockFilter::All, ProductSort::Price), (V{2, 0, 4, 3, 1}));  // equal prices keep their order
        // Ascending, with the negative stock first: -2, 0, 4, 7, 12.
        QCOMPARE(productOrder(products, StockFilter::All, ProductSort::Stock), (V{3, 1, 2, 4, 0}));
        // Filter and sort combine: fig and Banana pass the filter, then the names put Banana,
        // position 4, first.
        QCOMPARE(productOrder(products, StockFilter::LowStock, ProductSort::Name), (V{4, 2}));
        QCOMPARE(stockFilterFrom(QStringLiteral("low_stock")), StockFilter::LowStock);
        QCOMPARE(productSortFrom(QStringLiteral("stock")), ProductSort::Stock);
    }

    void nameSearchIgnoresCaseAndLooksAtNamesOnly()
    {
        QList<Product> products{product("Desk LAMP", 1, 1), product("Chair", 1, 1), product("lampshade", 1, 1)};
        // The sku contains the searched word but the name does not, so position 1 must stay out of
        // the result.
        products[1].sku = QStringLiteral("LAMP-9");
        QCOMPARE(searchByName(products, QStringLiteral("lAmP")), (std::vector<int>{0, 2}));
        // An empty search keeps all the products instead of finding none.
        QCOMPARE(searchByName(products, QString()), (std::vector<int>{0, 1, 2}));
    }

    // The numbers are positions in kRuleLocations, and -1 stands for an end that must be left
    // unset. A supplier's bill moves from the supplier at 3 into the first stock location at 0; a
    // credit to the supplier goes the other way.
    void defaultEndsByDocumentType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("destination");
        QTest::newRow("invoicein") << "invoicein" << 3 << 0;
        QTest::newRow("invoiceout") << "invoiceout" << 0 << 2;
        QTest::newRow("creditin") << "creditin" << 0 << 3;
        QTest::newRow("creditout") << "creditout" << 2 << 0;
        // Two locations are virtual. The count must take VADJ at position 5, not VX, which comes
        // first at position 4.
        QTest::newRow("stockcount skips other virtual") << "stockcount" << 5 << 0;
        // The transfer goes from the first stock location to the second, as one location cannot be
        // both ends.
        QTest::newRow("internaltransfer never to itself") << "internaltransfer" << 0 << 1;
        QTest::newRow("unknown") << "quotation" << -1 << -1;
    }
    void defaultEndsByDocumentType()
    {
        QFETCH(QString, type);
        QFETCH(int, source);
        QFETCH(int, destination);
        const MoveEnds ends = defaultEnds(type, locationsFrom(kRuleLocations));
        // Real positions start at 0, so -1 cannot be mistaken for one.
        QCOMPARE(ends.source.value_or(-1), source);
        QCOMPARE(ends.destination.value_or(-1), destination);
    }

    void missingLocationTypesFail_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("locations");
        QTest::newRow("bill without supplier") << "invoicein" << "[{'id':1,'code':'A','type':'stock'}]";
        // A virtual location is present here but has another code, so the type alone is not enough
        // for a stock count.
        QTest::newRow("count without VADJ") << "stockcount" << "[{'id':1,'code':'A','type':'stock'},{'id':2,'code':'VX','type':'virtual'}]";
        QTest::newRow("transfer with one stock location") << "internaltransfer" << "[{'id':1,'code':'A','type':'stock'}]";
    }
    void missingLocationTypesFail()
    {
        QFETCH(QString, type);
        QFETCH(QString, locations);
        // The temporary bytes from toUtf8 live until the end of the whole expression, so the
        // pointer stays valid while the locations are read.
        QVERIFY_THROWS_EXCEPTION(AppError, defaultEnds(type, locationsFrom(locations.toUtf8().constData())));
    }

    void endEntriesAndChoices()
    {
        const QList<StockLocation> locations = locationsFrom(kRuleLocations);
        // Both pointers lead into the list above, which must outlive them and must not change.
        const StockLocation *plain = &locations.at(0), *binned = &locations.at(1);
        QCOMPARE(endEntries(binned).size(), 2);
        QCOMPARE(endEntries(binned).at(0).label, QStringLiteral("B1 (Shelf)"));
        // The second bin has no name, and its label keeps the empty parentheses.
        QCOMPARE(endEntries(binned).at(1).label, QStringLiteral("B2 ()"));
        // A location without bins offers itself as its single entry, with its id as the value and
        // its name as the label.
        QCOMPARE(endEntries(plain).at(0).value, QStringLiteral("1"));
        QCOMPARE(endEntries(plain).at(0).label, QStringLiteral("Main"));
        // Even without a location there is one entry, so the list is never empty.
        QCOMPARE(endEntries(nullptr).size(), 1);
        // With no choice made, the first bin counts as selected; sentBin below falls back to it in
        // the same way.
        QCOMPARE(selectedEndValue(binned, std::nullopt), QStringLiteral("B1"));
        QCOMPARE(selectedEndValue(binned, QStringLiteral("B2")), QStringLiteral("B2"));
        QCOMPARE(storedEndChoice(binned, QStringLiteral("B2")), QStringLiteral("B2"));
        QCOMPARE(storedEndChoice(plain, QStringLiteral("1")), QStringLiteral("1:1"));
        // A location without bins sends a JSON null as its bin, not an empty text.
        QCOMPARE(sentBin(plain, std::nullopt), Json(nullptr));
        QCOMPARE(sentBin(binned, std::nullopt), Json("B1"));
        QCOMPARE(availableText(std::nullopt), QStringLiteral("0.0"));
        // A missing count reads as "0.0", just like a missing answer, while a given whole number
        // is shown without decimals.
        QCOMPARE(availableText(js("{}")), QStringLiteral("0.0"));
        QCOMPARE(availableText(js("{'on_hand':5}")), QStringLiteral("5"));
        QVERIFY(!offersBackorder(QStringLiteral("stockcount")) && !offersBackorder(QStringLiteral("internaltransfer")));
        QVERIFY(offersBackorder(QStringLiteral("invoiceout")));
    }

    void movementBodyWithTwoLinesOfOneProduct()
    {
        const QList<StockLocation> locations = locationsFrom(kRuleLocations);
        const MoveDocument document = MoveDocument::fromMap(js("{'invoicetype':'invoiceout','invoicenumber':'INV-7','invoiceid':3}"));
        const QList<MoveLine> lines{MoveLine::fromMap(js("{'product_id':8,'quantity':1,'uom':'kg'}")),
                                    MoveLine::fromMap(js("{'product_id':8,'quantity':1}"))};
        // Choices belong to lines by position, not by product id. Both lines are product 8, yet
        // each must keep its own quantity and bin.
        QList<LineChoice> choices(2);
        choices[0].quantity = QStringLiteral("2");
        // Only the first line asks for a backorder. The body holds a single flag for the whole
        // movement, and it is expected to be false here.
        choices[0].backorder = true;
        // The spaces around the number must be ignored.
        choices[1].quantity = QStringLiteral(" 3 ");
        choices[1].sourceBin = QStringLiteral("B2");
        const api::Session session{"9", "u1"};
        // Positions 1 and 2 are WH2 and the customers. The head of the body names them by code,
        // the product lines by their ids 2 and 3.
        const Json body = movementBody(session, document, lines, choices, locations, MoveEnds{1, 2});
        // The comparison is on text, so the form 2.0 matters too. The first line chose no bin and
        // gets B1; the second has no unit and gets 'unit'.
        QCOMPARE(json::dump(body),
                 qb("{'invoice_moves':{'invoice_number':'INV-7','origin':'WH2','destination':'CUS','backorder':false,'products':["
                    "{'id':8,'quantity':2.0,'origin_location':2,'origin_bin':'B1','destination_location':3,'destination_bin':null,'uom':'kg'},"
                    "{'id':8,'quantity':3.0,'origin_location':2,'origin_bin':'B2','destination_location':3,'destination_bin':null,'uom':'unit'}],"
                    "'invoicetype':'invoiceout'},'org_id':'9','userid':'u1'}"));
        QCOMPARE(totalQuantityText(choices), QStringLiteral("5.0"));
        // A transfer carries its memo.
        const Json transfer = movementBody(session, MoveDocument::fromMap(js("{'invoicetype':'internaltransfer','invoicenumber':'TR1'}")),
                                           {}, {}, locations, MoveEnds{0, 1}, QStringLiteral("Restock"));
        QCOMPARE(json::str(transfer["invoice_moves"], "memo"), QStringLiteral("Restock"));
    }

    void movementBodyRefusesBeforeSending_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("message");
        QTest::newRow("cleared quantity") << "" << 0 << 2 << "Invalid quantity: \"\"";
        // The message quotes the text as it was typed, which is why the cleared quantity shows an
        // empty pair of quotes.
        QTest::newRow("letters") << "two" << 0 << 2 << "Invalid quantity: \"two\"";
        QTest::newRow("no source") << "1" << -1 << 2 << "No source location";
        QTest::newRow("no destination") << "1" << 0 << -1 << "No destination location";
        QTest::newRow("same location") << "1" << 0 << 0 << "Source and destination are the same location";
    }
    void movementBodyRefusesBeforeSending()
    {
        QFETCH(QString, quantity);
        QFETCH(int, source);
        QFETCH(int, destination);
        QFETCH(QString, message);
        LineChoice choice;
        choice.quantity = quantity;
        MoveEnds ends;
        // A negative number leaves the end unset, which differs from position 0, a real location.
        if (source >= 0)
            ends.source = source;
        if (destination >= 0)
            ends.destination = destination;
        // Caught by hand because the message itself is compared, not just the type of the
        // exception.
        try {
            movementBody(api::Session{}, MoveDocument{}, {MoveLine::fromMap(js("{'product_id':1}"))}, {choice},
                         locationsFrom(kRuleLocations), ends);
            QFAIL("no failure");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), message);
        }
    }
};
TARVEL_TEST(StockRulesTest)

#include "tst_stock_rules.moc"
