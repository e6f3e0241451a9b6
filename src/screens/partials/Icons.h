#pragma once
// The Font Awesome Free 6 icon font (solid, regular and brands styles), shipped in
// "assets/fonts/fontawesome/". Icons are named by code point, as the menus and the stored
// quick actions do:
//
//     button->setIcon(Icons::icon(0xF570));                       // solid, palette text colour
//     label->setText(Icons::glyph(0xF15C));                       // with label->setFont(
//     label->setFont(Icons::font(Icons::Style::Regular, 20));     //   the matching font)
//     label->setPixmap(Icons::pixmap(0xF2B5, Icons::Style::Regular, 24, Qt::red));
//
// The fonts are loaded on first use (needs a QGuiApplication). A code point the font lacks
// draws nothing; use hasGlyph() to fall back.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace Icons {

enum class Style { Solid, Regular, Brands };

// Frequently used code points.
inline constexpr char32_t Circle = 0xF111;

// Loads the three font files once; false when one of them could not be loaded.
bool load();
// The font family of a style ("Font Awesome 6 Free" with the right weight, or the brands family).
QFont font(Style style, int pixelSize = 16);
// The text holding the code point (draw it with font()).
QString glyph(char32_t codePoint);
// Whether the style's font has a glyph for the code point.
bool hasGlyph(char32_t codePoint, Style style = Style::Solid);
// The glyph drawn in a square pixmap; an invalid colour means the application palette's text.
QPixmap pixmap(char32_t codePoint, Style style = Style::Solid, int size = 16, const QColor &color = {});
// An icon of the glyph, drawn afresh for each requested size.
QIcon icon(char32_t codePoint, Style style = Style::Solid, const QColor &color = {});

} // namespace Icons
