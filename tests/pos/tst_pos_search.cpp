// Finding products on the till: the grid's filter by text and by category tree, its pause, the
// look-up of a scanned code, and the gathering of a scanner's keys.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "core/pos/ProductSearch.h"

#include <QSignalSpy>
#include <QTest>

using testkit::js;

namespace {
// Drinks (1) holds Hot (2), which holds Tea (3); Food (4) stands apart.
QList<pos::PosCategory> categories()
{
    QList<pos::PosCategory> list;
    for (const Json &c : js("[{'id':1,'categoryname':'Drinks','parent_id':null},{'id':4,'categoryname':'Food'},"
                            "{'id':2,'categoryname':'Hot','parent_id':'1'},{'id':3,'categoryname':'Tea','parent_id':2},"
                            "{'id':5,'categoryname':'Zero','parent_id':0}]"))
        list << pos::PosCategory::fromJson(c);
    return list;
}

QList<pos::PosProduct> products()
{
    QList<pos::PosProduct> list;
    for (const Json &p : js("[{'id':10,'productname':'Cola','category':1,'barcode':6001,'sku':'DRK-01'},"
                            "{'id':11,'productname':'Espresso','category':2,'sku':'hot-02'},"
                            "{'id':12,'productname':'Rooibos','category':'3','barcode':'6003'},"
                            "{'id':13,'productname':'Muffin','category':4,'sku':'6001'},"
                            "{'id':14,'productname':'Gift card'}]"))
        list << pos::PosProduct::fromJson(p);
    return list;
}

QStringList ids(const QList<pos::PosCategory> &list)
{
    QStringList out;
    for (const pos::PosCategory &c : list)
        out << c.id.text();
    return out;
}
} // namespace

class PosSearchTest : public QObject {
    Q_OBJECT

    QList<int> shown(pos::ProductSearch &search)
    {
        search.filterNow();
        return search.results();
    }

private slots:
    void categoryTree()
    {
        const QList<pos::PosCategory> list = categories();
        QCOMPARE(ids(pos::topLevelCategories(list)), (QStringList{"1", "4"}));  // a parent 0 is a parent
        QCOMPARE(ids(pos::childCategories(list, Id::fromJson(Json(1)))), (QStringList{"2"}));
        QStringList subtree;
        for (const Id &id : pos::categorySubtree(list, Id::fromJson(Json(1))))
            subtree << id.text();
        QCOMPARE(subtree, (QStringList{"1", "2", "3"}));

        // A parent cycle in the data ends the walk instead of running forever.
        QList<pos::PosCategory> cycle;
        for (const Json &c : js("[{'id':1,'parent_id':2},{'id':2,'parent_id':1}]"))
            cycle << pos::PosCategory::fromJson(c);
        QCOMPARE(pos::categorySubtree(cycle, Id::fromJson(Json(1))).size(), 2);
    }

    void filtering()
    {
        pos::ProductSearch search;
        search.setCatalogue(products(), categories());
        QCOMPARE(search.results(), (QList<int>{0, 1, 2, 3, 4}));
        search.setText(QStringLiteral("HOT-"));
        QCOMPARE(shown(search), (QList<int>{1}));  // the SKU, in any case
        search.setText(QStringLiteral("6001"));
        QCOMPARE(shown(search), (QList<int>{0, 3}));  // a numeric barcode and a SKU
        search.setText(QString());
        search.chooseCategory(Id::fromJson(Json(1)));
        QCOMPARE(shown(search), (QList<int>{0, 1, 2}));  // every level below
        search.setText(QStringLiteral("muf"));
        QCOMPARE(shown(search), (QList<int>{3}));  // a text searches every product
        search.setText(QString());
        search.chooseSubcategory(Id::fromJson(Json(2)));
        QCOMPARE(shown(search), (QList<int>{1, 2}));
        search.chooseCategory(std::nullopt);
        QVERIFY(!search.subcategory());
        QCOMPARE(shown(search), (QList<int>{0, 1, 2, 3, 4}));

        // New data shows the whole catalogue, whatever was typed.
        search.setText(QStringLiteral("cola"));
        search.setCatalogue(products(), categories());
        QCOMPARE(search.results().size(), 5);
    }

    void typingIsFilteredOnceItPauses()
    {
        pos::ProductSearch search;
        search.setCatalogue(products(), categories());
        QSignalSpy filtered(&search, &pos::ProductSearch::resultsChanged);
        for (const QString &text : {"c", "co", "col", "co", "c", ""})
            search.setText(text);
        QCOMPARE(filtered.count(), 0);
        QTRY_COMPARE(filtered.count(), 1);
        QCOMPARE(search.results().size(), 5);
        QTest::qWait(int(pos::ProductSearch::pause.count()) * 2);
        QCOMPARE(filtered.count(), 1);
    }

    void codes()
    {
        const QList<pos::PosProduct> list = products();
        QCOMPARE(pos::findByCode(list, QStringLiteral("6001")), std::optional<int>(0));  // barcode before a later SKU
        QCOMPARE(pos::findByCode(list, QStringLiteral("hot-02")), std::optional<int>(1));
        QVERIFY(!pos::findByCode(list, QStringLiteral("HOT-02")));  // exact, letter case counts
        QVERIFY(!pos::findByCode(list, QString()));  // products without a code never match nothing
        QCOMPARE(pos::productNotFoundText(QStringLiteral("X9")), QStringLiteral("Product not found for barcode: X9"));
    }

    void scannerKeysGather()
    {
        pos::BarcodeBuffer buffer;
        buffer.add(QStringLiteral(" 60"));
        buffer.add(QStringLiteral("01 "));
        QCOMPARE(buffer.take(), QStringLiteral("6001"));
        QVERIFY(buffer.isEmpty());
        buffer.add(QStringLiteral("12"));
        QTest::qWait(int(pos::BarcodeBuffer::gap.count()) + 150);
        buffer.add(QStringLiteral("3"));
        QCOMPARE(buffer.take(), QStringLiteral("3"));
    }
};

TARVEL_TEST(PosSearchTest)
#include "tst_pos_search.moc"
