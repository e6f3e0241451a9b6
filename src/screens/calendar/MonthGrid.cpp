/*
 * Paints a calendar of whole weeks, Sunday first, in which a day can be picked by mouse, keyboard
 * or screen reader. m_focused decides which weeks are shown, m_selected is the chosen day and
 * m_cursor the keyboard's place. Painting, hit testing and accessibility all go through
 * visibleDays and cellRect, so they agree on where a day lies. Picking a day ends in chooseDay and
 * turning the page in step, and signals tell the owner of both.
 */
#include "screens/calendar/MonthGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include "screens/calendar/CalendarStyle.h"
#include "screens/partials/list/RowPainting.h"
#include "screens/partials/DrawnItems.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

// The range for paging and picking: step and chooseDay refuse a day outside it, while
// setFocusedDay and the arrow keys clamp to it.
const QDate MonthGrid::firstDay(1970, 1, 1);
const QDate MonthGrid::lastDay(2100, 12, 31);

namespace {
constexpr int kHeaderHeight = 40;
constexpr int kWeekdayRow = 24;
constexpr int kCellHeight = 52;
constexpr char32_t kChevronLeft = 0xF053;
constexpr char32_t kChevronRight = 0xF054;

// Qt counts Monday as 1 and Sunday as 7, so the remainder by 7 is the number of days since Sunday:
// a Wednesday goes back 3 days, a Sunday none.
QDate sundayOnOrBefore(const QDate &day) { return day.addDays(-(day.dayOfWeek() % 7)); }

} // namespace

MonthGrid::MonthGrid(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_today = QDate::currentDate();
    m_focused = m_selected = m_cursor = m_today;
    // Each day shown is a button to a screen reader.
    DrawnItems days;
    // An item's index is its place in visibleDays. value() turns an index out of range into an
    // invalid date, for which cellRect gives an empty rectangle and chooseDay does nothing.
    days.count = [this] { return int(visibleDays().size()); };
    days.name = [this](int day) { return dayName(visibleDays().value(day)); };
    days.rect = [this](int day) { return cellRect(visibleDays().value(day)); };
    days.press = [this](int day) { chooseDay(visibleDays().value(day)); };
    days.selected = [this](int day) { return visibleDays().value(day) == m_selected; };
    days.current = [this] { return int(visibleDays().indexOf(m_cursor)); };
    offerDrawnItems(this, std::move(days));
    setAccessibleName(QStringLiteral("Calendar"));

    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 4, 8, 0);
    m_previous = new QToolButton(this);
    m_previous->setIcon(Icons::icon(kChevronLeft));
    m_previous->setAccessibleName(QStringLiteral("Previous"));
    m_previous->setToolTip(QStringLiteral("Previous"));
    m_previous->setAutoRaise(true);
    m_next = new QToolButton(this);
    m_next->setIcon(Icons::icon(kChevronRight));
    m_next->setAccessibleName(QStringLiteral("Next"));
    m_next->setToolTip(QStringLiteral("Next"));
    m_next->setAutoRaise(true);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    m_title->setFont(bold);
    m_formatButton = new QPushButton(this);
    connect(m_previous, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_formatButton, &QPushButton::clicked, this, [this] { setFormat(nextFormat(m_format)); });
    header->addWidget(m_previous);
    header->addWidget(m_title, 1, Qt::AlignHCenter);
    header->addWidget(m_formatButton);
    header->addWidget(m_next);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(header);
    // Holds the header at the top; the space below it has no widgets and is painted.
    outer->addStretch(1);
    refreshHeader();
}

// The function is asked again at every paint and for each spoken day name, so it should answer
// quickly. An empty one means no badges.
void MonthGrid::setMarkers(Markers markers)
{
    m_markers = std::move(markers);
    update();
}

void MonthGrid::setToday(const QDate &today)
{
    m_today = today;
    update();
}

void MonthGrid::setSelectedDay(const QDate &day)
{
    // The keyboard cursor follows the selection, so the arrow keys go on from the chosen day. The
    // weeks shown stay as they are.
    m_selected = m_cursor = day;
    update();
}

void MonthGrid::setFocusedDay(const QDate &day)
{
    m_focused = std::clamp(day, firstDay, lastDay);
    // A cursor left outside the new weeks would not be drawn, so it moves to the focused day.
    if (!visibleDays().contains(m_cursor))
        m_cursor = m_focused;
    refreshHeader();
    // The number of weeks may have changed, and with it the size hint.
    updateGeometry();
    update();
}

void MonthGrid::setFormat(Format format)
{
    m_format = format;
    refreshHeader();
    updateGeometry();
    update();
    // Sent even when the format is the one already set.
    emit formatChanged(format);
}

MonthGrid::Format MonthGrid::nextFormat(Format format)
{
    switch (format) {
    case Format::Month: return Format::TwoWeeks;
    case Format::TwoWeeks: return Format::Week;
    case Format::Week: return Format::Month;
    }
    return Format::Month;
}

QString MonthGrid::formatLabel(Format format)
{
    switch (format) {
    case Format::Month: return QStringLiteral("Month");
    case Format::TwoWeeks: return QStringLiteral("2 Weeks");
    case Format::Week: return QStringLiteral("Week");
    }
    return {};
}

QList<QDate> MonthGrid::visibleDays(const QDate &focused, Format format)
{
    QDate first;
    int weeks = 1;
    if (format == Format::Month) {
        const QDate firstOfMonth(focused.year(), focused.month(), 1);
        first = sundayOnOrBefore(firstOfMonth);
        const QDate last = firstOfMonth.addDays(firstOfMonth.daysInMonth() - 1);
        // A month of 31 days that starts on a Saturday has its last day 36 days after the first
        // Sunday shown, and 36 / 7 + 1 gives 6 weeks. A February of 28 days starting on a Sunday
        // gives 27 / 7 + 1, so 4.
        weeks = int((first.daysTo(last) / 7) + 1);
    } else {
        first = sundayOnOrBefore(focused);
        weeks = format == Format::TwoWeeks ? 2 : 1;
    }
    QList<QDate> days;
    for (int i = 0; i < weeks * 7; ++i)
        days << first.addDays(i);
    return days;
}

void MonthGrid::step(int direction)
{
    QDate target;
    switch (m_format) {
    // Counting from the first of the month avoids the cut at short months: one month after 31
    // January would be the end of February, and later steps would keep that day.
    case Format::Month: target = QDate(m_focused.year(), m_focused.month(), 1).addMonths(direction); break;
    case Format::TwoWeeks: target = m_focused.addDays(14 * direction); break;
    case Format::Week: target = m_focused.addDays(7 * direction); break;
    }
    // From January 1970 a step back would land on 1 December 1969, so nothing moves and no signal
    // is sent.
    if (target < firstDay || target > lastDay)
        return;
    setFocusedDay(target);
    emit periodChanged(m_focused);
}

void MonthGrid::chooseDay(const QDate &day)
{
    // A click beside the cells arrives as an invalid date. The first week also shows days of
    // December 1969, which are drawn but can't be picked.
    if (!day.isValid() || day < firstDay || day > lastDay)
        return;
    setSelectedDay(day);
    // Both arguments carry the picked day, and picking the day already selected sends the signal
    // again.
    emit daySelected(day, day);
    announceDrawnSelection(this, int(visibleDays().indexOf(day)));
}

// Speaks what the cell shows: the full date, then "today" where it applies, then each marker's
// kind in lower case with an "s" added.
QString MonthGrid::dayName(const QDate &day) const
{
    QStringList parts{QLocale().toString(day, QStringLiteral("dddd, d MMMM yyyy"))};
    if (day == m_today)
        parts << QStringLiteral("today");
    const QList<calendar::Kind> kinds = m_markers ? m_markers(day) : QList<calendar::Kind>{};
    for (calendar::Kind kind : kinds)
        parts << calendar::kindName(kind).toLower() + u's';
    return parts.join(QStringLiteral(", "));
}

void MonthGrid::refreshHeader()
{
    m_title->setText(QLocale().standaloneMonthName(m_focused.month()) + QLatin1Char(' ') + QString::number(m_focused.year()));
    const QString next = formatLabel(nextFormat(m_format));
    // Read in its own direction: "2 Weeks" must not turn into "Weeks 2" in a right-to-left window.
    m_formatButton->setText(rowpaint::ownDirection(next));
    m_formatButton->setAccessibleName(next);
}

QRect MonthGrid::gridRect() const
{
    const int rows = int(visibleDays().size() / 7);
    return QRect(8, kHeaderHeight + kWeekdayRow, width() - 16, rows * kCellHeight);
}

QSize MonthGrid::sizeHint() const
{
    const int rows = int(visibleDays().size() / 7);
    // Five weeks ask for 336 by 332 pixels: 40 + 24 + 5 * 52 + 8 in height.
    return QSize(7 * 48, kHeaderHeight + kWeekdayRow + rows * kCellHeight + 8);
}

QRect MonthGrid::cellRect(const QDate &day) const
{
    const QList<QDate> days = visibleDays();
    const int index = int(days.indexOf(day));
    if (index < 0)
        return {};
    const QRect grid = gridRect();
    // Whole pixels only, so up to 6 may stay unused at the far edge. paintEvent divides in the
    // same way, which keeps the weekday names above their columns.
    const int w = grid.width() / 7;
    return QRect(grid.left() + (index % 7) * w, grid.top() + (index / 7) * kCellHeight, w, kCellHeight);
}

// Goes through the same rectangles that are painted, and returns an invalid date when none holds
// the point.
QDate MonthGrid::dayAt(const QPoint &pos) const
{
    for (const QDate &day : visibleDays())
        if (cellRect(day).contains(pos))
            return day;
    return {};
}

void MonthGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = Theme::color(Theme::Role::Primary);
    const QColor text = palette().color(QPalette::WindowText);
    const QColor muted = Theme::color(Theme::Role::MutedText);

    const QRect grid = gridRect();
    const int w = grid.width() / 7;
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    p.setFont(small);
    p.setPen(muted);
    const QLocale locale;
    for (int i = 0; i < 7; ++i) {
        // Column 0 asks for day 7 and column 1 for day 1, as QLocale starts its week on Monday.
        const int weekday = i == 0 ? 7 : i;  // Sunday first
        p.drawText(QRect(grid.left() + i * w, kHeaderHeight, w, kWeekdayRow), Qt::AlignCenter,
                   locale.dayName(weekday, QLocale::ShortFormat));
    }

    p.setFont(font());
    for (const QDate &day : visibleDays()) {
        const QRect cell = cellRect(day);
        const QRect circle(cell.center().x() - 15, cell.top() + 3, 30, 30);
        // The week formats have no month of their own to stand out from, so muting applies to the
        // month format alone.
        const bool outside = m_format == Format::Month && day.month() != m_focused.month();
        QColor number = outside ? muted : text;
        // The selection wins over today's ring when both fall on one day. The dotted cursor frame
        // further down comes on top of either, while the grid has keyboard focus.
        if (day == m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(primary);
            p.drawEllipse(circle);
            number = Theme::color(Theme::Role::OnPrimary);
        } else if (day == m_today) {
            p.setPen(QPen(primary, 1.5));
            p.setBrush(Theme::withAlpha(Theme::Role::Primary, 0.15));
            p.drawEllipse(circle);
            number = primary;
        }
        if (day == m_cursor && hasFocus()) {
            p.setPen(QPen(Theme::color(Theme::Role::Link), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cell.adjusted(1, 1, -2, -2));
        }
        p.setPen(number);
        p.drawText(circle, Qt::AlignCenter, QString::number(day.day()));

        const QList<calendar::Kind> kinds = m_markers ? m_markers(day) : QList<calendar::Kind>{};
        const int badge = 14;
        // Centres the badges under the number: two of them take 2 * 16 = 32 pixels, so the first
        // starts 16 left of the middle.
        int x = cell.center().x() - int(kinds.size()) * (badge + 2) / 2;
        for (calendar::Kind kind : kinds) {
            const QRect box(x, cell.bottom() - badge - 2, badge, badge);
            p.setPen(Qt::NoPen);
            p.setBrush(CalendarStyle::tint(kind, 0.18));
            p.drawRoundedRect(box, 3, 3);
            p.drawPixmap(box.adjusted(2, 2, -2, -2),
                         Icons::pixmap(CalendarStyle::icon(kind), Icons::Style::Solid, badge - 4, CalendarStyle::color(kind)));
            x += badge + 2;
        }
    }
}

void MonthGrid::mousePressEvent(QMouseEvent *event)
{
    // Kept so that the release can tell a drag from a click.
    m_pressAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void MonthGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int dx = at.x() - m_pressAt.x();
    // At a width of 336 the drag must exceed 84 pixels. Leftwards goes forward in time; a shorter
    // movement counts as a click on the day under the release.
    if (std::abs(dx) > width() / 4) {  // a sideways drag turns the page
        step(dx < 0 ? 1 : -1);
        return;
    }
    chooseDay(dayAt(at));
}

void MonthGrid::keyPressEvent(QKeyEvent *event)
{
    int move = 0;
    switch (event->key()) {
    case Qt::Key_Left: move = -1; break;
    case Qt::Key_Right: move = 1; break;
    case Qt::Key_Up: move = -7; break;
    case Qt::Key_Down: move = 7; break;
    case Qt::Key_PageUp: step(-1); return;
    case Qt::Key_PageDown: step(1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        chooseDay(m_cursor);
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    // Up from 3 January 1970 would reach December 1969 and stops at 1 January instead.
    const QDate target = std::clamp(m_cursor.addDays(move), firstDay, lastDay);
    // The arrow keys move just the cursor; the selection waits for Return, Enter or Space.
    m_cursor = target;
    // Walking off the shown weeks turns to those that hold the cursor and reports the new period.
    if (!visibleDays().contains(target)) {
        setFocusedDay(target);
        emit periodChanged(m_focused);
    }
    update();
    // Comes after the possible page turn, because the index counts within the days now shown.
    announceDrawnFocus(this, int(visibleDays().indexOf(m_cursor)));
}
