// Journal entries and their lines as the payments list reads them: which values build a record,
// which fail it, and how the lenient line amounts read.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "models/JournalEntry.h"
#include "core/AppError.h"

#include <QTest>

using testkit::js;

namespace {
// The smallest line and entry that build; a patch changes them, "<absent>" removes a key.
Json patched(Json map, const Json &patch)
{
    // The value "<absent>" removes the key, while a JSON null is stored as a value, so a missing
    // key and a null one stay two separate cases.
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.value() == "<absent>")
            map.erase(it.key());
        else
            map[it.key()] = it.value();
    }
    return map;
}
// js takes the text with single quotes, so the rows need no escaping. The key journalpatnername
// has to be spelled this way in patches too: it is the one that fills journalPartnerName. There is
// no journalname here, which lets an empty patch test its absence.
Json line(const char *changes = "{}")
{
    return patched(js("{'journalposition':1,'journalentry':'5','journalid':2,'journalaccount':3,'journalquantity':1,"
                      "'journalpartner':4,'userid':7,'orgid':9,'id':11,'journaldate':'2024-03-05',"
                      "'journaldebit':12.5,'journalcredit':0,'journalreference':'INV-1','journalaccountname':'Bank',"
                      "'journalpatnername':'Acme'}"),
                   js(changes));
}
// Has neither journalitems nor invoices, so an unchanged entry also covers their absence. With
// debit 0 and credit 80 the amount has to come from the credit.
Json entry(const char *changes = "{}")
{
    return patched(js("{'journalname':'Bank','journalreference':'PAY-1','journaldate':'2024-03-05T10:00:00',"
                      "'journalstatus':'posted','id':42,'debit':0,'credit':80}"),
                   js(changes));
}
} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data, so the two must be
// renamed together. Lines are tested first, then entries, which build their lines from the same
// maps.
class JournalEntryTest : public QObject {
    Q_OBJECT
private slots:
    // An amount that cannot be read gives 0 and does not throw. For example, the text 12.5 gives
    // 1250 cents, while abc, null, true and a list all give 0.
    void lineAmounts_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("text 12.5") << Json("12.5") << qint64(1250);
        QTest::newRow("number 7") << Json(7) << qint64(700);
        QTest::newRow("real") << Json(0.1) << qint64(10);
        QTest::newRow("text abc") << Json("abc") << qint64(0);
        QTest::newRow("null") << Json(nullptr) << qint64(0);
        QTest::newRow("flag") << Json(true) << qint64(0);
        QTest::newRow("list") << js("[1]") << qint64(0);
    }
    void lineAmounts()
    {
        QFETCH(Json, value);
        QFETCH(qint64, cents);
        QCOMPARE(JournalItem::parseAmount(value).cents(), cents);
        // The same value goes through a whole line as well, so the record is held to the same
        // lenient reading as parseAmount.
        QCOMPARE(JournalItem::fromJson(patched(line(), Json{{"journaldebit", value}})).journalDebit.cents(), cents);
    }

    void lineChecks_data()
    {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<bool>("builds");
        // Qt Test turns a const char * streamed into a row into a QString, which is why the
        // changes column is declared as QString.
        const auto row = [](const char *name, const char *changes, bool builds) { QTest::newRow(name) << changes << builds; };
        row("userid text 7", "{'userid':'7'}", true);
        row("userid number 7", "{'userid':7}", true);
        // Whole numbers must be written as such: 7 and '7' pass, but 7.0 fails although nothing
        // would be lost.
        row("userid 7.0", "{'userid':7.0}", false);
        row("userid 7.5", "{'userid':7.5}", false);
        row("userid text 7.5", "{'userid':'7.5'}", false);
        row("userid empty text", "{'userid':''}", false);
        row("no userid", "{'userid':'<absent>'}", false);
        row("negative id", "{'id':'-3'}", true);
        row("signed text", "{'userid':'+7'}", true);
        row("blank before text", "{'userid':' 7'}", false);
        // The bounds are those of a signed 64-bit integer: 2^63 - 1 and -2^63 build, and 2^63 must
        // fail as text and as a number alike, not wrap to a negative id.
        row("largest whole text", "{'userid':'9223372036854775807'}", true);
        row("beyond the largest", "{'userid':'9223372036854775808'}", false);
        row("smallest whole text", "{'userid':'-9223372036854775808'}", true);
        row("beyond the largest number", "{'userid':9223372036854775808}", false);
        row("userid flag", "{'userid':true}", false);
        row("userid sign alone", "{'userid':'-'}", false);
        row("journaldate date only", "{'journaldate':'2024-03-05'}", true);
        // A line takes the date 20240305 as a number; an entry refuses the same value in
        // entryChecks.
        row("journaldate basic as a number", "{'journaldate':20240305}", true);
        row("no journaldate", "{'journaldate':'<absent>'}", false);
        row("journaldate unparsable", "{'journaldate':'soon'}", false);
        // A number passes here on a line, whereas on an entry attached_invoice must be text.
        row("attached_invoice number", "{'attached_invoice':5}", true);
        row("journalduedate anything", "{'journalduedate':[1]}", true);
        row("journalname number", "{'journalname':5}", false);
        row("no journalname", "{}", true);
        row("journallabel null", "{'journallabel':null}", true);
        row("journalpatnername flag", "{'journalpatnername':true}", false);
    }
    void lineChecks()
    {
        QFETCH(QString, changes);
        QFETCH(bool, builds);
        const Json map = line(changes.toUtf8().constData());
        // A row that builds needs no check of its own: an exception leaving the slot fails the
        // test.
        if (builds)
            JournalItem::fromJson(map);
        else
            QVERIFY_THROWS_EXCEPTION(AppError, JournalItem::fromJson(map));
    }

    // The credit is given as the text 3 and the debit as the number 12.5, so both forms end up as
    // cents, 300 and 1250.
    void lineKeepsItsValues()
    {
        const JournalItem item = JournalItem::fromJson(line("{'journalcredit':'3'}"));
        QCOMPARE(item.journalDebit.cents(), 1250);
        QCOMPARE(item.journalCredit.cents(), 300);
        QCOMPARE(item.journalReference, QStringLiteral("INV-1"));
        QCOMPARE(item.journalAccountName, QStringLiteral("Bank"));
        QCOMPARE(item.journalPartnerName, QStringLiteral("Acme"));
    }

    void entryChecks_data()
    {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("failure");  // empty: builds
        // A failure of "*" accepts an AppError with whatever message; other text must match the
        // message exactly. Leaving the argument out means the entry builds.
        const auto row = [](const char *name, const char *changes, const char *failure = "") {
            QTest::newRow(name) << changes << failure;
        };
        row("debit text 10", "{'debit':'10'}");
        row("debit number 10", "{'debit':10}");
        // Entry amounts are strict where line amounts are lenient: abc and null give 0 on a line
        // but fail here, and so does a missing credit.
        row("debit abc", "{'debit':'abc'}", "*");
        row("debit null", "{'debit':null}", "*");
        row("no credit", "{'credit':'<absent>'}", "*");
        row("id text 42", "{'id':'42'}");
        row("id 42.0", "{'id':42.0}", "*");
        row("id 4a", "{'id':'4a'}", "*");
        row("no id", "{'id':'<absent>'}", "*");
        row("no journaldate", "{'journaldate':'<absent>'}", "*");
        row("journaldate number", "{'journaldate':20240305}", "*");
        row("journalstatus number", "{'journalstatus':1}", "*");
        // Missing, null and empty lists all build; an object in place of the list fails.
        row("no journalitems", "{}");
        row("journalitems null", "{'journalitems':null}");
        row("empty journalitems", "{'journalitems':[]}");
        row("journalitems holds a number", "{'journalitems':[3]}", "Invalid journal item format");
        row("journalitems not a list", "{'journalitems':{}}", "*");
        row("invoices holds a text", "{'invoices':['INV-1']}", "Invalid invoice format");
        row("invoices of objects", "{'invoices':[{'id':5,'invoicenumber':'INV-5'}]}");
        row("attached_invoice number", "{'attached_invoice':5}", "*");
        row("attached_invoice text", "{'attached_invoice':'INV-5'}");
    }
    void entryChecks()
    {
        QFETCH(QString, changes);
        QFETCH(QString, failure);
        const Json map = entry(changes.toUtf8().constData());
        if (failure.isEmpty()) {
            JournalEntry::fromJson(map);
            return;
        }
        // Caught by hand because the macro used for lines checks only the type of the exception,
        // and some rows compare its message too.
        try {
            JournalEntry::fromJson(map);
            QFAIL("the entry must fail");
        } catch (const AppError &e) {
            if (failure != u"*")
                QCOMPARE(e.message(), failure);
        }
    }

    void entryKeepsItsValues()
    {
        Json map = entry("{'id':'42','debit':'0','credit':80,'attached_invoice':'INV-5','invoices':[{'id':5,'extra':[1]}]}");
        // Two lines that differ only in the partner name, so reading the second one back shows
        // that their order is kept.
        map["journalitems"] = Json::array({line(), line("{'journalpatnername':'Bolt'}")});
        const JournalEntry e = JournalEntry::fromJson(map);
        QCOMPARE(e.id, qint64(42));
        QCOMPARE(e.journalName, QStringLiteral("Bank"));
        QCOMPARE(e.journalReference, QStringLiteral("PAY-1"));
        QCOMPARE(e.journalStatus, QStringLiteral("posted"));
        // The date text carries no zone, so it is compared with a QDateTime in local time.
        QCOMPARE(e.journalDate, QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        QCOMPARE(e.amount().cents(), 8000);  // no debit: the credit
        QCOMPARE(e.journalItems.size(), 2);
        QCOMPARE(e.journalItems[1].journalPartnerName, QStringLiteral("Bolt"));
        QVERIFY(e.hasAttachedInvoice());
        // Invoices are kept as raw JSON, including members such as extra.
        QCOMPARE(e.invoices, QList<Json>{js("{'id':5,'extra':[1]}")});

        // Debit and credit of 40 each must give 4000 cents, so the two sides are not added up. An
        // empty attached_invoice counts as none.
        const JournalEntry plain = JournalEntry::fromJson(entry("{'debit':40,'credit':40,'attached_invoice':''}"));
        QCOMPARE(plain.amount().cents(), 4000);
        QVERIFY(!plain.hasAttachedInvoice());
        QVERIFY(plain.journalItems.isEmpty() && plain.invoices.isEmpty());
    }

    // One bad line among good ones fails the whole entry; it is not skipped.
    void aFailingLineFailsTheEntry()
    {
        Json map = entry();
        map["journalitems"] = Json::array({line(), line("{'userid':7.5}")});
        QVERIFY_THROWS_EXCEPTION(AppError, JournalEntry::fromJson(map));
    }
};

// The .moc include has to stay below the class: Q_OBJECT is used in a .cpp file, so the code moc
// generates must be compiled here.
TARVEL_TEST(JournalEntryTest)
#include "tst_journal_entry.moc"
