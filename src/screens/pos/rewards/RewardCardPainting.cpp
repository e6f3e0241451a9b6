/*
 * Draws the member and voucher cards of the reward lists and tells which part of a card a point
 * falls on. Painting and hit testing take the button places from the same small helpers, so a
 * button moved there moves for both. The helpers lay out from the left; the painters then mirror
 * through c.place and the hit tests through rowpaint::Mirror. The models describe a row from the
 * same card record that its painter shows, so the accessible text and the picture follow one
 * source.
 */
#include "screens/pos/rewards/RewardCardPainting.h"

#include "core/list/RecordTableModel.h"
#include "core/pos/RewardCards.h"
#include "screens/accounting/BankingCards.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/CardDelegate.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

using Card = CardDelegate::Card;

namespace rewards {

namespace {
constexpr char32_t kStar = 0xF005;
constexpr char32_t kCirclePlus = 0xF055;
constexpr char32_t kCircleMinus = 0xF056;
// An ordinary percent character, while the other codes here lie in the private use area; glyph
// still draws it with the icon font.
constexpr char32_t kPercent = 0x25;
constexpr char32_t kMoneyBill = 0xF0D6;
constexpr char32_t kTag = 0xF02B;
constexpr int kMemberHeight = 84;
constexpr int kVoucherHeight = 96;
// Rows of a card step by this. With the 2 extra pixels of the name's row, a member's rows start 0,
// 21, 40 and 59 below the content's top.
constexpr int kLine = 19;
constexpr int kBadge = 40;
constexpr int kMemberButtonWidth = 132;
constexpr int kMemberButtonHeight = 30;

// Works on a copy, so the card's own font stays as it was. Bold is set either way: a bold base
// font comes out regular unless asked for.
QFont sized(QFont font, int pixels, bool bold = false)
{
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Texts and icons at a place laid out from the card's left, drawn where the list's direction puts them.
void text(const Card &c, const QRect &rect, const QString &s, const QFont &font, const QColor &colour,
          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    rowpaint::text(c.painter, c.place(rect), s, font, colour, align);
}

void figure(const Card &c, const QRect &rect, const QString &s, const QFont &font, const QColor &colour)
{
    rowpaint::number(c.painter, c.place(rect), s, font, colour);
}

// Only the rectangle is mirrored, never the icon's shape; centring makes the result independent of
// the text direction.
void glyph(const Card &c, const QRect &rect, char32_t code, int size, const QColor &colour)
{
    c.painter->setFont(Icons::font(Icons::Style::Solid, size));
    c.painter->setPen(colour);
    c.painter->drawText(c.place(rect), Qt::AlignCenter, Icons::glyph(code));
}

// An icon followed by its text; answers where the next one may start.
int iconText(const Card &c, QPoint at, char32_t code, const QString &s, const QColor &iconColour)
{
    // The font that is measured must be the one drawn, or the next item would start at the wrong
    // place. With at.x() 100 and a text 30 wide, the text box starts at 120, is 34 wide, and the
    // answer is 168.
    const QFont font = sized(c.font, 13);
    glyph(c, QRect(at.x(), at.y(), 16, kLine), code, 12, c.ink(iconColour));
    const int width = QFontMetrics(font).horizontalAdvance(s) + 4;
    text(c, QRect(at.x() + 20, at.y(), width, kLine), s, font, c.secondaryText);
    return at.x() + 20 + width + 14;
}

// Leaves the painter without a pen and with the fill as its brush: what is drawn next has to set
// its own.
void badge(const Card &c, const QRect &circle, const QColor &fill)
{
    c.painter->setRenderHint(QPainter::Antialiasing);
    c.painter->setPen(Qt::NoPen);
    c.painter->setBrush(fill);
    c.painter->drawEllipse(c.place(circle));
}

// The content rect of the card drawn in a list item, as the delegate lays it out.
QRect contentOf(const QRect &item)
{
    // Has to follow the delegate's own layout, since a difference would shift the pressed areas
    // away from the drawn buttons. Halving an odd margin rounds toward zero on both sides, so top
    // and bottom stay equal.
    const int m = CardDelegate::margin;
    const int p = CardDelegate::padding;
    return item.adjusted(m, m / 2, -m, -m / 2).adjusted(p, p, -p, -p);
}

// QRect::right() is the last pixel inside, hence the + 1: for a content from 0 to 399 the button
// covers 268 to 399.
QRect addButton(const QRect &content)
{
    return QRect(content.right() - kMemberButtonWidth + 1, content.top() + 4, kMemberButtonWidth, kMemberButtonHeight);
}
QRect removeButton(const QRect &content) { return addButton(content).translated(0, kMemberButtonHeight + 8); }
// Ends on the content's last pixel, and starts 6 pixels below the state pill, which takes up 4 to
// 27 from the top.
QRect menuButton(const QRect &content) { return QRect(content.right() - 35, content.top() + 34, 36, 36); }

void outlinedButton(const Card &c, const QRect &rect, char32_t icon, const QString &label, const QColor &colour)
{
    QPainterPath shape;
    // Half a pixel inwards, the one pixel wide pen covers whole pixels and stays inside the
    // button's rectangle.
    shape.addRoundedRect(QRectF(c.place(rect)).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    c.painter->setRenderHint(QPainter::Antialiasing);
    c.painter->setPen(QPen(colour, 1));
    c.painter->setBrush(Qt::NoBrush);
    c.painter->drawPath(shape);
    glyph(c, QRect(rect.left() + 6, rect.top(), 20, rect.height()), icon, 13, colour);
    text(c, rect.adjusted(28, 0, -4, 0), label, sized(c.font, 13, true), colour);
}

// The text is made when the model asks for it, from the record as it then stands. The index is not
// checked here, so it must be one of the record set.
RecordTableModel *accessibleModel(std::function<QString(const Json &row)> describe, QObject *parent)
{
    RecordTableModel *model = banking::cardModel("id", parent);
    model->setAccessibleText([describe = std::move(describe)](const list::RecordSet &records, int record) {
        return describe(records.rows()[size_t(record)]);
    });
    return model;
}
} // namespace

CardDelegate *memberCards(QObject *parent)
{
    auto *cards = new CardDelegate(
        [](const Card &c) {
            const pos::MemberCard m = pos::memberCard(c.row);
            const QRect r = c.content;
            const QRect circle(r.left(), r.top() + 4, kBadge, kBadge);
            badge(c, circle, Theme::color(Theme::Role::Primary));  // dark enough under its white initial
            text(c, circle, m.initial, sized(c.font, 18, true), Theme::color(Theme::Role::OnPrimary), Qt::AlignCenter);
            const int left = r.left() + kBadge + 12;
            // What the buttons leave, less a gap: for a content from 0 to 399 the texts start at
            // 52 and are 205 wide, ending before the buttons at 268.
            const int width = r.right() - kMemberButtonWidth - 10 - left;
            text(c, QRect(left, r.top(), width, kLine + 2), m.name, sized(c.font, 15, true), c.text);
            text(c, QRect(left, r.top() + kLine + 2, width, kLine), m.email, sized(c.font, 13), c.secondaryText);
            figure(c, QRect(left, r.top() + 2 * kLine + 2, width, kLine), m.phone, sized(c.font, 13), c.secondaryText);
            // On a narrow card the money spent takes a line of its own.
            const QPoint figures(left, r.top() + 3 * kLine + 2);
            const int next = iconText(c, figures, kStar, m.points, Theme::color(Theme::Role::StatusOrange));
            iconText(c, c.narrow() ? figures + QPoint(0, kLine) : QPoint(next, figures.y()), Icons::CartShopping, m.totalSpent,
                     Theme::color(Theme::Role::StatusGreen));
            outlinedButton(c, addButton(r), kCirclePlus, QStringLiteral("Add Points"), c.ink(Theme::color(Theme::Role::StatusGreen)));
            outlinedButton(c, removeButton(r), kCircleMinus, QStringLiteral("Remove Points"), c.ink(Theme::color(Theme::Role::Error)));
        },
        kMemberHeight, parent);
    // The added line is the one the painter moves the money spent to, so this width test and
    // c.narrow() have to agree; a narrow card is 103 high instead of 84.
    cards->setHeightForWidth([](int width) { return width < CardDelegate::narrowWidth ? kMemberHeight + kLine : kMemberHeight; });
    return cards;
}

CardDelegate *voucherCards(QObject *parent)
{
    return new CardDelegate(
        [](const Card &c) {
            const pos::VoucherCard v = pos::voucherCard(c.row);
            const QRect r = c.content;
            const QRect circle(r.left(), r.top() + 4, kBadge, kBadge);
            const QColor white = Theme::color(Theme::Role::OnPrimary);
            badge(c, circle, Theme::legible(Theme::color(v.percentage ? Theme::Role::StatusBlue : Theme::Role::StatusGreen), white));
            glyph(c, circle, v.percentage ? kPercent : kMoneyBill, 17, white);

            const int stateWidth = 84;
            const int left = r.left() + kBadge + 12;
            const int width = r.right() - stateWidth - 10 - left;
            QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            code.setPixelSize(15);
            code.setBold(true);
            figure(c, QRect(left, r.top(), width, kLine + 2), v.code, code, c.text);
            text(c, QRect(left, r.top() + kLine + 2, width, kLine), v.description, sized(c.font, 13), c.secondaryText);
            int y = r.top() + 2 * kLine + 2;
            const int next = iconText(c, QPoint(left, y), kTag, v.discount, Theme::color(Theme::Role::Primary));
            // A long discount cannot push the usage further than 70 pixels before the column's
            // end: for a content from 0 to 399 it starts at 235 at the latest.
            iconText(c, QPoint(std::min(next, left + width - 70), y), Icons::Users, v.usage, Theme::color(Theme::Role::Primary));
            for (const QString &line : {v.minimum, v.expiry}) {
                if (line.isEmpty())
                    continue;
                // Moved on only for a line that is drawn, so without a minimum the expiry takes
                // its place, 58 below the top, instead of leaving a gap.
                y += kLine - 1;
                text(c, QRect(left, y, width, kLine - 2), line, sized(c.font, 11), c.secondaryText);
            }

            const QRect pill(r.right() - stateWidth + 1, r.top() + 4, stateWidth, 24);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(c.place(pill)), 12, 12);
            c.painter->setRenderHint(QPainter::Antialiasing);
            c.painter->fillPath(shape, Theme::color(v.valid ? Theme::Role::SuccessFill : Theme::Role::ErrorFill));
            text(c, pill, v.state(), sized(c.font, 11, true), Theme::color(Theme::Role::OnPrimary), Qt::AlignCenter);
            glyph(c, menuButton(r), Icons::EllipsisVertical, 16, c.secondaryText);
        },
        kVoucherHeight, parent);
}

QRect memberPartRect(const QRect &item, MemberPart part, Qt::LayoutDirection direction)
{
    // Mirrors within the whole item, not the content; as the margins left and right are equal,
    // both give the same place.
    const rowpaint::Mirror place{direction, item};
    switch (part) {
    case MemberPart::AddPoints: return place(addButton(contentOf(item)));
    case MemberPart::RemovePoints: return place(removeButton(contentOf(item)));
    case MemberPart::Card: break;
    }
    // The card itself has no rectangle of its own: it is whatever the buttons leave.
    return {};
}

QRect voucherPartRect(const QRect &item, VoucherPart part, Qt::LayoutDirection direction)
{
    return part == VoucherPart::Menu ? rowpaint::Mirror{direction, item}(menuButton(contentOf(item))) : QRect();
}

// Item and point must be in the same coordinates. With the content's top at 10, the buttons cover
// 14 to 43 and 52 to 81, so a press at 47, between them, counts as the card.
MemberPart memberPartAt(const QRect &item, const QPoint &point, Qt::LayoutDirection direction)
{
    for (MemberPart part : {MemberPart::AddPoints, MemberPart::RemovePoints})
        if (memberPartRect(item, part, direction).contains(point))
            return part;
    return MemberPart::Card;
}

// Only the square around the menu icon answers as the menu; a press on the state pill counts as
// the card.
VoucherPart voucherPartAt(const QRect &item, const QPoint &point, Qt::LayoutDirection direction)
{
    return voucherPartRect(item, VoucherPart::Menu, direction).contains(point) ? VoucherPart::Menu : VoucherPart::Card;
}

RecordTableModel *memberModel(QObject *parent)
{
    return accessibleModel([](const Json &row) { return pos::memberCard(row).accessibleText(); }, parent);
}

RecordTableModel *voucherModel(QObject *parent)
{
    return accessibleModel([](const Json &row) { return pos::voucherCard(row).accessibleText(); }, parent);
}

} // namespace rewards
