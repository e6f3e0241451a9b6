/*
 * Paints one partner as a grid card or a list tile and says where its "more" button lies.
 * Positions are worked out as if the row ran left to right, and a mirror object then moves each
 * rectangle to its place in the list's direction. paint and the page's tap handling both take the
 * button from moreButtonRect, so the drawn and the tappable area stay the same. The row data comes
 * straight from the record model; the tile flag, card size and picture cache must be set before
 * painting.
 */
#include "screens/crm/PartnerRowDelegate.h"
#include "api/crm/PartnerRecords.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PictureCache.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowPainting.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kGap = 16;     // between grid cards, both ways
constexpr int kTileAvatar = 40;
constexpr int kMore = 28;

// Any type other than "customer", a missing one included, gets the building.
char32_t avatarGlyph(const Json &row)
{
    return json::str(row, "partner_type") == u"customer" ? Icons::User : 0xF1AD;  // person, building
}
} // namespace

// The item is the whole cell. A card fills it except for the gap at the right and bottom, which
// has to come off before the button is placed. A 300 x 120 cell at 0,0 leaves a frame whose right
// edge is 283, so the button starts at x = 283 - 28 - 6 = 249, y = 6. Mirroring is done within the
// cell, not the frame.
QRect PartnerRowDelegate::moreButtonRect(const QRect &item, bool tiles, Qt::LayoutDirection direction)
{
    const QRect frame = tiles ? item : item.adjusted(0, 0, -kGap, -kGap);
    const rowpaint::Mirror place{direction, item};
    if (tiles)
        return place(QRect(frame.right() - kMore - 8, frame.center().y() - kMore / 2, kMore, kMore));
    return place(QRect(frame.right() - kMore - 6, frame.top() + 6, kMore, kMore));
}

// The index plays no part, so all rows of one mode have the same size, which the view's uniform
// item sizes rely on. A tile is three text lines plus the 10 px padding that paint takes off at
// top and bottom: 68 px for a 16 px font.
QSize PartnerRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    if (m_tiles)
        return {option.rect.width(), option.fontMetrics.height() * 3 + 20};
    return m_cardSize;
}

void PartnerRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The row is read from the record model itself, so a view showing it through a proxy model
    // would draw nothing. Both checks come before save(), which keeps save and restore paired.
    const auto *model = qobject_cast<const RecordTableModel *>(index.model());
    if (!model || index.row() >= model->rowCount())
        return;
    const Json &row = model->rowAt(index.row());
    const QPalette &palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = option.state & QStyle::State_HasFocus;
    p->save();
    // Laid out from the left; `place` puts each part where it goes in the list's direction.
    const rowpaint::Mirror place = rowpaint::follow(p, option, option.rect);
    // Kept unmirrored beside the mirrored frame, because the content below is laid out from it and
    // mirrored part by part.
    const QRect logicalFrame = m_tiles ? option.rect : option.rect.adjusted(0, 0, -kGap, -kGap);
    const QRect frame = place(logicalFrame);
    p->setRenderHint(QPainter::Antialiasing);
    if (m_tiles) {
        if (selected)
            p->fillRect(frame, palette.color(QPalette::Highlight));
        p->setPen(Theme::color(Theme::Role::Border));
        p->drawLine(frame.bottomLeft(), frame.bottomRight());  // the thin divider between tiles
    } else {
        rowpaint::frame(p, frame, 10, selected ? palette.color(QPalette::Highlight) : Theme::color(Theme::Role::Card),
                        focused ? palette.color(QPalette::Highlight) : Theme::color(Theme::Role::Border), focused ? 2 : 1);
    }
    if (focused && m_tiles) {
        p->setPen(QPen(palette.color(QPalette::Highlight), 2));
        p->drawRect(frame.adjusted(1, 1, -1, -1));
    }
    // On a selected row the muted and primary inks give way to the highlighted text colour, as
    // they were chosen for the card's background and not for the highlight.
    const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor muted = selected ? text : Theme::color(Theme::Role::MutedText);
    const QRect content = logicalFrame.adjusted(12, 10, -12, -10);

    // Avatar: the partner's picture in a circle, or a round icon of its type.
    const QRect avatar = place(QRect(content.left(), m_tiles ? content.center().y() - kTileAvatar / 2 : content.top(), kTileAvatar, kTileAvatar));
    p->setPen(Qt::NoPen);
    p->setBrush(Theme::withAlpha(Theme::Role::Primary, 0.15));
    p->drawEllipse(avatar);
    // Null without a cache or while the picture is not there yet; the icon stands in, and the page
    // repaints the viewport when a picture arrives.
    const QPixmap picture = m_pictures ? m_pictures->picture(json::str(row, "imageUrl")) : QPixmap();
    if (!picture.isNull()) {
        QPainterPath circle;
        circle.addEllipse(QRectF(avatar));
        p->save();
        // Intersecting keeps the clip already set on the painter, and the inner save and restore
        // limit the circle to the picture.
        p->setClipPath(circle, Qt::IntersectClip);
        p->drawPixmap(avatar, picture);
        p->restore();
    } else {
        p->drawPixmap(avatar.center() - QPoint(10, 10),
                      Icons::pixmap(avatarGlyph(row), Icons::Style::Solid, 20, Theme::color(Theme::Role::PrimaryText)));
    }

    // Asked for left to right although the list may run the other way: place() mirrors the result
    // below, and passing the real direction would mirror it twice.
    const QRect more = moreButtonRect(option.rect, m_tiles, Qt::LeftToRight);
    p->drawPixmap(place(more).center() - QPoint(8, 8), Icons::pixmap(0xF142, Icons::Style::Solid, 16, text));  // vertical ellipsis

    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics fm(option.font), bfm(bold);
    // The right limit for the text, still in left-to-right terms. On a tile the total moves it
    // further left, so the name and the contact lines end before the amount.
    int right = more.left() - 8;
    if (m_tiles) {
        const QString total = crm::rowTotal(row);
        const int w = bfm.horizontalAdvance(total);
        // The primary colour as far darkened (or lightened) as the text must be to read on the row.
        const QColor ink = selected ? text : Theme::legible(Theme::color(Theme::Role::Primary), Theme::color(Theme::Role::Card));
        rowpaint::number(p, place(QRect(right - w, content.top(), w, content.height())), total, bold, ink,
                         Qt::AlignVCenter | Qt::AlignRight);
        right -= w + 12;
    }
    const int left = content.left() + kTileAvatar + 12;
    int y = content.top();
    QString name = crm::rowName(row);
    int nameWidth = right - left;
    // Tiles carry no chip. A row without a type has none either, while any type that is not
    // "customer" reads as Supplier.
    const bool badge = !m_tiles && !json::at(row, "partner_type").is_null();
    const bool customer = json::str(row, "partner_type") == u"customer";
    const QString badgeText = customer ? QStringLiteral("Customer") : QStringLiteral("Supplier");
    const QFont small = [&] { QFont f = option.font; f.setPointSizeF(f.pointSizeF() * 0.85); return f; }();
    // The chip is measured here and drawn below in the same small font, so the width kept free for
    // it matches.
    p->setFont(small);
    const int badgeWidth = badge ? rowpaint::chipWidth(p, badgeText) : 0;
    if (badge)
        nameWidth -= badgeWidth + 6;
    // A narrow cell can leave less than nothing after the chip and the total, hence the lower
    // bound of 0.
    name = bfm.elidedText(name, Qt::ElideRight, qMax(0, nameWidth));
    // The name takes its own width, so the chip follows it closely and never covers it.
    const int shownName = std::min(bfm.horizontalAdvance(name), std::max(0, nameWidth));
    rowpaint::text(p, place(QRect(left, y, shownName, bfm.height())), name, bold, text);
    if (badge) {
        const QColor tone = Theme::color(customer ? Theme::Role::StatusBlue : Theme::Role::StatusOrange);
        p->setFont(small);
        // The position passed is the chip's right edge. With left 64, a name of 80 px and a chip
        // of 50 px it is 64 + 80 + 6 + 50 = 200, so the chip begins at 150, 6 px after the name.
        rowpaint::toneChip(p, place, left + shownName + 6 + badgeWidth, y - 1, badgeText, tone);
    }
    y += bfm.height() + 4;
    p->setFont(m_tiles ? option.font : small);
    const QFontMetrics lineMetrics(p->font());
    // A missing or empty value is skipped without moving y, so the e-mail takes the first line
    // when there is no phone number.
    for (const auto &[key, glyph] : {std::pair{"phone", char32_t(0xF095)}, std::pair{"email", Icons::Envelope}}) {
        const QString value = json::str(row, key);
        if (json::at(row, key).is_null() || value.isEmpty())
            continue;
        int x = left;
        if (m_tiles) {
            p->drawPixmap(place(QRect(x, y + (lineMetrics.height() - 12) / 2, 12, 12)),
                          Icons::pixmap(glyph, Icons::Style::Solid, 12, muted));
            x += 18;
        }
        const QRect line = place(QRect(x, y, right - x, lineMetrics.height()));
        // A phone number reads left to right in any language; an address is text.
        if (QLatin1String(key) == QLatin1String("phone"))
            rowpaint::number(p, line, value, p->font(), muted);
        else
            rowpaint::text(p, line, value, p->font(), muted);
        y += lineMetrics.height() + 2;
    }
    p->restore();
}
