#pragma once
// What the document lists' row delegates paint alike: the rounded card with its focus ring, texts
// cut to their width, the small icon buttons, the round avatar (a picture, else letters on a
// colour), the selection box, and rows as wide as their list.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QPixmap;
class QStyleOptionViewItem;

namespace rowpaint {

QFont font(QFont base, int pixels, bool bold);
void text(QPainter *p, const QRect &rect, const QString &text, const QFont &font, const QColor &colour,
          Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
void icon(QPainter *p, const QRect &rect, char32_t glyph, const QColor &colour);
// A rounded card filled with `fill` inside a border `width` pixels wide. The border is filled as a
// ring rather than stroked: the anti-aliased stroke of a rounded outline was most of a card's
// painting, and a list paints a screenful of cards at each opening.
void frame(QPainter *p, const QRect &card, qreal radius, const QColor &fill, const QColor &border, qreal width);
// The card inside the row's gap, in the card colour, with the focus ring when the row has focus.
void card(QPainter *p, const QStyleOptionViewItem &option, const QRect &card);
// The picture clipped to a circle when there is one, else `letters` on the tone.
void avatar(QPainter *p, const QRect &circle, const QColor &tone, const QPixmap &picture, const QString &letters,
            const QFont &font);
void selectBox(QPainter *p, const QRect &area, bool checked, const QStyleOptionViewItem &option);
// A status chip (a badge): the text in `ink` on a rounded `fill`, in the painter's font, its right
// edge at `right`; answers its left edge, where the next chip may end.
int chip(QPainter *p, int right, int top, const QString &text, const QColor &ink, const QColor &fill);
// A chip in a status colour: a light wash of the tone over the card's own colour, opaque, so that
// it reads the same on a selected (highlighted) card, and the text in the tone darkened (or, in
// the dark theme, lightened) to at least 4.5:1 against it.
int toneChip(QPainter *p, int right, int top, const QString &text, const QColor &tone);
// A row never wider than its list's viewport: a wider card would scroll sideways.
QSize size(const QStyleOptionViewItem &option, int height);

} // namespace rowpaint
