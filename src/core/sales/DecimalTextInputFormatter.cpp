/*
 * Filters the typed characters, refuses a text of the wrong shape by handing back the earlier
 * value, then tidies leading zeros.
 */
#include "core/sales/DecimalTextInputFormatter.h"

#include <QStringList>

namespace sales {

inventory::EditValue DecimalTextInputFormatter::formatEditUpdate(const inventory::EditValue &before,
                                                                 const inventory::EditValue &after)
{
    QString text;
    for (const QChar c : after.text) {
        const QChar read = c == u',' ? QChar(u'.') : c;
        if (read.isDigit() || read == u'.')
            text += read;
    }
    // "12." splits into "12" and an empty part and passes; "1.234" has three decimals, so the
    // earlier value returns.
    const QStringList parts = text.split(u'.');
    if (parts.size() > 2 || (parts.size() == 2 && parts[1].size() > decimalRange))
        return before;
    // "007" becomes "07" and "000.5" becomes "0.5".
    if (text.startsWith(QLatin1String("00"))) {
        qsizetype zeros = 0;
        while (zeros < text.size() && text[zeros] == u'0')
            ++zeros;
        text = u'0' + text.mid(zeros);
    }
    if (text == QLatin1String("."))
        text = QStringLiteral("0.");
    return {text, int(text.size())};
}

} // namespace sales
