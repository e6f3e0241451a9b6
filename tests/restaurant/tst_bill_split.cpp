// A restaurant bill split among customers, in cents: shares that add up to the balance however
// it is split, a line shared by customers divided between them, percentages that must make the
// whole bill, and groups paid once, never past what is due, kept when split mode is left.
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

    // Percentages short of 100 would leave cents no customer is asked for (50 and 49.99 of
    // R 100.00 leave a cent, which the checkout's cent of tolerance would let through): refused
    // as firmly as more than 100. Nothing changes on a refusal.
    void percentagesMakeTheWholeBill_data()
    {
        QTest::addColumn<QString>("percentages");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("50 and 49.99") << "50,49.99" << "The percentages add up to less than 100%";
        QTest::newRow("50 and 30") << "50,30" << "The percentages add up to less than 100%";
        QTest::newRow("60 and 41") << "60,41" << "The percentages add up to more than 100%";
        QTest::newRow("below 0") << "-5,105" << "A percentage cannot be below 0";
        QTest::newRow("thirds in six decimals") << "33.333333,66.666667" << "";
        QTest::newRow("50 and 50") << "50,50" << "";
    }
    void percentagesMakeTheWholeBill()
    {
        QFETCH(QString, percentages);
        QFETCH(QString, refusal);
        BillSplit split(r(10000), {});
        QVERIFY(split.splitEqually(4));
        QList<Decimal> parsed;
        for (const QString &p : percentages.split(u','))
            parsed << *Decimal::parse(p);
        QCOMPARE(split.splitByPercentages(parsed).value_or(QString()), refusal);
        if (!refusal.isEmpty())
            QCOMPARE(totals(split), (QList<qint64>{2500, 2500, 2500, 2500}));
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

    // Every way of splitting gives shares that add up to what they divide, to the cent, so that
    // paying each share settles the bill. A split is "equal:n", "percent:p,p,..." or
    // "lines:c,c,...": each customer takes one line of those amounts, of a bill whose balance is
    // `due` (what was paid outside the split, or a tip on top, makes it differ from the lines).
    void splitsAddUpToTheBalance_data()
    {
        QTest::addColumn<qint64>("due");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QList<qint64>>("shares");
        QTest::addColumn<qint64>("left");  // on the balance once every share is paid
        QTest::newRow("equal, odd cent first") << qint64(10000) << "equal:3" << QList<qint64>{3334, 3333, 3333} << qint64(0);
        QTest::newRow("thirds of 10.00") << qint64(1000) << "percent:33.33,33.33,33.34" << QList<qint64>{333, 333, 334} << qint64(0);
        QTest::newRow("halves of 100.01") << qint64(10001) << "percent:50,50" << QList<qint64>{5001, 5000} << qint64(0);
        QTest::newRow("largest remainders") << qint64(5) << "percent:33.333333,33.333333,33.333334" << QList<qint64>{2, 1, 2} << qint64(0);
        QTest::newRow("lines, as they cost") << qint64(10000) << "lines:7000,3000" << QList<qint64>{7000, 3000} << qint64(0);
        QTest::newRow("lines after 60.00 taken") << qint64(4000) << "lines:7000,3000" << QList<qint64>{2800, 1200} << qint64(0);
        QTest::newRow("lines with a tip") << qint64(11000) << "lines:7000,3000" << QList<qint64>{7700, 3300} << qint64(0);
        QTest::newRow("lines, odd cents") << qint64(1000) << "lines:100,100,100" << QList<qint64>{334, 333, 333} << qint64(0);
    }
    void splitsAddUpToTheBalance()
    {
        QFETCH(qint64, due);
        QFETCH(QString, how);
        QFETCH(QList<qint64>, shares);
        QFETCH(qint64, left);
        const QString kind = how.section(u':', 0, 0);
        const QStringList figures = how.section(u':', 1).split(u',');
        QList<Money> lines;
        if (kind == QLatin1String("lines"))
            for (const QString &cents : figures)
                lines << r(cents.toLongLong());
        BillSplit split(r(due), lines);
        if (kind == QLatin1String("equal")) {
            QVERIFY(split.splitEqually(figures.first().toInt()));
        } else if (kind == QLatin1String("percent")) {
            QList<Decimal> percentages;
            for (const QString &p : figures)
                percentages << *Decimal::parse(p);
            QVERIFY(!split.splitByPercentages(percentages));
        } else {
            split.startCustom();
            while (split.groups().size() < lines.size())
                split.addGroup();
            for (int line = 0; line < lines.size(); ++line)
                split.assign(line, line, true);
        }
        QCOMPARE(totals(split), shares);
        for (int g = 0; g < split.groups().size(); ++g)
            QVERIFY(split.markPaid(g));
        QCOMPARE(split.balance().cents(), left);
    }

    // A customer who paid keeps the lines they paid for; the others share what is still open,
    // and what is due follows payments taken at the checkout.
    void sharesByLinesFollowWhatIsOpen()
    {
        BillSplit split(r(10000), {r(7000), r(3000)});
        split.startCustom();
        split.assign(0, 0, true);
        split.assign(1, 1, true);
        QVERIFY(split.markPaid(0));               // 70.00
        QCOMPARE(split.payable(1), r(3000));
        split.setDue(r(9000));                    // 10.00 was taken back at the checkout
        QCOMPARE(totals(split), (QList<qint64>{7000, 2000}));
        split.paymentRemoved(split.groups()[0].key);  // the first customer owes again
        QCOMPARE(totals(split), (QList<qint64>{6300, 2700}));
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
