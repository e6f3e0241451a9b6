#pragma once
// What the document lists' row delegates paint alike: the rounded card with its focus ring, texts
// cut to their width, the small icon buttons, the round avatar (a picture, else letters on a
// colour), the selection box, and rows as wide as their list. A row is laid out from its left edge
// and placed by `Mirror`, so that it reads from the right in a right-to-left window.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QPixmap;
class QStyleOptionViewItem;

namespace rowpaint {

// Where a row's parts go in its direction. A painter measures a row from its left edge, as if it
// read left to right; in a right-to-left row each rectangle lands mirrored within the bounds (the
// avatar at the right, the figures from the right). Texts align by themselves once the painter
// takes the row's direction (`follow`).
struct Mirror {
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QRect bounds{};
    bool rightToLeft() const { return direction == Qt::RightToLeft; }
    QRect operator()(const QRect &logical) const;
    // A point of the row as the left-to-right layout has it: where a press lands among the parts.
    QPoint logical(const QPoint &visual) const;
};
// The painter takes the row's direction, and answers the row's mirror over `bounds`.
Mirror follow(QPainter *p, const QStyleOptionViewItem &option, const QRect &bounds);

QFont font(QFont base, int pixels, bool bold);
// A text cut to the rectangle's width. It reads in its own direction (an English name stays left
// to right in an Arabic row, its full stop at its end) and aligns to the row's reading side.
void text(QPainter *p, const QRect &rect, const QString &text, const QFont &font, const QColor &colour,
          Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// A text laid out in the direction of its first letter, wherever it is drawn.
QString ownDirection(const QString &text);
// A figure (an amount, a phone, card or document number, a date) as one left-to-right run, aligned to
// the reading side like any text: "+27 31 555 0142" never reads "0142 555 31 27+" in Arabic.
void number(QPainter *p, const QRect &rect, const QString &text, const QFont &font, const QColor &colour,
            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// A figure inside a sentence kept as one left-to-right run wherever the sentence reads from
// ("Total R 1,200.00" with an Arabic "Total").
QString isolated(const QString &figure);
// The same in the painter's font and pen, for painters that draw their texts themselves.
void number(QPainter *p, const QRect &rect, int flags, const QString &text);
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
// edge at `right` as the row is laid out (its left in a right-to-left row); answers its left edge,
// where the next chip may end.
int chip(QPainter *p, const Mirror &place, int right, int top, const QString &text, const QColor &ink, const QColor &fill);
// The width a chip of that text takes in the painter's font.
int chipWidth(const QPainter *p, const QString &text);
// A chip in a status colour: a light wash of the tone over the card's own colour, opaque, so that
// it reads the same on a selected (highlighted) card, and the text in the tone darkened (or, in
// the dark theme, lightened) to at least 4.5:1 against it.
int toneChip(QPainter *p, const Mirror &place, int right, int top, const QString &text, const QColor &tone);
// A row never wider than its list's viewport: a wider card would scroll sideways.
QSize size(const QStyleOptionViewItem &option, int height);

} // namespace rowpaint
