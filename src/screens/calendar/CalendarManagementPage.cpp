/*
 * Loads the calendar's events, splits them by kind and shows them in four tabs and a per-day
 * dialog. State flows one way: a load replaces m_items, m_days and m_markers together,
 * _filterItems derives m_filtered from them and the search text, and rebuild writes the result
 * into the widgets. User actions change a day, the search text or the search switch and come back
 * through rebuild, or they open a form, after which the events are loaded again. Forms and pickers
 * are awaited as coroutines, so the page may be gone when they return; each such method holds a
 * QPointer to itself and tests it first.
 */
#include "screens/calendar/CalendarManagementPage.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include "api/crm/Calendar.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadStates.h"
#include "core/Dates.h"
#include "screens/calendar/CalendarItemView.h"
#include "screens/calendar/CalendarStyle.h"
#include "screens/calendar/CongratsOverlay.h"
#include "api/WriteCatalog.h"
#include "screens/partials/UnresolvedDrafts.h"
#include "screens/calendar/MeetingFormPage.h"
#include "screens/calendar/MonthGrid.h"
#include "screens/calendar/ReminderFormPage.h"
#include "screens/calendar/TaskFormPage.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/BackControl.h"
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/ExpandingActionButton.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"

namespace {
// Keys for PageTasks::latest. The events and the partners are requested side by side, so each
// needs a key of its own.
enum Request { Load, Partners };

QLabel *greyText(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    return label;
}

// The spinner has no text, so its accessible name is what tells a screen reader that the page is
// waiting.
QWidget *progress(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    auto *spinner = new LoadingIndicator(Theme::color(Theme::Role::Primary), 40, holder);
    spinner->setAccessibleName(QStringLiteral("Loading"));
    layout->addStretch(1);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return holder;
}
} // namespace

// m_writes is built from m_tasks, so m_tasks must stay declared before it in the class: members
// are initialised in declaration order, whatever the order written here.
CalendarManagementPage::CalendarManagementPage(QWidget *parent)
    : QWidget(parent), m_tasks(new PageTasks(this)), m_writes(new CheckedWrites(m_tasks))
{
    setObjectName(QStringLiteral("CalendarManagementPage"));
    m_openedAt = QDateTime::currentDateTime();
    // The selected day and the Tasks tab's day start out equal but move separately afterwards: a
    // click in the month changes only m_selectedDay, the day line only m_tasksDay.
    m_selectedDay = m_openedAt;
    m_tasksDay = m_openedAt;

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 8, 4);
    auto *back = new QToolButton(this);
    back->setIcon(Icons::icon(Icons::ArrowLeft));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] { BackControl::goBack(this); });
    BackControl::showWhilePageBelow(back, this);
    bar->addWidget(back);
    auto *title = plainLabel(QStringLiteral("Calendar"), this);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    bar->addWidget(title, 1);
    m_searchSwitch = new QToolButton(this);
    m_searchSwitch->setToolTip(QStringLiteral("Toggle search"));
    m_searchSwitch->setAccessibleName(QStringLiteral("Toggle search"));
    m_searchSwitch->setAutoRaise(true);
    connect(m_searchSwitch, &QToolButton::clicked, this, &CalendarManagementPage::toggleSearch);
    bar->addWidget(m_searchSwitch);
    page->addLayout(bar);

    m_tabBar = new QTabBar(this);
    m_tabBar->setAccessibleName(QStringLiteral("Calendar tabs"));
    m_tabBar->setExpanding(true);
    m_tabBar->addTab(Icons::icon(Icons::CalendarDays), QStringLiteral("Calendar"));
    m_tabBar->addTab(Icons::icon(CalendarStyle::CheckIcon), QStringLiteral("Tasks"));
    m_tabBar->addTab(Icons::icon(CalendarStyle::ReminderIcon), QStringLiteral("Reminders"));
    m_tabBar->addTab(Icons::icon(CalendarStyle::MeetingIcon), QStringLiteral("Meetings"));
    page->addWidget(m_tabBar);

    // New tasks, meetings and reminders of earlier forms whose outcome is not known yet, each
    // opened again from here in its own form.
    const auto describe = [](const char *kind) {
        // Only the pointer is captured. That holds because the callers pass string literals, which
        // live as long as the program; a temporary string's buffer would dangle once the
        // constructor has returned.
        return [kind](const api::Pending &pending) {
            return UnresolvedDrafts::sentText(tr("New %1 \u201C%2\u201D").arg(QLatin1String(kind), json::str(pending.sent, "title")), pending);
        };
    };
    // The opener reads m_partners and m_selectedDay when a draft is opened, not now, so the form
    // gets the partners loaded by then and the day selected by then.
    page->addWidget(new UnresolvedDrafts(api::declared::createTask, describe("task"), {},
                                         [this](const QString &draft) { _openDraft(new TaskFormPage(m_partners, m_selectedDay, std::nullopt), draft); },
                                         this));
    page->addWidget(new UnresolvedDrafts(
        api::declared::createAppointment,
        [describe](const api::Pending &pending) {
            // Meetings and reminders go out through the same createAppointment write, so only the
            // sent event_type tells them apart: "Meeting" is worded as a meeting, any other value
            // as a reminder.
            const bool meeting = json::str(pending.sent, "event_type") == QLatin1String("Meeting");
            return describe(meeting ? "meeting" : "reminder")(pending);
        },
        {},
        [this](const QString &draft) {
            const std::optional<api::Pending> pending =
                api::PendingWrites::instance().pending(api::declared::createAppointment, api::draftKey(draft));
            // The opener is handed only the draft's key, so the pending write is looked up again
            // to choose the form by the same event_type test as the wording above.
            const bool meeting = pending && json::str(pending->sent, "event_type") == QLatin1String("Meeting");
            // The two forms are different pointer types with no conversion between them; casting
            // one branch to the shared base lets the conditional expression compile.
            CalendarFormBase *form = meeting ? static_cast<CalendarFormBase *>(new MeetingFormPage(m_partners, m_selectedDay, std::nullopt))
                                             : new ReminderFormPage(m_selectedDay, std::nullopt);
            _openDraft(form, draft);
        },
        this));

    m_tabs = new QStackedWidget(this);
    // Pages must be added in the order of the tabs above, because the tab bar's index is passed
    // straight to this stack. buildCalendarTab also creates m_grid and m_agenda, which the
    // connections below and rebuild use without a null check.
    m_tabs->addWidget(buildCalendarTab());
    m_tasksList = new CalendarItemView(CalendarItemView::Style::Task, QStringLiteral("Tasks"), this);
    m_tasksEmpty = greyText(QStringLiteral("No tasks for selected day"), this);
    m_tabs->addWidget(buildListTab(0, m_tasksList, m_tasksEmpty, QStringLiteral("Search tasks..."), buildTasksDayLine()));
    m_remindersList = new CalendarItemView(CalendarItemView::Style::Reminder, QStringLiteral("Reminders"), this);
    m_remindersEmpty = greyText(QStringLiteral("No reminders"), this);
    m_tabs->addWidget(buildListTab(1, m_remindersList, m_remindersEmpty, QStringLiteral("Search reminders...")));
    m_meetingsList = new CalendarItemView(CalendarItemView::Style::Meeting, QStringLiteral("Meetings"), this);
    m_meetingsEmpty = greyText(QStringLiteral("No meetings"), this);
    m_tabs->addWidget(buildListTab(2, m_meetingsList, m_meetingsEmpty, QStringLiteral("Search meetings...")));
    connect(m_tabBar, &QTabBar::currentChanged, m_tabs, &QStackedWidget::setCurrentIndex);
    // A calendar that could not be read is never shown as an empty month: its failure and
    // "Retry" stand in for the tabs until a load succeeds.
    m_body = new QStackedWidget(this);
    m_body->addWidget(m_tabs);
    m_failed = failedView(QString(), m_body);
    connect(m_failed, &LoadFailedView::retryRequested, this, &CalendarManagementPage::_loadTasksAndEventsForDay);
    m_body->addWidget(m_failed);
    page->addWidget(m_body, 1);

    // The four lists share one handler. The day sheet's list is not among them: it is created anew
    // with each sheet and connected there, since the sheet has to close before a form opens.
    for (CalendarItemView *list : {m_agenda, m_tasksList, m_remindersList, m_meetingsList})
        connect(list, &CalendarItemView::actionRequested, this,
                [this](const Json &item, ItemAction action) { onItemAction(item, int(action)); });
    // A change left unknown, or decided, here or in an item's form: the cards offer their actions anew.
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        for (CalendarItemView *list : {m_agenda, m_tasksList, m_remindersList, m_meetingsList})
            list->viewport()->update();
    });

    // Called without an item, the openers start a blank form. The returned task is dropped on
    // purpose: a QCoro task starts at once and runs on without its handle.
    m_fab = new ExpandingActionButton(
        this,
        {FloatingAction{CalendarStyle::TaskIcon, QStringLiteral("Task"), [this] { _openTaskForm(); }},
         FloatingAction{CalendarStyle::MeetingIcon, QStringLiteral("Meeting"), [this] { _openMeetingForm(); }},
         FloatingAction{CalendarStyle::ReminderIcon, QStringLiteral("Reminder"), [this] { _openReminderForm(); }}},
        QStringLiteral("Add"));

    // Needs every widget created above, as rebuild dereferences them all. m_loading is still true
    // here, so the spinners show first.
    rebuild();
    _loadTasksAndEventsForDay();
    _loadPartners();
}

QWidget *CalendarManagementPage::buildCalendarTab()
{
    auto *tab = new QWidget(this);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new MonthGrid(tab);
    // The grid asks for markers through this callback, so a new m_markers needs only a repaint,
    // which rebuild requests. A day without items is not in the hash, and value() then gives an
    // empty list.
    m_grid->setMarkers([this](const QDate &day) { return m_markers.value(day); });
    connect(m_grid, &MonthGrid::daySelected, this, &CalendarManagementPage::_onDaySelected);
    layout->addWidget(m_grid);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 4, 8, 4);
    auto *agendaTitle = plainLabel(QStringLiteral("Agenda"), tab);
    QFont bold = agendaTitle->font();
    bold.setBold(true);
    agendaTitle->setFont(bold);
    auto *viewDay = new QPushButton(QStringLiteral("View Day"), tab);
    viewDay->setFlat(true);
    viewDay->setAccessibleName(QStringLiteral("View Day"));
    connect(viewDay, &QPushButton::clicked, this, [this] { _showDayDetailsModal(m_selectedDay.date()); });
    header->addWidget(agendaTitle, 1);
    header->addWidget(viewDay);
    layout->addLayout(header);

    // The order of the pages is the meaning of the index rebuild sets: 0 spinner, 1 agenda, 2 the
    // "No events" text.
    m_agendaState = new QStackedWidget(tab);
    m_agenda = new CalendarItemView(CalendarItemView::Style::Agenda, QStringLiteral("Agenda"), tab);
    m_agendaState->addWidget(progress(tab));
    m_agendaState->addWidget(m_agenda);
    m_agendaState->addWidget(greyText(QStringLiteral("No events for selected day"), tab));
    layout->addWidget(m_agendaState, 1);
    return tab;
}

// Nests two stacks. The outer one switches between the spinner and the content, the inner one
// between the list and its empty text. Because the search field and the day line sit outside the
// inner stack, they stay usable when nothing matches; otherwise an empty result could not be
// undone from the tab.
QWidget *CalendarManagementPage::buildListTab(int index, CalendarItemView *list, QLabel *empty, const QString &hint,
                                              QWidget *top)
{
    Q_UNUSED(index);
    auto *tab = new QWidget(this);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 8, 8, 0);
    auto *states = new QStackedWidget(tab);
    states->addWidget(progress(tab));
    auto *content = new QWidget(tab);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto *search = new QLineEdit(content);
    search->setPlaceholderText(hint);
    search->setAccessibleName(hint);
    clearableField(search);
    decorateField(search, Icons::icon(Icons::MagnifyingGlass));
    connect(search, &QLineEdit::textChanged, this, &CalendarManagementPage::setSearchText);
    // Each list tab has its own field, but they stand for one search text: setSearchText keeps
    // them equal, and searchText can therefore read just the first.
    m_searchFields << search;
    contentLayout->addWidget(search);
    if (top)
        contentLayout->addWidget(top);
    auto *lists = new QStackedWidget(content);
    lists->addWidget(list);
    lists->addWidget(empty);
    contentLayout->addWidget(lists, 1);
    states->addWidget(content);
    // Stacks are stored in pairs, so the order of the buildListTab calls fixes their places: tasks
    // at 0 and 1, reminders at 2 and 3, meetings at 4 and 5. rebuild finds them as 2 * i and 2 * i
    // + 1.
    m_listStates << states << lists;
    layout->addWidget(states);
    return tab;
}

QWidget *CalendarManagementPage::buildTasksDayLine()
{
    auto *line = new QWidget(this);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    auto *previous = new QToolButton(line);
    previous->setIcon(Icons::icon(0xF053));
    previous->setAccessibleName(QStringLiteral("Previous day"));
    previous->setToolTip(QStringLiteral("Previous day"));
    m_tasksDayButton = new QPushButton(Icons::icon(Icons::CalendarDays), QString(), line);
    auto *next = new QToolButton(line);
    next->setIcon(Icons::icon(0xF054));
    next->setAccessibleName(QStringLiteral("Next day"));
    next->setToolTip(QStringLiteral("Next day"));
    connect(previous, &QToolButton::clicked, this, [this] { stepTasksDay(-1); });
    connect(next, &QToolButton::clicked, this, [this] { stepTasksDay(1); });
    connect(m_tasksDayButton, &QPushButton::clicked, this, [this]() -> QCoro::Task<void> {
        // The QPointer is a local of the coroutine and outlives the page, whereas the captured
        // this does not. After the await it must be tested before any member is touched.
        QPointer<CalendarManagementPage> self(this);
        const std::optional<QDate> picked =
            co_await pickDate(this, m_tasksDay.date(), MonthGrid::firstDay, MonthGrid::lastDay);
        if (!self || !picked)
            co_return;
        // Only the date is replaced; the time of day carries over. With m_tasksDay at Mar 1 14:30
        // and Mar 9 picked, the new value is Mar 9 14:30. A dismissed picker gives no date and
        // leaves the day alone.
        showTasksOf(QDateTime(*picked, m_tasksDay.time()));
    });
    row->addWidget(previous);
    row->addWidget(m_tasksDayButton, 1);
    row->addWidget(next);
    return line;
}

void CalendarManagementPage::stepTasksDay(int direction)
{
    // By calendar day: 24 hours from an evening next to a daylight-saving change lands two days on
    // or stays on the same day.
    showTasksOf(dates::addCalendarDays(m_tasksDay, direction));
}

// No load or new filtering is needed: m_filtered.tasks holds the tasks of all days, and rebuild
// picks out those of the new one.
void CalendarManagementPage::showTasksOf(const QDateTime &day)
{
    m_tasksDay = day;
    rebuild();
}

// Answers an empty text while no list tab has been built yet, where first() would not be allowed.
QString CalendarManagementPage::searchText() const
{
    return m_searchFields.isEmpty() ? QString() : m_searchFields.first()->text();
}

void CalendarManagementPage::setSearchText(const QString &text)
{
    for (QLineEdit *field : m_searchFields) {
        // The field being typed in already has the text and is skipped, because setText would move
        // its cursor to the end. The others are set with signals blocked; their textChanged would
        // otherwise call this method again and filter once more for each field.
        if (field->text() != text) {
            QSignalBlocker quiet(field);
            field->setText(text);
        }
    }
    _filterItems();
}

void CalendarManagementPage::toggleSearch()
{
    m_searchShown = !m_searchShown;
    // Hiding the fields also clears the search. A text left behind would go on narrowing the lists
    // with nothing on screen to show why.
    if (!m_searchShown)
        setSearchText(QString());
    rebuild();
}

void CalendarManagementPage::_filterItems()
{
    // Filtering starts from the full m_items each time, so shortening the text brings items back.
    // It must run after every change of m_items too, or the lists would go on showing the previous
    // load.
    m_filtered = calendar::filtered(m_items, searchText());
    // A search that keeps every task keeps the list itself, and its days with it.
    const bool allTasks = m_filtered.tasks.identity() == m_items.tasks.identity();
    // sortedTasksForDay takes the tasks and their days as two lists, so the days must belong to
    // exactly this task list. When the search keeps the list itself, the days already worked out
    // at load time fit and are reused; otherwise they are computed for the shorter list.
    m_filteredTaskDays = allTasks ? m_days.tasks : calendar::startDays(m_filtered.tasks);
    rebuild();
}

// The one place that carries state into the permanent widgets. It reads members and changes none
// of the loaded data, so it may be called after any change, also twice in a row. It does not touch
// an open day sheet.
void CalendarManagementPage::rebuild()
{
    m_searchSwitch->setIcon(Icons::icon(m_searchShown ? CalendarStyle::SearchOffIcon : Icons::MagnifyingGlass));
    for (QLineEdit *field : m_searchFields)
        field->setVisible(m_searchShown);
    m_grid->setSelectedDay(m_selectedDay.date());
    m_grid->update();

    // Taken from m_items and not from m_filtered, so a search does not thin out the agenda.
    std::vector<Json> agenda = calendar::eventsForDay(m_items, m_days, m_selectedDay.date());
    // Chosen before the next line moves the vector away; asked afterwards, empty() would no longer
    // tell about the day.
    m_agendaState->setCurrentIndex(m_loading ? 0 : agenda.empty() ? 2 : 1);
    m_agenda->setItems(std::move(agenda));

    m_tasksDayButton->setText(dates::formatDate(m_tasksDay, QStringLiteral("EEE, MMM d, yyyy")));
    m_tasksDayButton->setAccessibleName(m_tasksDayButton->text());
    // The current time is read on every rebuild, so the order follows the clock at that moment and
    // not the time the page was opened.
    std::vector<Json> tasks = calendar::sortedTasksForDay(m_filtered.tasks, m_filteredTaskDays, m_tasksDay.date(),
                                                          QDateTime::currentDateTime());
    // The flags are taken before the tasks are moved into their list, in the order tasks,
    // reminders, meetings that the loop below shares with m_listStates.
    const bool empty[3] = {tasks.empty(), m_filtered.reminders.empty(), m_filtered.meetings.empty()};
    m_tasksList->setItems(std::move(tasks));
    m_remindersList->setItems(m_filtered.reminders);
    m_meetingsList->setItems(m_filtered.meetings);
    for (int i = 0; i < 3; ++i) {
        m_listStates[2 * i]->setCurrentIndex(m_loading ? 0 : 1);
        m_listStates[2 * i + 1]->setCurrentIndex(empty[i] ? 1 : 0);
    }
}

void CalendarManagementPage::_loadTasksAndEventsForDay()
{
    // Set before the request so that rebuild puts the spinners up. Both outcomes must clear it
    // again, or they would stay.
    m_loading = true;
    rebuild();
    const auto failed = [this](const QString &error) {
        m_loading = false;
        MessageBar::showError(this, QStringLiteral("Error loading tasks/events: ") + error);
        // Only a failure before the first success replaces the tabs. Later ones leave m_items
        // untouched, so the earlier events stay visible under the error message.
        if (!m_loaded) {
            m_failed->setError(QStringLiteral("Error loading tasks/events: ") + error);
            m_body->setCurrentWidget(m_failed);
        }
        rebuild();
    };
    m_tasks->latest<api::crm::CalendarEvents>(
        Load, api::crm::loadCalendarEvents(),
        [this, failed](api::crm::CalendarEvents loaded) {
            // Entries that are no item are named, never left out without a word; nothing but
            // those is a calendar that could not be read, never an empty one.
            const QString unreadable =
                loaded.unreadable > 0 ? QStringLiteral("%1 event(s) could not be read").arg(loaded.unreadable) : QString();
            // Three cases: 0 events with 3 unreadable is a failure, 5 events with 2 unreadable
            // shows the five and reports the two, and 0 events with 0 unreadable is a truly empty
            // calendar.
            if (loaded.events.empty() && !unreadable.isEmpty()) {
                failed(unreadable);
                return;
            }
            if (!unreadable.isEmpty())
                MessageBar::showError(this, QStringLiteral("Error loading tasks/events: ") + unreadable);
            auto [items, days] = calendar::splitWithDays(loaded.events);
            // Items and days match by position and have to be replaced as a pair; the markers are
            // then counted from the new days.
            m_items = std::move(items);
            m_days = std::move(days);
            m_markers = calendar::markersByDay(m_days);
            // Cleared before _filterItems, whose rebuild would otherwise still choose the
            // spinners.
            m_loading = false;
            m_loaded = true;
            m_body->setCurrentWidget(m_tabs);
            _filterItems();
            // A day sheet on screen shows the day as it is now.
            if (m_sheet && m_sheet->isVisible())
                _showDayDetailsModal(m_sheetDay);
        },
        [failed](const std::exception &e) { failed(errorText(e)); });
}

void CalendarManagementPage::_loadPartners()
{
    m_tasks->latest<std::optional<QList<Json>>>(
        Partners, api::crm::calendarPartners(),
        [this](std::optional<QList<Json>> partners) {
            // No value and an error are treated alike: the previous list stays, which is empty
            // until a first load succeeds. Forms take the list as it is when they are created.
            if (partners)
                m_partners = *partners;
        },
        [](const std::exception &) {});  // the forms then get the list as it was
}

void CalendarManagementPage::_onDaySelected(const QDate &selected, const QDate &focused)
{
    // The time is set to midnight, so after a click the forms receive the day without a time of
    // day.
    m_selectedDay = QDateTime(selected, QTime(0, 0));
    m_grid->setFocusedDay(focused);
    rebuild();
    // Comes last, so the page behind the sheet already shows the chosen day.
    _showDayDetailsModal(selected);
}

QCoro::Task<void> CalendarManagementPage::_openTaskForm(std::optional<Json> task)
{
    QPointer<CalendarManagementPage> self(this);
    Navigator *nav = Navigator::of(this);
    // Without a Navigator nothing is created, so there is no form to clean up. The same check
    // guards the meeting and reminder openers.
    if (!nav)
        co_return;
    co_await nav->pushForResult(new TaskFormPage(m_partners, m_selectedDay, std::move(task)));
    if (self)
        _loadTasksAndEventsForDay();  // whatever the form answered, also when it was cancelled
}

// Takes over the form it is given: it is either pushed or, with no Navigator, deleted here. The
// draft is taken up before the push so that the form is filled when it appears.
QCoro::Task<void> CalendarManagementPage::_openDraft(CalendarFormBase *form, QString draft)
{
    QPointer<CalendarManagementPage> self(this);
    Navigator *nav = Navigator::of(this);
    if (!nav) {
        delete form;
        co_return;
    }
    form->takeUpDraft(draft);
    co_await nav->pushForResult(form);
    if (self)
        _loadTasksAndEventsForDay();
}

QCoro::Task<void> CalendarManagementPage::_openMeetingForm(std::optional<Json> meeting)
{
    QPointer<CalendarManagementPage> self(this);
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    // The meeting and task forms get the partners, the reminder form does not. An empty optional
    // means a new item, a filled one the item to edit.
    co_await nav->pushForResult(new MeetingFormPage(m_partners, m_selectedDay, std::move(meeting)));
    if (self)
        _loadTasksAndEventsForDay();
}

QCoro::Task<void> CalendarManagementPage::_openReminderForm(std::optional<Json> reminder)
{
    QPointer<CalendarManagementPage> self(this);
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    co_await nav->pushForResult(new ReminderFormPage(m_selectedDay, std::move(reminder)));
    if (self)
        _loadTasksAndEventsForDay();
}

void CalendarManagementPage::openItem(const Json &item)
{
    // An item whose kind cannot be told opens in the task form, so a card always leads somewhere.
    switch (calendar::kindOf(item).value_or(calendar::Kind::Task)) {
    case calendar::Kind::Task: _openTaskForm(item); break;
    case calendar::Kind::Meeting: _openMeetingForm(item); break;
    case calendar::Kind::Reminder: _openReminderForm(item); break;
    }
}

void CalendarManagementPage::onItemAction(const Json &item, int action)
{
    // The value is the int that the constructor's connection made from an ItemAction, turned back
    // here.
    switch (ItemAction(action)) {
    case ItemAction::Open: openItem(item); break;
    case ItemAction::MarkDone: _markTaskDone(item); break;
    case ItemAction::Reschedule: _rescheduleTask(item); break;
    }
}

// Builds a new sheet each time instead of updating one; the reload relies on this, calling it
// again for m_sheetDay to refresh an open sheet.
void CalendarManagementPage::_showDayDetailsModal(const QDate &day)
{
    if (m_sheet)
        m_sheet->close();
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("daySheet"));
    // Closing only schedules the deletion, so a closed sheet can linger until the event loop runs.
    // That is why a load tests isVisible() as well as the pointer, and why buttons and cards
    // inside may close it from their own handlers.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(dates::formatDate(day, QStringLiteral("EEEE, MMM d")));
    sheet->setAccessibleName(sheet->windowTitle());
    sheet->setSizeGripEnabled(true);
    QWidget *host = window();
    // For a window 1400 wide and 1000 high the sheet opens at 720 by 920 and cannot be made lower
    // than 500. At 300 high, 92 percent would be 276, so the floor of 300 applies.
    sheet->resize(std::min(host->width(), 720), std::max(int(host->height() * 0.92), 300));
    sheet->setMinimumHeight(std::max(host->height() / 2, 200));

    auto *layout = new QVBoxLayout(sheet);
    auto *header = new QHBoxLayout;
    auto *back = new QToolButton(sheet);
    back->setIcon(Icons::icon(Icons::ArrowLeft));
    back->setAccessibleName(QStringLiteral("Close"));
    back->setToolTip(QStringLiteral("Close"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, sheet, &QDialog::close);
    auto *titles = new QVBoxLayout;
    auto *dayTitle = plainLabel(sheet->windowTitle(), sheet);
    QFont big = dayTitle->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    dayTitle->setFont(big);
    auto *year = plainLabel(dates::formatDate(day, QStringLiteral("yyyy")), sheet);
    year->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::MutedText)));
    titles->addWidget(dayTitle);
    titles->addWidget(year);
    auto *add = new QToolButton(sheet);
    add->setIcon(Icons::icon(Icons::Plus));
    add->setToolTip(QStringLiteral("Add"));
    add->setAccessibleName(QStringLiteral("Add"));
    connect(add, &QToolButton::clicked, this, [this, day] { addFromDaySheet(day); });
    header->addWidget(back);
    header->addLayout(titles, 1);
    header->addWidget(add);
    layout->addLayout(header);

    std::vector<Json> items = calendar::daySheetItems(m_filtered, day, QDateTime::currentDateTime());
    if (items.empty()) {
        layout->addWidget(greyText(QStringLiteral("No events for this day"), sheet), 1);
    } else {
        auto *list = new CalendarItemView(CalendarItemView::Style::Sheet, QStringLiteral("Events of the day"), sheet);
        list->setItems(std::move(items));
        // Whatever action a card here asks for, the item is opened. The sheet closes first because
        // it is window modal and would block the form. Unlike after Add, it does not come back.
        connect(list, &CalendarItemView::actionRequested, this, [this, sheet](const Json &item, ItemAction) {
            sheet->close();
            openItem(item);
        });
        layout->addWidget(list, 1);
        m_sheetList = list;
    }
    // Both are kept for the refresh after a load. m_sheet is a QPointer and turns null by itself
    // when the dialog is deleted.
    m_sheet = sheet;
    m_sheetDay = day;
    // open() returns at once, so loads go on arriving while the sheet is up.
    sheet->open();
}

// The sheet is modal to the window: a form pushed behind it would take no input. It makes way
// for the form and comes back when the form closes.
QCoro::Task<void> CalendarManagementPage::addFromDaySheet(QDate day)
{
    QPointer<CalendarManagementPage> self(this);
    if (m_sheet)
        m_sheet->close();
    // When this returns, the reload has only been started. The sheet therefore reappears with the
    // items known so far, and the load, on success, replaces it with one that includes the new
    // meeting. The day is a by-value parameter, since the button's handler that held it goes with
    // the old sheet.
    co_await _openMeetingForm();
    if (self)
        _showDayDetailsModal(day);
}
