// How a write whose answer never came is judged from what is read back: a deletion by the
// record no longer listed, a change by the record holding what was sent, a stock adjustment by
// each bin's quantity, an attribute by its name, an account's number whole.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"

#include "api/accounting/Banking.h"
#include "api/inventory/ProductEditing.h"
#include "api/inventory/Products.h"
#include "core/Id.h"

#include <QTest>

using testkit::js;

class RecordsReadBackTest : public QObject {
    Q_OBJECT

private slots:
    void recordWithIdComparesByText()
    {
        const QList<Json> listed{js("{'id':7,'name':'a'}"), js("{'id':'8','name':'b'}"), js("{'name':'no id'}")};
        QCOMPARE(json::str(*recordWithId(listed, Id::fromText(QStringLiteral("7"))), "name"), QStringLiteral("a"));
        QCOMPARE(json::str(*recordWithId(listed, Id::fromJson(Json(8))), "name"), QStringLiteral("b"));
        QVERIFY(!recordWithId(listed, Id::fromText(QStringLiteral("9"))));
        QVERIFY(!recordWithId(listed, Id()));  // no id names no record, not the one without an id
    }

    void recordHolds_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("holds");
        QTest::newRow("same") << "{'name':'Acme','price':2.5}" << "{'name':'Acme','price':2.5}" << true;
        QTest::newRow("trimmed by the host") << "{'name':'Acme','price':2.5}" << "{'name':'Acme ','price':2.5}" << true;
        QTest::newRow("number as text") << "{'name':'Acme','price':'2.50'}" << "{'name':'Acme','price':2.5}" << true;
        QTest::newRow("null as empty") << "{'name':'Acme','price':2.5,'email':null}" << "{'name':'Acme','price':2.5,'email':''}" << true;
        QTest::newRow("other value") << "{'name':'Acme','price':2.5}" << "{'name':'Acme Ltd','price':2.5}" << false;
        QTest::newRow("other number") << "{'name':'Acme','price':2.51}" << "{'name':'Acme','price':2.5}" << false;
        QTest::newRow("not carried") << "{'name':'Acme'}" << "{'name':'Acme','price':2.5}" << false;
        QTest::newRow("case counts") << "{'name':'ACME','price':2.5}" << "{'name':'Acme','price':2.5}" << false;
    }
    void recordHolds()
    {
        QFETCH(QString, record);
        QFETCH(QString, sent);
        QFETCH(bool, holds);
        QCOMPARE(::recordHolds(js(qPrintable(record)), js(qPrintable(sent)), {"name", "price", "email"}), holds);
    }

    // The stock read again in the form an adjustment sends it: bins told by their code, a location
    // without bins by its total on hand; what the stock does not list is not there.
    void stockInTheFormSent()
    {
        const inventory::StockSummary stock = inventory::StockSummary::fromJson(
            js("{'stockloc':[{'loc_name':'Main','bins':[{'bin_code':'A','on_hand':7},{'bin_code':'B','on_hand':'2'}]},"
               "{'loc_name':'Back','bins':[{'bin_code':'','on_hand':3},{'bin_code':'X','on_hand':1.5}]}]}"));
        inventory::StockLocation main = mainStore();
        main.bins << inventory::StockBin{QStringLiteral("13"), QStringLiteral("C"), QStringLiteral("Shelf C")};
        QCOMPARE(*inventory::stockAsAdjusted(stock, main), js("{'qty':{'locations':{'11':7,'12':2}}}"));
        inventory::StockLocation back;
        back.id = Id::fromJson(Json(2));
        back.name = QStringLiteral("Back");
        QCOMPARE(*inventory::stockAsAdjusted(stock, back), js("{'qty':{'locations':{'2':4.5}}}"));
        inventory::StockLocation gone;
        gone.name = QStringLiteral("Gone");
        QVERIFY(!inventory::stockAsAdjusted(stock, gone));
    }

    // Shelf B set from 0 to 7, its answer lost: judged against the stock the dialog was opened
    // with, bin by bin. Only the quantity sent, listed for its own bin, is "saved"; the earlier
    // quantity is "not saved"; anything else is not known.
    void adjustmentJudged_data()
    {
        QTest::addColumn<QString>("shelfB");  // Shelf B as read again; empty: not listed
        QTest::addColumn<int>("result");
        QTest::newRow("as sent") << "7" << int(outcome::SetJudgement::Saved);
        QTest::newRow("as sent, in text") << "'7.0'" << int(outcome::SetJudgement::Saved);
        QTest::newRow("as before") << "0" << int(outcome::SetJudgement::NotSaved);
        QTest::newRow("one more") << "8" << int(outcome::SetJudgement::Unknown);
        QTest::newRow("a third value") << "3" << int(outcome::SetJudgement::Unknown);
        QTest::newRow("the bin not listed") << "" << int(outcome::SetJudgement::Unknown);
    }
    void adjustmentJudged()
    {
        QFETCH(QString, shelfB);
        QFETCH(int, result);
        const auto lamp = [](const QString &b) {
            QString bins = QStringLiteral("{'bin_code':'A','on_hand':2}");
            if (!b.isEmpty())
                bins += QStringLiteral(",{'bin_code':'B','on_hand':%1}").arg(b);
            return js(qPrintable(QStringLiteral("{'id':41,'stocks':{'stockloc':[{'loc_name':'Main','bins':[%1]}]}}").arg(bins)));
        };
        const inventory::StockLocation main = mainStore();
        const api::Write<api::Nothing> write = api::inventory::adjustmentWrite(QStringLiteral("41"), main, {{QStringLiteral("12"), 7}});
        const std::optional<Json> before = api::inventory::adjustableStock(lamp(QStringLiteral("0")), main);
        QVERIFY(before);
        const Json now = api::inventory::adjustableStock(lamp(shelfB), main).value_or(Json());
        QCOMPARE(int(outcome::judgeSet(write.look().content, write.body(), before, now).result), result);
        // A product read without its stock at the location shows nothing either way.
        QCOMPARE(outcome::judgeSet(write.look().content, write.body(), before,
                                   api::inventory::adjustableStock(js("{'id':41,'stocks':{}}"), main).value_or(Json()))
                     .result,
                 outcome::SetJudgement::Unknown);
    }

    // An attribute "Shade size" added to the lamp, its answer lost: saved only when the lamp lists
    // an attribute of that very name, not saved when it lists what it had. A name extended or cut
    // short is another attribute: the lamp holds a third thing, so the save is not known.
    void attributeJudged_data()
    {
        QTest::addColumn<QString>("attributes");  // the lamp's attributes read again; empty: not listed
        QTest::addColumn<int>("result");
        QTest::newRow("listed") << "[{'id':3,'attribute_name':'Shade  size ','attribute_values':[]}]" << int(outcome::SetJudgement::Saved);
        QTest::newRow("not listed") << "[]" << int(outcome::SetJudgement::NotSaved);
        QTest::newRow("name extended") << "[{'id':3,'attribute_name':'Shade size large','attribute_values':[]}]"
                                       << int(outcome::SetJudgement::Unknown);
        QTest::newRow("name cut short") << "[{'id':3,'attribute_name':'Shade','attribute_values':[]}]" << int(outcome::SetJudgement::Unknown);
        QTest::newRow("read without attributes") << "" << int(outcome::SetJudgement::Unknown);
    }
    void attributeJudged()
    {
        QFETCH(QString, attributes);
        QFETCH(int, result);
        api::Session session;
        const api::Write<std::optional<QString>> write =
            api::inventory::attributeWrite(api::inventory::createAttributeBody(session, QStringLiteral("Shade size"), QStringLiteral("41")));
        const Json before = js("{'id':41,'product_attributes':[]}");
        Json now = js("{'id':41}");
        if (!attributes.isEmpty())
            now["product_attributes"] = js(qPrintable(attributes));
        QCOMPARE(int(outcome::judgeSet(write.look().content, write.body(), before, now).result), result);
    }

    // A bank account's number changed from 6284 to 62845, its answer lost: the number as it was is
    // "not saved"; another number, or one shown masked, cannot show the change.
    void accountNumberJudged_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<int>("result");
        QTest::newRow("as sent") << "62845" << int(outcome::SetJudgement::Saved);
        QTest::newRow("as before") << "6284" << int(outcome::SetJudgement::NotSaved);
        QTest::newRow("another number") << "62846" << int(outcome::SetJudgement::Unknown);
        QTest::newRow("masked") << "****2845" << int(outcome::SetJudgement::Unknown);
    }
    void accountNumberJudged()
    {
        QFETCH(QString, listed);
        QFETCH(int, result);
        api::accounting::BankAccountEdit edit;
        edit.name = QStringLiteral("FNB Cheque");
        edit.accountNumber = QStringLiteral("62845");
        edit.type = QStringLiteral("cheque");
        const Json before = js("{'id':1,'account_name':'FNB Cheque','account_number':'6284','account_type':'cheque',"
                               "'branch_name':'','branch_code':'','swift':'','show_on_invoices':false,'show_on_sales':false}");
        Json now = before;
        now["account_number"] = listed.toStdString();
        const api::Write<QString> write = api::accounting::saveAccountWrite(Id::fromJson(Json(1)), edit);
        QCOMPARE(int(outcome::judgeSet(write.look().content, write.body(), before, now).result), result);
    }

    // A stored product renamed with a new picture, its answer lost: the product read again lists
    // the name sent, but no read shows the picture's bytes, so the save is not known.
    void aNewPictureIsNeverSeenSaved()
    {
        const Json before = js("{'id':41,'productname':'Desk lamp','imageUrl':'https://img.test/41.png'}");
        const Json now = js("{'id':41,'productname':'Desk lamp with arm','imageUrl':'https://img.test/41b.png'}");
        Json sent = js("{'id':'41','productname':'Desk lamp with arm','imageUrl':''}");
        const auto judged = [&] {
            const api::Write<api::inventory::SaveReply> write = api::inventory::productWrite(false, sent);
            return outcome::judgeSet(write.look().content, write.body(), before, now).result;
        };
        QCOMPARE(judged(), outcome::SetJudgement::Saved);
        sent["imageUrl"] = "iVBORw0KGgo=";
        QCOMPARE(judged(), outcome::SetJudgement::Unknown);
    }

private:
    static inventory::StockLocation mainStore()
    {
        inventory::StockLocation main;
        main.id = Id::fromJson(Json(1));
        main.name = QStringLiteral("Main");
        main.bins = {{QStringLiteral("11"), QStringLiteral("A"), QStringLiteral("Shelf A")},
                     {QStringLiteral("12"), QStringLiteral("B"), QStringLiteral("Shelf B")}};
        return main;
    }
};

TARVEL_TEST(RecordsReadBackTest)
#include "tst_records_read_back.moc"
