/*
 * Checks how rows become the page a table shows. A RecordSet holds the rows with their texts and
 * sort keys, a ListQuery turns it into row numbers by search, filter, order and page, and
 * RecordTableModel puts the two behind Qt's model interface. The first tests call the record set
 * and the query directly, most of them with rows both decoded and packed, and later ones go
 * through the model and its pageChanged signal. Orders and pages are compared as lists of ids. The
 * invoice tests read a fixture from the directory named in TARVEL_FIXTURES.
 */
#include "testkit/TestRegistry.h"
#include "testkit/JsonText.h"
#include "testkit/PackedRows.h"
#include "core/list/RecordTableModel.h"

#include <QAbstractItemModelTester>
#include <algorithm>
#include <QFile>
#include <QTest>

namespace {
using testkit::packed;
// 23 invoices: ids 1..23, categories cycling Paper, pens, Ink, amounts partly numeric text,
// and a "note" column that is not searched.
std::vector<Json> invoices()
{
    QFile file(qEnvironmentVariable("TARVEL_FIXTURES") + QStringLiteral("/invoices.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture invoices.json");
    const Json rows = *json::parse(file.readAll());
    return {rows.begin(), rows.end()};
}


// Tests name these columns by place: 0 name, 1 category, 2 amount, 3 note. The note is left out of
// searches, which the search cases in query_data() rely on.
std::vector<list::Column> invoiceColumns()
{
    list::Column note = list::Column::text(QStringLiteral("Note"), "note");
    note.searchable = false;
    return {list::Column::text(QStringLiteral("Name"), "name"), list::Column::text(QStringLiteral("Category"), "category"),
            list::Column::number(QStringLiteral("Amount"), "amount"), note};
}
constexpr int amountColumn = 2;

QStringList ids(const list::RecordSet &records, const std::vector<int> &rowNumbers)
{
    QStringList out;
    for (int r : rowNumbers)
        out << json::str(records.rows()[size_t(r)], "id");
    return out;
}

QStringList shownIds(const RecordTableModel &model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << json::str(model.rowAt(r), "id");
    return out;
}

// Gives one row for each value, with ids from 1. A discarded value makes a row without the key at
// all, unlike nullptr, which stores a null under it.
std::vector<Json> rowsOf(std::initializer_list<Json> values, const char *key)
{
    std::vector<Json> rows;
    int id = 0;
    for (const Json &v : values) {
        Json row = Json::object();
        row["id"] = ++id;
        if (!v.is_discarded())
            row[key] = v;
        rows.push_back(row);
    }
    return rows;
}
} // namespace

// Lets a test data column hold a list of rows. The macro specialises a Qt template and must stand
// at global scope, so the unnamed namespace is closed before it and opened again after.
Q_DECLARE_METATYPE(std::vector<Json>)

namespace {
// Strictly more than 20. The amount goes through json::toNumber because some invoices give it as
// text.
bool overTwenty(const Json &row) { return json::toNumber(json::at(row, "amount")) > 20; }
} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has set up,
// and QFETCH reads that row's values.
class RecordModelTest : public QObject {
    Q_OBJECT
private slots:
    // In these rows a sort column of -1 means no sorting and a page size of 0 no paging.
    // `filteredCount` counts what search and filter let through before paging, and `pageCount` is
    // rounded up and is 1 even when nothing is found.
    void query_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("overTwentyOnly");
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("filteredCount");
        QTest::addColumn<int>("pageCount");
        // Held as int because the order column is one: Qt Test requires a value's type to match
        // its column.
        const int desc = Qt::DescendingOrder, asc = Qt::AscendingOrder;

        QTest::newRow("sorted before paging: page 1 holds the 10 largest of all 23")
            << QString() << false << amountColumn << desc << 10 << 0
            << QStringList{"9", "20", "14", "4", "12", "17", "7", "22", "16", "6"} << 23 << 3;
        QTest::newRow("page 2 continues the same order")
            << QString() << false << amountColumn << desc << 10 << 1
            << QStringList{"23", "11", "19", "2", "13", "10", "18", "3", "21", "1"} << 23 << 3;
        QTest::newRow("last page holds the remainder") << QString() << false << amountColumn << desc << 10 << 2
                                                       << QStringList{"5", "15", "8"} << 23 << 3;
        QTest::newRow("a page past the end shows the last page") << QString() << false << amountColumn << desc << 10 << 7
                                                                 << QStringList{"5", "15", "8"} << 23 << 3;
        // The pages before the one shown are all that is put in order; ties keep the records' order.
        QTest::newRow("a small first page of many rows") << QString() << false << amountColumn << desc << 2 << 0
                                                         << QStringList{"9", "20"} << 23 << 12;
        QTest::newRow("a small second page of many rows") << QString() << false << amountColumn << desc << 2 << 1
                                                          << QStringList{"14", "4"} << 23 << 12;
        // Ink sorts first, with ids 3, 6, 9, 12 and so on, so the second page of two holds 9 and
        // 12.
        QTest::newRow("equal texts keep the records' order") << QString() << false << 1 << asc << 2 << 1
                                                             << QStringList{"9", "12"} << 23 << 12;
        // Descending puts pens first but does not turn ties round: ids 2 and 5 come first, not 23
        // and 20.
        QTest::newRow("equal texts keep the records' order descending") << QString() << false << 1 << desc << 2 << 0
                                                                        << QStringList{"2", "5"} << 23 << 12;
        QTest::newRow("ascending, numeric text compares as numbers")
            << QString() << false << amountColumn << asc << 5 << 0 << QStringList{"8", "15", "5", "1", "21"} << 23 << 5;
        QTest::newRow("unsorted keeps the server's order") << QString() << false << -1 << asc << 4 << 1
                                                           << QStringList{"5", "6", "7", "8"} << 23 << 6;
        // The spaces round the search are dropped. What is left finds pens, ids 2, 5, 8 up to 23,
        // which makes 8.
        QTest::newRow("search ignores case and sorts what it finds")
            << QStringLiteral(" PEN ") << false << amountColumn << asc << 10 << 0
            << QStringList{"8", "5", "2", "11", "23", "17", "14", "20"} << 8 << 1;
        QTest::newRow("unsearched columns never match") << QStringLiteral("secret") << false << -1 << asc << 10 << 0
                                                        << QStringList{} << 0 << 1;
        QTest::newRow("a filter alone") << QString() << true << -1 << asc << 0 << 0
                                        << QStringList{"4", "7", "9", "12", "14", "17", "20", "22"} << 8 << 1;
        QTest::newRow("search and filter together") << QStringLiteral("pens") << true << -1 << asc << 10 << 0
                                                    << QStringList{"14", "17", "20"} << 3 << 1;
        // Would match if a name ending in 1 and the category pens were searched as one joined
        // text.
        QTest::newRow("no match across two columns") << QStringLiteral("1pens") << false << -1 << asc << 10 << 0
                                                     << QStringList{} << 0 << 1;
    }

    void query()
    {
        QFETCH(QString, search);
        QFETCH(bool, overTwentyOnly);
        QFETCH(int, sortColumn);
        QFETCH(int, order);
        QFETCH(int, pageSize);
        QFETCH(int, pageIndex);
        QFETCH(QStringList, expected);

        // Records held decoded or packed answer every query alike, and a filter of the member it
        // tests as one of the whole row.
        for (const bool pack : {false, true})
            for (const bool ofMember : {false, true}) {
                list::RecordSet records(invoiceColumns());
                records.setRows(pack ? packed(invoices()) : list::Rows(invoices()));
                list::ListQuery q;
                q.search = search;
                if (overTwentyOnly)
                    q.filters[QStringLiteral("over20")] =
                        ofMember ? list::RowFilter::onMember("amount", [](const Json &amount) { return json::toNumber(amount) > 20; })
                                 : list::RowFilter(overTwenty);
                q.sortColumn = sortColumn;
                q.sortOrder = Qt::SortOrder(order);
                q.pageSize = pageSize;
                q.pageIndex = pageIndex;
                // The page holds row numbers into `records`, not rows, so ids are read through the
                // same set.
                const list::ListPage page = q.apply(records);
                QCOMPARE(ids(records, page.rows), expected);
                QTEST(page.filteredCount, "filteredCount");
                QTEST(page.pageCount, "pageCount");
            }
    }

    // Sorts values of mixed kinds. In the numbers row -1 comes first, then "abc", the missing
    // value, null and true, which all count as 0, then 2.5, 9 and 10. In the dates row a date
    // without a time sorts before the same day at 08:00.
    void lenientSortKeys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::vector<Json>>("rows");
        QTest::addColumn<QStringList>("ascending");
        const Json missing = Json::value_t::discarded;
        // Unreadable values count as 0 and keep their order among themselves.
        QTest::newRow("numbers") << int(list::SortKind::Number)
                                 << rowsOf({"10", 9, "abc", missing, nullptr, "2.5", -1, true}, "v")
                                 << QStringList{"7", "3", "4", "5", "8", "6", "2", "1"};
        // Unreadable dates come before every date.
        QTest::newRow("dates") << int(list::SortKind::Date)
                               << rowsOf({"2024-03-05T08:00", "2023-12-31T23:00:00Z", "", "not a date", "2024-03-05", missing}, "v")
                               << QStringList{"3", "4", "6", "2", "5", "1"};
        // A missing value sorts as empty text and 7 as the text "7", so both come before the
        // letters.
        QTest::newRow("text ignores case") << int(list::SortKind::Text) << rowsOf({"banana", "Apple", 7, "cherry", missing}, "v")
                                           << QStringList{"5", "3", "2", "1", "4"};
        // Accented capitals fold too; folded texts compare by their character codes.
        QTest::newRow("accented text ignores case") << int(list::SortKind::Text)
                                                    << rowsOf({"Émile", "ébène", "EMMA", "zed", "ÉBÈNE"}, "v")
                                                    << QStringList{"3", "4", "2", "5", "1"};
    }

    // Sorts a plain list of row numbers, once for each way of holding the rows. In the accented
    // case é has a higher code than z, so zed comes before ébène; ébène and ÉBÈNE fold to the same
    // text and keep their order.
    void lenientSortKeys()
    {
        QFETCH(int, kind);
        QFETCH(std::vector<Json>, rows);
        list::Column column = list::Column::text(QStringLiteral("V"), "v");
        column.sort = list::SortKind(kind);
        for (const bool pack : {false, true}) {
            list::RecordSet records({column});
            records.setRows(pack ? packed(rows) : list::Rows(rows));
            // Starts as 0, 1, 2 and so on, the records' own order, which equal keys must keep.
            std::vector<int> order(rows.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = int(i);
            records.sort(order, 0, Qt::AscendingOrder);
            QTEST(ids(records, order), "ascending");
        }
    }

    // A sort text made of one member is given that member alone, null where the row has none.
    void memberSortTexts()
    {
        // The rows have no member "shown", so the order can come from `v` alone.
        list::Column column = list::Column::text(QStringLiteral("V"), "shown");
        column.sortKey = "v";
        column.sort = list::SortKind::ExactText;
        column.memberSortText = [](const Json &v) { return v.is_null() ? QStringLiteral("~none") : json::textOrEmpty(v); };
        const std::vector<Json> rows = rowsOf({"b", "a", Json::value_t::discarded, nullptr, 7}, "v");
        for (const bool pack : {false, true}) {
            list::RecordSet records({column});
            records.setRows(pack ? packed(rows) : list::Rows(rows));
            std::vector<int> order{0, 1, 2, 3, 4};
            records.sort(order, 0, Qt::AscendingOrder);
            // The sort texts are "b", "a", "~none", "~none" and "7". By character code 7 comes
            // before the letters and ~ after them; the missing value and null tie and keep their
            // order.
            QCOMPARE(ids(records, order), (QStringList{"5", "2", "1", "3", "4"}));
        }
    }

    // Plain ASCII is compared where it lies; anything else as its text in lower case.
    void lowerTextAndZeroFilledText_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("lowered");
        QTest::addColumn<bool>("is");
        QTest::addColumn<QString>("filled");
        QTest::newRow("mixed case") << Json("InvoiceOut") << QStringLiteral("invoiceout") << true << QStringLiteral("InvoiceOut");
        QTest::newRow("one letter more") << Json("invoiceouts") << QStringLiteral("invoiceout") << false
                                         << QStringLiteral("invoiceouts");
        QTest::newRow("same length, another word") << Json("Paid") << QStringLiteral("sent") << false << QStringLiteral("000000Paid");
        // É is two bytes in UTF-8 but counts as one character, so three characters get seven
        // zeros.
        QTest::newRow("accented letters") << Json("\xc3\x89T\xc3\x89") << QStringLiteral("\u00e9t\u00e9") << true
                                          << QStringLiteral("0000000\u00c9T\u00c9");
        QTest::newRow("a number") << Json(42) << QStringLiteral("42") << true << QStringLiteral("0000000042");
        QTest::newRow("null is empty") << Json(nullptr) << QString() << true << QStringLiteral("0000000000");
        QTest::newRow("empty text") << Json("") << QStringLiteral("x") << false << QStringLiteral("0000000000");
        // At 14 characters it is past the width of 10 and stays whole, not cut.
        QTest::newRow("longer than the width") << Json("QT-2026-000123") << QStringLiteral("qt-2026-000123") << true
                                               << QStringLiteral("QT-2026-000123");
    }

    void lowerTextAndZeroFilledText()
    {
        QFETCH(Json, value);
        QFETCH(QString, lowered);
        QFETCH(bool, is);
        QFETCH(QString, filled);
        QCOMPARE(list::lowerTextIs(value, lowered), is);
        QCOMPARE(list::zeroFilledText(value, 10), filled);
    }

    // Ids 1, 3 and 5 all hold 2, as a number, a text and 2.0, and ids 2 and 6 hold 1. Descending
    // is not ascending read backwards: within equal values the order stays the same both ways.
    void sortIsStableBothWays()
    {
        list::RecordSet records({list::Column::number(QStringLiteral("V"), "v")});
        records.setRows(rowsOf({2, 1, "2", 3, 2.0, 1}, "v"));
        std::vector<int> order{0, 1, 2, 3, 4, 5};
        records.sort(order, 0, Qt::DescendingOrder);
        QCOMPARE(ids(records, order), (QStringList{"4", "1", "3", "5", "2", "6"}));
        records.sort(order, 0, Qt::AscendingOrder);
        QCOMPARE(ids(records, order), (QStringList{"2", "6", "1", "3", "5", "4"}));
    }

    void sortsOnAnotherMemberThanShown()
    {
        // A date shown formatted but sorted by its ISO text.
        list::Column due = list::Column::date(QStringLiteral("Due"), "due", [](const Json &row) {
            return json::str(row, "due").mid(5);
        });
        list::RecordSet records({due});
        records.setRows(rowsOf({"2025-01-20", "2024-12-01", "2024-06-15"}, "due"));
        QCOMPARE(records.text(0, 0), QStringLiteral("01-20"));
        std::vector<int> order{0, 1, 2};
        records.sort(order, 0, Qt::AscendingOrder);
        // Sorting by the shown texts 01-20, 12-01 and 06-15 would give 1, 3, 2.
        QCOMPARE(ids(records, order), (QStringList{"3", "2", "1"}));
    }

    void aPageArrangesTheRowsThatPassTheSearch()
    {
        // The page's own order stands in for the column sort, after the search, before paging;
        // the rows stay in the order they came.
        RecordTableModel model({list::Column::text(QStringLiteral("V"), "v")});
        QAbstractItemModelTester tester(&model);
        list::ListQuery q;
        q.search = QStringLiteral("a");
        q.sortColumn = 0;
        q.pageSize = 2;
        std::vector<int> given;
        q.arrange = [&given](const list::RecordSet &, std::vector<int> &rows) {
            given = rows;
            std::reverse(rows.begin(), rows.end());
            rows.pop_back();
        };
        model.setRows(rowsOf({"ab", "b", "ca", "ba", "a"}, "v"));
        model.setQuery(q);
        // Row 1, "b", fails the search. The others arrive as they came; a sort by text would have
        // given 4, 0, 3, 2.
        QCOMPARE(given, (std::vector<int>{0, 2, 3, 4}));
        // Reversing gives 4, 3, 2, 0 and pop_back drops 0. Three are left, so the count is taken
        // after the arranging, and the first page of two shows rows 4 and 3, ids 5 and 4.
        QCOMPARE(model.filteredCount(), 3);
        QCOMPARE(shownIds(model), (QStringList{"5", "4"}));
        QCOMPARE(json::str(model.allRows().front(), "v"), QStringLiteral("ab"));
    }

    // A filter set for a load that is about to arrive is applied once, with the new rows.
    void queryDeferredUntilNewRows()
    {
        RecordTableModel model(invoiceColumns());
        model.setPageSize(10);
        model.setRows(invoices());
        QSignalSpy pages(&model, &RecordTableModel::pageChanged);
        // From here the filter and the sort are noted but not applied, so the old rows stay on
        // show as they were until setRows().
        model.deferQueryUntilRows();
        model.setFilter(QStringLiteral("over20"), overTwenty);
        model.sort(amountColumn, Qt::AscendingOrder);
        QCOMPARE(pages.count(), 0);
        QCOMPARE(model.filteredCount(), 23);
        // Applies the filter and the sort together with the new rows, in one page change. Eight
        // amounts are over 20, and ascending order puts the smallest of them, id 22, first.
        model.setRows(invoices());
        QCOMPARE(pages.count(), 1);
        QCOMPARE(model.filteredCount(), 8);
        QCOMPARE(shownIds(model).first(), QStringLiteral("22"));
        // Once the rows came, changes apply at once again.
        model.removeFilter(QStringLiteral("over20"));
        QCOMPARE(model.filteredCount(), 23);
    }

    void modelStaysConsistentThroughResetsSortsAndPages()
    {
        RecordTableModel model(invoiceColumns());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy pages(&model, &RecordTableModel::pageChanged);
        model.setPageSize(10);
        model.setRows(invoices());
        QCOMPARE(model.rowCount(), 10);
        QCOMPARE(model.columnCount(), 4);
        model.sort(amountColumn, Qt::DescendingOrder);
        QCOMPARE(shownIds(model).mid(0, 3), (QStringList{"9", "20", "14"}));
        model.setPageIndex(2);
        QCOMPARE(shownIds(model), (QStringList{"5", "15", "8"}));
        QCOMPARE(model.pageIndex(), 2);

        // New rows keep the query; a new search goes back to page 1.
        model.setRows(invoices());
        QCOMPARE(shownIds(model), (QStringList{"5", "15", "8"}));
        // Seven invoices are Ink. With the filter on top, 9 and 12 are left, still largest first
        // from the sort set earlier.
        model.setSearchText(QStringLiteral("ink"));
        QCOMPARE(model.pageIndex(), 0);
        QCOMPARE(model.filteredCount(), 7);
        model.setFilter(QStringLiteral("over20"), overTwenty);
        QCOMPARE(shownIds(model), (QStringList{"9", "12"}));
        model.removeFilter(QStringLiteral("over20"));
        model.setRows({});
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.pageCount(), 1);
        // Nine calls above change the query or the rows, so this lower limit leaves room for one
        // of them to signal nothing.
        QVERIFY(pages.count() >= 8);
    }

    // A large list's old rows are freed elsewhere when new ones come: what is shown is the new
    // rows, with their own texts and sort keys, and nothing of the old.
    void largeListsReloadedShowOnlyTheNewRows()
    {
        // Row i has the amount count - i, so ascending order by amount turns the rows round: of
        // 8000, the last, i = 7999, has amount 1 and comes first.
        const auto numbered = [](int count, const QString &prefix) {
            std::vector<Json> rows;
            for (int i = 0; i < count; ++i)
                rows.push_back(Json{{"id", i}, {"name", (prefix + QString::number(i)).toStdString()}, {"amount", count - i}});
            return rows;
        };
        const std::vector<list::Column> columns{list::Column::text(QStringLiteral("Name"), "name"),
                                                list::Column::number(QStringLiteral("Amount"), "amount")};
        auto model = std::make_unique<RecordTableModel>(columns);
        model->setPageSize(50);
        model->sort(1, Qt::AscendingOrder);
        model->setRows(numbered(8000, QStringLiteral("old ")));
        QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("old 7999"));
        model->setRows(numbered(6000, QStringLiteral("new ")));
        QCOMPARE(model->filteredCount(), 6000);
        QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("new 5999"));
        // Search texts kept from the old rows would still match here; finding none shows they are
        // gone.
        model->setSearchText(QStringLiteral("old"));
        QCOMPARE(model->filteredCount(), 0);
        model->setSearchText(QStringLiteral("new 12"));
        QCOMPARE(model->filteredCount(), 111);  // 12, 120-129, 1200-1299
        // Deletes the model inside the test, soon after it gave up a large list.
        model.reset();
    }

    void dataRoles()
    {
        list::Column name = list::Column::text(QStringLiteral("Name"), "name");
        name.toolTip = true;
        list::Column total = list::Column::number(QStringLiteral("Total"), "total");
        total.display = [](const Json &row) { return json::str(row, "total") + QStringLiteral(" EUR"); };
        RecordTableModel model({name, total});
        Json row = Json::object();
        row["id"] = 7;
        row["name"] = "<b>Ann</b> & Co";
        // A floating-point value keeps its decimal in the text, giving 12.0 and not 12.
        row["total"] = 12.0;
        model.setRows({row});
        const QModelIndex n = model.index(0, 0), t = model.index(0, 1);
        QCOMPARE(n.data().toString(), QStringLiteral("<b>Ann</b> & Co"));
        // Qt shows a tool tip that looks like rich text as such, so the name is escaped inside a
        // rich-text wrapper and its tags appear as plain characters.
        QCOMPARE(n.data(Qt::ToolTipRole).toString(), QStringLiteral("<qt>&lt;b&gt;Ann&lt;/b&gt; &amp; Co</qt>"));
        QCOMPARE(t.data().toString(), QStringLiteral("12.0 EUR"));
        QVERIFY(!t.data(Qt::ToolTipRole).isValid());
        QCOMPARE(t.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(t.data(RecordTableModel::RowRole).value<Json>()["id"], Json(7));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Total"));
        // A screen reader reads the row by its first cell: every column, not the name alone.
        QCOMPARE(n.data(Qt::AccessibleTextRole).toString(), QStringLiteral("<b>Ann</b> & Co, 12.0 EUR"));
        QCOMPARE(t.data(Qt::AccessibleTextRole).toString(), QStringLiteral("12.0 EUR"));
        // Replaces the joined text of all columns with one the caller builds from the record set
        // and a row number.
        model.setAccessibleText([](const list::RecordSet &records, int record) {
            return QStringLiteral("Invoice for ") + records.text(record, 0);
        });
        QCOMPARE(n.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Invoice for <b>Ann</b> & Co"));
    }

    // Texts are formatted when first asked for and kept: a load of many rows formats what is
    // shown, a search formats each row once, and new rows start afresh.
    void textsAreFormattedOnDemandOnce()
    {
        int formatted = 0;
        list::Column name = list::Column::text(QStringLiteral("Name"), "name");
        name.display = [&formatted](const Json &row) {
            ++formatted;
            return json::str(row, "name").toUpper();
        };
        list::Column amount = list::Column::number(QStringLiteral("Amount"), "amount");
        amount.searchable = false;
        RecordTableModel model({name, amount});
        model.setPageSize(10);
        std::vector<Json> rows;
        for (int i = 0; i < 1000; ++i) {
            Json row = Json::object();
            row["name"] = "row " + std::to_string(i);
            row["amount"] = i;
            rows.push_back(row);
        }
        model.setRows(rows);
        QCOMPARE(formatted, 0);
        QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("ROW 3"));
        QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("ROW 3"));
        QCOMPARE(formatted, 1);
        model.sort(1, Qt::DescendingOrder);  // a number sort reads the member, not the text
        QCOMPARE(formatted, 1);

        model.setSearchText(QStringLiteral("row 99"));
        // Row 3 already has its text, so the search formats the other 999: 1 + 999 = 1000.
        QCOMPARE(formatted, 1000);
        QCOMPARE(model.filteredCount(), 11);  // 99 and 990..999
        model.setSearchText(QStringLiteral("row 5"));
        QCOMPARE(formatted, 1000);

        // Row 0 does not match "row 5", so the search must be cleared before it can be shown.
        model.setSearchText(QString());
        model.setRows({rows.front()});
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("ROW 0"));
        // The new row is formatted afresh although its content is the same as before: 1000 + 1.
        QCOMPARE(formatted, 1001);
    }
};
TARVEL_TEST(RecordModelTest)

#include "tst_record_model.moc"
