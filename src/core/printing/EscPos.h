#pragma once
// The ESC/POS commands our receipts use. Receipt printers take them inline with UTF-8 text.
#include <QByteArray>
#include "core/printing/PrintedText.h"

namespace escpos {
inline QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray out;
    out.reserve(int(values.size()));
    for (unsigned char v : values)
        out.append(char(v));
    return out;
}
// Text as printed: never a command, whoever wrote it (see PrintedText.h). Every builder puts its
// texts into the bytes through this alone.
inline QByteArray text(const QString &printed) { return printing::printedText(printed).toUtf8(); }
inline QByteArray initialise() { return bytes({27, 64}); }            // ESC @
inline QByteArray centre() { return bytes({27, 97, 1}); }             // ESC a 1
inline QByteArray left() { return bytes({27, 97, 0}); }               // ESC a 0
inline QByteArray bold(bool on) { return bytes({27, 69, static_cast<unsigned char>(on)}); }  // ESC E n
inline QByteArray lineFeed() { return bytes({10}); }                  // LF
// GS ! n: character size; 17 is double width and height, 0 normal.
inline QByteArray characterSize(unsigned char n) { return bytes({29, 33, n}); }
inline QByteArray cut(bool partial) { return bytes({29, 86, static_cast<unsigned char>(partial)}); }  // GS V m
// ESC p 0 25 250: pin 2, on for 50 ms, off for 500 ms.
inline QByteArray drawerKick() { return bytes({27, 112, 0, 25, 250}); }
} // namespace escpos
