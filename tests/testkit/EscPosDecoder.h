#pragma once
// Reads an ESC/POS byte stream back into a list of readable steps, independently of the code
// that wrote it, so tests can compare command order and text against literals:
//     {"ESC @", "ESC a 1", "ESC E 1", "\"Shop\"", "LF", "ESC E 0", "ESC a 0", ...}
// Text runs come out as quoted UTF-8 text; a command the decoder does not know, or any other
// control byte (below 0x20 or DEL), comes out as "unknown" and its bytes in hex, which fails any
// comparison.
#include <QByteArray>
#include <QStringList>

namespace testkit {
QStringList decodeEscPos(const QByteArray &bytes);
// The printed lines: the text between line feeds, commands left out.
QStringList printedLines(const QByteArray &bytes);
} // namespace testkit
