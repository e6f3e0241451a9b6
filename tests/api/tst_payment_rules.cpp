// The rules of payment registration and of the history panel: direction, settled invoices,
// payment journals, the amounts a payment may have and how a history entry is shown.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "core/Preferences.h"
#include "core/accounting/PaymentRules.h"
#include "core/HostMoments.h"

#include <QTest>

using testkit::js;

// The tests hand JSON or typed text straight to the accounting and date functions and compare what
// comes back, so no host is involved. A slot ending in _data fills the table for the slot of the
// same name, which Qt Test then runs once per row. The last two tests write formats into the
// shared Preferences instance and do not put them back. Qt Test runs slots in the order they are
// declared, so a test added below them starts with those formats in force.
class PaymentRulesTest : public QObject {
    Q_OBJECT
private slots:
    void directions()
    {
        QCOMPARE(accounting::paymentDirectionFor("invoiceout"), QStringLiteral("inbound"));
        QCOMPARE(accounting::paymentDirectionFor("creditin"), QStringLiteral("inbound"));
        QCOMPARE(accounting::paymentDirectionFor("invoicein"), QStringLiteral("outbound"));
        QCOMPARE(accounting::paymentDirectionFor("creditout"), QStringLiteral("outbound"));
        // A type outside the four above still gets a direction: "proforma" comes out as inbound,
        // not as an empty string or an error.
        QCOMPARE(accounting::paymentDirectionFor("proforma"), QStringLiteral("inbound"));
    }

    void settled_data()
    {
        QTest::addColumn<Json>("invoice");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QString>("text");
        QTest::newRow("150.5") << js("{'due_amount':150.5}") << false << "150.5";
        // A text amount is shown exactly as it came, with both decimals, and is still read as a
        // number to decide whether anything is owed.
        QTest::newRow("text") << js("{'due_amount':'20.00'}") << false << "20.00";
        // The number 0 shows as "0", while a missing amount shows as "0.00": the two-decimal form
        // is the default for no value, not a format put on each amount.
        QTest::newRow("zero") << js("{'due_amount':0}") << true << "0";
        // Below zero counts as settled too, so the rule is "nothing left to pay", not "exactly
        // zero".
        QTest::newRow("negative") << js("{'due_amount':'-5'}") << true << "-5";
        QTest::newRow("missing") << js("{}") << true << "0.00";
        // A due amount that is not a number says nothing of what is owed: the invoice stays open.
        QTest::newRow("not a number") << js("{'due_amount':'abc'}") << false << "abc";
        // NaN is a real floating-point value, and comparing it with zero is false either way. A
        // bare "more than zero is owed" check would therefore call this invoice settled, which the
        // row rules out.
        QTest::newRow("NaN") << js("{'due_amount':'NaN'}") << false << "NaN";
    }
    void settled()
    {
        QFETCH(Json, invoice);
        QFETCH(bool, settled);
        QFETCH(QString, text);
        QCOMPARE(accounting::isSettled(invoice), settled);
        QCOMPARE(accounting::dueAmountText(invoice), text);
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        // -1 stands for "no amount". It cannot be mistaken for a real result, because zero and
        // negative amounts are refused.
        QTest::addColumn<qint64>("cents");
        QTest::newRow("150.5") << "150.5" << "" << qint64(15050);
        // Blanks around the number are dropped before it is read, so " 20 " gives 2000 cents.
        QTest::newRow("blanks") << " 20 " << "" << qint64(2000);
        QTest::newRow("two decimals") << "0.01" << "" << qint64(1);
        // Three decimals are fine when the third is a zero: 12.500 is exactly 1250 cents. Compare
        // "1.005" below, which would be 100.5 cents and is refused, not rounded.
        QTest::newRow("trailing zero") << "12.500" << "" << qint64(1250);
        QTest::newRow("empty") << "" << "Please enter an amount" << qint64(-1);
        QTest::newRow("letters") << "abc" << "Please enter a valid number" << qint64(-1);
        QTest::newRow("NaN") << "NaN" << "Please enter a valid number" << qint64(-1);
        // NaN and Infinity are words some number parsers accept, so they need rows of their own
        // beside plain letters.
        QTest::newRow("Infinity") << "Infinity" << "Please enter a valid number" << qint64(-1);
        QTest::newRow("zero") << "0" << "Please enter a valid number" << qint64(-1);
        QTest::newRow("negative") << "-20" << "Please enter a valid number" << qint64(-1);
        QTest::newRow("third decimal") << "1.005" << "Please enter a valid number" << qint64(-1);
    }
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(qint64, cents);
        QCOMPARE(accounting::amountError(typed), error);
        // The error text and the parsed amount come from two functions that must agree: each row
        // with an error expects no amount, and each row without one expects its cents.
        const auto amount = accounting::paymentAmount(typed);
        QCOMPARE(amount ? amount->cents() : -1, cents);
    }

    void journalsThatTakePayments()
    {
        // Only bank and cash journals are kept, whatever the case of their type. The sale journal
        // and the one without a type fall out, which leaves ids 1 and 3.
        const QList<Json> journals = {js("{'id':1,'type':'Bank'}"), js("{'id':2,'type':'sale'}"), js("{'id':3,'type':'CASH'}"),
                                      js("{'id':4}")};
        const QList<Json> taking = accounting::paymentJournals(journals);
        QCOMPARE(taking.size(), 2);
        // The kept journals stay whole and in their given order, so id 3 moves up to index 1.
        QCOMPARE(taking[1], js("{'id':3,'type':'CASH'}"));
        QCOMPARE(accounting::journalError(Id()), QStringLiteral("Please select a journal"));
        QCOMPARE(accounting::memoError(""), QStringLiteral("Please enter a memo"));
        // A memo of blanks passes this check; only the empty string is an error here.
        QVERIFY(accounting::memoError("  ").isEmpty());
    }

    void memos()
    {
        QCOMPARE(accounting::partnerMemo("supplier", Json(77)), QStringLiteral("SUPP.PAY.77"));
        // The id is appended as it reads, so a text id such as "c-3" works as well as the number
        // 77.
        QCOMPARE(accounting::partnerMemo("customer", Json("c-3")), QStringLiteral("CUST.PAY.c-3"));
        // A partner record that does not say what it is counts as a customer.
        QCOMPARE(accounting::partnerTypeOf(js("{'id':1}")), QStringLiteral("customer"));
    }

    void cards()
    {
        // With a credit of 0 the debit is the amount, and '12.5' is padded to "12.50". The flag at
        // the end is true for an attached payment, whose description is its reference.
        const auto debit = accounting::paymentCard(js("{'journalcredit':0,'journaldebit':'12.5','journaltype':'BANK',"
                                                      "'journaldate':'2024-03-05T10:00:00','journalreference':'INV-1'}"), true);
        QCOMPARE(debit.amount, QStringLiteral("12.50"));
        QVERIFY(!debit.credit && debit.bank);
        QCOMPARE(debit.title, QStringLiteral("Payment"));
        QCOMPARE(debit.description, QStringLiteral("INV-1"));
        QCOMPARE(debit.date, QStringLiteral("05/03/2024"));
        // A credit above zero wins over the debit: 40 is shown although the debit is 99.
        const auto credit = accounting::paymentCard(js("{'journalcredit':40,'journaldebit':99,'journalname':'Cash',"
                                                       "'journalreference':'x'}"), false);
        QCOMPARE(credit.amount, QStringLiteral("40.00"));
        QVERIFY(credit.credit && !credit.bank);
        // The entry does have a reference, but with the flag false it is not used, and no label is
        // given, so the placeholder appears.
        QCOMPARE(credit.description, QStringLiteral("No Description"));  // the unattached list reads "journallabel"
    }

    void journalEntryIds()
    {
        QCOMPARE(accounting::journalEntryOf(js("{'journalentry':55}")), std::optional<qint64>(55));
        QCOMPARE(accounting::journalEntryOf(js("{'journalentry':'56'}")), std::optional<qint64>(56));
        QVERIFY(!accounting::journalEntryOf(js("{}")));
        // Zero counts as no journal entry, just like a missing key or text that is not a number.
        // Callers get an empty optional, not an id of 0.
        QVERIFY(!accounting::journalEntryOf(js("{'journalentry':0}")));
        QVERIFY(!accounting::journalEntryOf(js("{'journalentry':'x'}")));
    }

    // What is said of the payment found after a registration went unanswered.
    void paymentFoundWording()
    {
        // The braces mark where the amount goes and the text around them is kept, so 100 becomes
        // "R 100.00".
        Preferences::instance().setString(QStringLiteral("currencyfomart"), QStringLiteral("R {0.00}"));
        QCOMPARE(accounting::paymentFoundText(js("{'journalcredit':100,'journaldate':'2024-03-05T10:02:00'}")),
                 QStringLiteral("A payment of R 100.00 was registered at 10:02"));
        // A date without a time gives "on" and the day instead of "at" and the time. The debit is
        // used because the credit is 0, and thousands are grouped although the pattern has no
        // comma.
        QCOMPARE(accounting::paymentFoundText(js("{'journalcredit':0,'journaldebit':'1250.5','journaldate':'2024-03-05'}")),
                 QStringLiteral("A payment of R 1,250.50 was registered on 05/03/2024"));
        // A date that cannot be read drops the "when" from the sentence; the payment itself is
        // still reported.
        QCOMPARE(accounting::paymentFoundText(js("{'journalcredit':20,'journaldate':'soon'}")),
                 QStringLiteral("A payment of R 20.00 was registered"));
    }

    // What is shown of a record found after no answer reads by the user's clock and in the
    // organisation's formats: at UTC+2 the host's 08:02 UTC (with "Z", or naming no zone) is 10:02,
    // and a day stays the day it names.
    void foundRecordsAreShownByTheUsersClock()
    {
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", "Africa/Johannesburg");
        // The C library keeps its zone data until tzset() is called, so changing TZ alone might
        // not take effect.
        tzset();
        Preferences::instance().setString(QStringLiteral("currencyfomart"), QStringLiteral("R {0.00}"));
        Preferences::instance().setString(QStringLiteral("dateformat"), QStringLiteral("d MMM yyyy"));
        // All four texts are built before the zone is put back and compared only afterwards. A
        // failing QCOMPARE returns from the slot at once, which would otherwise leave later tests
        // in this zone.
        const QString utc = accounting::paymentFoundText(js("{'journalcredit':100,'journaldate':'2024-03-05T08:02:00Z'}"));
        const QString noZone = accounting::paymentFoundText(js("{'journalcredit':100,'journaldate':'2024-03-05T08:02:00'}"));
        // The two hours cross midnight: 23:30 UTC on 5 March is 01:30 on 6 March, so the day has
        // to move with the time.
        const QString moment = dates::shownHostMoment(QStringLiteral("2024-03-05T23:30:00Z"));
        const QString day = dates::shownHostDay(QStringLiteral("2024-04-01T00:00:00"));
        // qgetenv gives a null array when the variable is not set and an empty one when it is set
        // to nothing, so isNull() restores either state correctly.
        if (oldZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldZone);
        tzset();
        QCOMPARE(utc, QStringLiteral("A payment of R 100.00 was registered at 10:02"));
        QCOMPARE(noZone, QStringLiteral("A payment of R 100.00 was registered at 10:02"));
        QCOMPARE(moment, QStringLiteral("6 Mar 2024 01:30"));
        QCOMPARE(day, QStringLiteral("1 Apr 2024"));
    }
};

TARVEL_TEST(PaymentRulesTest)
#include "tst_payment_rules.moc"
