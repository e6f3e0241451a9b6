/*
 * Turns key presses and field text into a whole count of the smallest unit. KeypadEntry holds that
 * count, and QuickEdit wraps one entry: open loads the line's value and marks it fresh, and the
 * first input ends that state. The value has to be read before close, which resets the entry to
 * zero.
 */
#include "core/pos/Keypad.h"

#include <cmath>

namespace pos {

void KeypadEntry::appendDigit(int digit)
{
    // The limit is tested before the digit is added, so an entry can end up above it: 999,999,998
    // still accepts a 9 and becomes 9,999,999,989.
    if (digit < 0 || digit > 9 || std::llabs(m_units) >= m_limit)
        return;
    m_units = m_units * 10 + (m_units < 0 ? -digit : digit);
}

void KeypadEntry::setText(const QString &text)
{
    const std::optional<Decimal> typed = Decimal::parse(text);
    if (!typed) {
        m_units = 0;
        return;
    }
    // Shifted by the entry's decimals with the rest dropped toward zero, exactly: 12.349 → 1234.
    QString digits = typed->toText();
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    // Padded or cut to exactly m_decimals digits, so that joining it to the whole part does the
    // shift: "5" becomes "50" and "349" becomes "34".
    fraction = fraction.leftJustified(m_decimals, u'0', true);
    bool ok = false;
    const qint64 units = (whole + fraction).toLongLong(&ok);
    m_units = ok ? (negative ? -units : units) : 0;
}

QString KeypadEntry::text() const
{
    if (m_decimals == 0)
        return QString::number(m_units);
    const QString shortest = value().toText();
    return shortest.contains(u'.') ? shortest : shortest + QStringLiteral(".0");
}

void QuickEdit::open(EditMode mode, const Decimal &start)
{
    m_mode = mode;
    m_entry = KeypadEntry(mode == EditMode::Quantity ? 0 : 2);
    // The start value in the entry's unit, rounded half away from zero (a discount of 12.345 %
    // starts at 12.35).
    const Money scaled = Money::fromDecimal(start);
    // Integer division drops a quantity's fraction: 2.50 is 250, then 2.
    m_entry.setUnits(mode == EditMode::Quantity ? scaled.cents() / 100 : scaled.cents());
    m_open = true;
    m_fresh = true;
}

void QuickEdit::close()
{
    m_open = false;
    m_fresh = false;
    m_entry.clear();
}

void QuickEdit::digit(int digit)
{
    if (m_fresh)
        m_entry.clear();
    m_fresh = false;
    m_entry.appendDigit(digit);
}

void QuickEdit::backspace()
{
    // Backspace right after opening edits the start value, 25 to 2, and the next digit then
    // appends to it.
    m_fresh = false;
    m_entry.backspace();
}

void QuickEdit::clear()
{
    m_fresh = false;
    m_entry.clear();
}

void QuickEdit::setText(const QString &text)
{
    m_fresh = false;
    m_entry.setText(text);
}

QString QuickEdit::title() const
{
    switch (m_mode) {
    case EditMode::Quantity:
        return QStringLiteral("Edit Quantity");
    case EditMode::Price:
        return QStringLiteral("Edit Price");
    case EditMode::Discount:
        break;
    }
    return QStringLiteral("Edit Discount %");
}

} // namespace pos
