// The product list, picker and stock movement requests against the fake host: bodies byte for
// byte, refusals, broken replies, and a movement that reaches the host only once.
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/FailureText.h"
#include "testkit/TestRegistry.h"
#include "api/inventory/ProductList.h"
#include "api/inventory/StockMovement.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;
namespace inv = api::inventory;

class StockClientTest : public QObject {
    Q_OBJECT
    const QString products = QStringLiteral("/inventory/getproducts");
    const QString opsData = QStringLiteral("/inventory/ops/getdata");

private slots:
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-7"), QStringLiteral("ann@example.com"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void listSendsTrimmedFiltersAndReadsProducts()
    {
        m_host.reply(products, ScriptedReply::json(200, js("{'products':[{'id':4,'productname':'Lamp','sellingPrice':'12.5',"
                                                            "'stockQuantity':3},7,{'id':5,'productname':'Desk'}]}")));
        const auto answer = testkit::await(inv::loadProductList({QStringLiteral("  SKU-1 "), QStringLiteral("\t400 "),
                                                                 QStringLiteral(" lamp  ")}));
        QCOMPARE(m_host.requests().first().body,
                 qb("{'org_id':'9','sku':'SKU-1','barcode':'400','search_key':'lamp','userid':'u1'}"));
        QCOMPARE(m_host.requests().first().header("Authorization"), QByteArray("Bearer tok-7"));
        QVERIFY(!answer.refusal);
        QCOMPARE(answer.products.size(), 2);  // the entry that is not a product is skipped
        QCOMPARE(answer.products.at(0).id, QStringLiteral("4"));
        QCOMPARE(answer.products.at(0).sellingPrice, Money::fromCents(1250));
        QCOMPARE(answer.products.at(0).stockQuantity, 3);
    }

    void firstLoadSendsEmptyFiltersAndTheUserNameWithoutAUserId()
    {
        Preferences::instance().remove(QStringLiteral("userid"));
        Preferences::instance().remove(QStringLiteral("org_id"));
        m_host.reply(products, ScriptedReply::json(200, js("{'products':[]}")));
        testkit::await(inv::loadProductList({}));
        QCOMPARE(m_host.requests().first().body,
                 qb("{'org_id':'','sku':'','barcode':'','search_key':'','userid':'ann@example.com'}"));
    }

    void listRefusalCarriesTheMessage()
    {
        m_host.reply(products, ScriptedReply::json(403, js("{'message':'No access to inventory'}")));
        const auto answer = testkit::await(inv::loadProductList({}));
        QCOMPARE(answer.refusal, QStringLiteral("No access to inventory"));
    }

    void listFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused, no message") << ScriptedReply::json(500, js("{'error':1}")) << "Exception: Unexpected reply from the server";
        QTest::newRow("refused, message not text") << ScriptedReply::json(500, js("{'message':5}")) << "Exception: Unexpected reply from the server";
        QTest::newRow("html") << ScriptedReply::raw(200, "<html/>") << "Exception: The reply is not JSON";
        QTest::newRow("products not a list") << ScriptedReply::json(200, js("{'products':{}}")) << "Exception: Unexpected reply from the server";
    }
    void listFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, text);
        m_host.reply(products, reply);
        QCOMPARE(testkit::failureText([]() -> QCoro::Task<void> { co_await inv::loadProductList({}); }()), text);
    }

    void pickerSendsItsBodyAndFailsOnRefusal()
    {
        m_host.reply(products, ScriptedReply::json(200, js("{'products':[{'id':1,'productname':'Lamp'}]}")));
        m_host.reply(products, ScriptedReply::json(500, js("{'message':'down'}")));
        const QList<Product> found = testkit::await(inv::searchProducts(QStringLiteral(" la ")));
        QCOMPARE(m_host.requests().first().body, qb("{'org_id':'9','search_key':'la','userid':'u1'}"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(testkit::failureText([]() -> QCoro::Task<void> { co_await inv::searchProducts(QString()); }()),
                 QStringLiteral("Exception: Failed to load products"));
    }

    void lineStockReadsTheFirstProductsStocks()
    {
        // The status is not looked at: the first product's stocks count whatever it is.
        m_host.reply(products, ScriptedReply::json(500, js("{'products':[{'id':3,'stocks':{'on_hand':4}},{'id':4}]}")));
        m_host.reply(products, ScriptedReply::json(200, js("{'products':[{'id':3}]}")));
        m_host.reply(products, ScriptedReply::json(200, js("{'products':[]}")));
        m_host.reply(products, ScriptedReply::raw(200, "<html/>"));
        const auto stocks = testkit::await(inv::loadLineStock(Id::fromJson(Json(3))));
        QCOMPARE(m_host.requests().first().body, qb("{'org_id':'9','id':3,'get_more':true}"));
        QCOMPARE(stocks, std::optional<Json>(js("{'on_hand':4}")));
        QCOMPARE(testkit::await(inv::loadLineStock(Id::fromJson(Json(3)))), std::optional<Json>(Json::object()));
        QCOMPARE(testkit::await(inv::loadLineStock(Id::fromJson(Json(3)))), std::nullopt);
        QCOMPARE(testkit::failureText([]() -> QCoro::Task<void> { co_await inv::loadLineStock(Id::fromJson(Json(3))); }()),
                 QStringLiteral("Exception: The reply is not JSON"));
    }

    void movementIsAcceptedOnlyWith200()
    {
        m_host.reply(opsData, ScriptedReply::json(200, js("{'message':'ok'}")));
        m_host.reply(opsData, ScriptedReply::json(500, js("{'message':'no'}")));
        QVERIFY(testkit::await(inv::postMovement(js("{'invoice_moves':{}}"))));
        QCOMPARE(m_host.requests().first().body, qb("{'invoice_moves':{}}"));
        QVERIFY(!testkit::await(inv::postMovement(js("{'invoice_moves':{}}"))));
    }

    // A connection that drops before the answer must not post the movement a second time.
    void movementIsPostedOnceWhenTheConnectionDrops()
    {
        m_host.reply(opsData, ScriptedReply::dropped());
        m_host.reply(opsData, ScriptedReply::json(200, js("{}")));
        const QString failure = testkit::failureText([]() -> QCoro::Task<void> { co_await inv::postMovement(js("{'invoice_moves':{}}")); }());
        QVERIFY2(failure != QLatin1String("no failure"), qPrintable(failure));
        QCOMPARE(m_host.requests(opsData).size(), 1);
    }

private:
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(StockClientTest)

#include "tst_stock_client.moc"
