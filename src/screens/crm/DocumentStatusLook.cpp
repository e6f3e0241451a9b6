/*
 * Maps a status tone to a theme colour and a status glyph to an icon code point, each through a
 * plain switch.
 */
#include "screens/crm/DocumentStatusLook.h"

#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

namespace crm {

QColor toneColor(StatusTone tone)
{
    using T = StatusTone;
    using R = Theme::Role;
    switch (tone) {
    case T::Blue: return Theme::color(R::StatusBlue);
    case T::Grey: return Theme::color(R::StatusGrey);
    case T::Orange: return Theme::color(R::StatusOrange);
    case T::Green: return Theme::color(R::StatusGreen);
    case T::Purple: return Theme::color(R::StatusPurple);
    case T::Red: return Theme::color(R::StatusRed);
    case T::Brown: return Theme::color(R::StatusBrown);
    // Leaves the switch for the final return, which also catches values outside the enum. Having
    // no default label lets compilers warn when a new tone is not handled.
    case T::BlueGrey: break;
    }
    return Theme::color(R::StatusBlueGrey);
}

char32_t glyphCode(StatusGlyph glyph)
{
    using G = StatusGlyph;
    switch (glyph) {
    case G::EditNote: return 0xF044;     // pen-to-square
    case G::Send: return Icons::PaperPlane;
    case G::CheckCircle: return 0xF058;  // circle-check
    case G::LongReceipt: return Icons::Receipt;
    case G::Cancel: return 0xF057;       // circle-xmark
    // Shares the fallback below with unlisted values.
    case G::Article: break;
    }
    return Icons::FileLines;
}

} // namespace crm
