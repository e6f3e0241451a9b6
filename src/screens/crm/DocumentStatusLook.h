#pragma once
// How a quotation or related document's status looks on screen: its theme colour and the glyph
// of its status icon (the partner page's related documents and the quotation list alike).
#include <QColor>
#include "api/crm/PartnerActivity.h"

namespace crm {
QColor toneColor(StatusTone tone);
char32_t glyphCode(StatusGlyph glyph);
} // namespace crm
