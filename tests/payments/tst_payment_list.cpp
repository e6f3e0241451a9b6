// The payments list's rules over the rows a load gives, decoded or packed: the order of each sort
// key both ways (against the payments' own records), the search over an entry and its lines, and
// the journal chips.
#include "testkit/JsonText.h"
#include "testkit/PackedRows.h"
#include "testkit/TestRegistry.h"

#include "core/accounting/PaymentList.h"
#include "core/list/Rows.h"

#include <QTest>
#include <algorithm>

using testkit::js;

namespace {

// A line as the host lists it: the members a line is read by, the partner and reference given.
Json line(const char *partner, const char *reference)
{
    // The object has neither partner nor reference until they are set below, so a search can match
    // a line only by what the caller passed in.
    Json item = js("{'journalposition': 1, 'journalentry': 1, 'journalid': 4, 'journalaccount': 30, 'journalquantity': 1,"
                   " 'journalpartner': 100, 'userid': 1, 'orgid': 1, 'id': 10, 'journaldate': '2024-03-05', 'journaldebit': 0,"
                   " 'journalcredit': 0}");
    item["journalpatnername"] = partner;
    item["journalreference"] = reference;
    return item;
}

// Ties on each key (two equal dates, amounts and references), dates with and without a time,
// amounts as numbers and as text, a debit and a credit, a payment without a reference.
std::vector<Json> samplePayments()
{
    // Ids 1 and 3 have the same debit, one as the text 20.50 and one as the number 20.5. Ids 2 and
    // 4 share a date, and ids 1 and 4 a reference. Ids 2 and 3 name one journal in different case.
    std::vector<Json> payments = {
        js("{'id': 1, 'journalname': 'Petty Cash', 'journalreference': 'PAY-B', 'journaldate': '2024-03-05T10:00:00',"
           " 'debit': '20.50', 'credit': 0}"),
        js("{'id': 2, 'journalname': 'Bank', 'journalreference': 'PAY-A', 'journaldate': '2024-03-05',"
           " 'debit': 0, 'credit': 99, 'journalitems': []}"),
        js("{'id': 3, 'journalname': 'bank', 'journalreference': null, 'journaldate': '2024-01-31T23:59:00',"
           " 'debit': 20.5, 'credit': 0}"),
        js("{'id': 4, 'journalname': 'Card', 'journalreference': 'PAY-B', 'journaldate': '2024-03-05',"
           " 'debit': 0, 'credit': '5'}"),
    };
    // Both lines hold "acme", here in the partner and in the last payment in the reference, so one
    // search has to look at both members to find ids 1 and 4.
    payments[0]["journalitems"] = Json::array({line("Acme Traders", "INV-7")});
    payments[3]["journalitems"] = Json::array({line("Bolt Ltd", "ref-acme")});
    // Every one reads as a payment, as a load keeps only those.
    for (const Json &payment : payments)
        JournalEntry::fromJson(payment);
    return payments;
}

// Keeps the list's order, so comparing ids checks the order as well as the members.
QList<qint64> idsOf(const QList<JournalEntry> &payments)
{
    QList<qint64> ids;
    for (const JournalEntry &payment : payments)
        ids << payment.id;
    return ids;
}

// Goes through payment(i) rather than the stored rows, so the same comparison works whether the
// rows were loaded packed or decoded.
QList<qint64> listedIds(const accounting::PaymentListState &state)
{
    QList<qint64> ids;
    for (size_t i = 0; i < state.payments.size(); ++i)
        ids << state.payment(i).id;
    return ids;
}

} // namespace

// Works on the list state alone, with no page or host. Tests run on packed and on decoded rows
// have to give the same results for both.
class PaymentListStateTest : public QObject {
    Q_OBJECT

private slots:
    // Gives 16 rows: two row forms, four keys and two directions. The key "unknown" stands for one
    // the sort has no rule for.
    void sortsByEachKeyBothWays_data()
    {
        QTest::addColumn<bool>("packedRows");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("ascending");
        for (const bool packedRows : {false, true})
            for (const char *key : {"date", "amount", "reference", "unknown"})
                for (const bool ascending : {false, true})
                    QTest::addRow("%s %s %s", packedRows ? "packed" : "decoded", key, ascending ? "up" : "down")
                        << packedRows << QString::fromLatin1(key) << ascending;
    }

    void sortsByEachKeyBothWays()
    {
        QFETCH(bool, packedRows);
        QFETCH(QString, key);
        QFETCH(bool, ascending);
        const std::vector<Json> records = samplePayments();
        // What the order is, read from the payments' own records (stable among equal keys).
        QList<JournalEntry> expected;
        for (const Json &record : records)
            expected << JournalEntry::fromJson(record);
        // With an unknown key no payment comes before another, so the stable sort below leaves the
        // order of the load in both directions.
        const auto less = [&key](const JournalEntry &a, const JournalEntry &b) {
            if (key == u"date")
                return a.journalDate < b.journalDate;
            if (key == u"amount")
                return a.amount() < b.amount();
            if (key == u"reference")
                return a.journalReference < b.journalReference;
            return false;
        };
        // Descending swaps the arguments instead of reversing the result, so ties keep their load
        // order. By date downwards, id 2 stays before id 4, where a reversed ascending list would
        // put 4 first.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const JournalEntry &a, const JournalEntry &b) { return ascending ? less(a, b) : less(b, a); });

        accounting::PaymentListState state;
        state.load(packedRows ? testkit::packed(records) : list::Rows(records));
        // Key and direction are set after the load and before sortPayments(), which takes no
        // arguments and works from the state.
        state.sortKey = key;
        state.ascending = ascending;
        state.sortPayments();
        QCOMPARE(listedIds(state), idsOf(expected));
    }

    void searchesTheEntryAndItsLines_data()
    {
        QTest::addColumn<bool>("packedRows");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QList<qint64>>("ids");
        for (const bool packedRows : {false, true}) {
            const char *rows = packedRows ? "packed" : "decoded";
            QTest::addRow("%s everything", rows) << packedRows << QString() << QStringLiteral("all") << QList<qint64>{1, 2, 3, 4};
            QTest::addRow("%s reference", rows) << packedRows << QStringLiteral("pay-b") << QStringLiteral("all") << QList<qint64>{1, 4};
            QTest::addRow("%s journal name", rows) << packedRows << QStringLiteral("BANK") << QStringLiteral("all") << QList<qint64>{2, 3};
            QTest::addRow("%s line partner and line reference", rows)
                << packedRows << QStringLiteral("acme") << QStringLiteral("all") << QList<qint64>{1, 4};
            // The leading space is part of the search. "Acme Traders" starts with the word and
            // "ref-acme" has a hyphen before it, so nothing matches.
            QTest::addRow("%s not trimmed", rows) << packedRows << QStringLiteral(" acme") << QStringLiteral("all") << QList<qint64>{};
            QTest::addRow("%s journal chosen", rows) << packedRows << QString() << QStringLiteral("bank") << QList<qint64>{2, 3};
            // The search alone would find ids 1, 2 and 4 by their references and the journal alone
            // ids 2 and 3, so only id 2 meets both.
            QTest::addRow("%s journal and search", rows)
                << packedRows << QStringLiteral("pay") << QStringLiteral("bank") << QList<qint64>{2};
        }
    }

    void searchesTheEntryAndItsLines()
    {
        QFETCH(bool, packedRows);
        QFETCH(QString, search);
        QFETCH(QString, journal);
        QFETCH(QList<qint64>, ids);
        accounting::PaymentListState state;
        state.load(packedRows ? testkit::packed(samplePayments()) : list::Rows(samplePayments()));
        state.searchText = search;
        state.selectedFilter = journal;
        // A page larger than the sample puts the whole filtered result on the first page, so
        // paging cannot hide a wrong match.
        state.pageSize = 100;
        QCOMPARE(idsOf(state.pageOf(state.filtered())), ids);
        // The filter sheet keeps those that pass, on page 1.
        state.currentPage = 3;
        // The page was moved to 3 first, so that a reset to 1 shows. Here the narrowing is done to
        // state.payments itself, not just to the view that filtered() gives.
        state.applyFilter(journal);
        QCOMPARE(state.currentPage, 1);
        QCOMPARE(int(state.payments.size()), int(ids.size()));
    }

    void chipsNameEachJournalOnceAndNarrow()
    {
        for (const bool packedRows : {false, true}) {
            accounting::PaymentListState state;
            state.load(packedRows ? testkit::packed(samplePayments()) : list::Rows(samplePayments()));
            // The keys are the journal names in lower case, in order of first appearance after
            // "all", so "Bank" and "bank" share one chip.
            QCOMPARE(state.chipKeys(), (QStringList{"all", "petty cash", "bank", "card"}));
            // A journal chip narrows the payments already held and returns false, while "all"
            // returns true. The chips are then built from what is left, which is why only "bank"
            // remains beside "all".
            QVERIFY(!state.chooseChip(QStringLiteral("bank")));
            QCOMPARE(listedIds(state), (QList<qint64>{2, 3}));
            QCOMPARE(state.chipKeys(), (QStringList{"all", "bank"}));
            QVERIFY(state.chooseChip(QStringLiteral("all")));
            // A new load lists every payment again, in the order it came.
            state.load(packedRows ? testkit::packed(samplePayments()) : list::Rows(samplePayments()));
            QCOMPARE(listedIds(state), (QList<qint64>{1, 2, 3, 4}));
        }
    }

    void pagesCutTheFilteredPayments()
    {
        accounting::PaymentListState state;
        state.load(testkit::packed(samplePayments()));
        state.setPageSize(3);
        // Four payments at three a page make two pages: ids 1 to 3, then id 4 alone. A page past
        // the end is empty rather than an error.
        QCOMPARE(state.pageCount(int(state.filtered().size())), 2);
        state.currentPage = 2;
        QCOMPARE(idsOf(state.pageOf(state.filtered())), (QList<qint64>{4}));
        state.currentPage = 3;
        QVERIFY(state.pageOf(state.filtered()).isEmpty());
    }
};

// The test class is declared in this source file, so the generated meta-object code has to be
// included after it.
TARVEL_TEST(PaymentListStateTest)
#include "tst_payment_list.moc"
