/*
 * Walks an ESC/POS byte stream once from front to back and turns it into readable steps. At each
 * position a line feed is tried first, then a run of text, then the command table; whatever is
 * left becomes an unknown step, so no byte is dropped silently. printedLines works on these steps
 * and not on the bytes, so both agree on what counts as text.
 */
#include "testkit/EscPosDecoder.h"

namespace testkit {
namespace {

struct Command {
    unsigned char lead, code;
    const char *name;
    // Counts the bytes after the two command bytes, so ESC p with 3 takes five bytes in all.
    int arguments;
};
constexpr Command kCommands[] = {
    {27, 64, "ESC @", 0}, {27, 97, "ESC a", 1}, {27, 69, "ESC E", 1},
    {27, 112, "ESC p", 3}, {29, 86, "GS V", 1}, {29, 33, "GS !", 1},
};

// Every byte below 0x20 and DEL is a command (or part of one) to a receipt printer, never text.
bool isControl(unsigned char c) { return c < 32 || c == 127; }
// The bytes that start a command of two or more bytes.
bool isPrefix(unsigned char c) { return c == 27 || c == 29 || c == 28 || c == 16; }

} // namespace

QStringList decodeEscPos(const QByteArray &bytes)
{
    QStringList out;
    int i = 0;
    const auto at = [&bytes](int n) { return static_cast<unsigned char>(bytes[n]); };
    while (i < bytes.size()) {
        const unsigned char c = at(i);
        if (c == 10) {
            out << QStringLiteral("LF");
            ++i;
            continue;
        }
        if (!isControl(c)) {
            int end = i;
            while (end < bytes.size() && !isControl(at(end)))
                ++end;
            out << QLatin1Char('"') + QString::fromUtf8(bytes.mid(i, end - i)) + QLatin1Char('"');
            i = end;
            continue;
        }
        const Command *known = nullptr;
        if (i + 1 < bytes.size())
            for (const Command &command : kCommands)
                if (command.lead == c && command.code == at(i + 1))
                    known = &command;
        // A known command cut off before its last argument is unknown too: 27 112 0 gives "unknown
        // 1b 70" and then "unknown 00".
        if (!known || i + 2 + known->arguments > bytes.size()) {
            const int length = isPrefix(c) ? 2 : 1;
            out << QStringLiteral("unknown ") + QString::fromLatin1(bytes.mid(i, length).toHex(' '));
            i += length;
            continue;
        }
        QString step = QLatin1String(known->name);
        for (int a = 0; a < known->arguments; ++a)
            step += QLatin1Char(' ') + QString::number(at(i + 2 + a));
        out << step;
        i += 2 + known->arguments;
    }
    return out;
}

QStringList printedLines(const QByteArray &bytes)
{
    QStringList lines;
    QString current;
    for (const QString &step : decodeEscPos(bytes)) {
        if (step == QLatin1String("LF")) {
            lines << current;
            current.clear();
        } else if (step.startsWith(QLatin1Char('"'))) {
            current += step.mid(1, step.size() - 2);
        }
    }
    // Text after the last line feed still makes a line, while a final line feed adds no empty one.
    if (!current.isEmpty())
        lines << current;
    return lines;
}

} // namespace testkit
