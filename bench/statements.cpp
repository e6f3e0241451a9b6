// The statement readers on large files: a generated OFX statement and a QIF file of the same
// transactions, at 1,000, 10,000 and 100,000 transactions (or the counts given), each read as the
// import does (kind, decoding, reading into the transfer record) beside the reference: a bare
// parse with nlohmann::ordered_json of the record's own JSON bytes, in the same run. Prints the
// medians, their ratio and the peak memory. Goal: at most 0.5 s at 100,000, and linear.
#include "ParseReference.h"
#include "PeakMemory.h"
#include "core/Json.h"
#include "core/accounting/StatementImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {
QByteArray ofxFile(int transactions)
{
    QByteArray out = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nCHARSET:1252\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>\n"
                     "<BANKACCTFROM><BANKID>250655<ACCTID>62845519023<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
                     "<BANKTRANLIST><DTSTART>20200101<DTEND>20241231\n";
    out.reserve(qsizetype(transactions) * 190);
    for (int i = 0; i < transactions; ++i) {
        const int day = 1 + i % 28, month = 1 + (i / 28) % 12, year = 2020 + i % 5;
        out += QStringLiteral("<STMTTRN>\n<TRNTYPE>%1\n<DTPOSTED>%2%3%4\n<TRNAMT>%5%6.%7\n<FITID>%8\n<NAME>Payee number %9\n"
                              "<MEMO>Card purchase %8\n</STMTTRN>\n")
                   .arg(i % 3 ? "DEBIT" : "CREDIT")
                   .arg(year)
                   .arg(month, 2, 10, QChar(u'0'))
                   .arg(day, 2, 10, QChar(u'0'))
                   .arg(i % 3 ? "-" : "")
                   .arg(i % 5000)
                   .arg(i % 100, 2, 10, QChar(u'0'))
                   .arg(i)
                   .arg(i % 977)
                   .toLatin1();
    }
    out += "</BANKTRANLIST><LEDGERBAL><BALAMT>48215.37<DTASOF>20241231</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    return out;
}

QByteArray qifFile(int transactions)
{
    QByteArray out = "!Type:Bank\n";
    out.reserve(qsizetype(transactions) * 80);
    for (int i = 0; i < transactions; ++i) {
        const int day = 1 + i % 28, month = 1 + (i / 28) % 12, year = 2020 + i % 5;
        out += QStringLiteral("D%1/%2/%3\nT%4%5.%6\nPPayee number %7\nMCard purchase %8\nLGroceries\n^\n")
                   .arg(day, 2, 10, QChar(u'0'))
                   .arg(month, 2, 10, QChar(u'0'))
                   .arg(year)
                   .arg(i % 3 ? "-" : "")
                   .arg(i % 5000 >= 1000 ? QStringLiteral("%1,%2").arg(i % 5000 / 1000).arg(i % 1000, 3, 10, QChar(u'0'))
                                         : QString::number(i % 5000))
                   .arg(i % 100, 2, 10, QChar(u'0'))
                   .arg(i % 977)
                   .arg(i)
                   .toLatin1();
    }
    return out;
}

// The median reading of the file into its transfer record; `record` keeps the last one.
double readingMs(const QString &fileName, const QByteArray &bytes, int runs, Json &record)
{
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        // One record at a time, as an import holds: the last run's is let go before the clock starts.
        record = Json();
        QElapsedTimer clock;
        clock.start();
        record = accounting::statementTransfer(fileName, bytes);
        times << elapsedMs(clock);
    }
    return median(times);
}

void measure(const char *kind, const QString &fileName, const QByteArray &bytes, int transactions)
{
    const int runs = runsFor(transactions);
    Json record;
    const double read = readingMs(fileName, bytes, runs, record);
    if (record["transactions"].size() != size_t(transactions))
        std::fprintf(stderr, "%s: %zu of %d transactions read\n", kind, record["transactions"].size(), transactions);
    const QByteArray asJson = json::dump(record);
    const double parse = bareParseMs(asJson, runs);
    std::printf("%4s  %12d  %9.1f  %10.1f  %16.1f  %5.2fx\n", kind, transactions, bytes.size() / 1048576.0, read, parse,
                parse > 0 ? read / parse : 0.0);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("statement files read into the transfer record, beside a bare parse of the record's JSON (medians)\n");
    std::printf("%4s  %12s  %9s  %10s  %16s  %6s\n", "kind", "transactions", "file MiB", "reading ms", "JSON parse ms", "ratio");
    for (int transactions : benchmarkRowCounts(argc, argv)) {
        measure("OFX", QStringLiteral("statement.ofx"), ofxFile(transactions), transactions);
        measure("QIF", QStringLiteral("statement.qif"), qifFile(transactions), transactions);
    }
    std::printf("peak memory %.1f MiB\n", peakKiB() / 1024.0);
    return 0;
}
