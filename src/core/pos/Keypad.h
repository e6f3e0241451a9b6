#pragma once
// Figures typed on a till's keypad. A keypad enters a whole number of the smallest unit, one
// digit at a time: cents for money ("1234" is 12.34), hundredths of a percent for a discount,
// whole units for a quantity. Backspace drops the last digit.
#include <QString>
#include "core/Decimal.h"
#include "core/Money.h"

namespace pos {

class KeypadEntry {
public:
    // The largest entry a digit may still be appended to (the checkout's limit).
    static constexpr qint64 defaultLimit = 999'999'999;

    explicit KeypadEntry(int decimals = 2, qint64 limit = defaultLimit) : m_decimals(decimals), m_limit(limit) {}

    // Appends a digit (0 to 9) while the entry is below the limit; ignored otherwise.
    void appendDigit(int digit);
    void backspace() { m_units /= 10; }
    void clear() { m_units = 0; }
    // Adds whole units beyond any limit (the checkout's quick amounts).
    void add(qint64 units) { m_units += units; }
    void setUnits(qint64 units) { m_units = units; }
    // The text of an input field: read as a number, shifted by the decimals, the rest dropped
    // (12.349 → 1234 cents); text that is no number gives 0.
    void setText(const QString &text);

    qint64 units() const { return m_units; }
    int decimals() const { return m_decimals; }
    Decimal value() const { return Decimal::fromUnits(m_units, m_decimals); }
    // The entry as an amount of money; only for an entry in cents.
    Money amount() const { return Money::fromCents(m_units); }
    // The shortest decimal text, with at least one digit after the point when the entry has
    // decimals: 1002 → "10.02", 100 → "1.0", 5 → "0.05", 0 → "0.0"; a whole entry: "25".
    QString text() const;

private:
    int m_decimals;
    qint64 m_limit;
    qint64 m_units = 0;
};

// The keypad edit of the selected cart line: its quantity, unit price or discount.
enum class EditMode { Quantity, Price, Discount };

// The edit's entry starts from the line's value and the first digit typed replaces it (a
// quantity of 1 followed by "2" is 2, not 12); later digits append. Quantities are entered in
// whole units, prices in cents and discounts in hundredths of a percent.
class QuickEdit {
public:
    bool isOpen() const { return m_open; }
    EditMode mode() const { return m_mode; }
    // Opens on the line's current value.
    void open(EditMode mode, const Decimal &start);
    void close();

    void digit(int digit);
    void backspace();
    void clear();
    // Sets the entry from an input field's text (see KeypadEntry::setText).
    void setText(const QString &text);

    // The value entered: whole units, or a figure with two decimals.
    Decimal value() const { return m_entry.value(); }
    // "Edit Quantity", "Edit Price" or "Edit Discount %".
    QString title() const;
    // The entry as shown: "2", "12.5", "0.0".
    QString displayText() const { return m_entry.text(); }

private:
    bool m_open = false;
    bool m_fresh = false;  // nothing typed since the edit opened: the next digit replaces
    EditMode m_mode = EditMode::Quantity;
    KeypadEntry m_entry;
};

} // namespace pos
