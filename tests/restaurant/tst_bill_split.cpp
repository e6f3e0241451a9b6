// A restaurant bill split among customers, in cents: equal shares that add up to the balance, a
// line shared by customers divided between them, percentages that may not pass 100, and groups
// paid once, never past what is due, kept when split mode is left.
#include "testkit/TestRegistry.h"

#include "core/restaurant/BillSplit.h"

#include <QTest>

using pos::BillSplit;

namespace {
Money r(qint64 cents) { return Money::fromCents(cents); }
QList<qint64> totals(const BillSplit &split)
{
    QList<qint64> out;
    for (const pos::SplitGroup &g : split.groups())
        out << g.total.cents();
    return out;
}
} // namespace

class BillSplitTest : public QObject {
    Q_OBJECT
private slots:
    void equalSharesAddUpToTheBalance()
    {
        BillSplit split(r(10000), {});
        QVERIFY(split.splitEqually(3));
        QCOMPARE(totals(split), (QList<qint64>{3334, 3333, 3333}));
        for (int g = 0; g < 3; ++g)
            QVERIFY(split.markPaid(g));
        QCOMPARE(split.balance(), Money());
        QCOMPARE(split.refusalToPay(1), QStringLiteral("This group has already been paid"));
        QVERIFY(!split.markPaid(1));
        QVERIFY(!split.splitEqually(0));
        QVERIFY(!split.splitEqually(11));
    }

    void aSplitDividesWhatIsStillDue()
    {
        BillSplit split(r(10000), {});
        QVERIFY(split.splitEqually(2));
        QVERIFY(split.markPaid(0));           // 50.00 paid
        QVERIFY(split.splitEqually(2));       // the rest, 50.00, in two
        QCOMPARE(totals(split), (QList<qint64>{5000, 2500, 2500}));
        QVERIFY(split.groups()[0].paid);
        split.leaveSplitMode();               // the paid group stays
        QCOMPARE(split.groups().size(), 1);
        QCOMPARE(split.balance(), r(5000));
    }

    void percentagesStayWithinTheBill()
    {
        BillSplit split(r(10000), {});
        QVERIFY(!split.splitByPercentages({Decimal::whole(50), Decimal::whole(30)}));
        QCOMPARE(totals(split), (QList<qint64>{5000, 3000}));  // 20 % stays on the balance
        QCOMPARE(*split.splitByPercentages({Decimal::whole(60), Decimal::whole(41)}), QStringLiteral("The percentages add up to more than 100%"));
        QCOMPARE(totals(split), (QList<qint64>{5000, 3000}));  // refused: nothing changed
        QVERIFY(split.splitByPercentages({Decimal::whole(-5)}).has_value());
        QVERIFY(!split.splitByPercentages({*Decimal::parse(u"33.333333"), *Decimal::parse(u"66.666667")}));
    }

    void aSharedLineIsDividedBetweenItsCustomers()
    {
        // Lines cost 30.00, 15.01 (tax and discount included) and 5.00; the bill is 50.01.
        BillSplit split(r(5001), {r(3000), r(1501), r(500)});
        split.startCustom();
        split.assign(0, 0, true);
        split.assign(1, 0, true);
        split.assign(1, 1, true);
        QCOMPARE(totals(split), (QList<qint64>{3751, 750}));   // 15.01 divided, the odd cent to the first
        split.assign(1, 0, false);
        QCOMPARE(totals(split), (QList<qint64>{3000, 1501}));
        split.addGroup();
        split.assign(2, 2, true);
        QVERIFY(split.isAssigned(2, 2));
        QCOMPARE(totals(split), (QList<qint64>{3000, 1501, 500}));
        QVERIFY(split.markPaid(0));
        split.assign(0, 0, false);                             // a paid group keeps what it paid
        QCOMPARE(split.groups()[0].total, r(3000));
    }

    void aShareNeverPaysPastTheBalance()
    {
        BillSplit split(r(10000), {r(8000), r(4000)});
        split.startCustom();
        split.assign(0, 0, true);
        split.assign(1, 1, true);
        QVERIFY(split.markPaid(0));             // 80.00
        QCOMPARE(split.payable(1), r(2000));    // only 20.00 is still due
        QVERIFY(split.markPaid(1));
        QCOMPARE(split.groups()[1].total, r(2000));
        QCOMPARE(split.balance(), Money());
    }

    // A group's payment taken back: the group owes again, and what is due follows payments made
    // outside the split.
    void aGroupWhosePaymentIsRemovedOwesAgain()
    {
        BillSplit split(r(9000), {});
        QVERIFY(split.splitEqually(2));
        QVERIFY(split.markPaid(0));
        const quint64 key = split.groups()[0].key;
        QVERIFY(key != split.groups()[1].key);
        split.paymentRemoved(key);
        QVERIFY(!split.groups()[0].paid);
        QCOMPARE(split.balance(), r(9000));
        QVERIFY(!split.refusalToPay(0));
        split.setDue(r(3000));                   // 60.00 was paid at the checkout meanwhile
        QCOMPARE(split.payable(0), r(3000));
        QVERIFY(split.splitEqually(3));
        QCOMPARE(totals(split), (QList<qint64>{1000, 1000, 1000}));
    }
};

TARVEL_TEST(BillSplitTest)
#include "tst_bill_split.moc"
