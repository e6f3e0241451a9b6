// The statement readers on large files: a generated OFX statement and a QIF file of the same
// transactions, at 1,000, 10,000 and 100,000 transactions (or the counts given), each read from
// the disk as the import does (its size checked, kind, decoding, reading into the request body
// around the transfer record). First the first reading in a fresh process (what a user meets:
// the later readings of a process find its memory and caches ready), then the median of several
// readings, beside the reference: a bare parse with nlohmann::ordered_json of the body's bytes, in
// the same run. Prints CPU and wall time, their ratio and the peak memory. Goal: at most 0.5 s
// at 100,000, and linear.
#include "ParseReference.h"
#include "PeakMemory.h"
#include "core/Json.h"
#include "core/accounting/StatementImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <ctime>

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

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// One import's reading of a file from the disk, as the page has it done: its size checked, its
// bytes read, decoded and read into the request body around the transfer record. Wall and CPU ms.
std::pair<double, double> importRead(const QString &path, QByteArray &body)
{
    body = QByteArray();  // one body at a time, as an import holds
    const double cpu = cpuMs();
    QElapsedTimer clock;
    clock.start();
    body = accounting::statementTransfer(path, accounting::readStatementFile(path), {}, "{\"transdata\":");
    body += '}';
    return {elapsedMs(clock), cpuMs() - cpu};
}

// The first reading in a fresh process, which is what a user meets: the child prints it.
int firstRead(const QString &path)
{
    QByteArray body;
    const auto [wall, cpu] = importRead(path, body);
    std::printf("%.3f %.3f\n", wall, cpu);
    return body.isEmpty() ? 1 : 0;
}

void measure(const char *kind, const QString &path, int transactions)
{
    // The first reading in a process of its own.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first"), path});
    child.waitForFinished(-1);
    const QList<QByteArray> first = child.readAllStandardOutput().trimmed().split(' ');
    // Then the median of several readings here.
    const int runs = runsFor(transactions);
    QList<double> walls, cpus;
    QByteArray body;
    for (int run = 0; run < runs; ++run) {
        const auto [wall, cpu] = importRead(path, body);
        walls << wall;
        cpus << cpu;
    }
    const std::optional<Json> record = json::parse(body);
    if (!record || (*record)["transdata"]["transactions"].size() != size_t(transactions))
        std::fprintf(stderr, "%s: the body does not hold %d transactions\n", kind, transactions);
    const double parse = bareParseMs(body, runs);
    std::printf("%4s  %12d  %9.1f  %10s  %10.1f  %10.1f  %16.1f  %5.2fx\n", kind, transactions,
                QFileInfo(path).size() / 1048576.0, first.size() == 2 ? qPrintable(first[1] + "; " + first[0]) : "failed",
                median(cpus), median(walls), parse, parse > 0 ? median(walls) / parse : 0.0);
    std::fflush(stdout);
}

QString written(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    return file.fileName();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--first") == 0)
        return firstRead(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir folder;
    std::printf("statement files read from the disk into the import's request body, beside a bare parse of that body\n"
                "(first: the first reading in a fresh process, CPU ms; wall ms; then the medians of later readings)\n");
    std::printf("%4s  %12s  %9s  %18s  %10s  %10s  %16s  %6s\n", "kind", "transactions", "file MiB", "first CPU; wall", "CPU ms",
                "wall ms", "JSON parse ms", "ratio");
    for (int transactions : benchmarkRowCounts(argc, argv)) {
        measure("OFX", written(folder, QStringLiteral("statement-%1.ofx").arg(transactions), ofxFile(transactions)), transactions);
        measure("QIF", written(folder, QStringLiteral("statement-%1.qif").arg(transactions), qifFile(transactions)), transactions);
    }
    std::printf("peak memory %.1f MiB\n", peakKiB() / 1024.0);
    return 0;
}
