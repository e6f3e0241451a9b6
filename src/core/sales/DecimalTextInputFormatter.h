#pragma once
// The quotation editor's rule for a line's price as it is typed: a comma is read as the point,
// only digits and one point with at most two decimals survive (an edit that breaks this keeps
// the text it had), a run of leading zeros shrinks to one, a lone point becomes "0.", and the
// cursor ends at the end. The product editor's price fields follow a rule of their own
// (inventory::DecimalTextInputFormatter).
#include "core/DecimalTextInputFormatter.h"

namespace sales {

class DecimalTextInputFormatter {
public:
    static constexpr int decimalRange = 2;
    static inventory::EditValue formatEditUpdate(const inventory::EditValue &before, const inventory::EditValue &after);
};

} // namespace sales
