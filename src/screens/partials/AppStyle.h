#pragma once
// The program's widget style: Fusion, with the edges that must be seen drawn in the theme's
// outline colour. Fusion derives its outlines from the window colour, which on a dark card is
// about the card's own colour: field frames, unticked check boxes and radio buttons vanished.
//
// Fusion keeps the pictures of its buttons, combo boxes and arrows in Qt's pixmap cache, keyed by
// the palette object they were drawn with. Every widget under a style sheet gets a palette object
// of its own, so each page opened added new keys for the same pictures, and the cache (large on
// purpose, for the program's images) only grew. Palettes of the same colours are drawn with one
// shared palette object here (one for each colour group a control is drawn in: enabled, disabled,
// in an inactive window), so the same picture keeps one key.
#include <QProxyStyle>

class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};
