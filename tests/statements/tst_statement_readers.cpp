// The QIF and OFX readers on written cases and on the banks' sample statements: what each line
// gives, the dates and amounts that are refused with their line, the text decoding, and the
// kinds of file the import takes, refuses or does not know.
#include "testkit/Await.h"
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"

#include "core/AppError.h"
#include "core/accounting/StatementAmounts.h"
#include "core/accounting/StatementImport.h"
#include "core/accounting/StatementReaders.h"
#include "core/accounting/StatementText.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using testkit::js;

namespace {
// Files are looked up below the folder named by TARVEL_FIXTURES. A missing one ends the whole run
// through qFatal, since a test without its sample would prove nothing.
QByteArray sample(const QString &name, const QString &folder = QStringLiteral("ofx"))
{
    QFile file(qEnvironmentVariable("TARVEL_FIXTURES") + QLatin1Char('/') + folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing sample statement");
    return file.readAll();
}

// Turns a refusal into its message, so it can be compared as text. Only AppError is caught:
// another exception fails the test, and a reading that succeeds gives "(no failure)".
QString failureOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const AppError &e) {
        return e.message();
    }
    return QStringLiteral("(no failure)");
}

Json qif(const char *text) { return accounting::readQif(QString::fromUtf8(text)); }
// Goes through the decoding of bytes first, so a CHARSET line or a byte-order mark takes effect.
// The QIF helper above starts from text that is already decoded.
Json ofx(const QByteArray &text) { return accounting::readOfx(accounting::decodeStatementText(text)); }
// The record the import makes of a file, decoded.
Json transfer(const QString &name, const QByteArray &content)
{
    // Runs the whole import: the file name's ending chooses the reader, and the result comes as
    // JSON bytes. A refusal still leaves as an AppError; only a result that does not parse turns
    // into a null value.
    return json::parse(accounting::statementTransfer(name, content)).value_or(Json());
}
} // namespace

// Expected records differ between the two formats: QIF amounts are JSON numbers, OFX amounts are
// text with two decimals. Rows that expect a refusal compare the whole message, so a changed
// wording or line number shows up here.
class StatementReadersTest : public QObject {
    Q_OBJECT
private slots:
    void qifRecordGivesTheTransferRecord()
    {
        // The newer transaction comes first, so the period cannot be taken from the first and last
        // record. The first has a memo but no payee, and two splits with a memo on only one.
        const Json transfer = qif("!Type:Bank\nD31/12/2023\nT-50.00\nMGroceries\nN102\nCX\nLFood\nSFood:Fruit\nEapples\n$-20.00\n"
                                  "SFood:Bread\n$-30\n^\nD15/12/2023\nT1,250.50\nPSalary\nMDecember\n^\n");
        // DTSTART and DTEND are the earliest and latest dates, and BALAMT is the sum, -50 + 1250.5
        // = 1200.5. Without a payee, NAME takes the memo. SPLITMEMOS is not padded, so it can be
        // shorter than SPLITS. FITID joins the date, the amount and the record's index from 0,
        // which keeps equal transactions on one day apart.
        QCOMPARE(transfer, js("{'meta': {'type': 'QIF', 'DTSTART': '2023-12-15', 'DTEND': '2023-12-31', 'BALAMT': 1200.5},"
                              " 'transactions': ["
                              "  {'DTPOSTED': '2023-12-31', 'TRNAMT': -50.0, 'MEMO': 'Groceries', 'NAME': 'Groceries',"
                              "   'CHECKNUM': '102', 'STATUS': 'X', 'CATEGORY': 'Food', 'SPLITS': ['Food:Fruit', 'Food:Bread'],"
                              "   'SPLITMEMOS': ['apples'], 'SPLITAMOUNTS': [-20.0, -30.0], 'FITID': '2023-12-31_-50.0_0', 'TRNTYPE': 'DEBIT'},"
                              "  {'DTPOSTED': '2023-12-15', 'TRNAMT': 1250.5, 'NAME': 'Salary', 'MEMO': 'December',"
                              "   'FITID': '2023-12-15_1250.5_1', 'TRNTYPE': 'CREDIT'}]}"));
        // Keys keep the order their lines came in, then FITID and TRNTYPE.
        QCOMPARE(testkit::keysOf(transfer["transactions"][1]),
                 QStringList({"DTPOSTED", "TRNAMT", "NAME", "MEMO", "FITID", "TRNTYPE"}));
    }

    void qifDates_data()
    {
        QTest::addColumn<QString>("dates");  // the D lines of a file, one record each
        QTest::addColumn<QStringList>("read");
        // Nothing in this file shows the order, so 05/03 is read as 5 March.
        QTest::newRow("day first by default") << "05/03/2024" << QStringList{"2024-03-05"};
        // 31 cannot be a month, so the whole file is month first, and 01/02 in the second record
        // is 2 January.
        QTest::newRow("US dates") << "12/31/2023|01/02/2024" << QStringList{"2023-12-31", "2024-01-02"};
        // The date that settles the order comes second, yet it also decides the first. The order
        // therefore has to be found before any date is turned into its final form.
        QTest::newRow("day first shown by one date") << "02/01/2024|13/01/2024" << QStringList{"2024-01-02", "2024-01-13"};
        QTest::newRow("year first") << "2024-01-02|2024/01/03" << QStringList{"2024-01-02", "2024-01-03"};
        // An apostrophe puts the year in the 2000s, so '99 is 2099. The space that pads a
        // one-digit day is accepted, and 12/31 makes the file month first.
        QTest::newRow("apostrophe year, month first") << "1/ 5'20|12/31'99" << QStringList{"2020-01-05", "2099-12-31"};
        // With a slash, a two-digit year may belong to either century: 99 is 1999 and 05 is 2005.
        QTest::newRow("two-digit years") << "31/12/99|01/01/05" << QStringList{"1999-12-31", "2005-01-01"};
        QTest::newRow("dots") << "24.12.2023" << QStringList{"2023-12-24"};
    }
    void qifDates()
    {
        QFETCH(QString, dates);
        QFETCH(QStringList, read);
        // Writes one complete record for each date, as a record without an amount would be
        // refused.
        QString text = QStringLiteral("!Type:Bank\n");
        for (const QString &d : dates.split(u'|'))
            text += QStringLiteral("D%1\nT1.00\n^\n").arg(d);
        const Json transfer = accounting::readQif(text);
        QStringList got;
        for (const Json &t : transfer["transactions"])
            got << json::str(t, "DTPOSTED");
        QCOMPARE(got, read);
    }

    void qifRefusalsNameTheLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such day") << "!Type:Bank\nD31/02/2023\nT1\n^" << "Line 2: \"31/02/2023\" is not a date";
        QTest::newRow("mixed orders") << "!Type:Bank\nD13/01/2024\nT1\n^\nD01/13/2024\nT1\n^"
                                      << "Line 5: the date \"01/13/2024\" puts day and month the other way round from line 2";
        QTest::newRow("two parts") << "D1/31\nT1\n^" << "Line 1: \"1/31\" is not a date";
        QTest::newRow("words") << "!Type:Bank\nDyesterday\nT1\n^" << "Line 2: \"yesterday\" is not a date";
        // In a QIF amount the comma only groups thousands. Reading "12,50" as 1250 would be a
        // hundred times too much, so the group of two digits is refused.
        QTest::newRow("comma as decimal mark") << "!Type:Bank\nD01/01/2024\nT12,50\n^" << "Line 3: \"12,50\" is not an amount";
        QTest::newRow("currency sign") << "!Type:Bank\nD01/01/2024\nT$120\n^" << "Line 3: \"$120\" is not an amount";
        QTest::newRow("part of a cent") << "!Type:Bank\nD01/01/2024\nT1.005\n^" << "Line 3: \"1.005\" is not an amount";
        // The message quotes the value without the "$" that starts the line, as that is the
        // field's letter and not part of the amount.
        QTest::newRow("split amount") << "!Type:Bank\nD01/01/2024\nT1\n$x\n^" << "Line 4: \"x\" is not an amount";
        // Two debits that once added up to a positive balance past 64 bits.
        QTest::newRow("past the range") << "!Type:Bank\nD01/01/2024\nT-50,000,000,000,000,000.00\n^\nD02/01/2024\nT-50,000,000,000,000,000.00\n^"
                                        << "Line 3: \"-50,000,000,000,000,000.00\" is past the range of amounts";
        // Both amounts are within the range, the first at its very edge, and only their sum passes
        // it by a cent. The line named is where the second transaction starts.
        QTest::newRow("a balance past the range") << "!Type:Bank\nD01/01/2024\nT-99,999,999,999,999.99\n^\nD02/01/2024\nT-0.01\n^"
                                                  << "Line 5: the statement's balance passes the range of amounts here";
        // What is missing has no line of its own, so the message names the line on which the
        // transaction starts.
        QTest::newRow("no amount") << "!Type:Bank\nD01/01/2024\nPShop\n^" << "Line 2: the transaction that starts here has no amount";
        QTest::newRow("no date") << "!Type:Bank\nPShop\nT-5\n^" << "Line 2: the transaction that starts here has no date";
        // Two transactions run together: neither is kept in the other's place.
        QTest::newRow("two amounts") << "!Type:Bank\nD01/01/2024\nT-5\nPShop\nT-6\n^"
                                     << "Line 5: a second amount in the transaction that starts on line 2: a \"^\" ending a transaction "
                                        "may be missing before this line";
        QTest::newRow("investments") << "!Type:Invst\nD01/01/2024\n^" << "Line 1: investment accounts cannot be imported as a bank statement";
        // Records with no fields are skipped and not refused, so what is left is a file without
        // transactions.
        QTest::newRow("nothing") << "!Type:Bank\n^\n  \n^" << "The file holds no transactions";
        // Two accounts' lists are never merged into one statement, as with OFX.
        QTest::newRow("two accounts") << "!Account\nNCheque 1111\nTBank\n^\n!Type:Bank\nD01/01/2024\nT-20.00\n^\n"
                                         "!Account\nNSavings 2222\nTBank\n^\n!Type:Bank\nD02/01/2024\nT500.00\n^"
                                      << "Line 13: the file holds the statements of 2 accounts (Cheque 1111, Savings 2222): import each "
                                         "account's statement on its own";
        // No account block names the lists here, so the kind of list stands for the account in the
        // message.
        QTest::newRow("two kinds of list") << "!Type:Bank\nD01/01/2024\nT-20.00\n^\n!Type:CCard\nD02/01/2024\nT-5.00\n^"
                                           << "Line 5: the file holds the statements of 2 accounts (Bank, CCard): import each account's "
                                              "statement on its own";
    }
    void qifRefusalsNameTheLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(failureOf([&] { accounting::readQif(text); }), message);
    }

    void qifSkipsWhatIsNoTransaction()
    {
        // An account block, a category list, options, blank records, CRLF and a memo holding "^".
        const Json transfer = qif("!Option:AutoSwitch\r\n!Account\r\nNChecking\r\nTBank\r\n^\r\n!Type:Cat\r\nNFood\r\nDGroceries\r\n^\r\n"
                                  "!Type:Bank\r\n^\r\n^\r\nD01/02/2024\r\nT0\r\nMstart ^ of month\r\nPOpening\r\n^\r\n \r\n");
        // The "D" line in the category list is a description and is not read as a date. A "^" ends
        // a record only when it starts the line, so the memo keeps its own. An amount of zero
        // counts as a CREDIT.
        QCOMPARE(transfer["transactions"],
                 js("[{'DTPOSTED': '2024-02-01', 'TRNAMT': 0.0, 'MEMO': 'start ^ of month', 'NAME': 'Opening',"
                    " 'FITID': '2024-02-01_0.0_0', 'TRNTYPE': 'CREDIT'}]"));
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        // With -1 meaning refused, no row may expect an amount of minus one cent.
        QTest::addColumn<qint64>("cents");  // -1: refused
        QTest::newRow("grouped") << "4,706.57" << qint64(470657);
        QTest::newRow("grouped negative") << "-1,162.84" << qint64(-116284);
        QTest::newRow("millions") << "+1,234,567" << qint64(123456700);
        // A third decimal is accepted when it is zero, as nothing is lost: 12.500 is 1250 cents.
        QTest::newRow("trailing zeros") << "12.500" << qint64(1250);
        // After a comma there must be three digits, so a misplaced separator cannot change the
        // size of an amount.
        QTest::newRow("bad group") << "1,23.00" << qint64(-1);
        QTest::newRow("sign only") << "-" << qint64(-1);
        QTest::newRow("two points") << "1.2.3" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        const std::optional<Money> read = accounting::readAmount(text);
        QCOMPARE(read ? read->cents() : qint64(-1), cents);
    }

    void ofxSgmlAndXmlGiveTheSameRecords()
    {
        // In the SGML form value tags are not closed: a value runs to the next tag or the end of
        // the line, and "&amp;" stands for "&".
        const QByteArray sgml = "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM>\n<BANKID>12\n"
                                "<ACCTID>99\n<ACCTTYPE>CHECKING\n</BANKACCTFROM><BANKTRANLIST><DTSTART>20240101\n<DTEND>20240131\n"
                                "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240105\n<TRNAMT>-50.00\n<FITID>A1\n<NAME>Shop &amp; Co\n"
                                "<MEMO>card\n</STMTTRN>\n</BANKTRANLIST><LEDGERBAL><BALAMT>100.99\n<DTASOF>20240131\n</LEDGERBAL>"
                                "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
        // The same statement as above, with closed tags and the name in a CDATA section, where "&"
        // stands for itself.
        const QByteArray xml = "<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?>\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM>"
                               "<BANKID>12</BANKID><ACCTID>99</ACCTID><ACCTTYPE>CHECKING</ACCTTYPE></BANKACCTFROM><BANKTRANLIST>"
                               "<DTSTART>20240101</DTSTART><DTEND>20240131</DTEND><STMTTRN><TRNTYPE>DEBIT</TRNTYPE>"
                               "<DTPOSTED>20240105</DTPOSTED><TRNAMT>-50.00</TRNAMT><FITID>A1</FITID>"
                               "<NAME><![CDATA[Shop & Co]]></NAME><MEMO>card</MEMO></STMTTRN></BANKTRANLIST><LEDGERBAL>"
                               "<BALAMT>100.99</BALAMT><DTASOF>20240131</DTASOF></LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
        // Only the transaction's date is rewritten with dashes. The dates in the meta record keep
        // the form they have in the file.
        const Json expected = js("{'meta': {'BANKID': '12', 'ACCTID': '99', 'ACCTTYPE': 'CHECKING', 'BALAMT': '100.99',"
                                 " 'DTASOF': '20240131', 'DTSTART': '20240101', 'DTEND': '20240131'},"
                                 " 'transactions': [{'TRNTYPE': 'DEBIT', 'DTPOSTED': '2024-01-05', 'TRNAMT': '-50.00', 'FITID': 'A1',"
                                 " 'NAME': 'Shop & Co', 'MEMO': 'card'}]}");
        QCOMPARE(ofx(sgml), expected);
        QCOMPARE(ofx(xml), expected);
    }

    void ofxSamples_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("outcome");  // the first transaction's text form, or the refusal
        // A date with a time part keeps its digits as they stand in the file; it is not cut down
        // to the dashed form.
        QTest::newRow("1.02 SGML") << "checking.ofx"
                                   << "3: CREDIT 20110331120000.000 0.01 0000486 DIVIDEND EARNED FOR PERIOD OF 03";
        QTest::newRow("2.x XML") << "suncorp.ofx" << "1: DEBIT 2013-12-15 -16.85 1 EFTPOS WDL HANDYWAY ALDI STORE";
        QTest::newRow("credit card") << "anzcc.ofx" << "1: DEBIT 20170508000000 -5.50 201705080001 ";
        // An empty FITID and an empty name leave only spaces at the end of the expected text.
        QTest::newRow("empty tags") << "ofx-v102-empty-tags.ofx" << "1: Credit 2018-05-07 12.34  ";
        // Despite the file's name this one is accepted: an empty balance does not make the
        // transactions unreadable.
        QTest::newRow("empty balance") << "fail_empty_balance.ofx" << "1: OTHER 20110308020000 120.00 2000957249 Foobar";
        QTest::newRow("date missing") << "fail_date_missing.ofx" << "Line 33: the transaction that starts here has no date";
        // The refusal comes from the date: after the year 2011 the digits give month 20.
        QTest::newRow("bad decimal") << "fail_decimal_error.ofx" << "Line 36: \"201120000000\" is not a date";
    }
    void ofxSamples()
    {
        QFETCH(QString, file);
        QFETCH(QString, outcome);
        QString got;
        try {
            // The leading "::" is needed because the variable declared here has the same name as
            // the helper and hides it.
            const Json transfer = ::transfer(file, sample(file));
            const Json &t = transfer["transactions"][0];
            got = QStringLiteral("%1: %2 %3 %4 %5 %6")
                      .arg(transfer["transactions"].size())
                      .arg(json::str(t, "TRNTYPE"), json::str(t, "DTPOSTED"), json::str(t, "TRNAMT"), json::str(t, "FITID"),
                           json::str(t, "NAME"));
        } catch (const AppError &e) {
            // A refusal goes into the same string as a result, so one column can hold either
            // outcome.
            got = e.message();
        }
        QCOMPARE(got, outcome);
    }

    // Files that were once read wrong, beside the test (regressions/): what each gives now.
    void regressionFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("outcome");  // "<n> transactions; <meta>", or the refusal
        const QString twoAccounts = QStringLiteral("the file holds the statements of 2 accounts (%1): import each account's statement on its own");
        // One account number at one bank, of a cheque and a savings account; of a bank account and
        // a card; at two banks: never one statement with the other's balance.
        QTest::newRow("cheque and savings") << "cheque-and-savings-one-number.ofx"
                                            << "Line 36: " + twoAccounts.arg("CHECKING 40021 at bank 021000021, SAVINGS 40021 at bank 021000021");
        QTest::newRow("bank and card") << "bank-and-card-one-number.ofx"
                                       << "Line 13: " + twoAccounts.arg("CHECKING 7788 at bank 30040000, credit card 7788");
        // Here the number and the type agree and only the bank differs.
        QTest::newRow("two banks") << "two-banks-one-number.ofx"
                                   << "Line 14: " + twoAccounts.arg("CHECKING 10203040 at bank 200000, CHECKING 10203040 at bank 309634");
        // One card over two months, a payment naming the bank account it came from: one statement.
        QTest::newRow("a card over two periods")
            << "card-over-two-periods.ofx"
            << R"(2 transactions; {"ACCTID":"4111000011112222","BALAMT":"-358.20","DTASOF":"20240831","DTSTART":"20240701","DTEND":"20240831"})";
        // The end of one transaction and the start of the next went missing: once, the first was kept.
        QTest::newRow("OFX transaction not ended") << "transaction-end-missing.ofx"
                                                   << "Line 19: a second date in the transaction that starts on line 12: a \"</STMTTRN>\" "
                                                      "ending a transaction may be missing before this line";
        // A "^" went missing: once, the last date and amount were kept.
        QTest::newRow("QIF transaction not ended") << "transaction-end-missing.qif"
                                                   << "Line 9: a second date in the transaction that starts on line 6: a \"^\" ending a "
                                                      "transaction may be missing before this line";
    }
    void regressionFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, outcome);
        QString got;
        try {
            const Json read = ::transfer(file, sample(file, QStringLiteral("regressions")));
            // The meta record is compared as dumped text, so the order of its keys counts as well.
            got = QStringLiteral("%1 transactions; %2").arg(read["transactions"].size()).arg(QString::fromUtf8(json::dump(read["meta"])));
        } catch (const AppError &e) {
            got = e.message();
        }
        QCOMPARE(got, outcome);
    }

    void ofxSampleStatementValues()
    {
        const Json transfer = ::transfer(QStringLiteral("checking.ofx"), sample(QStringLiteral("checking.ofx")));
        // The ledger balance is the first; the available balance after it does not count.
        QCOMPARE(transfer["meta"], js("{'BANKID': '5472369148', 'ACCTID': '1452687~7', 'ACCTTYPE': 'CHECKING', 'BALAMT': '100.99',"
                                      " 'DTASOF': '20130525225731.258', 'DTSTART': '20000101070000.000', 'DTEND': '20130525060000.000'}"));
        // A balance left empty is none, not a balance of "".
        const Json empty = ::transfer(QStringLiteral("e.ofx"), sample(QStringLiteral("fail_empty_balance.ofx")));
        // Tests for the key itself, as comparing the value could not tell a missing balance from
        // an empty one.
        QVERIFY(!empty["meta"].contains("BALAMT"));
    }

    void ofxRefusals_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        // The second opening tag is where the fault shows, so its line is named along with the
        // line of the transaction left open.
        QTest::newRow("unclosed transaction") << QByteArray("<OFX>\n<STMTTRN>\n<DTPOSTED>20240101\n<TRNAMT>1\n<STMTTRN>")
                                              << "Line 5: a transaction starts before the one on line 2 ends";
        QTest::newRow("two amounts") << QByteArray("<OFX>\n<STMTTRN><DTPOSTED>20240101<TRNAMT>1\n<TRNAMT>2</STMTTRN>")
                                     << "Line 3: a second amount in the transaction that starts on line 2: a \"</STMTTRN>\" ending a "
                                        "transaction may be missing before this line";
        // The file simply stops, so the only useful line to name is the one where the open
        // transaction starts.
        QTest::newRow("truncated") << QByteArray("<OFX>\n<STMTTRN>\n<DTPOSTED>20240101\n<TRNAMT>1\n")
                                   << "Line 2: the transaction that starts here is not closed";
        // A comma may stand for the decimal mark in OFX, but only once; the value is not taken as
        // grouped thousands.
        QTest::newRow("bad amount") << QByteArray("<OFX>\n<STMTTRN><DTPOSTED>20240101<TRNAMT>1,2,3</STMTTRN>")
                                    << "Line 2: \"1,2,3\" is not an amount";
        // In cents this is 5 * 10^18, which 64 bits would hold. The range of amounts is much
        // narrower, so it is refused all the same.
        QTest::newRow("past the range") << QByteArray("<OFX>\n<STMTTRN><DTPOSTED>20240101<TRNAMT>-50000000000000000,00</STMTTRN>")
                                        << "Line 2: \"-50000000000000000,00\" is past the range of amounts";
        QTest::newRow("no OFX") << QByteArray("Date,Amount\n2024-01-01,5\n") << "Line 1: the file holds no OFX statement";
        // A balance alone makes no statement to import.
        QTest::newRow("no transactions") << QByteArray("<OFX><BALAMT>5</OFX>") << "The file holds no transactions";
        QTest::newRow("open tag") << QByteArray("<OFX>\n\n<STMTTRN") << "Line 3: a tag is not closed";
        // Two accounts' statements are never merged into the first's.
        QTest::newRow("two accounts") << QByteArray("<OFX><BANKMSGSRSV1>\n<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>111</BANKACCTFROM>"
                                                    "<BANKTRANLIST><STMTTRN><DTPOSTED>20240101<TRNAMT>1</STMTTRN></BANKTRANLIST>"
                                                    "<LEDGERBAL><BALAMT>10</LEDGERBAL></STMTRS></STMTTRNRS>\n"
                                                    "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>222</BANKACCTFROM>"
                                                    "<BANKTRANLIST><STMTTRN><DTPOSTED>20240102<TRNAMT>2</STMTTRN></BANKTRANLIST>"
                                                    "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>")
                                      << "Line 3: the file holds the statements of 2 accounts (111, 222): import each account's "
                                         "statement on its own";
        // The bank's own words rather than "no transactions".
        QTest::newRow("bank error") << QByteArray("<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>2000<SEVERITY>ERROR"
                                                  "<MESSAGE>General Server Error</STATUS></STMTTRNRS></BANKMSGSRSV1></OFX>")
                                    << "The bank reported an error: General Server Error";
        QTest::newRow("part of a cent") << QByteArray("<OFX>\n<STMTTRN><DTPOSTED>20240101<TRNAMT>1.005</STMTTRN>")
                                        << "Line 2: \"1.005\" is not an amount";
        // An investment statement is a statement of its own account, never booked to the bank's.
        QTest::newRow("a bank and an investment account")
            << QByteArray("<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>555</BANKACCTFROM><BANKTRANLIST>"
                          "<STMTTRN><DTPOSTED>20240101<TRNAMT>1</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>\n"
                          "<INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><DTASOF>20240131<INVACCTFROM><BROKERID>b.example<ACCTID>777"
                          "</INVACCTFROM><INVTRANLIST><INVBANKTRAN><STMTTRN><DTPOSTED>20240103<TRNAMT>-40</STMTTRN><SUBACCTFUND>CASH"
                          "</INVBANKTRAN></INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>")
            << "Line 2: the file holds the statements of 2 accounts (555, investment 777): import each account's statement on its own";
        // Statements that name no account cannot be told to be of one.
        QTest::newRow("two statements naming no account")
            << QByteArray("<OFX><STMTRS><STMTTRN><DTPOSTED>20240101<TRNAMT>1</STMTTRN></STMTRS>\n"
                          "<STMTRS><STMTTRN><DTPOSTED>20240102<TRNAMT>2</STMTTRN></STMTRS></OFX>")
            << "Line 2: the file holds the statements of 2 accounts (not named, not named): import each account's statement on its own";
        // The line is that of the INVSTMTRS tag, so an investment statement is refused for what it
        // is, even though it holds a complete bank-style transaction.
        QTest::newRow("an investment account alone")
            << QByteArray("<OFX>\n<INVSTMTMSGSRSV1><INVSTMTTRNRS>\n<INVSTMTRS><DTASOF>20240131<INVACCTFROM><ACCTID>777</INVACCTFROM>"
                          "<INVTRANLIST><INVBANKTRAN><STMTTRN><DTPOSTED>20240103<TRNAMT>-40</STMTTRN></INVBANKTRAN></INVTRANLIST>"
                          "</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>")
            << "Line 3: investment accounts cannot be imported as a bank statement";
        // The balance is read as an amount is.
        QTest::newRow("balance no number") << QByteArray("<OFX><STMTTRN><DTPOSTED>20240101<TRNAMT>1</STMTTRN>\n<LEDGERBAL>\n<BALAMT>abc\n</OFX>")
                                           << "Line 3: \"abc\" is not an amount";
    }

    // OFX amounts go on in the program's form, written from their cents: a decimal comma is read
    // as a point; decimals beyond the cents are read only when they are zeros, as with QIF amounts.
    void ofxAmounts_data()
    {
        QTest::addColumn<QByteArray>("amount");
        QTest::addColumn<QString>("sent");
        QTest::newRow("decimal comma") << QByteArray("-6,60") << "-6.60";
        QTest::newRow("a balance's decimal comma") << QByteArray("-1234,56") << "-1234.56";
        QTest::newRow("point") << QByteArray("1250.5") << "1250.50";
        QTest::newRow("zeros after the cents") << QByteArray("12.500") << "12.50";
        QTest::newRow("plus sign") << QByteArray("+6.60") << "6.60";
        QTest::newRow("whole") << QByteArray("+3") << "3.00";
        // A missing whole part is written as 0, so the amount always goes on with digits on both
        // sides of the point.
        QTest::newRow("no whole part") << QByteArray(".5") << "0.50";
        QTest::newRow("no decimals after the mark") << QByteArray("-7.") << "-7.00";
    }
    void ofxAmounts()
    {
        QFETCH(QByteArray, amount);
        QFETCH(QString, sent);
        // The same text is used as a transaction's amount and as the balance, to show that both
        // are read and written by the same rules.
        const Json transfer = ofx("<OFX><STMTTRN><DTPOSTED>20240101<TRNAMT>" + amount + "</STMTTRN><BALAMT>" + amount + "</OFX>");
        QCOMPARE(json::str(transfer["transactions"][0], "TRNAMT"), sent);
        QCOMPARE(json::str(transfer["meta"], "BALAMT"), sent);
        // The same amount in a QIF file reads to the same cents, or both refuse it.
        const std::optional<Money> qifRead = accounting::readAmount(QString::fromLatin1(amount).replace(u',', u'.'));
        QVERIFY(qifRead);
        QCOMPARE(qifRead->cents(), accounting::readAmount(sent.toLatin1())->cents());
    }

    // Line ends of any kind, and an amount with an exponent.
    void qifLineEndsAndExponents()
    {
        // Lines end with a lone carriage return here. The exponents are worked out exactly: 1e2 is
        // 100.00 and -2.5E1 is -25.00.
        const Json transfer = qif("!Type:Bank\rD01/02/2024\rT1e2\rPRent\r^\rD02/02/2024\rT-2.5E1\r^\r");
        QCOMPARE(transfer["transactions"].size(), size_t(2));
        QCOMPARE(transfer["transactions"][0]["TRNAMT"], Json(100.0));
        QCOMPARE(transfer["transactions"][0]["NAME"], Json("Rent"));
        QCOMPARE(transfer["transactions"][1]["TRNAMT"], Json(-25.0));
        // 1e-3 is a tenth of a cent, so it is refused like any other part of a cent. The line
        // number shows that lone carriage returns are counted as line ends.
        QCOMPARE(failureOf([] { qif("!Type:Bank\rD01/02/2024\rT1e-3\r^\r"); }), QStringLiteral("Line 3: \"1e-3\" is not an amount"));
    }
    // Amounts go out as written from their cents, up to the top of the range, which a double
    // would send one cent high.
    void qifAmountsAreSentExactly()
    {
        // At this size neighbouring doubles are 1/64 apart, about 0.016, which is more than a
        // cent. The test therefore looks at the bytes, since parsing them back into a double would
        // hide an error of one cent.
        const QByteArray text = accounting::readQifUtf8("!Type:Bank\nD01/02/2024\nT99,999,999,999,999.99\n^\nD02/02/2024\nT-0.10\n^\n");
        QVERIFY2(text.contains(R"("TRNAMT":99999999999999.99,"FITID":"2024-02-01_99999999999999.99_0")"), text.constData());
        QVERIFY2(text.contains(R"("TRNAMT":-0.1,"FITID":"2024-02-02_-0.1_1")"), text.constData());
        // The balance is added up in cents as well: 99,999,999,999,999.99 - 0.10 =
        // 99,999,999,999,999.89.
        QVERIFY2(text.contains(R"("BALAMT":99999999999999.89})"), text.constData());
    }

    // One account's statements over two periods are one statement, as a QIF file's two lists of
    // one account are; an empty ledger balance is none, and the available one does not take its
    // place.
    void oneAccountsStatementsAreReadAsOne()
    {
        // January closes with a balance of 95. February has an empty ledger balance and an
        // available balance of 80, so there are two wrong values that could slip in.
        const QByteArray text = "<OFX><BANKMSGSRSV1>\n"
                                "<STMTTRNRS><STMTRS><BANKACCTFROM><BANKID>12<ACCTID>555<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
                                "<DTSTART>20240101<DTEND>20240131<STMTTRN><DTPOSTED>20240105<TRNAMT>-5<FITID>a</STMTTRN></BANKTRANLIST>"
                                "<LEDGERBAL><BALAMT>95<DTASOF>20240131</LEDGERBAL></STMTRS></STMTTRNRS>\n"
                                "<STMTTRNRS><STMTRS><BANKACCTFROM><BANKID>12<ACCTID>555<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
                                "<DTSTART>20240201<DTEND>20240229<STMTTRN><DTPOSTED>20240210<TRNAMT>+20.5<FITID>b</STMTTRN></BANKTRANLIST>"
                                "<LEDGERBAL><BALAMT><DTASOF>20240229</LEDGERBAL><AVAILBAL><BALAMT>80<DTASOF>20240229</AVAILBAL></STMTRS>"
                                "</STMTTRNRS></BANKMSGSRSV1></OFX>";
        // Neither 95 nor 80 may appear: January's balance beside February's date would be false.
        // The period runs from the earliest start to the latest end, and the transactions stay in
        // the order of the file.
        QCOMPARE(ofx(text), js("{'meta': {'BANKID': '12', 'ACCTID': '555', 'ACCTTYPE': 'CHECKING', 'DTASOF': '20240229',"
                               " 'DTSTART': '20240101', 'DTEND': '20240229'},"
                               " 'transactions': [{'DTPOSTED': '2024-01-05', 'TRNAMT': '-5.00', 'FITID': 'a'},"
                               "                  {'DTPOSTED': '2024-02-10', 'TRNAMT': '20.50', 'FITID': 'b'}]}"));
        // In the other order, the balance is still the one of the statement that closes last.
        QByteArray swapped = text;
        // Gives February a ledger balance of its own, 95 + 20.5 = 115.5, so there is a right one
        // to choose.
        swapped.replace("<BALAMT><DTASOF>20240229", "<BALAMT>115.5<DTASOF>20240229");
        // Searching from the end tag of the first statement finds the start of the second.
        const qsizetype second = swapped.indexOf("<STMTTRNRS>", swapped.indexOf("</STMTTRNRS>"));
        const qsizetype end = swapped.indexOf("</BANKMSGSRSV1>");
        // Puts the pieces together as head, second statement, first statement, tail.
        swapped = swapped.left(swapped.indexOf("<STMTTRNRS>")) + swapped.mid(second, end - second) +
                  swapped.mid(swapped.indexOf("<STMTTRNRS>"), second - swapped.indexOf("<STMTTRNRS>")) + swapped.mid(end);
        const Json read = ofx(swapped);
        // January now stands last in the file with its 95, so taking the last balance read would
        // be wrong; the closing date decides.
        QCOMPARE(read["meta"]["BALAMT"], Json("115.50"));
        QCOMPARE(read["meta"]["DTSTART"], Json("20240101"));
        QCOMPARE(read["meta"]["DTEND"], Json("20240229"));
        QCOMPARE(read["transactions"].size(), size_t(2));
    }

    // UTF-16 files are read by their byte-order mark, either way round; without one they are
    // refused naming the encoding rather than read as holding nothing.
    void utf16IsReadByItsMark()
    {
        // The "é" lies outside ASCII, so a reader that merely dropped the zero bytes of UTF-16
        // would still have to get it right.
        const QString qifText = QStringLiteral(u"!Type:Bank\r\nD01/01/2024\r\nT-4.50\r\nPCafé\r\n^\r\n");
        const QString ofxText = QStringLiteral(u"<OFX><STMTTRN><DTPOSTED>20240101<TRNAMT>-4,50<NAME>Café</STMTTRN></OFX>");
        for (const QStringConverter::Encoding encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
            // An encoder writes the mark only at the start of its output. Each text needs an
            // encoder of its own, or the second would come without a mark.
            QStringEncoder withMark(encoding, QStringEncoder::Flag::WriteBom);
            const Json fromQif = ::transfer(QStringLiteral("a.qif"), withMark.encode(qifText));
            QCOMPARE(fromQif["transactions"][0]["NAME"], Json("Café"));
            QCOMPARE(fromQif["transactions"][0]["TRNAMT"], Json(-4.5));
            QStringEncoder ofxMark(encoding, QStringEncoder::Flag::WriteBom);
            const Json fromOfx = ::transfer(QStringLiteral("a.ofx"), ofxMark.encode(ofxText));
            QCOMPARE(fromOfx["transactions"][0], js("{'DTPOSTED': '2024-01-01', 'TRNAMT': '-4.50', 'NAME': 'Café'}"));
            QStringEncoder noMark(encoding);
            const QByteArray bare = noMark.encode(ofxText);
            // Without the mark every other byte of this text is zero for the most part, so no tag
            // would be found and the file would look empty. The refusal tells the user what to do
            // instead.
            QCOMPARE(failureOf([&] { ::transfer(QStringLiteral("a.ofx"), bare); }),
                     QStringLiteral("The file is written in UTF-16 without a byte-order mark: save it again as UTF-8, or as UTF-16 with "
                                    "its mark"));
        }
    }

    void ofxRefusals()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QCOMPARE(failureOf([&] { ofx(text); }), message);
    }

    void textIsDecoded()
    {
        const QByteArray utf8 = "!Type:Bank\nD01/01/2024\nT-4.50\nPCaf\xC3\xA9 M\xC3\xBCller\n^\n";
        QCOMPARE(json::str(::transfer("a.qif", utf8)["transactions"][0], "NAME"), QStringLiteral(u"Café Müller"));
        // The bytes E9, FC and 80 do not form valid UTF-8 here, so the text is read as
        // Windows-1252, in which 80 is the euro sign.
        QByteArray latin = utf8;
        latin.replace("Caf\xC3\xA9 M\xC3\xBCller", "Caf\xE9 M\xFCller \x80");
        QCOMPARE(json::str(::transfer("a.qif", latin)["transactions"][0], "NAME"), QStringLiteral(u"Café Müller €"));
        // The header names ISO-8859-1, and that is followed to the letter: byte 80 is a control
        // character there and not the euro sign.
        const QByteArray named = "CHARSET:ISO-8859-1\n<OFX><STMTTRN><DTPOSTED>20240101<TRNAMT>1<NAME>\x80\xE9</STMTTRN></OFX>";
        QCOMPARE(json::str(ofx(named)["transactions"][0], "NAME"), QString(QChar(0x80)) + QChar(0xE9));
    }

    void fileKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The ending is compared without regard to case.
        QTest::newRow("upper-case QIF") << "Statement.QIF" << "(no failure)";
        // Without a dot there is no ending to name, so the message gives the whole name.
        QTest::newRow("no dot") << "statement" << "Unsupported file format: statement";
        QTest::newRow("pdf") << "march.pdf" << "Unsupported file format: pdf";
        QTest::newRow("camt") << "march.camt" << "CAMT statements cannot be imported yet: export the statement from your bank as OFX or QIF";
        QTest::newRow("csv") << "march.csv" << "CSV statements cannot be imported yet: export the statement from your bank as OFX or QIF";
        QTest::newRow("zip") << "march.zip" << "ZIP statements cannot be imported yet: export the statement from your bank as OFX or QIF";
    }
    void fileKinds()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        // The content is a valid QIF record in each row, so a refusal can only come from the name.
        QCOMPARE(failureOf([&] { accounting::statementTransfer(name, "D01/01/2024\nT1\n^"); }), message);
        // An empty file is told as such, even where the ending is one that can be imported.
        QCOMPARE(failureOf([&] { accounting::statementTransfer(QStringLiteral("x.ofx"), QByteArray()); }),
                 QStringLiteral("No file data received"));
    }

    // A large file is read on a thread of its own, telling how far it has come, and gives what
    // the reading on the window's thread gives; its failures come back to the caller.
    void aFileIsReadOffTheWindowsThread()
    {
        QTemporaryDir folder;
        QByteArray content = "!Type:Bank\n";
        // The day is 1 + i % 28, so it stays between 1 and 28 and exists in any month. Days above
        // 12 also settle that the file is day first.
        for (int i = 0; i < 20000; ++i)
            content += QStringLiteral("D%1/01/2024\nT-%2.50\nPShop %2\n^\n").arg(1 + i % 28).arg(i).toLatin1();
        const QString path = folder.filePath(QStringLiteral("year.qif"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out what is still buffered, so the reading below finds the complete file.
        file.close();
        std::vector<QThread *> threads;
        // Called directly, the import reports its progress on the caller's thread. Its result also
        // serves as the measure for the background reading below.
        const QByteArray here = accounting::statementTransfer(QStringLiteral("year.qif"), content,
                                                              [&threads](int) { threads.push_back(QThread::currentThread()); });
        QVERIFY(!threads.empty());
        QCOMPARE(threads.front(), QThread::currentThread());

        // The body that books it is completed there too: its start, the record, its end.
        auto percent = std::make_shared<std::atomic<int>>(0);
        // The third argument is the start of the body. It ends where the record belongs, and the
        // reading adds the record and the closing brace.
        const QByteArray body = testkit::await(accounting::readStatementInBackground(path, percent, "{\"account_id\":7,\"transdata\":"));
        // The record must match the direct import byte for byte, so the thread that reads makes no
        // difference to what is booked.
        QCOMPARE(body, "{\"account_id\":7,\"transdata\":" + here + "}");
        QCOMPARE(json::parse(body).value_or(Json())["transdata"]["transactions"].size(), size_t(20000));
        QCOMPARE(percent->load(), 100);

        const QString broken = folder.filePath(QStringLiteral("broken.qif"));
        QFile bad(broken);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("!Type:Bank\nD31/02/2023\nT1\n^\n");
        bad.close();
        // The failure arises on the reading thread and is thrown again where the result is
        // awaited, so failureOf can catch it here.
        QCOMPARE(failureOf([&] { testkit::await(accounting::readStatementInBackground(broken, percent, "{")); }),
                 QStringLiteral("Line 2: \"31/02/2023\" is not a date"));
    }

    void fileSizeIsCheckedBeforeReading()
    {
        const QString path = QDir::temp().filePath(QStringLiteral("tarvel-statement-size.qif"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is no statement at all, yet the first call below succeeds: reading the file
        // only looks at its size and does not parse it.
        file.write(QByteArray(2048, 'x'));
        file.close();
        QCOMPARE(failureOf([&] { accounting::readStatementFile(path, 1024 * 1024); }), QStringLiteral("(no failure)"));
        // The file has 2048 bytes and the limit is 1024, which the message gives as 1 kB.
        QCOMPARE(failureOf([&] { accounting::readStatementFile(path, 1024); }), QStringLiteral("The file is larger than 1 kB"));
        // This file lies in the common temporary folder, which is not cleared at the end of a test
        // as a QTemporaryDir is, so it is removed by hand.
        QFile::remove(path);
    }
};

TARVEL_TEST(StatementReadersTest)
#include "tst_statement_readers.moc"
