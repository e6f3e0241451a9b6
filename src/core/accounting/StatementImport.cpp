/*
 * Turns a bank statement file on disk into the JSON text of a booking request, and draws a short
 * summary back out of that text. The file name's extension decides first whether the file is read
 * at all and by which reader; then the bytes are loaded under a size limit, brought to UTF-8 and
 * handed to the reader, which appends its record to the start of the body. Problems are thrown as
 * AppError, and the coroutines pass them to whoever awaits the task. Reading and summarising run
 * through offthread::compute, one after the other, as the summary is parsed from the finished
 * body.
 */
#include "core/accounting/StatementImport.h"
#include "core/AppError.h"
#include "core/OffThread.h"
#include "core/accounting/StatementReaders.h"
#include "core/accounting/StatementText.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace accounting {

namespace {
const QStringList kReadable = {QStringLiteral("ofx"), QStringLiteral("qif")};
const QStringList kNotYetReadable = {QStringLiteral("camt"), QStringLiteral("zip"), QStringLiteral("csv")};
AppError tooLarge(qint64 limit)
{
    return AppError(QStringLiteral("The file is larger than %1")
                        .arg(QLocale::c().formattedDataSize(limit, 0, QLocale::DataSizeTraditionalFormat)));
}
} // namespace

QString statementKind(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "May.OFX" gives "ofx", "march" gives "march", and a name ending in a dot gives an empty
    // kind.
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}

QStringList statementPickerExtensions()
{
    QStringList extensions;
    for (const QString &kind : kReadable + kNotYetReadable)
        extensions << kind << kind.toUpper();
    return extensions;
}

QByteArray readStatementFile(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    // A missing file has size 0 here, so it passes this check and is reported by the failed open
    // below.
    if (info.size() > limit)
        throw tooLarge(limit);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(info.fileName(), file.errorString()));
    // Read no more than the limit, should the file have grown since its size was looked at.
    QByteArray bytes = file.read(limit + 1);
    // The one byte asked for beyond the limit is what shows that the file is too large, without
    // loading the rest.
    if (bytes.size() > limit)
        throw tooLarge(limit);
    // An empty result may be a failed read or a file with nothing in it; only the first is an
    // error here. The empty file is refused later, by statementTransfer.
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(info.fileName(), file.errorString()));
    return bytes;
}

namespace {
// The kind of a file the readers can read, or the refusal of one they cannot.
QString readableKind(const QString &fileName)
{
    // The directory is cut off first, or a dot in a folder name would pass for the start of an
    // extension.
    const QString kind = statementKind(QFileInfo(fileName).fileName());
    if (!kReadable.contains(kind) && !kNotYetReadable.contains(kind))
        throw AppError(QStringLiteral("Unsupported file format: ") + kind);
    if (kNotYetReadable.contains(kind))
        throw AppError(QStringLiteral("%1 statements cannot be imported yet: export the statement from your bank as OFX or QIF")
                           .arg(kind.toUpper()));
    return kind;
}
} // namespace

QByteArray statementTransfer(const QString &fileName, const QByteArray &content, const ReadProgress &progress, QByteArray out)
{
    const QString kind = readableKind(fileName);
    if (content.isEmpty())
        throw AppError(QStringLiteral("No file data received"));
    // The readers work on the UTF-8 bytes: a valid UTF-8 file is read where it lies, never
    // copied as a whole into text.
    const QByteArray utf8 = statementUtf8(content);
    // Whatever is not "ofx" goes to the QIF reader, which holds only while kReadable has just
    // these two kinds.
    return kind == QLatin1String("ofx") ? readOfxUtf8(utf8, progress, std::move(out)) : readQifUtf8(utf8, progress, std::move(out));
}

QCoro::Task<QByteArray> readStatementInBackground(QString path, std::shared_ptr<std::atomic<int>> percent, QByteArray bodyStart)
{
    // A kind that is not read is refused here and now: no thread is taken for it.
    readableKind(path);
    // The shared pointer keeps the counter alive until the reading ends. bodyStart is moved out
    // during the call, so the function is good for one run.
    std::function<QByteArray()> read = [path, percent, bodyStart]() mutable {
        const QByteArray content = readStatementFile(path);
        // Relaxed order is enough, as the percentage stands alone and no other data is published
        // through it.
        QByteArray body = statementTransfer(QFileInfo(path).fileName(), content,
                                            [percent](int done) { percent->store(done, std::memory_order_relaxed); },
                                            std::move(bodyStart));
        // The record closes its own braces; this one closes the request object that bodyStart left
        // open.
        body += '}';
        return body;
    };
    co_return co_await offthread::compute(std::move(read));
}

namespace {
// "20240301", "20240301120000[-5:EST]" or "2024-03-01": the day, as ISO text.
QString statementDay(const Json &value)
{
    const QString text = json::textOrEmpty(value).trimmed();
    // "2024-03-" does not convert to a number, so dashed dates fall through to the ISO branch.
    // Eight digits that are no real day, such as 20240230, give an empty text. A time or zone
    // after the day is ignored: the day stays as written.
    if (text.size() >= 8 && text.left(8).toLongLong() > 0 && !text.left(8).contains(QLatin1Char('-'))) {
        const QDate day = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
        return day.isValid() ? day.toString(Qt::ISODate) : QString();
    }
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}
} // namespace

Json statementSummary(const QByteArray &body)
{
    Json summary = Json::object();
    const std::optional<Json> parsed = json::parse(body);
    if (!parsed)
        return summary;
    const Json &record = json::at(*parsed, "transdata");
    const Json &meta = json::at(record, "meta");
    for (const auto &[from, to] : {std::pair{"DTSTART", "start_date"}, std::pair{"DTEND", "end_date"}})
        if (const QString day = statementDay(json::at(meta, from)); !day.isEmpty())
            summary[to] = day.toStdString();
    // Copied in the JSON type the record holds, with no conversion to Money.
    if (const Json &balance = json::at(meta, "BALAMT"); !balance.is_null())
        summary["closing_balance"] = balance;
    if (const Json &transactions = json::at(record, "transactions"); transactions.is_array())
        summary["transaction_count"] = transactions.size();
    return summary;
}

QCoro::Task<StatementUpload> readStatementUpload(QString path, std::shared_ptr<std::atomic<int>> percent, QByteArray bodyStart)
{
    StatementUpload upload;
    // Must finish before the summary starts; if it throws, no summary is made.
    upload.body = co_await readStatementInBackground(std::move(path), std::move(percent), std::move(bodyStart));
    // The lambda holds its own QByteArray, which shares the bytes with upload.body rather than
    // duplicating them.
    std::function<Json()> summarise = [body = upload.body] { return statementSummary(body); };
    upload.summary = co_await offthread::compute(std::move(summarise));
    co_return upload;
}

} // namespace accounting
