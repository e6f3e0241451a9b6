/*
 * Filters the text of a price field in two independent ways: one settles on a single decimal point
 * and moves the cursor to the end, the other only removes foreign characters and keeps the cursor
 * in place.
 */
#include "core/DecimalTextInputFormatter.h"

namespace inventory {

namespace {
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
} // namespace

EditValue DecimalTextInputFormatter::formatEditUpdate(const EditValue &before, const EditValue &after)
{
    QString text = after.text;
    text.replace(u',', u'.');
    // Same text as before: a cursor move or a selection, which must not jump the cursor.
    if (text == before.text)
        return after;
    QString kept;
    kept.reserve(text.size());
    bool pointSeen = false;
    // The first point wins and later ones vanish, so "1,2.3" ends as "1.23".
    for (const QChar c : text) {
        if (isDigit(c)) {
            kept += c;
        } else if (c == u'.' && !pointSeen) {
            kept += c;
            pointSeen = true;
        }
    }
    return {kept, int(kept.size())};
}

EditValue DecimalTextInputFormatter::keepPriceCharacters(const EditValue &value)
{
    EditValue out;
    out.text.reserve(value.text.size());
    out.cursor = value.cursor;
    for (int i = 0; i < value.text.size(); ++i) {
        const QChar c = value.text.at(i);
        if (isDigit(c) || c == u'.' || c == u',')
            out.text += c;
        else if (i < value.cursor)
            --out.cursor;
    }
    return out;
}

} // namespace inventory
