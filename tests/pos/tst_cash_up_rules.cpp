// The cash-up's rules: denominations as configured and as the calculator counts them, the counted
// cash by either method, money in and out, the variance and when it needs a manager, and what the
// summary lists.
#include "testkit/JsonText.h"
#include "testkit/MoneyText.h"
#include "testkit/TestRegistry.h"
#include "PosTestValues.h"
#include "core/list/RecordTableModel.h"  // Json as a test data type
#include "core/pos/CashUp.h"
#include "core/pos/PosConfig.h"
#include "core/pos/PosOrder.h"

#include <QTest>

using postest::cents;
using testkit::js;

namespace {
// Checks the cash-up arithmetic on plain values, with no page or host involved. A test builds its
// own pos::CashUp, in several cases through cashUpDrawer, feeds it counts or typed text, and
// compares the money that comes out in whole cents or as formatted text. The slots ending in _data
// hold rows for the slot of the same name, which Qt Test runs once per row. No state passes
// between tests, so they can run in any order.
QList<qint64> cashUpValues(const QList<pos::DenominationCount> &counts)
{
    QList<qint64> values;
    for (const pos::DenominationCount &d : counts)
        values << d.value.cents();
    return values;
}

// A default PosConfig gives the standard ten denominations, highest first. The tests below rely on
// that order when they call setCount by index: 0 is R100, 1 is R50 and 7 is 50c.
pos::CashUp cashUpDrawer(qint64 expectedCents)
{
    pos::CashUp c;
    c.expectedCash = cents(expectedCents);
    c.denominations = pos::denominationsFrom(pos::PosConfig());
    return c;
}
} // namespace

class CashUpRulesTest : public QObject {
    Q_OBJECT
private slots:
    void calculatorLabelsAndTotals()
    {
        QStringList labels;
        for (const Money value : pos::calculatorDenominations())
            labels << pos::denominationLabel(value);
        // The calculator runs lowest first and has eleven values, R200 included, so its indexes
        // differ from those of the drawer: here 0 is 10c, 2 is 50c and 10 is R200.
        QCOMPARE(labels.join(u' '), QStringLiteral("10c 20c 50c R1 R2 R5 R10 R20 R50 R100 R200"));

        pos::DenominationTally tally;
        tally.setCount(0, 3);  // three 10c coins
        QCOMPARE(money::fixed2(tally.total()), QStringLiteral("0.30"));
        tally.clear();
        // 2 x R200 + 1 x 50c = R400.50. Had clear() left the three 10c coins in place, the total
        // would be R400.80.
        tally.setCount(10, 2);
        tally.setCount(2, 1);
        QCOMPARE(money::formatRand(tally.total()), QStringLiteral("R 400.50"));
        tally.setCount(2, -1);  // never below 0
        QCOMPARE(tally.count(2), 0);
    }

    // Highest first, as configured; an empty list stays empty, a missing one is the standard ten.
    void denominationsFromConfiguration_data()
    {
        QTest::addColumn<Json>("config");
        QTest::addColumn<QList<qint64>>("values");
        QTest::newRow("absent") << js("{}") << QList<qint64>{10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10};
        QTest::newRow("empty") << js("{'cash_denominations':[]}") << QList<qint64>{};
        // Numbers and numeric text are both read as rand. An entry that is no number stays in the
        // list as 0 and so sorts last, after 50 cents.
        QTest::newRow("mixed") << js("{'cash_denominations':['200',0.5,'x',5]}") << QList<qint64>{20000, 500, 50, 0};
    }
    void denominationsFromConfiguration()
    {
        QFETCH(Json, config);
        QFETCH(QList<qint64>, values);
        const QList<pos::DenominationCount> counts = pos::denominationsFrom(pos::PosConfig::fromJson(config));
        QCOMPARE(cashUpValues(counts), values);
        for (const pos::DenominationCount &d : counts)
            QCOMPARE(d.count, 0);
    }

    void sessionFigures()
    {
        // The cash total arrives as text and must still give exact cents. The JSON names no till
        // and no order count, so both fall back to fixed texts.
        const pos::CashUpSession s = pos::CashUpSession::fromJson(12, js("{'total_cash':'1500.50','cashup_pos_status':'in_progress'}"));
        QCOMPARE(s.expectedCash, cents(150050));
        QCOMPARE(s.posId, QStringLiteral("Unknown"));
        QCOMPARE(s.orderCount, QStringLiteral("0"));
        QVERIFY(s.stage == pos::CashUpStage::InProgress);
        QVERIFY(pos::cashUpStageOf(js("{'cashup_pos_status':'completed'}")) == pos::CashUpStage::Completed);
        // A status that is neither in progress nor completed, such as 'open', counts as not
        // started.
        QVERIFY(pos::cashUpStageOf(js("{'cashup_pos_status':'open'}")) == pos::CashUpStage::NotStarted);
    }

    // Counted + in − out − expected; more than a cent either way needs a manager.
    void variance_data()
    {
        QTest::addColumn<qint64>("counted");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<qint64>("variance");
        QTest::addColumn<bool>("significant");
        QTest::newRow("overage") << qint64(20150) << qint64(20000) << qint64(150) << true;
        QTest::newRow("a cent short") << qint64(0) << qint64(1) << qint64(-1) << false;
        QTest::newRow("a cent over") << qint64(1) << qint64(0) << qint64(1) << false;
        QTest::newRow("two cents short") << qint64(0) << qint64(2) << qint64(-2) << true;
        QTest::newRow("shortage") << qint64(10000) << qint64(11250) << qint64(-1250) << true;
        QTest::newRow("exact") << qint64(5000) << qint64(5000) << qint64(0) << false;
    }
    void variance()
    {
        QFETCH(qint64, counted);
        QFETCH(qint64, expected);
        QFETCH(qint64, variance);
        QFETCH(bool, significant);
        pos::CashUp c = cashUpDrawer(expected);
        // The figure goes in as a typed total because the smallest coin is 10c: counting coins
        // could not reach the one-cent and two-cent differences in the rows.
        c.manual = true;
        c.manualText = cents(counted).toText();
        QCOMPARE(c.variance(), cents(variance));
        QCOMPARE(c.isSignificant(), significant);
        QCOMPARE(c.canComplete(false), !significant);
        QVERIFY(c.canComplete(true));
    }

    // Cash as typed at a till: a plain amount of 0 or more with at most two decimals.
    void typedCashIsAPlainAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents");  // -1: refused
        QTest::newRow("whole") << "450" << qint64(45000);
        // Blanks around the amount are ignored.
        QTest::newRow("two decimals") << " 450.25 " << qint64(45025);
        QTest::newRow("a point first") << ".5" << qint64(50);
        QTest::newRow("nothing") << "0" << qint64(0);
        QTest::newRow("negative") << "-450.25" << qint64(-1);
        QTest::newRow("a plus") << "+450" << qint64(-1);
        QTest::newRow("exponent") << "1e3" << qint64(-1);
        QTest::newRow("three decimals") << "1.005" << qint64(-1);
        QTest::newRow("two points") << "1.0.5" << qint64(-1);
        QTest::newRow("a point alone") << "." << qint64(-1);
        QTest::newRow("a comma") << "1,50" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }
    void typedCashIsAPlainAmount()
    {
        QFETCH(QString, typed);
        // This local hides postest::cents inside the slot, so amounts are compared here as plain
        // integers, with -1 standing for a refusal.
        QFETCH(qint64, cents);
        const std::optional<Money> read = pos::typedCash(typed);
        QCOMPARE(read.has_value(), cents >= 0);
        if (read)
            QCOMPARE(read->cents(), cents);
        // A typed total that is no amount completes for nobody, not even a manager.
        pos::CashUp c;
        c.manual = true;
        c.manualText = typed;
        // Empty text is the exception: typedCash refuses it, yet the cash-up can still be
        // completed by a manager, because nothing typed counts as zero.
        QCOMPARE(c.canComplete(true), cents >= 0 || typed.isEmpty());
    }

    // The calculator counts and the typed total are kept side by side, and the manual flag only
    // picks which one countedCash() reads. 2 x R100 + 3 x 50c = R201.50, which is R1.50 over the
    // expected R200.
    void countingMethodsKeepTheirFigures()
    {
        pos::CashUp c = cashUpDrawer(20000);
        c.setCount(0, QStringLiteral("2"));  // R100 × 2
        c.setCount(7, QStringLiteral("3"));  // 50c × 3
        QCOMPARE(c.countedCash(), cents(20150));
        QCOMPARE(money::formatRand(c.variance()), QStringLiteral("R 1.50"));
        c.setCount(1, QStringLiteral("x"));  // unreadable: 0
        c.setCount(7, QString());            // cleared: 0
        QCOMPARE(c.countedCash(), cents(20000));
        c.manual = true;  // nothing typed yet
        QCOMPARE(c.countedCash(), Money());
        // Unreadable text counts as zero here, while canComplete() is what refuses it.
        c.manualText = QStringLiteral("abc");
        QCOMPARE(c.countedCash(), Money());
        // Switching back brings up the R200 counted earlier, so typing a total must not clear the
        // counts.
        c.manual = false;
        QCOMPARE(c.countedCash(), cents(20000));
    }

    // Amounts add up, 2000 + 3000 = 5000 cents, but the memo is replaced each time. With nothing
    // counted the variance is 0 + 5000 - 5000 - 0 = 0; typing 10 then makes it 1000 cents.
    void adjustmentsAddUpAndKeepTheLatestReason()
    {
        pos::CashUp c = cashUpDrawer(0);
        c.addMoneyIn(cents(2000), QStringLiteral("float top-up"));
        c.addMoneyIn(cents(3000), QStringLiteral("change from the bank"));
        c.addMoneyOut(cents(5000), QStringLiteral("supplier"));
        QCOMPARE(c.moneyIn, cents(5000));
        QCOMPARE(c.moneyInMemo, QStringLiteral("change from the bank"));
        QCOMPARE(c.variance(), Money());
        c.manual = true;
        c.manualText = QStringLiteral("10");
        QCOMPARE(c.variance(), cents(1000));
    }

    // Of the ten denominations only the two with a count get a line. A typed total replaces those
    // lines with a single one, even though the counts are still there.
    void summaryLines()
    {
        pos::CashUp c = cashUpDrawer(0);
        c.setCount(0, QStringLiteral("2"));
        c.setCount(7, QStringLiteral("3"));
        QCOMPARE(pos::cashCountLines(c), (QStringList{QStringLiteral("R 100.00 x 2 = R 200.00"), QStringLiteral("R 0.50 x 3 = R 1.50")}));
        c.manual = true;
        c.manualText = QStringLiteral("1520");
        QCOMPARE(pos::cashCountLines(c), QStringList{QStringLiteral("Manual Amount: R 1520.00")});

        QList<pos::PosOrder> orders;
        for (const char *o : {"{'id':1,'pos_status':'completed'}", "{'id':2,'pos_status':'draft'}", "{'id':3,'pos_status':'completed'}"})
            orders << pos::PosOrder::fromJson(js(o));
        const QList<pos::PosOrder> done = pos::completedOrders(orders);
        QCOMPARE(done.size(), 2);
        QCOMPARE(done.at(1).id.text(), QStringLiteral("3"));
    }

    // Compared byte for byte: the value goes out in rand as a decimal, 100.0 for 10000 cents, and
    // the count as a whole number.
    void completionCountsGoOutWhole()
    {
        pos::DenominationCount d{cents(10000), 2};
        QCOMPARE(json::dump(d.toJson()), QByteArray(R"({"value":100.0,"count":2})"));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included after it.
TARVEL_TEST(CashUpRulesTest)
#include "tst_cash_up_rules.moc"
