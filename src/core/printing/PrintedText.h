#pragma once
// What of a text may reach a printer. Receipt printers read every byte below 0x20 (and DEL) as
// the start of a command: a product name holding ESC p would open the drawer, GS V cut the roll.
// Names, headers, footers, methods and notes come from the host or from users, so every text a
// receipt, ticket, test page or slip prints passes through here on its way to the bytes or the
// page: line feeds stay (headers and notes have several lines), a tab becomes a space, and every
// other control character is dropped.
#include <QString>

namespace printing {

inline QString printedText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\n' || (unit >= 0x20 && unit != 0x7f))
            out += c;
        else if (unit == u'\t')
            out += QLatin1Char(' ');
    }
    return out;
}

} // namespace printing
