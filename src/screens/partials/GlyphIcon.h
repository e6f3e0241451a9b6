#pragma once
// Small icons drawn from a font glyph, so that pages need no image files for simple symbols.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace GlyphIcon {
// The glyph centred on a transparent square of the given size, in the given colour.
QPixmap pixmap(const QString &glyph, const QColor &color, int size);
QIcon icon(const QString &glyph, const QColor &color, int size = 24);
}
