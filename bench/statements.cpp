// The statement readers on large files: a generated OFX statement of 100,000 transactions and a
// QIF file of the same size, each decoded and read five times; prints the median and the slowest
// run of each and the peak memory. Target: under 1 s for each file.
#include "PeakMemory.h"
#include "core/accounting/StatementImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {
constexpr int kTransactions = 100000;

QByteArray ofxFile()
{
    QByteArray out = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nCHARSET:1252\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>\n"
                     "<BANKACCTFROM><BANKID>250655<ACCTID>62845519023<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
                     "<BANKTRANLIST><DTSTART>20200101<DTEND>20241231\n";
    out.reserve(kTransactions * 190);
    for (int i = 0; i < kTransactions; ++i) {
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

QByteArray qifFile()
{
    QByteArray out = "!Type:Bank\n";
    out.reserve(kTransactions * 80);
    for (int i = 0; i < kTransactions; ++i) {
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

void measure(QTextStream &out, const char *name, const QString &fileName, const QByteArray &bytes)
{
    std::vector<qint64> runs;
    size_t count = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const Json transfer = accounting::statementTransfer(fileName, bytes);
        runs.push_back(timer.elapsed());
        count = transfer["transactions"].size();
    }
    std::sort(runs.begin(), runs.end());
    out << name << ": " << count << " transactions, " << bytes.size() / (1024 * 1024) << " MiB; median " << runs[2]
        << " ms, slowest " << runs.back() << " ms" << Qt::endl;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    measure(out, "OFX", QStringLiteral("statement.ofx"), ofxFile());
    measure(out, "QIF", QStringLiteral("statement.qif"), qifFile());
    out << "peak memory " << peakKiB() / 1024 << " MiB" << Qt::endl;
    return 0;
}
