// The stock pages' requests against the fake host: bodies byte for byte, refusals kept apart
// from failures, and replies of the wrong shape.
#include "testkit/Await.h"
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"
#include "testkit/MemorySecretStore.h"
#include "testkit/FailureText.h"
#include "testkit/TestRegistry.h"
#include "api/inventory/StockCounting.h"
#include "core/AppError.h"
#include "core/Preferences.h"

#include <QTest>

using testkit::ScriptedReply;
using testkit::js;
using testkit::qb;
namespace inv = api::inventory;

// Runs the stock-level, warehouse, stock-move, product and barcode requests against one scripted
// host, checking the bytes sent as well as how each reply is read. A test scripts a path with
// answer(), awaits a request, then compares its result, its failure text or the recorded body. The
// tests share the host, and init() gives each a fresh session whose ids 9 and u1 reappear in the
// expected bodies. A scripted reply holds until the path is scripted again, so answer() must come
// before the call it is meant for.
class StockCountClientTest : public QObject {
    Q_OBJECT
    testkit::FakeApiHost m_host;
    // Stock levels, warehouses and stock moves all go to this one path, so a reply scripted here
    // answers whichever of them is called next.
    const QString ops = QStringLiteral("/inventory/ops/getdata");
    const QString products = QStringLiteral("/inventory/getproducts");

    // Every later request to the path gets this reply.
    void answer(const QString &path, const ScriptedReply &reply)
    {
        // The lambda copies the reply: callers pass a temporary, which is gone by the time a
        // request arrives.
        m_host.handle(path, [reply](const testkit::RecordedRequest &) { return reply; });
    }

    private slots:
    // Qt Test runs this before each test function. start() is called on the same host object every
    // time, so it has to succeed on repeated calls.
    void init()
    {
        testkit::freshSignedInSession(QStringLiteral("tok-7"), QStringLiteral("ann@example.com"));
        Preferences::instance().setString(QStringLiteral("org_id"), QStringLiteral("9"));
        Preferences::instance().setString(QStringLiteral("userid"), QStringLiteral("u1"));
        QVERIFY(m_host.start());
        m_host.reset();
    }

    void stockLevels()
    {
        // An entry that is no record refuses the list, naming how many: never rows silently lost.
        answer(ops, ScriptedReply::json(200, js("{'data':[{'product_id':1},5],'summary':{'total_items':1}}")));
        // Of the two entries only 5 is no record, so the count is 1. The readable row is not
        // returned either, since the whole load fails.
        QCOMPARE(testkit::failureText(inv::loadStockLevels(QStringLiteral("7"), QString())),
                 QStringLiteral("Exception: 1 of the list's entries could not be read"));
        m_host.reset();
        answer(ops, ScriptedReply::json(200, js("{'data':[{'product_id':1}],'summary':{'total_items':1}}")));
        const auto levels = testkit::await(inv::loadStockLevels(QStringLiteral("7"), QString()));
        // Filters not given go as empty strings, not left out, and org_id comes from the
        // preferences. The comparison is on bytes, so it also fixes the order of the keys.
        QCOMPARE(m_host.requests().first().body,
                 qb("{'org_id':'9','stock_management':true,'warehouse_id':'7','location_id':'','bin_id':''}"));
        QCOMPARE(levels.rows.size(), size_t(1));
        QCOMPARE(json::dump(levels.summary), json::dump(js("{'total_items':1}")));

        answer(ops, ScriptedReply::json(200, js("{'data':[],'summary':null}")));
        // A summary that is present but null reads as an empty object, and an empty data list is a
        // valid answer.
        QCOMPARE(json::dump(testkit::await(inv::loadStockLevels({}, QStringLiteral("3"))).summary), json::dump(Json::object()));
        // Without its rows or its summary the reply was not read: never "0 Total".
        answer(ops, ScriptedReply::json(200, js("{'data':[]}")));
        QCOMPARE(testkit::failureText(inv::loadStockLevels({}, {})), QStringLiteral("Exception: Unexpected reply from the server"));
        answer(ops, ScriptedReply::json(404, js("{'message':'no'}")));
        QCOMPARE(testkit::failureText(inv::loadStockLevels({}, {})), QStringLiteral("Exception: no"));
        answer(ops, ScriptedReply::json(500, js("{}")));
        // The host's message is shown when it sends one, as for the 404 above; a refusal without
        // one falls back to the client's own text.
        QCOMPARE(testkit::failureText(inv::loadStockLevels({}, {})), QStringLiteral("Exception: Failed to load stock"));
        answer(ops, ScriptedReply::json(200, js("{'data':{}}")));
        QCOMPARE(testkit::failureText(inv::loadStockLevels({}, {})), QStringLiteral("Exception: Unexpected reply from the server"));
        answer(ops, ScriptedReply::raw(200, "<html>"));
        QCOMPARE(testkit::failureText(inv::loadStockLevels({}, {})), QStringLiteral("Exception: The reply is not JSON"));
    }

    void warehousesMustBeAList()
    {
        answer(ops, ScriptedReply::json(200, js("{'warehouse':[{'id':1}],'locations':[{'id':2,'wh':1}]}")));
        auto outcome = testkit::await(inv::tryLoadWarehouses());
        // tryLoadWarehouses() reports these cases through its result instead of throwing. QVERIFY
        // leaves the test when it fails, so an empty reply is not dereferenced on the next line.
        QVERIFY(outcome.reply && outcome.failure.isEmpty());
        QCOMPARE(outcome.reply->locations.size(), 1);
        answer(ops, ScriptedReply::json(200, js("{'warehouse':5,'locations':[]}")));
        outcome = testkit::await(inv::tryLoadWarehouses());
        QVERIFY(!outcome.reply);
        QCOMPARE(outcome.failure, QStringLiteral("Exception: Unexpected reply from the server"));
        answer(ops, ScriptedReply::json(500, js("{}")));
        outcome = testkit::await(inv::tryLoadWarehouses());
        // A refusal leaves both fields empty, while the unreadable reply above fills failure. An
        // empty failure alone therefore does not mean success: the caller has to look at reply
        // too.
        QVERIFY(!outcome.reply && outcome.failure.isEmpty());
    }

    void moveHistory()
    {
        answer(ops, ScriptedReply::json(200, js("{'data':[{'id':1},'x',[2]],'summary':{'pending':2}}")));
        QCOMPARE(testkit::failureText(inv::loadStockMoves()), QStringLiteral("Exception: 2 of the list's entries could not be read"));
        m_host.reset();
        answer(ops, ScriptedReply::json(200, js("{'data':[{'id':1}],'summary':{'pending':2}}")));
        const auto history = testkit::await(inv::loadStockMoves());
        QCOMPARE(m_host.requests().first().body, qb("{'org_id':'9','get_moves':true}"));
        QCOMPARE(history->moves.size(), 1);
        QCOMPARE(json::dump(history->summary), json::dump(js("{'pending':2}")));
        answer(ops, ScriptedReply::json(200, js("{'data':null,'summary':{}}")));
        // data may be null as long as the key is there, and then means no moves; the next reply
        // lacks the key and is an error.
        QVERIFY(testkit::await(inv::loadStockMoves())->moves.empty());
        // A reply without the moves is no empty history.
        answer(ops, ScriptedReply::json(200, js("{'message':'Server busy'}")));
        QCOMPARE(testkit::failureText(inv::loadStockMoves()), QStringLiteral("Exception: Unexpected reply from the server"));
        // A refusal is an error the page shows, never an empty history.
        answer(ops, ScriptedReply::json(403, js("{'message':'Not yours'}")));
        QCOMPARE(testkit::failureText(inv::loadStockMoves()), QStringLiteral("Exception: Not yours"));
        answer(ops, ScriptedReply::json(500, js("{}")));
        QCOMPARE(testkit::failureText(inv::loadStockMoves()), QStringLiteral("Exception: The stock moves could not be loaded"));
        answer(ops, ScriptedReply::json(200, js("[1]")));
        QCOMPARE(testkit::failureText(inv::loadStockMoves()), QStringLiteral("Exception: Unexpected reply from the server"));
    }

    void countProducts()
    {
        answer(products, ScriptedReply::json(200, js("{'products':[{'id':1,'orgid':9},null]}")));
        QCOMPARE(testkit::failureText(inv::loadCountProducts()), QStringLiteral("Exception: 1 of the list's entries could not be read"));
        m_host.reset();
        answer(products, ScriptedReply::json(200, js("{'products':[{'id':1,'orgid':9}]}")));
        const list::Rows list = testkit::await(inv::loadCountProducts());
        QCOMPARE(m_host.requests().first().body, qb("{'org_id':'9'}"));
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(json::dump(list.front()["orgid"]), QByteArray("9"));  // the host's map, unchanged
        answer(products, ScriptedReply::json(500, js("{'products':[{'id':1}]}")));
        // The status decides: a 500 fails even though its body holds a readable product list.
        QCOMPARE(testkit::failureText(inv::loadCountProducts()), QStringLiteral("Exception: The products could not be loaded"));
    }

    void barcodeLookUp()
    {
        answer(products, ScriptedReply::json(200, js("{'products':[{'id':4},{'id':5}]}")));
        auto lookup = testkit::await(inv::lookUpBarcode(QStringLiteral("4006 ")));
        // The barcode goes out exactly as given, with the trailing space of '4006 ' kept.
        QCOMPARE(m_host.requests().first().body, qb("{'org_id':'9','barcode':'4006 ','userid':'u1'}"));
        QCOMPARE(lookup.outcome, inv::BarcodeLookup::Outcome::Found);
        // With several matches the first is taken: of ids 4 and 5 the product is 4.
        QCOMPARE(json::dump(lookup.product), json::dump(js("{'id':4}")));
        answer(products, ScriptedReply::json(200, js("{'products':[]}")));
        QCOMPARE(testkit::await(inv::lookUpBarcode(QStringLiteral("1"))).outcome, inv::BarcodeLookup::Outcome::NotFound);
        // A reply without the list is not "no such product": it could not be read.
        answer(products, ScriptedReply::json(200, js("{}")));
        QCOMPARE(testkit::failureText(inv::lookUpBarcode(QStringLiteral("1"))), QStringLiteral("Exception: Unexpected reply from the server"));
        answer(products, ScriptedReply::json(400, js("{'products':[{'id':4}]}")));
        // A refusal is an outcome here, not an exception, and the product in its body does not
        // turn it into Found.
        QCOMPARE(testkit::await(inv::lookUpBarcode(QStringLiteral("1"))).outcome, inv::BarcodeLookup::Outcome::Refused);

        // Without a user id the stored user's name stands in.
        Preferences::instance().remove(QStringLiteral("userid"));
        // The earlier requests carried u1; without emptying the log, first() would still be one of
        // those and not the look-up made after the id was removed.
        m_host.clearRequests();
        testkit::await(inv::lookUpBarcode(QStringLiteral("2")));
        QCOMPARE(m_host.requests().first().body, qb("{'org_id':'9','barcode':'2','userid':'ann@example.com'}"));
    }
};
TARVEL_TEST(StockCountClientTest)

#include "tst_stock_count_client.moc"
