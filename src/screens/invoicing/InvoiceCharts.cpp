/*
 * Translates the tone of a document status into the theme's colour for it, so the charts hold no
 * colour values of their own.
 */
#include "screens/invoicing/InvoiceCharts.h"

#include "screens/partials/Theme.h"

namespace invoiceCharts {

QColor toneColor(invoicing::analytics::StatusTone tone)
{
    using T = invoicing::analytics::StatusTone;
    using R = Theme::Role;
    switch (tone) {
    case T::Grey: return Theme::color(R::StatusGrey);
    case T::Blue: return Theme::color(R::StatusBlue);
    case T::Green: return Theme::color(R::StatusGreen);
    case T::Red: return Theme::color(R::StatusRed);
    case T::Brown: return Theme::color(R::StatusBrown);
    case T::Orange: return Theme::color(R::StatusOrange);
    case T::Purple: return Theme::color(R::StatusPurple);
    case T::BlueGrey: return Theme::color(R::StatusBlueGrey);
    }
    // Reached by a value without a case above. Leaving out a default label lets compilers warn
    // when a new tone is not handled.
    return Theme::color(R::StatusBlueGrey);
}

} // namespace invoiceCharts
