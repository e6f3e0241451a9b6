#pragma once
// The program's widget style: Fusion, with the edges that must be seen drawn in the theme's
// outline colour. Fusion derives its outlines from the window colour, which on a dark card is
// about the card's own colour: field frames, unticked check boxes and radio buttons vanished.
#include <QProxyStyle>

class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};
