#pragma once
// The text of a bank statement file. Banks write UTF-8, Windows-1252 or Latin-1 and say so only
// sometimes (an OFX 1.x "CHARSET:" line or an XML "encoding"); QIF files never do. Bytes that are
// valid UTF-8 are read as UTF-8; anything else by the charset the file names, Windows-1252 when it
// names none, so an accented payee arrives as the bank wrote it. UTF-16 and UTF-32 are read by
// their byte-order mark; UTF-16 without one is refused (AppError) naming it.
#include <QByteArray>
#include <QString>

namespace accounting {

QString decodeStatementText(const QByteArray &bytes);

// The same rule, giving the text as UTF-8 bytes: a valid UTF-8 file is its own bytes (shared, not
// copied, its byte-order mark left for the reader to step over), anything else is converted once
// by its charset.
QByteArray statementUtf8(const QByteArray &bytes);

// Windows-1252 (Latin-1 with printable characters in 0x80–0x9F).
QString fromWindows1252(const QByteArray &bytes);

} // namespace accounting
