/*
 * Draws support tickets as cards in a list view backed by a single model. A ticket's JSON is
 * turned into display values by cardFor, and the delegate calls the paint function, which asks
 * cardFor for them on each paint and lays them out from the card's rectangle. Card height is
 * worked out apart from the painting, so the two must agree on line counts and margins. Clicks,
 * activation and the press hook all end in one signal carrying the ticket.
 */
#include "screens/help/TicketRows.h"
#include "screens/partials/list/AccessibleRows.h"

#include "core/list/RecordTableModel.h"
#include "screens/partials/ElidedLabel.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/RowPainting.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kTicketAvatar = 40;

// A ticket key read as text, with its default when missing or null.
QString ticketValue(const Json &ticket, const char *key, const QString &fallback)
{
    const Json &value = json::at(ticket, key);
    return value.is_null() ? fallback : json::text(value);
}

// The avatar: a circle in the priority's colour with the status drawn in the theme's on-colour.
void paintTicketAvatar(QPainter *p, const QRectF &area, const QColor &color, TicketsPage::StatusIcon icon, const QFont &font)
{
    // Pen, brush, font and antialiasing all change below, so the state is saved here and restored
    // at the end; otherwise they would leak into the text painted next.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawEllipse(area);
    // The icon is half the avatar, centred.
    const QRectF box(area.center() - QPointF(10, 10), QSizeF(20, 20));
    // Inset by 2 on each side the ring is 16 wide; its 2-wide pen adds 1 outside, 18 in all, which
    // stays within the 20-wide box.
    const QRectF ring = box.adjusted(2, 2, -2, -2);
    const QColor onColour = Theme::color(Theme::Role::OnPrimary);
    QPen line(onColour, 2);
    line.setCapStyle(Qt::RoundCap);
    const QPointF c = box.center();
    switch (icon) {
    case TicketsPage::StatusIcon::EmptyCircle:
        p->setPen(line);
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(ring);
        break;
    case TicketsPage::StatusIcon::Clock:
        p->setPen(line);
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(ring);
        p->drawLine(c, c + QPointF(0, -5));
        p->drawLine(c, c + QPointF(4, 2));
        break;
    // The disc is filled while the pen is still NoPen, so it has no outline. The tick is then
    // stroked in the avatar's own colour and looks cut out of the disc.
    case TicketsPage::StatusIcon::CheckCircle: {
        p->setBrush(onColour);
        p->drawEllipse(ring);
        p->setPen(QPen(color, 2));
        QPainterPath path;
        path.moveTo(c + QPointF(-4, 0));
        path.lineTo(c + QPointF(-1, 3));
        path.lineTo(c + QPointF(4, -3));
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
        break;
    }
    case TicketsPage::StatusIcon::CrossCircle:
        p->setBrush(onColour);
        p->drawEllipse(ring);
        p->setPen(QPen(color, 2));
        p->drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
        p->drawLine(c + QPointF(3, -3), c + QPointF(-3, 3));
        break;
    case TicketsPage::StatusIcon::Question: {
        p->setPen(line);
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(ring);
        QFont f = font;
        // A pixel size keeps the question mark inside the ring however large the list's font is.
        f.setPixelSize(11);
        f.setBold(true);
        p->setFont(f);
        p->drawText(box, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    }
    p->restore();
}

// Subject, two lines of description and the status row below each other.
int ticketCardHeight(const QFont &font)
{
    // Must leave room for what paintTicketCard draws. With line spacing and height both 16 this
    // gives 48 + 6 + 16 + 6 = 76: three text lines end at 48 and the status row starts near 55.
    // The avatar's 40 is the lower bound for very small fonts.
    const QFontMetrics fm(font);
    return qMax(kTicketAvatar, fm.lineSpacing() * 3 + 6 + fm.height() + 6);
}

void paintTicketCard(const CardDelegate::Card &card)
{
    QPainter *p = card.painter;
    const TicketRows::Card t = TicketRows::cardFor(card.row);
    const QRect r = card.content;
    // Laid out from the left; `card.place` draws each part where the list's direction puts it.
    paintTicketAvatar(p, QRectF(card.place(QRect(r.left(), r.top(), kTicketAvatar, kTicketAvatar))), t.priorityColor, t.icon, card.font);

    const QFontMetrics fm(card.font);
    const int left = r.left() + kTicketAvatar + 16;
    // The text column begins 16 past the avatar and runs to the card's right edge; the subject and
    // the description lines share this width.
    const int width = r.right() - left;
    int y = r.top();
    QFont bold = card.font;
    bold.setBold(true);
    rowpaint::text(p, card.place(QRect(left, y, width, fm.lineSpacing())), t.subject, bold, card.text);
    y += fm.lineSpacing();
    p->setFont(card.font);
    for (const QString &line : ElidedLabel::linesFor(t.description, card.font, width, 2)) {
        p->drawText(card.place(QRect(left, y, width, fm.lineSpacing())), Qt::AlignLeft | Qt::AlignVCenter, rowpaint::ownDirection(line));
        y += fm.lineSpacing();
    }
    // Measured up from the bottom rather than on from the last line, so the status row stays in
    // place when the description has one line or none.
    y = r.bottom() - fm.height() - 4;

    // The status pill, the priority in its colour, and the date at the end. The pill's fill is
    // its colour as dark as its white text needs; the priority's colour as dark as the card needs.
    QFont small = card.font;
    small.setBold(true);
    const QFontMetrics sm(small);
    p->setFont(small);
    // Measured with the bold font the status is drawn in; the extra 16 leaves 8 on each side of
    // the text.
    const QRect pill(left, y, sm.horizontalAdvance(t.status) + 16, sm.height() + 4);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(Theme::legible(t.statusColor, Theme::color(Theme::Role::OnPrimary)));
    p->drawRoundedRect(card.place(pill), pill.height() / 2.0, pill.height() / 2.0);
    p->restore();
    p->setPen(Theme::color(Theme::Role::OnPrimary));
    p->drawText(card.place(pill), Qt::AlignCenter, t.status);
    // QRect::right() is the last pixel inside the rectangle, so adding 9 leaves 8 free: a pill
    // ending at 115 puts the priority at 124.
    const QRect priority(pill.right() + 9, y, sm.horizontalAdvance(t.priority) + 2, pill.height());
    rowpaint::text(p, card.place(priority), t.priority, small, card.ink(t.priorityColor));
    rowpaint::number(p, card.place(QRect(priority.right() + 8, y, r.right() - priority.right() - 8, pill.height())), t.date, card.font,
                     card.secondaryText, Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

// Colours and icon are looked up with the raw status and priority, not the upper-case copies,
// because the lookups compare lower-case text exactly. A status of "open" shows as OPEN with the
// blue pill and the empty circle; looked up as "OPEN" it would fall to grey and the question mark.
TicketRows::Card TicketRows::cardFor(const Json &ticket)
{
    Card card;
    card.subject = ticketValue(ticket, "subject", QStringLiteral("No Subject"));
    card.description = ticketValue(ticket, "description", QString());
    const QString priority = ticketValue(ticket, "priority", QStringLiteral("medium"));
    const QString status = ticketValue(ticket, "status_type", QStringLiteral("open"));
    card.status = status.toUpper();
    card.priority = priority.toUpper();
    card.date = TicketsPage::_formatDate(json::at(ticket, "created_at"));
    card.statusColor = TicketsPage::_getStatusColor(status);
    card.priorityColor = TicketsPage::_getPriorityColor(priority);
    card.icon = TicketsPage::_getStatusIcon(status);
    return card;
}

TicketRows::TicketRows(QWidget *parent) : QListView(parent)
{
    m_model = new RecordTableModel({list::Column{QStringLiteral("Subject"), "subject"}}, this);
    m_model->setPageSize(0);
    setModel(m_model);
    // Every card has the height computed below, so the view need not measure each row.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    // Cards are actions, not a choice: the keyboard's card shows by its focus frame only.
    setSelectionMode(QAbstractItemView::NoSelection);
    setItemDelegate(new CardDelegate(paintTicketCard, ticketCardHeight(font()), this));
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { emit ticketActivated(ticketAt(index.row())); });
    connect(this, &QListView::activated, this, [this](const QModelIndex &index) {
        // A single-click style activates on the click already answered above.
        if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this))
            emit ticketActivated(ticketAt(index.row()));
    });
    // The press hook emits the same signal as a click, so whoever listens to ticketActivated needs
    // no second connection.
    pressableRows(this, {.press = [this](const QModelIndex &index) { emit ticketActivated(ticketAt(index.row())); }});
}

void TicketRows::setTickets(list::Rows tickets) { m_model->setRows(std::move(tickets)); }

// Refers to the model's own rows, so fetch it again after setTickets instead of holding on to it.
const list::Rows &TicketRows::tickets() const { return m_model->allRows(); }

int TicketRows::count() const { return m_model->rowCount(); }

// Returned by value, so a receiver of ticketActivated keeps its ticket even if the list is
// reloaded meanwhile.
Json TicketRows::ticketAt(int row) const { return m_model->rowAt(row); }
