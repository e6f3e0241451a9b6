/*
 * Shows a partner's related records as lists of painted cards: one class for invoices or
 * quotations, one for appointments. Both put Json rows into a RecordTableModel, let a CardDelegate
 * draw them, and report a chosen row by signal, leaving it to the owner to open something. The
 * document list fetches its own rows when load() is called and switches between loading, message
 * and rows. The appointment list is handed its events and asks its owner for a refresh; events and
 * selected day together feed rebuild(), which makes the rows anew after each change of either.
 */
#include "screens/crm/PartnerRelatedTabs.h"
#include "screens/partials/list/AccessibleRows.h"
#include "screens/crm/DocumentStatusLook.h"
#include "api/crm/PartnerActivity.h"
#include "core/AppError.h"
#include "core/Dates.h"
#include "core/list/RecordTableModel.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/list/RowActivation.h"
#include "screens/partials/list/RowPainting.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The drawing, the menu position and the click test all use this width; they have to agree, or
// clicks would miss what is drawn.
constexpr int kTrailingButton = 36;  // the width of a row's menu or "Filter" area at its right

QLabel *heading(const QString &text, int pointSize, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(pointSize);
    label->setFont(f);
    return label;
}

// Starts with rows of differing height, as the appointments need; the document list turns uniform
// sizes on for itself.
QListView *rowView(RecordTableModel *model, QWidget *parent)
{
    auto *view = new QListView(parent);
    view->setModel(model);
    view->setUniformItemSizes(false);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setMouseTracking(true);
    return view;
}

// The comparison is exact, so a type spelled in another case gets the grey of unknown types.
QColor eventTypeColor(const QString &type)
{
    if (type == u"Task")
        return Theme::color(Theme::Role::StatusBlue);
    if (type == u"Meeting")
        return Theme::color(Theme::Role::StatusGreen);
    if (type == u"Reminder")
        return Theme::color(Theme::Role::StatusOrange);
    return Theme::color(Theme::Role::StatusGrey);
}

QString eventType(const Json &event)
{
    const Json &t = json::at(event, "event_type");
    return t.is_null() ? QStringLiteral("Meeting") : json::text(t);
}

// A small rounded chip starting at `at` as the card is laid out; returns its width.
int drawChip(QPainter *p, const rowpaint::Mirror &place, QPoint at, const QString &text, const QColor &ink, const QColor &fill)
{
    // The chip is positioned by its right edge while callers give the left one, so the width is
    // measured first: a chip 40 wide at x 20 is passed as 60. Callers set the painter's font
    // beforehand and use the returned width to place the next chip.
    const int width = rowpaint::chipWidth(p, text);
    rowpaint::chip(p, place, at.x() + width, at.y(), text, ink, fill);
    return width;
}

void drawTrailingGlyph(QPainter *p, const rowpaint::Mirror &place, const QRect &content, char32_t glyph, const QColor &color)
{
    // QRect::right() is the last column inside the rectangle, hence the + 1. For content from 0 to
    // 199 the area starts at 164 and covers exactly 36 columns, up to 199.
    const QRect area = place(QRect(content.right() - kTrailingButton + 1, content.top(), kTrailingButton, content.height()));
    // Half of the 16 pixel glyph is taken off, so that it sits on the centre of the area.
    p->drawPixmap(area.center() - QPoint(8, 8), Icons::pixmap(glyph, Icons::Style::Solid, 16, color));
}

// The model mixes two kinds of row, told apart by the "kind" that rebuild() writes. Check this
// before reading "event", which a day heading does not have.
bool isDayRow(const Json &row) { return json::str(row, "kind") == u"day"; }
} // namespace

// ---------------------------------------------------------------------------------------------

DocumentHistoryTab::DocumentHistoryTab(Kind kind, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_tasks(new PageTasks(this)),
      m_model(new RecordTableModel({list::Column{QStringLiteral("Number"), "number"}}, this))
{
    const bool invoices = kind == Kind::Invoices;
    setObjectName(invoices ? QStringLiteral("invoicesTab") : QStringLiteral("salesTab"));
    m_model->setPageSize(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(invoices ? QStringLiteral("Invoice History") : QStringLiteral("Sales History"), 16, this));
    // The order in which pages are added gives the numbers used below: 0 loading, 1 message, 2
    // rows.
    m_stack = new QStackedWidget(this);
    auto *loading = new QWidget(m_stack);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new LoadingIndicator(Theme::color(Theme::Role::Primary), 40, loading), 0, Qt::AlignCenter);
    m_stack->addWidget(loading);
    m_message = plainLabel(QString(), m_stack);
    m_message->setObjectName(QStringLiteral("historyMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_stack->addWidget(m_message);
    m_view = rowView(m_model, m_stack);
    m_view->setObjectName(invoices ? QStringLiteral("invoiceRows") : QStringLiteral("quotationRows"));
    m_view->setAccessibleName(invoices ? QStringLiteral("Invoice History") : QStringLiteral("Sales History"));
    // These cards all have one height, so the view can measure a single row instead of the whole
    // list.
    m_view->setUniformItemSizes(true);
    m_stack->addWidget(m_view);
    layout->addWidget(m_stack, 1);

    // The two kinds of document differ in field names only; one delegate draws both with the names
    // chosen here.
    const char *status = invoices ? "invoicestatus" : "quotestatus";
    const char *number = invoices ? "invoicenumber" : "quotenumber";
    const char *date = invoices ? "invoicedatetime" : "quotedatetime";
    auto *delegate = new CardDelegate(
        [=](const CardDelegate::Card &c) {
            const QString state = json::str(c.row, status);
            // Positions are worked out left to right and passed through c.place, which mirrors
            // them for a right-to-left layout.
            const QRect icon = c.place(QRect(c.content.left(), c.content.center().y() - 12, 24, 24));
            c.painter->drawPixmap(icon, Icons::pixmap(crm::glyphCode(crm::statusGlyph(state)), Icons::Style::Solid, 24,
                                                      crm::toneColor(crm::statusTone(state))));
            QFont bold = c.font;
            bold.setBold(true);
            const QString amount = money::fixed2(crm::relatedTotal(c.row));
            // Measured in the bold font the amount is drawn with, plus a gap of 8, so that the
            // text stops short of it.
            const int amountWidth = QFontMetrics(bold).horizontalAdvance(amount) + 8;
            // The 36 at the start is the 24 pixel icon and a gap of 12. With content 300 wide and
            // an amount of 60, the text gets 300 - 36 - 68 = 196.
            const QRect text = c.place(c.content.adjusted(36, 0, -amountWidth, 0));
            // The number sits at the bottom of the upper half and the subtitle at the top of the
            // lower half, so the two lines meet in the middle of the card whatever its height.
            rowpaint::number(c.painter, text.adjusted(0, 0, 0, -text.height() / 2), QStringLiteral("#") + json::str(c.row, number),
                             c.font, c.text, Qt::AlignLeft | Qt::AlignBottom);
            const QString subtitle = QStringLiteral("Date: ") + rowpaint::isolated(crm::formatDate(json::at(c.row, date)))
                + QStringLiteral(" • Status: ") + state;
            rowpaint::text(c.painter, text.adjusted(0, text.height() / 2, 0, 0), subtitle, c.font, c.secondaryText,
                           Qt::AlignLeft | Qt::AlignTop);
            rowpaint::number(c.painter, c.content, amount, bold, c.text, Qt::AlignRight | Qt::AlignVCenter);
        },
        QFontMetrics(font()).height() * 2 + 4, m_view);
    m_view->setItemDelegate(delegate);
    onRowActivated(m_view, [this](const QModelIndex &index) { emit documentActivated(m_model->rowAt(index.row())); });
    // Until the first load() the tab shows this message instead of a loading indicator, as a new
    // partner has nothing to fetch.
    showMessage(invoices ? QStringLiteral("No invoices found") : QStringLiteral("No sales history found"));
}

// Without an id the list is emptied and shows its "none found" message; no request is sent.
void DocumentHistoryTab::load(const std::optional<QString> &partnerId)
{
    const bool invoices = m_kind == Kind::Invoices;
    if (!partnerId) {
        showRows({});
        return;
    }
    // Only the page is switched: rows from an earlier load stay in the model, out of sight, until
    // the answer replaces or clears them.
    m_stack->setCurrentIndex(0);
    m_tasks->latest<std::vector<Json>>(
        0, invoices ? crm::fetchPartnerInvoices(partnerId) : crm::fetchPartnerQuotations(partnerId),
        [this](std::vector<Json> rows) { showRows(std::move(rows)); },
        [this, invoices](const std::exception &e) {
            // A failed load drops the earlier rows, so the model holds nothing that the message on
            // screen does not account for.
            m_model->setRows({});
            showMessage(invoices ? QStringLiteral("Error loading invoices")
                                 : QStringLiteral("Error loading quotations: ") + errorText(e));
        });
}

// The one place that decides between rows and the "none found" text, so an empty answer and a
// missing id look the same.
void DocumentHistoryTab::showRows(std::vector<Json> rows)
{
    m_model->setRows(std::move(rows));
    if (m_model->rowCount() == 0) {
        showMessage(m_kind == Kind::Invoices ? QStringLiteral("No invoices found") : QStringLiteral("No sales history found"));
        return;
    }
    m_message->clear();
    m_stack->setCurrentIndex(2);
}

void DocumentHistoryTab::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    m_stack->setCurrentIndex(1);
}

// Empty whenever the rows or the loading page are showing, even if the label still holds an older
// text.
QString DocumentHistoryTab::messageText() const { return m_stack->currentIndex() == 1 ? m_message->text() : QString(); }

// ---------------------------------------------------------------------------------------------

AppointmentsTab::AppointmentsTab(QWidget *parent)
    : QWidget(parent), m_tasks(new PageTasks(this)),
      m_model(new RecordTableModel({list::Column{QStringLiteral("Title"), "title"}}, this))
{
    setObjectName(QStringLiteral("appointmentsTab"));
    m_model->setPageSize(0);
    auto *layout = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    head->addWidget(heading(QStringLiteral("Schedules"), 18, this), 1);
    auto *filter = new QToolButton(this);
    filter->setObjectName(QStringLiteral("dayFilterButton"));
    filter->setIcon(Icons::icon(Icons::CalendarDays));
    filter->setToolTip(QStringLiteral("Filter by day (clear)"));
    filter->setAccessibleName(QStringLiteral("Filter by day"));
    filter->setFocusPolicy(Qt::StrongFocus);
    connect(filter, &QToolButton::clicked, this, &AppointmentsTab::pickDay);
    head->addWidget(filter);
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_clear->setObjectName(QStringLiteral("clearDayButton"));
    m_clear->setFlat(true);
    // No day means no filter, so this brings back all the events already held, without a fetch.
    connect(m_clear, &QPushButton::clicked, this, [this] { setSelectedDay(std::nullopt); });
    head->addWidget(m_clear);
    auto *refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("refreshSchedulesButton"));
    refresh->setIcon(Icons::icon(Icons::RotateRight));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setFocusPolicy(Qt::StrongFocus);
    connect(refresh, &QToolButton::clicked, this, &AppointmentsTab::refreshRequested);
    head->addWidget(refresh);
    layout->addLayout(head);

    auto *summaryRow = new QHBoxLayout;
    m_summary = plainLabel(QString(), this);
    m_summary->setObjectName(QStringLiteral("appointmentSummary"));
    m_summary->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    summaryRow->addWidget(m_summary, 1);
    m_today = new QPushButton(Icons::icon(Icons::CalendarDays), QStringLiteral("Today"), this);
    m_today->setObjectName(QStringLiteral("todayButton"));
    m_today->setFlat(true);
    connect(m_today, &QPushButton::clicked, this, [this] { setSelectedDay(QDate::currentDate()); });
    summaryRow->addWidget(m_today);
    layout->addLayout(summaryRow);

    // Shares its place with the list below: rebuild() shows exactly one of the two, and equal
    // stretch gives either the full height.
    m_none = plainLabel(QStringLiteral("No schedules found"), this);
    m_none->setObjectName(QStringLiteral("noSchedules"));
    m_none->setAlignment(Qt::AlignCenter);
    m_none->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    layout->addWidget(m_none, 1);
    m_view = rowView(m_model, this);
    m_view->setObjectName(QStringLiteral("appointmentRows"));
    m_view->setAccessibleName(QStringLiteral("Schedules"));
    layout->addWidget(m_view, 1);

    const int line = QFontMetrics(font()).height();
    auto *delegate = new CardDelegate(
        [](const CardDelegate::Card &c) {
            QPainter *p = c.painter;
            const QFontMetrics fm(c.font);
            QFont bold = c.font;
            bold.setBold(true);
            if (isDayRow(c.row)) {
                // The heading carries its day as ISO text, as written by rebuild(), and it is read
                // back here to be shown in the long form.
                const QDate day = QDate::fromString(json::str(c.row, "date"), Qt::ISODate);
                const QString title = dates::formatDate(day, QStringLiteral("EEEE, MMM d, yyyy"));
                const QString filter = QStringLiteral("Filter");
                const int filterWidth = fm.horizontalAdvance(filter) + 8;
                p->setFont(c.font);
                const QString count = json::str(c.row, "count");
                const int chipWidth = rowpaint::chipWidth(p, count);
                // The title gives way to the count and the filter, never runs under them.
                const int w = std::min(QFontMetrics(bold).horizontalAdvance(title), c.content.width() - filterWidth - chipWidth - 8);
                // Example: in 400 pixels, with 50 for the filter and a chip of 30, a title of 350
                // is cut to 400 - 50 - 30 - 8 = 312; the chip then runs from 320 to 350, where the
                // filter area begins. In a very narrow view the width can go below zero, hence the
                // max.
                rowpaint::text(p, c.place(QRect(c.content.left(), c.content.top(), std::max(0, w), c.content.height())), title, bold,
                               c.text);
                // The chip has to be drawn in the font its width was measured with, not in the
                // title's bold.
                p->setFont(c.font);
                drawChip(p, c.place, QPoint(c.content.left() + w + 8, c.content.center().y() - fm.height() / 2 - 2), count, c.text,
                         Theme::withAlpha(Theme::Role::Primary, 0.15));
                rowpaint::text(p, c.content, filter, c.font, Theme::legible(Theme::color(Theme::Role::Primary), Theme::color(Theme::Role::Card)),
                               Qt::AlignRight | Qt::AlignVCenter);
                return;
            }
            const Json &e = json::at(c.row, "event");
            const QString type = eventType(e);
            const QColor typeColor = eventTypeColor(type);
            // A stripe 4 pixels wide in the colour of the type, at the side where reading starts.
            p->fillRect(c.place(QRect(c.content.left(), c.content.top(), 4, c.content.height())), typeColor);
            // Leaves room for the stripe before it and the menu glyph after it. The rectangle is
            // already mirrored, so the text lines below use it without calling c.place again.
            const QRect body = c.place(c.content.adjusted(12, 0, -kTrailingButton, 0));
            int y = body.top();
            rowpaint::text(p, QRect(body.left(), y, body.width(), fm.height()), json::str(e, "title"), bold, c.text, Qt::AlignLeft);
            y += fm.height() + 2;
            const std::optional<QDateTime> start = crm::parseDateTime(json::at(e, "start_datetime"));
            rowpaint::text(p, QRect(body.left(), y, body.width(), fm.height()),
                           start ? dates::formatDate(*start, QStringLiteral("EEE, MMM d • h:mm a")) : QStringLiteral("No time"), c.font,
                           c.secondaryText, Qt::AlignLeft);
            y += fm.height() + 2;
            QStringList detail;
            if (const QString d = json::str(e, "description"); !d.isEmpty())
                detail << d;
            // An end that is missing or cannot be read adds nothing. The skeleton "jm" asks for
            // hour and minute in the order and clock the locale uses.
            if (const auto end = crm::parseDateTime(json::at(e, "end_datetime")))
                detail << QStringLiteral("Ends: ") + dates::formatSkeleton(*end, QStringLiteral("jm"));
            // Without description and end time the chips move up by one line. The height function
            // further down makes the same distinction, and the two must be changed together.
            if (!detail.isEmpty()) {
                rowpaint::text(p, QRect(body.left(), y, body.width(), fm.height()), detail.join(QStringLiteral(" • ")), c.font,
                               c.secondaryText, Qt::AlignLeft);
                y += fm.height() + 2;
            }
            p->setFont(c.font);
            // Unlike the text, the chips start from the unmirrored content, since drawChip mirrors
            // each of them itself. Every chip moves x on by its width and a gap of 6; one without
            // a value takes no room.
            int x = c.content.left() + 12;
            // An alpha of 31 out of 255 is about 12 per cent, a pale ground in the colour of the
            // lettering.
            x += drawChip(p, c.place, QPoint(x, y), type, typeColor, QColor(typeColor.red(), typeColor.green(), typeColor.blue(), 31)) + 6;
            if (const QString priority = json::str(e, "priority"); !priority.isEmpty())
                x += drawChip(p, c.place, QPoint(x, y), priority, c.text, Theme::withAlpha(Theme::Role::StatusGrey, 0.2)) + 6;
            if (!json::at(e, "meetingstatus").is_null()) {
                const QString status = json::str(e, "meetingstatus");
                const bool done = status == u"done";
                drawChip(p, c.place, QPoint(x, y), status, done ? c.secondaryText : Theme::color(Theme::Role::Success),
                         Theme::withAlpha(done ? Theme::Role::StatusGrey : Theme::Role::StatusGreen, 0.2));
            }
            p->setPen(c.text);
            drawTrailingGlyph(p, c.place, c.content, 0xF142, c.text);  // vertical ellipsis: the tile menu
        },
        line * 5 + 12, m_view);
    delegate->setHeightFunction([line](const Json &row, int) {
        if (isDayRow(row))
            return line + 8;
        const Json &e = json::at(row, "event");
        const bool detail = !json::str(e, "description").isEmpty() || crm::parseDateTime(json::at(e, "end_datetime"));
        return line * (detail ? 4 : 3) + 24;
    });
    m_view->setItemDelegate(delegate);

    // A click on a row's right end reaches its menu (a tile) or its "Filter" (a day heading).
    m_view->viewport()->installEventFilter(this);
    // Qt delivers key presses to the view but mouse events to its viewport, so the filter is
    // needed on both.
    m_view->installEventFilter(this);
    connect(m_view, &QListView::activated, this, [this](const QModelIndex &index) { activate(index.row(), false); });
    pressableRows(m_view, {.press = [this](const QModelIndex &index) { activate(index.row(), false); }});
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, which is what indexAt expects. A request below
    // the last row finds no valid index and opens nothing.
    connect(m_view, &QListView::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_view->indexAt(pos);
        if (index.isValid())
            showTileMenu(index.row());
    });
    rebuild();
}

// Keeps the full list, not just the visible part. The chosen day stays in force when new events
// arrive, and clearing it later needs no fetch.
void AppointmentsTab::setEvents(std::vector<Json> events)
{
    m_events = std::move(events);
    rebuild();
}

void AppointmentsTab::setSelectedDay(const std::optional<QDate> &day)
{
    m_selectedDay = day;
    rebuild();
}

QString AppointmentsTab::summaryText() const { return m_summary->text(); }

// Flattens the groups into one list in which a heading row comes before the events of its day:
// three events on two days make five rows. The buttons and the summary follow from the same
// visible events.
void AppointmentsTab::rebuild()
{
    const std::vector<Json> visible = crm::visibleEvents(m_events, m_selectedDay);
    m_summary->setText(crm::summaryText(visible.size()));
    m_today->setVisible(!visible.empty());
    // Depends on the filter, not on the result, so a day without events can still be cleared.
    m_clear->setVisible(m_selectedDay.has_value());
    m_none->setVisible(visible.empty());
    m_view->setVisible(!visible.empty());
    std::vector<Json> rows;
    // Taken once, so that the date and the time handed to the grouping cannot fall on either side
    // of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    for (const crm::DayGroup &group : crm::groupByDay(visible, now.date(), now)) {
        Json day = Json::object();
        day["kind"] = "day";
        day["date"] = group.day.toString(Qt::ISODate).toStdString();
        day["count"] = std::to_string(group.events.size());
        rows.push_back(std::move(day));
        for (const Json &e : group.events) {
            Json tile = Json::object();
            tile["kind"] = "event";
            // The event is nested instead of merged, so its own fields cannot clash with "kind".
            tile["event"] = e;
            rows.push_back(std::move(tile));
        }
    }
    m_model->setRows(std::move(rows));
}

// The picker opens on the selected day, or on today when none is set, and accepts dates from 1970
// to 2100. Closing it without a choice leaves the filter as it is.
void AppointmentsTab::pickDay()
{
    m_tasks->latest<std::optional<QDate>>(
        0, pickDate(this, m_selectedDay.value_or(QDate::currentDate()), QDate(1970, 1, 1), QDate(2100, 12, 31)),
        [this](std::optional<QDate> day) {
            if (day)
                setSelectedDay(*day);
        });
}

// Mouse, keyboard and accessible press all end here. A day heading filters by its day wherever it
// is pressed; an event tile opens its menu from the trailing area and otherwise reports a tap.
void AppointmentsTab::activate(int row, bool onTrailingButton)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const Json &r = m_model->rowAt(row);
    if (isDayRow(r)) {
        // This rebuilds the model, after which `r` refers to a row that has been replaced; it must
        // not be used past this call.
        setSelectedDay(QDate::fromString(json::str(r, "date"), Qt::ISODate));
        return;
    }
    if (onTrailingButton)
        showTileMenu(row);
    else
        emit appointmentChosen(json::at(r, "event"), Action::Tap);
}

void AppointmentsTab::showTileMenu(int row)
{
    // Also catches the -1 of an invalid index, and day headings, which have no menu.
    if (row < 0 || row >= m_model->rowCount() || isDayRow(m_model->rowAt(row)))
        return;
    // Copied, because the menu stays open after this method returns and a refresh may replace the
    // rows before the user chooses.
    const Json event = json::at(m_model->rowAt(row), "event");
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("appointmentMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("Edit")), &QAction::triggered, this,
            [this, event] { emit appointmentChosen(event, Action::Edit); });
    connect(menu->addAction(QStringLiteral("Reschedule")), &QAction::triggered, this,
            [this, event] { emit appointmentChosen(event, Action::Reschedule); });
    const QRect rect = m_view->visualRect(m_model->index(row, 0));
    // Worked out for a left-to-right row and then mirrored if needed, so the menu opens at the top
    // of the glyph's area in either direction.
    const QRect button = QStyle::visualRect(m_view->layoutDirection(), rect, QRect(rect.right() - kTrailingButton, rect.top(), kTrailingButton, 1));
    menu->popup(m_view->viewport()->mapToGlobal(button.topLeft()));
}

bool AppointmentsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            const QRect rect = m_view->visualRect(index);
            // Turns the position back into left-to-right terms, so that one comparison serves both
            // layout directions.
            const QPoint at = rowpaint::Mirror{m_view->layoutDirection(), rect}.logical(mouse->position().toPoint());
            // The row's rectangle includes the card's margin and padding, which the drawn content
            // does not, so both are taken off as well. If they came to 16 and the right edge were
            // 399, the trailing area would begin just after 347.
            const bool trailing = at.x() > rect.right() - kTrailingButton - CardDelegate::margin - CardDelegate::padding;
            activate(index.row(), trailing);
            // The release is used up here; passed on, the view could activate the same row a
            // second time.
            return true;
        }
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Gives the keyboard the same menu as the glyph. With no current row, the row number is -1
        // and showTileMenu returns without opening anything.
        if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() & Qt::ShiftModifier)) {
            showTileMenu(m_view->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
