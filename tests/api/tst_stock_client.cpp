// The product list, picker and stock movement requests against the fake host: bodies byte for
// byte, refusals, broken replies, and a movement that reaches the host only once.
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/FailureText.h"
#include "testkit/TestRegistry.h"
#include "testkit/WriteOutcomes.h"
#include "api/inventory/ProductList.h"
#include "api/inventory/StockMovement.h"
#include "core/AppError.h"
#include "core/Http.h"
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

    // A list large enough to be decoded off the window's thread is read into products there, each
    // decoded record let go as it is read: the same products, and the same entries named as
    // unreadable, as the same list read where it arrived.
    void aLargeListReadsAsASmallOne_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("decoded where it arrives") << 3;
        QTest::newRow("decoded off the window's thread") << 3000;
    }
    void aLargeListReadsAsASmallOne()
    {
        QFETCH(int, rows);
        Json list = Json::array();
        for (int i = 0; i < rows; ++i) {
            list.push_back(Json{{"id", i}, {"productname", "Product " + std::to_string(i)}, {"sellingPrice", "12.5"},
                                {"stockQuantity", i % 7}, {"description", std::string(100, 'x')}});
            if (i % 1000 == 0) {
                list.push_back(7);
                list.push_back(Json::object());
            }
        }
        const Json reply{{"products", list}};
        QCOMPARE(json::dump(reply).size() >= Http::offThreadDecodeBytes, rows > 1000);
        m_host.reply(products, ScriptedReply::json(200, reply));
        const auto answer = testkit::await(inv::loadProductList({}));
        int unreadable = 0;
        const QList<Product> read = inv::productsOf(reply, &unreadable);
        QCOMPARE(read.size(), rows);
        QCOMPARE(unreadable, 2 * ((rows + 999) / 1000));
        QCOMPARE(answer.unreadable, unreadable);
        QVERIFY(answer.products == read);
    }

    // The products are read from the list as it is decoded, each record let go once read: for a
    // body decoded where it arrives and one decoded off the window's thread, the same products,
    // entries named as unreadable, refusal or failure as the whole decoded reply read by the rules
    // of the list gives, whatever the host put where the list belongs.
    void readAsItIsDecodedReadsAsTheWholeReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("large");
        for (const int rows : {4, 2000}) {
            QByteArray list;
            for (int i = 0; i < rows; ++i) {
                list += QStringLiteral("{\"id\":%1,\"productname\":\"Product %1\",\"sellingPrice\":\"12.5\",\"costPrice\":%2,"
                                       "\"stockQuantity\":%3,\"description\":\"%4\"},")
                            .arg(i)
                            .arg(i % 13 * 0.25)
                            .arg(i % 7)
                            .arg(QString(100, u'x'))
                            .toUtf8();
                if (i % 1000 == 1)
                    list += "7,{},null,[{\"id\":1}],";
            }
            list += "{\"id\":\"last\",\"productname\":\"Last\"}";
            const bool large = rows > 1000;
            const auto row = [large](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(large ? "large" : "small", name))); };
            row("records and entries that are none") << 200 << "{\"products\":[" + list + "]}" << large;
            row("a message and more beside the list") << 200 << "{\"message\":\"ok\",\"products\":[" + list + "],\"count\":{\"n\":3}}" << large;
            row("the list's key deeper too") << 200 << "{\"data\":{\"products\":[1]},\"products\":[" + list + "]}" << large;
            row("refused with a message") << 403 << "{\"message\":\"No access\",\"products\":[" + list + "]}" << large;
            row("refused without a message") << 500 << "{\"products\":[" + list + "]}" << large;
            row("no products") << 200 << "{\"items\":[" + list + "]}" << large;
            row("products null") << 200 << "{\"products\":null,\"items\":[" + list + "]}" << large;
            row("products a map") << 200 << "{\"products\":{\"items\":[" + list + "]}}" << large;
            row("products within a list") << 200 << "[{\"products\":[" + list + "]}]" << large;
            row("an amount past the range") << 200 << "{\"products\":[" + list + ",{\"id\":9,\"costPrice\":1e17}]}" << large;
            row("an amount past the range before the list") << 200 << "{\"total\":-1e17,\"products\":[" + list + "]}" << large;
            row("cut in a record") << 200 << "{\"products\":[" + list + ",{\"id\":9,\"produ" << large;
            row("nested past the depth limit") << 200 << "{\"products\":[" + list + "," + QByteArray(600, '[') + QByteArray(600, ']') + "]}"
                                              << large;
        }
    }
    void readAsItIsDecodedReadsAsTheWholeReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, large);
        QCOMPARE(body.size() >= Http::offThreadDecodeBytes, large);
        const auto told = [](const QList<Product> &products, int unreadable) {
            return QStringLiteral("%1 products, %2 unreadable").arg(products.size()).arg(unreadable);
        };
        // What the whole reply gives: decoded at once by the request routine, then read.
        QList<Product> wholeProducts;
        const auto whole = [&]() -> QString {
            HttpReply reply;
            reply.body = body;
            const std::optional<Json> decoded = reply.json();
            if (!decoded)
                return QStringLiteral("Exception: The reply is not JSON");
            if (status != 200) {
                const QString message = json::messageText(*decoded);
                return message.isEmpty() ? QStringLiteral("Exception: Unexpected reply from the server") : QStringLiteral("refused: ") + message;
            }
            int unreadable = 0;
            wholeProducts = inv::productsOf(*decoded, &unreadable);
            return told(wholeProducts, unreadable);
        };
        QString expected;
        try {
            expected = whole();
        } catch (const std::exception &e) {
            expected = errorText(e);
        }
        m_host.reply(products, ScriptedReply::raw(status, body, "application/json"));
        QString read;
        try {
            const inv::ProductListAnswer answer = testkit::await(inv::loadProductList({}));
            read = answer.refusal ? QStringLiteral("refused: ") + *answer.refusal : told(answer.products, answer.unreadable);
            QVERIFY(answer.products == wholeProducts);
        } catch (const std::exception &e) {
            read = errorText(e);
        }
        QCOMPARE(read, expected);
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

private:
    // The moves are read before the movement goes out (on the same path): here the host lists none.
    void serveMoves(std::vector<ScriptedReply> writes)
    {
        auto left = std::make_shared<std::vector<ScriptedReply>>(std::move(writes));
        m_host.handle(opsData, [left](const testkit::RecordedRequest &r) {
            if (r.json && r.json->contains("get_moves"))
                return ScriptedReply::json(200, js("{'data':[],'summary':{}}"));
            const ScriptedReply next = left->front();
            if (left->size() > 1)
                left->erase(left->begin());
            return next;
        });
    }
    int movementsSent()
    {
        int n = 0;
        for (const testkit::RecordedRequest &r : m_host.requests(opsData))
            n += r.json && r.json->contains("invoice_moves");
        return n;
    }

private slots:
    // A 200 is the movement made; any other status is the host's refusal, told in its words.
    void movementIsAcceptedOnlyWith200()
    {
        serveMoves({ScriptedReply::json(200, js("{'message':'ok'}")), ScriptedReply::json(500, js("{'message':'no'}"))});
        QVERIFY(testkit::sent(inv::movementWrite(js("{'invoice_moves':{}}"))));
        QCOMPARE(m_host.requests(opsData).last().body, qb("{'invoice_moves':{}}"));
        QCOMPARE(testkit::sendWrite(inv::movementWrite(js("{'invoice_moves':{}}"))), QStringLiteral("Exception: no"));
    }

    // A connection that drops before the answer must not post the movement a second time: the
    // moves are looked at instead, and one of the document with the lines sent is the movement.
    void movementIsPostedOnceWhenTheConnectionDrops()
    {
        serveMoves({ScriptedReply::dropped(), ScriptedReply::json(200, js("{}"))});
        const Json movement = js("{'invoice_moves':{'invoice_number':'INV-7','invoicetype':'invoiceout',"
                                 "'products':[{'id':3,'quantity':2.0}]}}");
        QCOMPARE(testkit::sendWrite(inv::movementWrite(movement)), QStringLiteral("not found yet"));
        QCOMPARE(movementsSent(), 1);
        // Sending it again looks first: the host lists it now (another document's move beside
        // it). Listed only after a look found nothing, it may be a colleague's: it is offered.
        m_host.handle(opsData, [](const testkit::RecordedRequest &) {
            return ScriptedReply::json(200, js("{'data':[{'id':80,'document':{'type':'invoiceout','number':'INV-6'},"
                                               "'lines':[{'product':{'id':3},'quantity':{'initial':2}}]},"
                                               "{'id':81,'document':{'type':'invoiceout','number':'INV-7'},"
                                               "'lines':[{'product':{'id':3},'quantity':{'initial':2,'moved':2}}]}],'summary':{}}"));
        });
        QCOMPARE(testkit::told(api::WriteRoutine::sendAgain(inv::movementWrite(movement))), QStringLiteral("choose"));
        QCOMPARE(movementsSent(), 1);
    }

    // A transfer submitted again while its first move is not known keeps the first's number: the
    // same lines between the same places are that move, looked for rather than moved twice; other
    // lines, or a count, are moves of their own.
    void aNumberMadeHereStaysWithItsMoveUntilDecided()
    {
        serveMoves({ScriptedReply::dropped()});
        const auto transfer = [](const char *number, double quantity, const char *type = "internaltransfer") {
            Json body = js("{'invoice_moves':{'invoicetype':'','invoice_number':'','origin':'2','destination':'3',"
                           "'products':[{'id':3,'quantity':2.0}]}}");
            body["invoice_moves"]["invoicetype"] = type;
            body["invoice_moves"]["invoice_number"] = number;
            body["invoice_moves"]["products"][0]["quantity"] = quantity;
            return body;
        };
        QCOMPARE(testkit::sendWrite(inv::movementWrite(transfer("TR100", 2.0))), QStringLiteral("not found yet"));
        QCOMPARE(json::str(json::at(inv::withUnresolvedNumber(transfer("TR200", 2.0)), "invoice_moves"), "invoice_number"),
                 QStringLiteral("TR100"));
        QCOMPARE(json::str(json::at(inv::withUnresolvedNumber(transfer("TR200", 3.0)), "invoice_moves"), "invoice_number"),
                 QStringLiteral("TR200"));
        QCOMPARE(json::str(json::at(inv::withUnresolvedNumber(transfer("SC200", 2.0, "stockcount")), "invoice_moves"), "invoice_number"),
                 QStringLiteral("SC200"));
        api::PendingWrites::instance().forgetAll();
    }

private:
    testkit::FakeApiHost m_host;
};
TARVEL_TEST(StockClientTest)

#include "tst_stock_client.moc"
