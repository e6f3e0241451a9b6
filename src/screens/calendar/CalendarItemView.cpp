/*
 * Draws calendar items as cards in a list and turns clicks, swipes, keys, menu entries and screen
 * reader actions into one signal, actionRequested, carrying the item and the action wanted. The
 * model holds the rows, and both the view and the delegate read items from it. actionsOf decides
 * what a card offers, and painting, hit testing, shortcuts and the menu all ask it, so a button is
 * drawn where a click finds it. User input ends in request, the last check before the signal.
 * Nothing here changes an item; whoever receives the signal acts on it and hands in new rows with
 * setItems.
 */
#include "screens/calendar/CalendarItemView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include "api/crm/Calendar.h"
#include "core/Dates.h"
#include "core/calendar/CalendarItem.h"
#include "screens/calendar/CalendarStyle.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/RowPainting.h"
#include "screens/partials/list/AccessibleRows.h"

namespace {
constexpr int kMargin = 6;
// Side of a button's hit square. Buttons stack at a pitch of kButton + 2, and the icon is drawn 5
// pixels in from each side, so 26 leaves a 16 pixel icon.
constexpr int kButton = 26;

QString shortTime(const std::optional<QDateTime> &moment)
{
    return moment ? dates::formatSkeleton(*moment, QStringLiteral("jm")) : QString();
}

// The name is also a key: the accessible action handler finds its action by comparing this text,
// so two actions of one style must never share a name.
QString actionName(CalendarItemView::Style style, ItemAction action)
{
    switch (action) {
    case ItemAction::Open: return QStringLiteral("Edit");
    case ItemAction::MarkDone: return QStringLiteral("Mark Done");
    case ItemAction::Reschedule: return style == CalendarItemView::Style::Reminder ? QStringLiteral("Snooze")
                                                                                    : QStringLiteral("Reschedule");
    }
    return {};
}

} // namespace

// Empty when the item has no start; data() relies on that to leave out the comma after the title.
QString cardStartText(const Json &item)
{
    const std::optional<QDateTime> start = calendar::startOf(item);
    return start ? dates::formatDate(*start, QStringLiteral("EEE, MMM d • h:mm a")) : QString();
}

// --- model

void CalendarItemModel::setItems(list::Rows items)
{
    // A full reset makes the view drop its current index and selection, so after new rows arrive
    // the keys do nothing until a card is current again.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

// The list is flat: a valid parent is a row, and rows have no children.
int CalendarItemModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant CalendarItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_items.size() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    // Declared in the same scope as the reference below, so that storage handed to row() outlives
    // each use of the item.
    Json scratch;
    const Json &item = m_items.row(size_t(index.row()), scratch);
    const QString when = cardStartText(item);
    return when.isEmpty() ? json::str(item, "title") : json::str(item, "title") + QStringLiteral(", ") + when;
}

// --- view

CalendarItemView::CalendarItemView(Style style, const QString &name, QWidget *parent)
    : QListView(parent), m_style(style), m_model(new CalendarItemModel(this))
{
    setModel(m_model);
    setItemDelegate(new CalendarItemDelegate(style, this));
    setAccessibleName(name);
    // Holds because sizeHint depends only on the style and the font, never on the item. If a
    // card's height ever follows its content, this must go, or rows get the wrong height.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // A screen reader's "Press" opens the card as a click does; the card's buttons are further
    // actions by their names, offered (and taken) only while the card offers the buttons.
    pressableRows(this, {.press = [this](const QModelIndex &index) { request(index.row(), ItemAction::Open); },
                         .names =
                             [this](const QModelIndex &index) {
                                 QStringList names;
                                 for (ItemAction action : actionsOf(index.row()))
                                     if (action != ItemAction::Open)
                                         names << actionName(m_style, action);
                                 return names;
                             },
                         .act =
                             [this](const QModelIndex &index, const QString &name) {
                                 for (ItemAction action : actionsOf(index.row()))
                                     if (action != ItemAction::Open && actionName(m_style, action) == name)
                                         request(index.row(), action);
                             }});
}

// The position in the returned list is the button's slot, so the order here sets both where
// buttons are drawn and where clicks land. Agenda, sheet and meeting cards have no buttons and get
// an empty list; callers then fall back to opening.
QList<ItemAction> CalendarItemView::actionsOf(int row) const
{
    // An item whose change is not known to have been made offers only to be opened: its form
    // shows the change and looks for it.
    if (m_style != Style::Task && m_style != Style::Reminder)
        return {};
    const Json item = m_model->item(row);
    if (api::crm::itemUnresolved(json::at(item, "id")))
        return {ItemAction::Open};
    if (m_style == Style::Reminder)
        return {ItemAction::Open, ItemAction::Reschedule};
    // A done task loses both Mark Done and Reschedule, so their shortcuts and accessible actions
    // go with the buttons.
    if (calendar::isDone(item))
        return {ItemAction::Open};
    return {ItemAction::Open, ItemAction::MarkDone, ItemAction::Reschedule};
}

// Finds the slot by the action's place in actionsOf: Reschedule is slot 2 on an open task but slot
// 1 on a reminder, which has no Mark Done.
QRect CalendarItemView::actionRect(int row, ItemAction action) const
{
    const QList<ItemAction> actions = actionsOf(row);
    const int slot = int(actions.indexOf(action));
    // indexOf gives -1 for an action not offered; the empty rectangle returned contains no point,
    // so it can't be clicked.
    if (slot < 0)
        return {};
    const QRect item = visualRect(m_model->index(row));
    // buttonRect lays out from the left. Mirroring within the row's own rectangle matches what
    // paint does, which keeps clicks on the icons in right-to-left layouts.
    return rowpaint::Mirror{layoutDirection(), item}(CalendarItemDelegate::buttonRect(item, slot));
}

void CalendarItemView::request(int row, ItemAction action)
{
    // The row may come from a menu entry or a screen reader, after the list has become shorter, so
    // the range is checked here and not left to the callers.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A local value, not a reference into the model, so a receiver that calls setItems during the
    // signal doesn't pull the item away.
    const Json item = m_model->item(row);
    // Needed besides actionsOf because the swipe asks for MarkDone without consulting that list.
    if (action != ItemAction::Open && api::crm::itemUnresolved(json::at(item, "id")))
        return;
    emit actionRequested(item, action);
}

void CalendarItemView::mousePressEvent(QMouseEvent *event)
{
    // Kept for the release, which measures the swipe from this point and acts on this row. The row
    // is -1 when the press misses the cards, and the release then does nothing.
    m_pressAt = event->position().toPoint();
    m_pressRow = indexAt(m_pressAt).row();
    QListView::mousePressEvent(event);
}

void CalendarItemView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const int row = indexAt(at).row();
    if (event->button() != Qt::LeftButton || m_pressRow < 0)
        return;
    const int dx = at.x() - m_pressAt.x();
    // A swipe toward the start edge goes left in left-to-right layouts and right in right-to-left
    // ones.
    const bool towardStart = layoutDirection() == Qt::LeftToRight ? dx < 0 : dx > 0;
    // The distance must exceed a third of the width, in whole pixels: with a 400 pixel viewport
    // the limit is 133, so 134 counts and 133 does not. This is tested before the row comparison,
    // so the pointer may end off the card.
    if (m_style == Style::Task && towardStart && std::abs(dx) > viewport()->width() / 3) {
        // A card swiped away sends the same request as its button, also for a done task.
        request(m_pressRow, ItemAction::MarkDone);
        return;
    }
    // Pressing one card and releasing on another, or on empty space, opens neither.
    if (row != m_pressRow)
        return;
    for (ItemAction action : actionsOf(row)) {
        if (actionRect(row, action).contains(at)) {
            request(row, action);
            return;
        }
    }
    // Anywhere outside the buttons opens the card. Styles without buttons skip the loop and come
    // straight here.
    request(row, ItemAction::Open);
}

void CalendarItemView::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().row();
    if (row >= 0) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            request(row, ItemAction::Open);
            return;
        }
        // When the action isn't offered, the key falls through to QListView's own handling at the
        // end instead of being swallowed. R below works the same way.
        if (event->key() == Qt::Key_D && actionsOf(row).contains(ItemAction::MarkDone)) {
            request(row, ItemAction::MarkDone);
            return;
        }
        if (event->key() == Qt::Key_R && actionsOf(row).contains(ItemAction::Reschedule)) {
            request(row, ItemAction::Reschedule);
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void CalendarItemView::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu asked for from the keyboard has no meaningful pointer position, so it belongs to the
    // current card.
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid())
        return;
    QMenu menu(this);
    const int row = index.row();
    QList<ItemAction> actions = actionsOf(row);
    // Cards without buttons still get a menu with one entry, labelled "Open"; on task and reminder
    // cards the same action reads "Edit".
    if (actions.isEmpty())
        actions << ItemAction::Open;
    for (ItemAction action : actions) {
        QAction *entry = menu.addAction(action == ItemAction::Open && m_style != Style::Task && m_style != Style::Reminder
                                            ? QStringLiteral("Open") : actionName(m_style, action));
        connect(entry, &QAction::triggered, this, [this, row, action] { request(row, action); });
    }
    menu.exec(event->globalPos());
}

// --- delegate

CalendarItemDelegate::CalendarItemDelegate(CalendarItemView::Style style, QObject *parent)
    : QStyledItemDelegate(parent), m_style(style)
{
}

// The height must cover what paint stacks for the style, so a change to the lines or gaps there
// has to be matched here. The width of 200 is only a nominal hint.
QSize CalendarItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int line = option.fontMetrics.height();
    switch (m_style) {
    case CalendarItemView::Style::Agenda: return QSize(200, 3 * line + 24);
    case CalendarItemView::Style::Sheet: return QSize(200, 5 * line + 28);
    // The taller of the text and the three-button column wins. With a 16 pixel line the text needs
    // 110 against 102 for the buttons; with a 14 pixel line it needs 100, so the buttons decide.
    case CalendarItemView::Style::Task: return QSize(200, std::max(5 * line + 30, 3 * kButton + 24));
    case CalendarItemView::Style::Reminder: return QSize(200, std::max(5 * line + 30, 2 * kButton + 24));
    case CalendarItemView::Style::Meeting: return QSize(200, 4 * line + 24);
    }
    return {};
}

// Shared by paint and actionRect, and measured from the full row rectangle, not the inset card.
// For a row at 0,0 the buttons start at x 16 and at y 12, 40 and 68.
QRect CalendarItemDelegate::buttonRect(const QRect &card, int slot)
{
    const QRect inner = card.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    return QRect(inner.left() + 10, inner.top() + 6 + slot * (kButton + 2), kButton, kButton);
}

void CalendarItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Unchecked cast: the view must keep a CalendarItemModel as its direct model. A proxy model in
    // between would make this undefined behaviour.
    const auto *model = static_cast<const CalendarItemModel *>(index.model());
    const Json item = model->item(index.row());
    // An item whose kind can't be told is drawn in the colours and icon of a task.
    const calendar::Kind kind = calendar::kindOf(item).value_or(calendar::Kind::Task);
    const bool done = calendar::isDone(item);
    const QColor text = option.palette.color(QPalette::Text);
    const QColor muted = Theme::color(Theme::Role::MutedText);
    const QFontMetrics fm(option.font);
    const int line = fm.height();

    p->save();
    // Laid out from the left; `place` draws each part where the list's direction puts it.
    const rowpaint::Mirror place = rowpaint::follow(p, option, option.rect);
    p->setRenderHint(QPainter::Antialiasing);
    const QColor card = option.palette.color(QPalette::Base);
    // A chip's text in its colour, as dark (or light) as it needs on the chip's wash over the card.
    const auto chipAt = [&](int left, int top, const QString &label, const QColor &ink, const QColor &fill) {
        // The opaque colour the translucent fill gives over the card; the text's legibility is
        // judged against this, not against the bare fill.
        const QColor under = Theme::mixed(card, fill, fill.alphaF());
        rowpaint::chip(p, place, left + rowpaint::chipWidth(p, label), top, label, Theme::legible(ink, under), under);
    };
    // Half the margin above and below, so two neighbouring cards together leave one full 6 pixel
    // gap.
    const QRect cardRect = option.rect.adjusted(kMargin, kMargin / 2, -kMargin, -kMargin / 2);
    p->setPen(QPen(Theme::color(Theme::Role::Border), 1));
    p->setBrush(option.palette.color(QPalette::Base));
    p->drawRoundedRect(cardRect, 8, 8);
    if (option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected) {
        p->setPen(QPen(Theme::color(Theme::Role::Primary), 1.5));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(cardRect.adjusted(1, 1, -1, -1), 8, 8);
    }

    // The coloured bar at the start edge.
    QColor bar = CalendarStyle::color(kind);
    if (m_style == CalendarItemView::Style::Task && done)
        bar = Theme::color(Theme::Role::StatusGrey);
    int left = cardRect.left() + 10;
    // Agenda cards have no bar; their square badge carries the kind's colour instead.
    if (m_style != CalendarItemView::Style::Agenda) {
        p->setPen(Qt::NoPen);
        p->setBrush(bar);
        p->drawRoundedRect(place(QRect(cardRect.left() + 2, cardRect.top() + 6, 4, cardRect.height() - 12)), 2, 2);
        left = cardRect.left() + 12;
    }

    // The button column, or the kind's badge.
    const CalendarItemView::Style style = m_style;
    if (style == CalendarItemView::Style::Task || style == CalendarItemView::Style::Reminder) {
        // The buttons the view offers for the card, in its order.
        const auto *view = qobject_cast<const CalendarItemView *>(option.widget);
        QList<std::pair<char32_t, QColor>> buttons;
        // Without a CalendarItemView as the painting widget there is no list to ask, so only the
        // open button is drawn.
        for (ItemAction action : view ? view->actionsOf(index.row()) : QList<ItemAction>{ItemAction::Open}) {
            switch (action) {
            case ItemAction::Open: buttons.append({Icons::Pen, Theme::color(Theme::Role::Neutral)}); break;
            case ItemAction::MarkDone: buttons.append({CalendarStyle::CheckIcon, Theme::color(Theme::Role::StatusGreen)}); break;
            case ItemAction::Reschedule:
                buttons.append(style == CalendarItemView::Style::Reminder
                                   ? std::pair<char32_t, QColor>{CalendarStyle::SnoozeIcon, Theme::color(Theme::Role::StatusOrange)}
                                   : std::pair<char32_t, QColor>{CalendarStyle::ScheduleIcon, Theme::color(Theme::Role::StatusBlue)});
                break;
            }
        }
        // Uses option.rect as actionRect uses the row's visual rectangle. Basing it on cardRect
        // would shift the icons away from their click areas.
        for (int i = 0; i < buttons.size(); ++i)
            p->drawPixmap(place(buttonRect(option.rect, i).adjusted(5, 5, -5, -5)),
                          Icons::pixmap(buttons[i].first, Icons::Style::Solid, kButton - 10, buttons[i].second));
        // Measured from slot 0, which each button card has, so the text starts at the same x
        // however many buttons are offered.
        left = buttonRect(option.rect, 0).right() + 10;
    } else if (style == CalendarItemView::Style::Agenda || style == CalendarItemView::Style::Sheet) {
        const QRect badge = place(QRect(left, cardRect.top() + 10, 32, 32));
        p->setPen(Qt::NoPen);
        p->setBrush(CalendarStyle::tint(kind, 0.12));
        if (style == CalendarItemView::Style::Agenda)
            p->drawRoundedRect(badge, 6, 6);
        else
            p->drawEllipse(badge);
        p->drawPixmap(badge.adjusted(8, 8, -8, -8), Icons::pixmap(CalendarStyle::icon(kind), Icons::Style::Solid, 16,
                                                                  CalendarStyle::color(kind)));
        left += 32 + 10;
    }

    QRect content(left, cardRect.top() + 8, cardRect.right() - 10 - left, cardRect.height() - 16);
    const QString priority = json::str(item, "priority");
    QFont bold = option.font;
    bold.setBold(true);
    bold.setStrikeOut(style == CalendarItemView::Style::Task && done);
    p->setFont(bold);
    p->setPen(text);
    const QString title = json::str(item, "title");
    // A task's title gets half the width because its priority chip follows the text directly;
    // other styles keep 90 pixels free at the end. For 300 pixels of content that is 150 and 210.
    const int titleWidth = (style == CalendarItemView::Style::Task) ? content.width() / 2 : content.width() - 90;
    const QString shownTitle = QFontMetrics(bold).elidedText(title, Qt::ElideRight, std::max(40, titleWidth));
    p->drawText(place(QRect(content.left(), content.top(), content.width(), line)), Qt::AlignLeft | Qt::AlignVCenter,
                rowpaint::ownDirection(shownTitle));
    p->setFont(option.font);

    if (!priority.isEmpty()) {
        const QColor ink = style == CalendarItemView::Style::Sheet ? text : CalendarStyle::_priorityColor(priority);
        QColor fill = ink;
        fill.setAlphaF(0.12);
        if (style == CalendarItemView::Style::Sheet)
            fill = Theme::color(Theme::Role::NeutralSurface);
        // Placed after the title as drawn, so it measures the shortened text in the bold font.
        // Reminder and meeting cards show no priority.
        if (style == CalendarItemView::Style::Task)
            chipAt(content.left() + QFontMetrics(bold).horizontalAdvance(shownTitle) + 8, content.top() - 2, priority, ink, fill);
        else if (style != CalendarItemView::Style::Reminder && style != CalendarItemView::Style::Meeting)
            chipAt(content.right() - rowpaint::chipWidth(p, priority), content.top(), priority, ink, fill);
    }

    const std::optional<QDateTime> start = calendar::startOf(item);
    const std::optional<QDateTime> end = calendar::endOf(item);
    int y = content.top() + line + 4;
    // Draws at y and then moves y down, so the order of calls is the layout. An empty text still
    // takes its space, which keeps the parts below at a fixed height. One line is elided; more are
    // wrapped and cut off by the box.
    auto textLine = [&](const QString &s, const QColor &ink, int lines) {
        p->setPen(ink);
        const QRect box = place(QRect(content.left(), y, content.width(), lines * line));
        if (lines == 1)
            p->drawText(box, Qt::AlignLeft | Qt::AlignTop, rowpaint::ownDirection(fm.elidedText(s, Qt::ElideRight, content.width())));
        else
            p->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, rowpaint::ownDirection(s));
        y += lines * line + 2;
    };
    switch (style) {
    case CalendarItemView::Style::Agenda:
        textLine(shortTime(start) + (end ? QStringLiteral(" • ") + shortTime(end) : QString()), muted, 1);
        textLine(json::str(item, "description"), muted, 1);
        break;
    case CalendarItemView::Style::Sheet: {
        textLine(json::str(item, "description"), muted, 2);
        QString when = shortTime(start) + (end ? QStringLiteral(" — ") + shortTime(end) : QString());
        if (start && end)
            when += QStringLiteral("  • ") + calendar::formattedDuration(start->secsTo(*end));
        // An end without a start says too little, so the row then shows only the clock icon.
        if (!start)
            when.clear();
        p->drawPixmap(place(QRect(content.left(), y + 2, line - 4, line - 4)),
                      Icons::pixmap(Icons::Clock, Icons::Style::Regular, line - 4, muted));
        p->setPen(muted);
        p->drawText(place(QRect(content.left() + line, y, content.width() - line, line)), Qt::AlignLeft, rowpaint::ownDirection(when));
        break;
    }
    // Task, reminder and meeting cards; a meeting ends after the description, without a chip. With
    // a 16 pixel line the chip starts 83 pixels below the row's top, within the 110 that sizeHint
    // gives.
    default: {
        textLine(cardStartText(item), muted, 1);
        textLine(json::str(item, "description"), muted, 2);
        if (style == CalendarItemView::Style::Task)
            chipAt(content.left(), y, done ? QStringLiteral("Done") : QStringLiteral("Pending"),
                   Theme::color(done ? Theme::Role::StatusGrey : Theme::Role::StatusBlue),
                   Theme::withAlpha(done ? Theme::Role::StatusGrey : Theme::Role::StatusBlue, 0.12));
        else if (style == CalendarItemView::Style::Reminder)
            chipAt(content.left(), y, QStringLiteral("Reminder"), Theme::color(Theme::Role::StatusOrange),
                   Theme::withAlpha(Theme::Role::StatusOrange, 0.12));
        break;
    }
    }
    // Undoes the pen, brush, font and render hint set above, so the next row starts from the
    // painter's earlier state. An early return added before this would need its own restore.
    p->restore();
}
