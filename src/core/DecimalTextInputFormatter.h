#pragma once
// The rule of a price field: a comma is read as the decimal point, nothing but digits and one
// point survives, and a rewritten text puts the cursor at its end.
#include <QString>

namespace inventory {

// A field's text and where its cursor stands.
struct EditValue {
    QString text;
    int cursor = 0;
    bool operator==(const EditValue &) const = default;
};

class DecimalTextInputFormatter {
public:
    // The value the field takes when an edit turns `before` into `after`.
    static EditValue formatEditUpdate(const EditValue &before, const EditValue &after);
    // What a price field lets through from typed text: digits, "." and ","; the cursor keeps
    // its place among the characters that stay.
    static EditValue keepPriceCharacters(const EditValue &value);
};

} // namespace inventory
