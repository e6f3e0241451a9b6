/*
 * Draws inbox rows as message or notification tiles, a choice fixed at construction, and supplies
 * their height, spoken text and menu button position. Painting, sizing and the button's place all
 * ask hasHeader() whether a row carries a day header, so they agree on where the tile starts. That
 * answer comes from a table covering the whole model, built on first demand and dropped when the
 * model signals a change. paint() draws what both kinds share, then passes the remaining rectangle
 * to one of the two tile painters.
 */
#include "screens/crm/InboxDelegate.h"

#include "core/Dates.h"
#include "core/crm/Inbox.h"
#include "screens/crm/InboxModel.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowPainting.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kAvatar = 44;

// The item of the row, read into `scratch` where the model reads it there.
const Json &rowOf(const QModelIndex &index, Json &scratch)
{
    // Static, so a reference to it stays valid after the return. A foreign model or an invalid
    // index yields this null item.
    static const Json none;
    const auto *model = qobject_cast<const InboxModel *>(index.model());
    if (!model || !index.isValid())
        return none;
    return model->rowAt(index.row(), scratch);
}

struct Kind {
    char32_t icon;
    QColor colour;
};

Kind kindOf(const Json &item)
{
    const QString type = json::str(item, "type");
    if (type == QLatin1String("system"))
        return {Icons::Server, Theme::color(Theme::Role::Brand)};
    if (type == QLatin1String("payment"))
        return {Icons::CreditCard, Theme::color(Theme::Role::StatusGreen)};
    if (type == QLatin1String("invoice"))
        return {Icons::FileInvoice, Theme::color(Theme::Role::StatusOrange)};
    // Types not listed above, and items without a type, get the bell.
    return {Icons::Bell, Theme::color(Theme::Role::Primary)};
}

QString timeText(const Json &item)
{
    return dates::formatSkeleton(inbox::itemTime(item, QDateTime::currentDateTime()), QStringLiteral("jm"));
}
} // namespace

InboxDelegate::InboxDelegate(bool messages, SenderName sender, QObject *parent)
    : QStyledItemDelegate(parent), m_messages(messages), m_sender(std::move(sender))
{
}

QString InboxDelegate::spokenText(const Json &item) const
{
    const QStringList shown = m_messages
        ? QStringList{m_sender ? m_sender(item) : QString(), inbox::itemText(item), timeText(item)}
        : QStringList{inbox::itemText(item), json::str(item, "description"), timeText(item)};
    QStringList said;
    // Blank parts are left out so that no stray commas are spoken: "System", an empty text and
    // "9:05" give "System, 9:05".
    for (const QString &part : shown)
        if (!part.trimmed().isEmpty())
            said << part.trimmed();
    return said.join(QStringLiteral(", "));
}

// Const for its callers, yet it fills the mutable table when needed. One pass over the rows
// answers later questions by lookup, which matters because a view asks for the height of many
// rows.
bool InboxDelegate::hasHeader(const QModelIndex &index) const
{
    const QAbstractItemModel *model = index.model();
    if (!model || !index.isValid())
        return false;
    if (model != m_dayModel) {
        // Stops the former model's signals from clearing a table that now describes another model.
        // m_dayModel is a QPointer, so a destroyed model reads as null and is skipped.
        if (m_dayModel)
            disconnect(m_dayModel, nullptr, this, nullptr);
        m_dayModel = model;
        m_dayStartsKnown = false;
        // Merely marks the table stale; the next question rebuilds it, so a burst of signals costs
        // one pass.
        const auto forget = [this] { m_dayStartsKnown = false; };
        connect(model, &QAbstractItemModel::modelReset, this, forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, forget);
        connect(model, &QAbstractItemModel::rowsInserted, this, forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, forget);
        connect(model, &QAbstractItemModel::dataChanged, this, forget);
    }
    if (!m_dayStartsKnown) {
        const int rows = model->rowCount();
        // Read once, so all rows of a pass are judged against the same date.
        const QDate today = QDate::currentDate();
        m_dayStarts.assign(size_t(rows), 0);
        std::optional<QDate> previous;
        Json scratch;
        const auto *inboxModel = qobject_cast<const InboxModel *>(model);
        for (int row = 0; row < rows; ++row) {
            // Reads the one member it needs instead of the whole item. Rows of a model that is not
            // an InboxModel have no day.
            const std::optional<QDate> day = inboxModel ? inbox::stampDay(inboxModel->memberAt(row, "datetime", scratch)) : std::nullopt;
            // The first row opens a day whatever its date. Later rows are compared with the row
            // directly above, even if that one had no day, since previous is overwritten each time
            // round.
            m_dayStarts[size_t(row)] = row == 0 || inbox::opensDay(previous, day, today);
            previous = day;
        }
        m_dayStartsKnown = true;
    }
    return size_t(index.row()) < m_dayStarts.size() && m_dayStarts[size_t(index.row())];
}

QRect InboxDelegate::menuButtonRect(const QModelIndex &index, const QRect &item, Qt::LayoutDirection direction) const
{
    // Leaves the header out, so the button is centred on the tile. A row 400 wide and 108 high at
    // the origin has its tile from y 36 to 107, which puts the button at x 363, y 57.
    const QRect tile = item.adjusted(0, hasHeader(index) ? headerHeight : 0, 0, 0);
    // The result is already mirrored for right-to-left lists, so callers must not mirror it again.
    return rowpaint::Mirror{direction, item}(
        QRect(tile.right() - 8 - menuButtonSize, tile.center().y() - menuButtonSize / 2, menuButtonSize, menuButtonSize));
}

QSize InboxDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // 72 pixels for a plain row, 108 for one that opens a day.
    return {option.rect.width(), tileHeight + (hasHeader(index) ? headerHeight : 0)};
}

void InboxDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Json scratch;
    const Json &item = rowOf(index, scratch);
    p->save();
    // Laid out from the left; `place` draws each part where the list's direction puts it.
    const rowpaint::Mirror place = rowpaint::follow(p, option, option.rect);
    p->setRenderHint(QPainter::Antialiasing);
    QRect r = option.rect;
    const QPalette &pal = option.palette;
    if (hasHeader(index)) {
        const QString header = inbox::dateHeaderFor(inbox::itemTime(item, QDateTime::currentDateTime()), QDate::currentDate());
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        p->setFont(small);
        const int w = QFontMetrics(small).horizontalAdvance(header) + 24;
        // The header band is 36 high and the pill takes 36 - 16 = 20 of it, 8 from the top. A
        // radius of half that height makes its ends round.
        const QRect pill(r.center().x() - w / 2, r.top() + 8, w, headerHeight - 16);
        QPainterPath path;
        path.addRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
        p->fillPath(path, pal.color(QPalette::AlternateBase));
        p->setPen(pal.color(QPalette::Text));
        p->drawText(pill, Qt::AlignCenter, header);
        // From here on r is the tile alone, which keeps the selection wash and focus frame off the
        // day header.
        r.setTop(r.top() + headerHeight);
    }
    const bool selected = option.state & QStyle::State_Selected;
    // A light wash of the accent behind a selected tile, on which every text of the tile reads.
    if (selected)
        p->fillRect(r, Theme::color(Theme::Role::InfoSurface));
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(pal.color(QPalette::Highlight), 1));
        // A one-pixel pen reaches one pixel past a rectangle's width and height, so the right and
        // bottom edges move in by 2 to match the 1 at left and top.
        p->drawRect(r.adjusted(1, 1, -2, -2));
    }
    // The menu button (vertical ellipsis) at the right end; the tile's content stops before it.
    const QRect menu = menuButtonRect(index, option.rect, option.direction);
    // Drawn without `place`, as menuButtonRect() has already mirrored it. Half of 16 is taken off
    // the centre to centre the icon.
    p->drawPixmap(menu.center() - QPoint(8, 8),
                  Icons::pixmap(0xF142, Icons::Style::Solid, 16, Theme::color(Theme::Role::MutedText)));
    // In a row 400 wide the content runs from x 16 to 355, clear of the button that starts at 363.
    const QRect content = r.adjusted(16, 8, -(16 + menuButtonSize), -8);
    // The colour really behind the tile. The tile painters mix their washes from it and pick
    // legible text colours against it.
    const QColor ground = selected ? Theme::color(Theme::Role::InfoSurface) : pal.color(QPalette::Base);
    if (m_messages)
        paintMessage(p, place, content, item, option, ground);
    else
        paintNotification(p, place, content, item, option, ground);
    p->restore();
}

void InboxDelegate::paintMessage(QPainter *p, const rowpaint::Mirror &place, const QRect &r, const Json &item,
                                 const QStyleOptionViewItem &option, const QColor &ground) const
{
    const QPalette &pal = option.palette;
    const bool unread = inbox::looksUnread(item);
    const QString sender = m_sender(item);
    const QColor primary = Theme::color(Theme::Role::Primary);
    const QRect avatar(r.left(), r.center().y() - kAvatar / 2, kAvatar, kAvatar);
    p->setPen(Qt::NoPen);
    // The avatar's letter lies on this wash rather than on the tile's ground, so its colour is
    // checked against the wash.
    const QColor wash = unread ? Theme::mixed(ground, primary, 0.12) : pal.color(QPalette::AlternateBase);
    p->setBrush(wash);
    p->drawEllipse(place(avatar));
    QFont font = option.font;
    font.setBold(true);
    p->setFont(font);
    p->setPen(Theme::legible(unread ? primary : Theme::color(Theme::Role::MutedText), wash));
    p->drawText(place(avatar), Qt::AlignCenter, sender.isEmpty() ? QStringLiteral("S") : sender.left(1).toUpper());

    // With content 340 wide starting at x 16, the avatar ends at 59 and the texts get 340 - 44 -
    // 12 = 284 pixels from x 71.
    const QRect texts(avatar.right() + 12, r.top(), r.width() - kAvatar - 12, r.height());
    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    const QString time = timeText(item);
    // The time is measured first and the sender gets what is left, so their boxes share the line
    // whatever the length of the time in the user's locale.
    const int timeWidth = QFontMetrics(small).horizontalAdvance(time) + 8;
    font.setWeight(unread ? QFont::Bold : QFont::DemiBold);
    p->setFont(font);
    p->setPen(pal.color(QPalette::Text));
    const QRect top(texts.left(), texts.top(), texts.width() - timeWidth, texts.height() / 2);
    rowpaint::text(p, place(top), sender, font, pal.color(QPalette::Text), Qt::AlignLeft | Qt::AlignBottom);
    rowpaint::number(p, place(QRect(top.right(), top.top(), timeWidth, top.height())), time, small, Theme::legible(Theme::color(Theme::Role::MutedText), ground),
                     Qt::AlignRight | Qt::AlignBottom);

    QFont body = option.font;
    body.setWeight(unread ? QFont::Medium : QFont::Normal);
    // Holds back 6 pixels of gap and 16 of pill at the end of the lower line; a read message uses
    // the full width.
    const int pill = unread ? 22 : 0;
    const QRect bottom(texts.left(), top.bottom() + 4, texts.width() - pill, texts.height() / 2 - 4);
    rowpaint::text(p, place(bottom), inbox::shorten(inbox::itemText(item)), body, pal.color(QPalette::Text), Qt::AlignLeft | Qt::AlignTop);
    if (unread) {
        // Mirrored once here, since the path and the bullet below both use the result directly.
        const QRect dot = place(QRect(bottom.right() + 6, bottom.top() + 2, 16, 14));
        QPainterPath path;
        path.addRoundedRect(dot, 7, 7);
        p->fillPath(path, primary);
        p->setPen(Theme::color(Theme::Role::OnPrimary));
        p->drawText(dot, Qt::AlignCenter, QStringLiteral("\u2022"));
    }
}

void InboxDelegate::paintNotification(QPainter *p, const rowpaint::Mirror &place, const QRect &r, const Json &item,
                                      const QStyleOptionViewItem &option, const QColor &ground) const
{
    const QPalette &pal = option.palette;
    const bool unread = inbox::looksUnread(item);
    const Kind kind = kindOf(item);
    const QRect avatar(r.left(), r.center().y() - kAvatar / 2, kAvatar, kAvatar);
    p->setPen(Qt::NoPen);
    const QColor wash = unread ? Theme::mixed(ground, kind.colour, 0.12) : pal.color(QPalette::AlternateBase);
    p->setBrush(wash);
    p->drawEllipse(place(avatar));
    p->drawPixmap(place(QRect(avatar.center().x() - 9, avatar.center().y() - 9, 18, 18)),
                  Icons::pixmap(kind.icon, Icons::Style::Solid, 18,
                                Theme::legible(unread ? kind.colour : Theme::color(Theme::Role::MutedText), wash, 3.0)));

    // Taken off both lines, because this dot is centred on the tile's full height. It is 16 wide,
    // and the other 8 keep the texts away from it.
    const int dotRoom = unread ? 24 : 0;
    const QRect texts(avatar.right() + 12, r.top(), r.width() - kAvatar - 12 - dotRoom, r.height());
    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    const QString time = timeText(item);
    const int timeWidth = QFontMetrics(small).horizontalAdvance(time) + 8;
    QString title = inbox::itemText(item);
    if (title.isEmpty() && json::at(item, "message").is_null() && json::at(item, "description").is_null())
        title = QStringLiteral("Notification");
    QFont font = option.font;
    font.setWeight(unread ? QFont::Bold : QFont::DemiBold);
    p->setFont(font);
    p->setPen(pal.color(QPalette::Text));
    const QRect top(texts.left(), texts.top(), texts.width() - timeWidth, texts.height() / 2);
    rowpaint::text(p, place(top), title, font, pal.color(QPalette::Text), Qt::AlignLeft | Qt::AlignBottom);
    rowpaint::number(p, place(QRect(top.right(), top.top(), timeWidth, top.height())), time, small,
                     Theme::legible(Theme::color(Theme::Role::MutedText), ground), Qt::AlignRight | Qt::AlignBottom);
    const QRect bottom(texts.left(), top.bottom() + 4, texts.width(), texts.height() / 2 - 4);
    rowpaint::text(p, place(bottom), inbox::shorten(json::str(item, "description")), option.font, pal.color(QPalette::Text),
                   Qt::AlignLeft | Qt::AlignTop);
    if (unread) {
        // Without this the text pen set above would outline the dot.
        p->setPen(Qt::NoPen);
        p->setBrush(Theme::color(Theme::Role::Error));
        p->drawEllipse(place(QRect(r.right() - 16, r.center().y() - 8, 16, 16)));
    }
}
