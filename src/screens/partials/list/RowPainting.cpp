/*
 * Drawing helpers for list rows: cards, texts, figures, avatars, chips and check boxes. A delegate
 * calls follow first, which sets the painter's direction and yields a Mirror; rectangles worked
 * out left to right then pass through that Mirror before they are drawn. The helpers share no
 * state beyond the painter, and several leave their font, pen or brush set on it.
 */
#include "screens/partials/list/RowPainting.h"

#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>

namespace rowpaint {

QRect Mirror::operator()(const QRect &logical) const { return QStyle::visualRect(direction, bounds, logical); }

QPoint Mirror::logical(const QPoint &visual) const
{
    // The mirror is its own inverse, so one formula serves both ways. QRect's right edge is left +
    // width - 1: for bounds starting at 10 and 100 wide, x = 20 becomes 10 + 109 - 20 = 99.
    return rightToLeft() ? QPoint(bounds.left() + bounds.right() - visual.x(), visual.y()) : visual;
}

Mirror follow(QPainter *p, const QStyleOptionViewItem &option, const QRect &bounds)
{
    // The text and number helpers resolve their left or right alignment from this direction, so it
    // must be set before they draw.
    p->setLayoutDirection(option.direction);
    return Mirror{option.direction, bounds};
}

QFont font(QFont base, int pixels, bool bold)
{
    base.setPixelSize(pixels);
    base.setBold(bold);
    return base;
}

void text(QPainter *p, const QRect &rect, const QString &text, const QFont &font, const QColor &colour, Qt::Alignment alignment)
{
    p->setFont(font);
    p->setPen(colour);
    // Cut first, wrapped second: the other way round, eliding could drop the closing mark and
    // leave the isolate open.
    p->drawText(rect, int(alignment), ownDirection(QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width())));
}

QString ownDirection(const QString &text)
{
    return text.isEmpty() ? text : QChar(0x2068) + text + QChar(0x2069);  // first-strong isolate ... pop
}

QString isolated(const QString &figure)
{
    return figure.isEmpty() ? figure : QChar(0x2066) + figure + QChar(0x2069);  // left-to-right isolate ... pop
}

void number(QPainter *p, const QRect &rect, int flags, const QString &text)
{
    // Laid out on its own, left to right; only its alignment follows the row's reading side.
    const Qt::Alignment alignment = QStyle::visualAlignment(p->layoutDirection(), Qt::Alignment(flags) & Qt::AlignHorizontal_Mask);
    // The horizontal side is already resolved above, so AlignAbsolute stops Qt from mirroring it a
    // second time. The vertical alignment and other flags pass through unchanged.
    const int rest = flags & ~int(Qt::AlignHorizontal_Mask);
    p->drawText(rect, rest | int(alignment) | Qt::AlignAbsolute | Qt::TextForceLeftToRight, text);
}

void number(QPainter *p, const QRect &rect, const QString &text, const QFont &font, const QColor &colour, Qt::Alignment alignment)
{
    p->setFont(font);
    p->setPen(colour);
    number(p, rect, int(alignment), QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
}

void icon(QPainter *p, const QRect &rect, char32_t glyph, const QColor &colour)
{
    p->setFont(Icons::font(Icons::Style::Solid, 16));
    p->setPen(colour);
    p->drawText(rect, Qt::AlignCenter, Icons::glyph(glyph));
}

void frame(QPainter *p, const QRect &card, qreal radius, const QColor &fill, const QColor &border, qreal width)
{
    // `radius` is that of the border's middle line, as a stroke of the outline would have drawn it.
    QPainterPath outside, inside;
    // The outer corner does not depend on the width, so a thicker border grows inwards: radius 8
    // gives 8.5 outside, with 7.5 inside at width 1 and 6.5 at width 2.
    outside.addRoundedRect(QRectF(card), radius + 0.5, radius + 0.5);
    inside.addRoundedRect(QRectF(card).adjusted(width, width, -width, -width), radius + 0.5 - width, radius + 0.5 - width);
    p->fillPath(inside, fill);
    QPainterPath ring = outside;  // the inner outline cuts it out: paths fill odd-even
    ring.addPath(inside);
    p->fillPath(ring, border);
}

void card(QPainter *p, const QStyleOptionViewItem &option, const QRect &card)
{
    const bool focused = option.state & QStyle::State_HasFocus;
    frame(p, card, 8, Theme::color(Theme::Role::Card),
          focused ? option.palette.color(QPalette::Highlight) : Theme::color(Theme::Role::Border), focused ? 2 : 1);
}

void avatar(QPainter *p, const QRect &circle, const QColor &tone, const QPixmap &picture, const QString &letters,
            const QFont &font)
{
    // The tone as dark as the letters on it need to read.
    p->setPen(Qt::NoPen);
    // With a picture the plain tone is enough, as it shows only where the picture is transparent.
    p->setBrush(picture.isNull() ? Theme::legible(tone, Theme::color(Theme::Role::OnPrimary)) : tone);
    p->drawEllipse(circle);
    if (picture.isNull()) {
        text(p, circle, letters, font, Theme::color(Theme::Role::OnPrimary), Qt::AlignCenter);
        return;
    }
    QPainterPath round;
    round.addEllipse(QRectF(circle));
    // The clip must not outlive the picture, or whatever the row draws next would be cut to this
    // circle. Intersecting keeps a clip the painter already had.
    p->save();
    p->setClipPath(round, Qt::IntersectClip);
    p->drawPixmap(circle, picture);
    p->restore();
}

// The 12 is 6 pixels of room on each side of the centred text.
int chipWidth(const QPainter *p, const QString &text) { return QFontMetrics(p->font()).horizontalAdvance(text) + 12; }

int chip(QPainter *p, const Mirror &place, int right, int top, const QString &text, const QColor &ink, const QColor &fill)
{
    const int width = chipWidth(p, text);
    // A 40-pixel text makes a chip 52 wide; with its right edge at 300 it starts at 248.
    const QRect logical(right - width, top, width, QFontMetrics(p->font()).height() + 4);
    const QRect r = place(logical);
    p->save();
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(r, 8, 8);
    p->setPen(ink);
    p->drawText(r, Qt::AlignCenter, ownDirection(text));
    p->restore();
    // The unmirrored edge is returned, so a caller can pass it on, less a gap, as the next chip's
    // right in either direction.
    return logical.left();
}

int toneChip(QPainter *p, const Mirror &place, int right, int top, const QString &text, const QColor &tone)
{
    // The wash is mixed first because the ink is then made legible against that very fill.
    const QColor fill = Theme::mixed(Theme::color(Theme::Role::Card), tone, 0.16);
    return chip(p, place, right, top, text, Theme::legible(tone, fill), fill);
}

void selectBox(QPainter *p, const QRect &area, bool checked, const QStyleOptionViewItem &option)
{
    QStyleOptionButton box;
    box.rect = QRect(area.center() - QPoint(9, 9), QSize(18, 18));
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    box.palette = option.palette;
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p);
}

QSize size(const QStyleOptionViewItem &option, int height)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // Without a view behind the option, its own rectangle gives the width.
    const int width = view ? view->viewport()->width() : option.rect.width();
    return QSize(std::max(0, width), height);
}

} // namespace rowpaint
