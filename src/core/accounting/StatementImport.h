#pragma once
// From a picked statement file to the record the API host books. The kind is the name's
// extension; OFX and QIF files are read here, on the client. camt, csv and zip files pass the
// picker but cannot be read yet: they are refused with a message, never sent as an empty
// statement. The file's size is checked before a byte of it is read.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/accounting/StatementReaders.h"

namespace accounting {

// 32 MiB: far above a year of any bank's statement, well below what would stall the program.
inline constexpr qint64 maximumStatementBytes = 32 * 1024 * 1024;

// The part of the name after its last ".", lower-cased; the whole name when it has none.
QString statementKind(const QString &fileName);
// The file picker's filter: the kinds it offers, each in lower and upper case.
QStringList statementPickerExtensions();

// The file's bytes; AppError when it is larger than the limit or cannot be read.
QByteArray readStatementFile(const QString &path, qint64 limit = maximumStatementBytes);

// The statement transfer record of a file's content, as JSON text appended to `out`. AppError with
// "No file data received" for no content, "Unsupported file format: <kind>" for a kind it does not
// know, a refusal for the kinds it cannot read yet, and the reader's StatementError for a
// malformed file.
QByteArray statementTransfer(const QString &fileName, const QByteArray &content, const ReadProgress &progress = {},
                             QByteArray out = {});

// Reads a picked file as the import does (its size checked, its bytes decoded and read into the
// transfer record) and makes the request body that books it, `bodyStart` (json::openLastMember of
// the body) followed by the record, on a thread of its own: the window stays alive for a large
// statement, which is neither read nor written out on its thread. `percent` follows the reading
// (0 to 100). Fails as readStatementFile and statementTransfer do; a kind it does not read is refused
// at once, before the task first waits.
QCoro::Task<QByteArray> readStatementInBackground(QString path, std::shared_ptr<std::atomic<int>> percent, QByteArray bodyStart);

// What a statement booked from the request body (its "transdata" record) shows of itself in the
// account's statements: "start_date" and "end_date" (ISO days, from the record's DTSTART and
// DTEND), "closing_balance" (BALAMT) and "transaction_count". A value the record does not hold is
// left out; a body that is not JSON gives an empty object.
Json statementSummary(const QByteArray &body);

// The request body of readStatementInBackground and its statementSummary, both made away from
// the window's thread.
struct StatementUpload {
    QByteArray body;
    Json summary = Json::object();
};
QCoro::Task<StatementUpload> readStatementUpload(QString path, std::shared_ptr<std::atomic<int>> percent, QByteArray bodyStart);

} // namespace accounting
