// Stock by location and stock counting without widgets: warehouse figures, the stock list's
// search, sort, pages and money, the move history's filter, sort and search, the count document
// and its lines, the scanned tally, count sheets and the saved counts.
#include "testkit/Await.h"
#include "testkit/JsonText.h"
#include "testkit/PackedRows.h"
#include "testkit/TestRegistry.h"
#include "core/AppError.h"
#include "core/inventory/StockByLocation.h"
#include "core/Preferences.h"
#include "core/inventory/SavedCounts.h"
#include "core/inventory/StockCounts.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace inventory;
using testkit::js;

namespace {
// The fixtures are JSON written with single quotes, which js reads, so they need no escaped quotes
// inside C++ strings.
QList<StockLocation> countRuleLocations(const char *text)
{
    QList<StockLocation> out;
    for (const Json &l : js(text))
        out << StockLocation::fromJson(l);
    return out;
}

std::vector<Json> stockRows(const char *text)
{
    std::vector<Json> rows;
    for (const Json &r : js(text))
        rows.push_back(r);
    return rows;
}

// An order is a list of positions into rows, not the rows themselves. A row that a search leaves
// out is simply absent from it, so the names show both filter and sort in one comparison.
QStringList namesInOrder(const std::vector<Json> &rows, const std::vector<int> &order)
{
    QStringList names;
    for (int i : order)
        names << json::str(rows[size_t(i)], "product_name");
    return names;
}

QList<Json> jsonList(const char *text)
{
    QList<Json> out;
    for (const Json &item : js(text))
        out << item;
    return out;
}

// The products as the count page holds them: packed, as their list is read.
list::Rows productRows(const char *text)
{
    // The parsed value is held in a variable because begin() and end() must come from the same
    // object; two calls of js would give iterators into two different ones.
    const Json items = js(text);
    return testkit::packed(std::vector<Json>(items.begin(), items.end()));
}

// A template, so that plain lists and packed rows can both be compared by id. The id is read as
// text: the number 1 and the text '1' both give "1".
template <typename Items>
QStringList idsOf(const Items &items)
{
    QStringList ids;
    for (const Json &item : items)
        ids << json::str(item, "id");
    return ids;
}

// Cost per unit: Bolt 2, Axe 5, Cog 1 (its sku is "AB-9"), Dial nothing on hand.
const char *const kStockRows =
    "[{'product_name':'Bolt','sku':'b-1','quantity':{'on_hand':10,'forecasted':12},'stock_details':{'stock_value':20,'stock_sale_value':30}},"
    " {'product_name':'Axe','quantity':{'on_hand':'2'},'stock_details':{'stock_value':'10','stock_sale_value':8},'uom':'pcs'},"
    " {'product_name':'Cog','sku':'AB-9','quantity':{'on_hand':4},'stock_details':{'stock_value':4,'stock_sale_value':40}},"
    " {'product_name':'Dial','sku':'x','quantity':{'on_hand':0},'stock_details':{'stock_value':7,'stock_sale_value':9}}]";

// Five moves: dates out of order, one without a date and one unreadable, statuses in mixed case.
const char *const kMoves =
    "[{'id':1,'status':'Pending','created_at':'2025-01-02T10:00:00','document':{'type':'invoiceout','number':'INV-7'},"
    "  'lines':[{'product':{'name':'Lamp','sku':'LMP'},'quantity':{'moved':2}}]},"
    " {'id':2,'status':'completed','created_at':'2025-03-01','lines':[{'product':{'name':'Desk','sku':'DSK-4'},'quantity':{'moved':1}}]},"
    " {'id':3,'status':'PENDING'},"
    " {'id':4,'status':'draft','created_at':'yesterday','document':{'type':'stockcount','number':'SC1'}},"
    " {'id':5,'created_at':'2024-12-31T23:59:00'}]";
} // namespace

// Qt Test runs each private slot as a test of its own, and a slot whose name ends in _data
// supplies the rows for the test it is named after. The tests share only the constant fixtures
// above, so they do not depend on their order.
class CountRulesTest : public QObject {
    Q_OBJECT
private slots:
    void warehouseFigures()
    {
        // The warehouse reference is the number 7 on A but the text '7' on C, and both must be
        // found when asking for the text "7". B and C have no bins key and add nothing to the
        // total: 3 + 0 + 0.
        const QList<StockLocation> locations = countRuleLocations(
            "[{'id':1,'name':'A','wh':7,'bins':[{'id':1},{'id':2},{'id':3}]},{'id':2,'name':'B','wh':'8'},{'id':3,'name':'C','wh':'7'}]");
        QCOMPARE(totalBins(locations), 3);
        const QList<StockLocation> under7 = locationsOfWarehouse(locations, Json("7"));
        QCOMPARE(under7.size(), 2);
        QCOMPARE(under7.at(0).name, QStringLiteral("A"));
        QCOMPARE(under7.at(1).name, QStringLiteral("C"));
        QCOMPARE(uint(locationTypeIcon(QStringLiteral("Customer"))), 0xF0C0u);
        QCOMPARE(uint(locationTypeIcon(QStringLiteral("warehouse"))), 0xF466u);
    }

    void stockSearchAndSort()
    {
        const std::vector<Json> rows = stockRows(kStockRows);
        StockOrder order;
        // With nothing chosen yet, the order is by name from A to Z; the fixture starts with Bolt,
        // so rows left as they came would fail.
        QCOMPARE(namesInOrder(rows, stockRowOrder(rows, {}, order)), (QStringList{"Axe", "Bolt", "Cog", "Dial"}));
        // "ab" in any case, by name or sku; a row without sku matches by name only.
        QCOMPARE(namesInOrder(rows, stockRowOrder(rows, QStringLiteral("aB"), order)), (QStringList{"Cog"}));
        // Axe matches by its name alone, as it has no sku, and Dial by its sku 'x'.
        QCOMPARE(namesInOrder(rows, stockRowOrder(rows, QStringLiteral("X"), order)), (QStringList{"Axe", "Dial"}));
        // A newly chosen column starts ascending. The costs are Dial 0, Cog 4 / 4 = 1, Bolt 20 /
        // 10 = 2 and Axe 10 / 2 = 5.
        order.choose(QStringLiteral("cost"));
        QCOMPARE(namesInOrder(rows, stockRowOrder(rows, {}, order)), (QStringList{"Dial", "Cog", "Bolt", "Axe"}));
        // Choosing the same column again turns the direction round. Costs falling from 5 to 0
        // happen to spell the same order as names from A to Z.
        order.choose(QStringLiteral("cost"));
        QCOMPARE(namesInOrder(rows, stockRowOrder(rows, {}, order)), (QStringList{"Axe", "Bolt", "Cog", "Dial"}));
        QVERIFY(!order.ascending);
        // Moving to another column goes back to ascending, whatever direction the last one was
        // left in.
        order.choose(QStringLiteral("productname"));
        QVERIFY(order.ascending);
        order.choose(QStringLiteral("quantity"));
        // Quantities compare as numbers, also when they arrive as text: 0, 2, 4, 10. Compared as
        // text, Bolt's 10 would come before Axe's 2.
        QCOMPARE(namesInOrder(rows, stockRowOrder(rows, {}, order)), (QStringList{"Dial", "Axe", "Cog", "Bolt"}));
    }

    void nothingOnHandIsWorthNothingPerUnit()
    {
        const std::vector<Json> rows = stockRows(kStockRows);
        // Dial has a stock value of 7 but 0 on hand. The figure per unit is then 0, where a plain
        // division would give infinity.
        QCOMPARE(costPerUnit(rows[3]), 0.0);
        QCOMPARE(salePerUnit(rows[3]), 0.0);
        // A negative quantity counts as nothing on hand too: 4 / -2 would be -2, but the result is
        // 0. A row without any of the keys also gives 0.
        QCOMPARE(costPerUnit(js("{'quantity':{'on_hand':-2},'stock_details':{'stock_value':4}}")), 0.0);
        QCOMPARE(costPerUnit(js("{}")), 0.0);
        QCOMPARE(salePerUnit(rows[2]), 10.0);
        const Json map = stockRowProductMap(rows[3]);
        QCOMPARE(testkit::keysOf(map).size(), 17);
        QCOMPARE(json::dump(map["costPrice"]), json::dump(Json(0.0)));
        // The quantity is cut to a whole number, not rounded: 2.9 becomes 2, not 3.
        QCOMPARE(json::dump(stockRowProductMap(js("{'product_id':5,'quantity':{'on_hand':2.9}}"))["stockQuantity"]), json::dump(Json(2)));
        // The id leaves as text even when the row holds a number. Comparing the dumped JSON shows
        // the difference between 5 and "5".
        QCOMPARE(json::dump(stockRowProductMap(js("{'product_id':5}"))["id"]), json::dump(Json("5")));
    }

    void stockRowTexts()
    {
        // The row has no uom and no sku, so the quantity falls back to "units" and the sku to
        // "N/A". A missing bin gives an empty text instead, without the "Bin: " label.
        const Json row = js("{'quantity':{'on_hand':3,'forecasted':5},'warehouse_id':'WH1','location_name':'Shelf','bin':'B2'}");
        QCOMPARE(onHandText(row), QStringLiteral("3 units"));
        QCOMPARE(forecastText(js("{'uom':'kg','quantity':{'forecasted':1.5}}")), QStringLiteral("1.5 kg"));
        QCOMPARE(skuText(row), QStringLiteral("N/A"));
        QCOMPARE(placeText(row), QStringLiteral("WH1 > Shelf"));
        QCOMPARE(binText(row), QStringLiteral("Bin: B2"));
        QCOMPARE(binText(js("{}")), QString());
    }

    void pages()
    {
        // The figures fit pages of 20 rows: 45 rows need a third page for the last 5, while 40
        // fill exactly two and must not open an empty third.
        QCOMPARE(stockPageCount(45), 3);
        QCOMPARE(stockPageCount(40), 2);
        QCOMPARE(stockPageCount(0), 0);
        // Page 3 does not exist for 25 rows, so the last one, 2, is taken. An empty list has 0
        // pages, yet the current page stays at 1 and never becomes 0.
        QCOMPARE(clampStockPage(3, 25), 2);
        QCOMPARE(clampStockPage(2, 0), 1);
    }

    void stockMoneyFormats_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("organisation format") << "1234.5" << "EUR {0.00}" << "EUR 1234.50";
        QTest::newRow("no format") << "1234.5" << "" << "R 1234.50";
        QTest::newRow("missing value") << "null" << "" << "R 0.00";
        QTest::newRow("missing value, format") << "null" << "EUR {0.00}" << "EUR 0.00";
        // Text holding a number is read as one. A double cannot hold 7.005 exactly, and two
        // decimals give 7.00, not 7.01.
        QTest::newRow("numeric text") << "\"7.005\"" << "" << "R 7.00";
        QTest::newRow("unreadable text") << "\"abc\"" << "" << "R 0.00";
    }
    void stockMoneyFormats()
    {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        // The table writes a missing format as an empty text; it is turned into an empty optional
        // here so that stockMoney sees no format at all and falls back to the "R " form.
        const std::optional<QString> pattern = format.isEmpty() ? std::nullopt : std::optional<QString>(format);
        // The value column holds JSON text, so a number, a null and a quoted text each reach
        // stockMoney as that kind of JSON value.
        QCOMPARE(stockMoney(Json::parse(value.toStdString()), pattern), shown);
    }

    void historyStatusOptionsAndFilter()
    {
        const QList<Json> moves = jsonList(kMoves);
        // "All" comes first, then each status once in the order it is first met. 'Pending' and
        // 'PENDING' make one option, and move 5, which has no status, adds none.
        QCOMPARE(statusOptions(moves), (QStringList{"All", "Pending", "Completed", "Draft"}));
        MoveQuery query;
        query.chooseStatus(QStringLiteral("Pending"));
        QCOMPARE(idsOf(filterAndSortMoves(moves, query)), (QStringList{"1", "3"}));
        query.chooseStatus(QStringLiteral("All"));
        // "All" lifts the filter entirely, so the move without a status is counted as well.
        QCOMPARE(filterAndSortMoves(moves, query).size(), 5);
    }

    void historySearch_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("document number") << "inv-7" << QStringList{"1"};
        QTest::newRow("document type") << "STOCKCOUNT" << QStringList{"4"};
        QTest::newRow("line product name") << "lam" << QStringList{"1"};
        // Move 2 has no document, so the search must get past that and still look through its
        // lines.
        QTest::newRow("line sku, no document") << "dsk-4" << QStringList{"2"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void historySearch()
    {
        QFETCH(QString, term);
        QFETCH(QStringList, ids);
        MoveQuery query;
        query.search = term;
        QCOMPARE(idsOf(filterAndSortMoves(jsonList(kMoves), query)), ids);
    }

    void historySort()
    {
        const QList<Json> moves = jsonList(kMoves);
        MoveQuery query;  // newest first; no date and unreadable dates last
        // The dated moves run from 2025-03-01 (2) through 2025-01-02 (1) to 2024-12-31 (5). Move
        // 4's 'yesterday' cannot be read as a date and ranks equal to move 3, which has none.
        QCOMPARE(idsOf(filterAndSortMoves(moves, query)), (QStringList{"2", "1", "5", "3", "4"}));
        // Date is already the sort column of a new query, so choosing it turns the direction
        // instead of starting afresh. Moves 3 and 4 keep their given order both ways, so the
        // result is not simply the first list reversed.
        query.chooseSort(QStringLiteral("date"));  // oldest first: undated ones first
        QCOMPARE(idsOf(filterAndSortMoves(moves, query)), (QStringList{"3", "4", "5", "1", "2"}));
        // Case is ignored: completed, draft, then both spellings of pending, which tie and stay as
        // 1, 3. Compared with case, 'PENDING' and 'Pending' would both come before 'completed'.
        query.chooseSort(QStringLiteral("status"));  // A to Z, a missing status as ""
        QVERIFY(query.ascending);
        QCOMPARE(idsOf(filterAndSortMoves(moves, query)), (QStringList{"5", "2", "4", "1", "3"}));
    }

    void moveCards()
    {
        // The preview shows at most the first two lines and the rest are only counted: 5 - 2 = 3
        // more. This move has no document, so its title falls back to the id.
        const Json five = js("{'id':9,'status':'partial','lines':[{'product':{'name':'A'},'quantity':{'moved':1}},"
                             "{'product':{'name':'B'},'quantity':{'moved':2}},{},{},{}]}");
        QCOMPARE(moveTitle(five), QStringLiteral("Move #9"));
        QCOMPARE(linesChipText(five), QStringLiteral("5 lines"));
        QCOMPARE(linePreview(five), (QStringList{"1 x A", "2 x B"}));
        QCOMPARE(moreItemsText(five), QStringLiteral("... and 3 more items"));
        // Exactly two lines leave nothing over, so the text about more items is empty, not "0
        // more". Lines without any data still take their place in the preview.
        const Json two = js("{'document':{'type':'invoiceout','number':'INV-1'},'lines':[{},{}]}");
        QCOMPARE(moveTitle(two), QStringLiteral("INVOICEOUT INV-1"));
        QCOMPARE(linePreview(two).size(), 2);
        QCOMPARE(moreItemsText(two), QString());
        QCOMPARE(linesChipText(js("{}")), QStringLiteral("0 lines"));
        QCOMPARE(statusChipText(json::at(js("{}"), "status")), QStringLiteral("UNKNOWN"));
        QCOMPARE(moveDateText(js("{}")), QStringLiteral("No date"));
        QCOMPARE(summaryFigure(js("{}"), "total_moves"), QStringLiteral("0"));
        QCOMPARE(summaryFigure(js("{'pending':'4'}"), "pending"), QStringLiteral("4"));
        QCOMPARE(statusTone(QStringLiteral("CANCELLED")), StatusTone::Cancelled);
        QCOMPARE(statusTone(QStringLiteral("other")), StatusTone::Other);
    }

    void moveDetails()
    {
        const Json move = js("{'id':3,'status':'completed','is_backorder':true,'last_updated':'2025-01-01',"
                             "'lines':[{'product':{'name':'Lamp','uom':'pcs'},'quantity':{'initial':5,'moved':4},"
                             "'locations':{'origin':{'name':'Main','bin':'B1'}},'created_at':'2025-03-05T14:07:09'},"
                             "{'created_at':'2025-03-05','status':'done'}]}");
        // Label and value are joined so that one comparison checks the texts, the fallbacks and
        // the order of the rows.
        QStringList labels;
        for (const DetailRow &row : moveDetailRows(move))
            labels << row.label + QStringLiteral(": ") + row.value;
        QCOMPARE(labels, (QStringList{"ID: 3", "Status: completed", "Notes: N/A", "Created At: N/A", "Created By: N/A",
                                      "Backorder: Yes", "Last Updated: 2025-01-01"}));
        const QList<MoveLineCells> cells = moveLineCells(move);
        QCOMPARE(cells.at(0).product, QStringLiteral("Lamp"));
        QCOMPARE(cells.at(0).sku, QStringLiteral("-"));
        QCOMPARE(cells.at(0).uom, QStringLiteral("pcs"));
        QCOMPARE(cells.at(0).moved, QStringLiteral("Moved: 4"));
        // The name is followed by a space and a line break before the bin. Where a location is
        // missing altogether, as the destination is here, only that space remains.
        QCOMPARE(cells.at(0).origin, QStringLiteral("Main \nBin: B1"));
        QCOMPARE(cells.at(0).destination, QStringLiteral(" "));
        // The time is shown to the minute, dropping the seconds; a date without a time, as on the
        // second line, stays whole.
        QCOMPARE(cells.at(0).created, QStringLiteral("2025-03-05T14:07"));
        // A line's status is its own: the move is 'completed', but a line without a status shows
        // "N/A" and does not take over the move's.
        QCOMPARE(cells.at(0).status, QStringLiteral("N/A"));
        QCOMPARE(cells.at(1).created, QStringLiteral("2025-03-05"));
        QCOMPARE(cells.at(1).product, QStringLiteral("N/A"));
        // The map fills gaps with defaults, here the id "0" and an empty sku, and turns a price
        // given as text into a number.
        const Json editor = editorProductMap(js("{'name':'Lamp','costPrice':'2.5'}"));
        QCOMPARE(json::dump(editor["id"]), json::dump(Json("0")));
        QCOMPARE(json::dump(editor["costPrice"]), json::dump(Json(2.5)));
        QCOMPARE(json::dump(editor["sku"]), json::dump(Json("")));
        QCOMPARE(json::dump(editorProductMap(js("{}"))["productname"]), json::dump(Json("Unknown Product")));
    }

    void countDocumentAndLine()
    {
        // The first number makes the document's number after "SC" and the second its id, which is
        // written as text. The whole output is compared, so the order of the keys counts too.
        QCOMPARE(json::dump(countDocument(1741183629123, 1741183629123456)),
                 QByteArray(R"({"invoicetype":"stockcount","invoicenumber":"SC1741183629123","invoiceid":"1741183629123456"})"));
        const Json product = js("{'id':4,'productname':'Lamp','costPrice':2.5,'uom':'pcs','defaultSalesTaxId':'t1','orgid':9}");
        // The product's costPrice is sent as price and as subtotal, both 2.5 here with a quantity
        // of 3. The document's id goes into each of these lines as text, which ties them to it.
        QCOMPARE(json::dump(countLine(product, 3, QStringLiteral("u1"), 1741183629123456)),
                 QByteArray(R"({"quantity":3,"product_id":4,"uom":"pcs","subtotal":2.5,"userid":"u1","tax_id":"t1","orgid":9,)"
                            R"("tax_inclusive":true,"tax_amount":"","description":"Lamp","price":2.5,"id":4,)"
                            R"("invoiceid":"1741183629123456","name":"Lamp"})"));
        // A bare product: defaults, and the scan's stand-in id.
        QCOMPARE(json::dump(countLine(js("{}"), -1, std::nullopt, 7, QStringLiteral("1741"))),
                 QByteArray(R"({"quantity":-1,"product_id":null,"uom":"unit","subtotal":0,"userid":null,"tax_id":null,)"
                            R"("orgid":null,"tax_inclusive":true,"tax_amount":"","description":"","price":0,"id":"1741",)"
                            R"("invoiceid":"7","name":""})"));
    }

    void countsAreReadStrictly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("count");
        QTest::newRow("whole") << "12" << true << qint64(12);
        QTest::newRow("negative, blanks") << " -3 " << true << qint64(-3);
        // A fraction is refused, not cut to 2. An empty text is likewise no count at all, which is
        // different from a count of 0.
        QTest::newRow("fraction") << "2.5" << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
    }
    void countsAreReadStrictly()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, count);
        const std::optional<qint64> read = readCount(text);
        // Presence is compared first: a failed QCOMPARE leaves the test, so the value below is
        // never taken from an empty optional.
        QCOMPARE(read.has_value(), valid);
        if (valid)
            QCOMPARE(*read, count);
    }

    void scanTally()
    {
        ScanTally tally;
        const Json lamp = js("{'id':4,'productname':'Lamp'}");
        tally.add(lamp);
        tally.add(js("{'id':'5'}"));
        // Ids compare as text, so '4' is the product 4 scanned before. It raises that row's
        // quantity and leaves the first product's fields in place: the name stays "Lamp".
        tally.add(js("{'id':'4','productname':'Lamp again'}"));
        tally.add(lamp);
        QCOMPARE(tally.distinctCount(), 2);
        QCOMPARE(json::dump(tally.items().at(0)["scanned_qty"]), json::dump(Json(3)));
        QCOMPARE(json::dump(tally.items().at(0)["productname"]), json::dump(Json("Lamp")));
        // Lamp was scanned three times, so three steps down bring it from 3 to 0, and at 0 its row
        // leaves the tally.
        for (int i = 0; i < 3; ++i)
            tally.change(0, -1);
        QCOMPARE(idsOf(tally.items()), (QStringList{"5"}));
    }

    void countSheetKeepsTypedCountsAcrossSearches()
    {
        const list::Rows all = productRows("[{'id':1,'productname':'Lamp','stockQuantity':4},{'id':2,'productname':'Desk','sku':'AB1'},"
                                           "{'id':3,'productname':'Cable','stockQuantity':'7'}]");
        // Desk matches by its sku AB1 and Cable by the letters inside its name.
        QCOMPARE(idsOf(matchProducts(all, QStringLiteral("aB"))), (QStringList{"2", "3"}));
        CountSheet sheet;
        sheet.show(all);
        // A product not counted yet starts from its stock quantity, or from "0" where it has none.
        QCOMPARE(sheet.countOf(all.at(1)), QStringLiteral("0"));
        QCOMPARE(sheet.countOf(all.at(2)), QStringLiteral("7"));
        sheet.counts[QStringLiteral("1")] = QStringLiteral("9");
        // Lamp drops out of sight and comes back. Showing it again must not put its stock quantity
        // 4 over the typed 9, which is kept by id apart from the rows shown.
        sheet.show(matchProducts(all, QStringLiteral("desk")));
        sheet.show(all);
        QCOMPARE(sheet.countOf(all.at(0)), QStringLiteral("9"));
        sheet.counts[QStringLiteral("3")] = QStringLiteral("2.5");
        // Counts stay as typed text until the lines are made, so that is where a fraction is
        // refused, with the product named. QFAIL is reached only when nothing was thrown.
        try {
            sheet.lines(QStringLiteral("u1"), 1);
            QFAIL("a fraction was counted");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QStringLiteral("The count of Cable is not a whole number: \"2.5\""));
        }
        sheet.counts[QStringLiteral("3")] = QStringLiteral("-3");
        // Each shown product gives a line, in the order shown, including Desk with its untouched
        // count of 0. Negative counts are allowed.
        const QList<Json> lines = sheet.lines(QStringLiteral("u1"), 1);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(json::dump(lines.at(0)["quantity"]), json::dump(Json(9)));
        QCOMPARE(json::dump(lines.at(2)["quantity"]), json::dump(Json(-3)));
    }

    void savedCountRoundTrip()
    {
        CountSheet sheet;
        sheet.show(productRows("[{'id':1,'productname':'Lamp','stockQuantity':4},{'id':'b7','productname':'Café'}]"));
        sheet.counts[QStringLiteral("1")] = QStringLiteral("11");
        sheet.counts[QStringLiteral("10")] = QStringLiteral("2.5");  // typed, then hidden by a search
        const QDateTime at(QDate(2025, 3, 5), QTime(14, 7, 9, 123));
        // The object the preferences kept, written as text: the rows as they came, every count by id.
        const QByteArray text = savedCountText(sheet, at, QStringLiteral("la"));
        // The counts are ordered by id as text, so "10" stands between "1" and "b7". The id 10 has
        // no product row and its count is not a whole number, yet it is saved as typed.
        QCOMPARE(text, QByteArray(R"({"products":[{"id":1,"productname":"Lamp","stockQuantity":4},{"id":"b7","productname":"Café"}],)"
                                  R"("quantities":{"1":"11","10":"2.5","b7":"0"},"timestamp":"2025-03-05T14:07:09.123","searchTerm":"la"})"));
        const std::optional<SavedCount> saved = readSavedCount(text);
        QVERIFY(saved);
        QCOMPARE(saved->quantities.value(QStringLiteral("10")), QStringLiteral("2.5"));
        QCOMPARE(saved->searchTerm, QStringLiteral("la"));
        QCOMPARE(saved->products.size(), 2);
        QCOMPARE(json::str(saved->products.at(1), "productname"), QStringLiteral(u"Café"));
        QCOMPARE(resumeQuestion(saved->timestamp),
                 QStringLiteral("There is a saved count from Mar 5, 2025 2:07 PM.\nWould you like to resume it or start a new count?"));
        // Without a search term the key is left out altogether, not written as null or empty.
        QVERIFY(!savedCountText(sheet, at, std::nullopt).contains("searchTerm"));
        // Text that is not a saved count gives an empty result without throwing: an array, an
        // object whose timestamp cannot be read, and text that is not JSON.
        QVERIFY(!readSavedCount(QStringLiteral("[1]")));
        QVERIFY(!readSavedCount(QStringLiteral("{\"timestamp\":\"soon\"}")));
        QVERIFY(!readSavedCount(QStringLiteral("not json")));
    }

    // A count is kept in a file of its own, not in the preferences, which are rewritten whole on
    // any change; typing is kept once it pauses, with one write for a burst of keystrokes. A
    // count that the preferences kept still opens, and leaves them with the next save.
    void savedCountsAreKeptApartAfterAPause()
    {
        // Declared first so that it is destroyed last: the folder is deleted only after the
        // preferences and the store that use it are gone. The preferences must likewise outlive
        // the store, which is given a pointer to them.
        QTemporaryDir folder;
        Preferences preferences(folder.filePath(QStringLiteral("preferences.json")));
        preferences.setString(QStringLiteral("full_count_state"),
                              QStringLiteral(R"({"products":[],"quantities":{"1":"5"},"timestamp":"2025-03-05T14:07:00.000","searchTerm":"la"})"));
        SavedCounts store(folder.filePath(QStringLiteral("counts")), &preferences, std::chrono::milliseconds(50));
        // No file exists yet, so this count can only come from the preferences. The selective
        // count is kept separately and must not pick it up.
        const std::optional<SavedCount> kept = testkit::await(store.read(SavedCounts::Full));
        QVERIFY(kept);
        QCOMPARE(kept->quantities.value(QStringLiteral("1")), QStringLiteral("5"));
        QCOMPARE(kept->searchTerm, QStringLiteral("la"));
        QVERIFY(!testkit::await(store.read(SavedCounts::Selective)));

        CountSheet sheet;
        sheet.show(productRows("[{'id':1,'productname':'Lamp'}]"));
        // The sheet is captured by reference, so a snapshot holds the counts as they are when the
        // function is called, not when it was handed over.
        const auto take = [&sheet] { return CountSnapshot{sheet, QDateTime(QDate(2025, 3, 6), QTime(9, 0)), QStringLiteral("la")}; };
        // The spy is set up before the first change so that no write can go uncounted.
        QSignalSpy written(&store, &SavedCounts::written);
        for (int typed = 1; typed <= 40; ++typed) {
            sheet.counts[QStringLiteral("1")] = QString::number(typed);
            store.changed(SavedCounts::Full, take);
        }
        QVERIFY(written.wait(20000));
        // Flushing before counting brings out any write still waiting, so a second one would show
        // up here. Forty changes must give one write, holding the last value, 40.
        store.flush();
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.first().at(1).toBool(), true);
        QFile file(store.filePath(SavedCounts::Full));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(R"({"products":[{"id":1,"productname":"Lamp"}],"quantities":{"1":"40"},)"
                                            R"("timestamp":"2025-03-06T09:00:00.000","searchTerm":"la"})"));
        // The file must not be readable by the group or by others, only by its owner.
        QVERIFY(!(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        QVERIFY(!preferences.containsKey(QStringLiteral("full_count_state")));

        // A change read before its pause ends is read as changed; a removal is never overtaken
        // by a change before it.
        sheet.counts[QStringLiteral("1")] = QStringLiteral("41");
        store.changed(SavedCounts::Full, take);
        QCOMPARE(testkit::await(store.read(SavedCounts::Full))->quantities.value(QStringLiteral("1")), QStringLiteral("41"));
        sheet.counts[QStringLiteral("1")] = QStringLiteral("42");
        store.changed(SavedCounts::Full, take);
        store.remove(SavedCounts::Full);
        QVERIFY(!testkit::await(store.read(SavedCounts::Full)));
        // Flushing gives the change to 42 its last chance to be written; the file must still be
        // absent afterwards, or the removed count would come back.
        store.flush();
        QVERIFY(!QFile::exists(store.filePath(SavedCounts::Full)));
    }
};
// The include below brings in the meta-object code generated for this class. It is needed because
// a Q_OBJECT class defined in a .cpp file is otherwise left without it and does not link.
TARVEL_TEST(CountRulesTest)

#include "tst_count_rules.moc"
