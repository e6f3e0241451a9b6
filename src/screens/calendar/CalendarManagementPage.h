#pragma once
// The organisation's tasks, meetings and reminders: a month calendar with markers and the agenda
// of the selected day, the tasks of one day, all reminders and all meetings. Everything is
// loaded once on opening and again after every change made from here (a form closed, a task
// marked done or moved); items are never changed locally.
#include <QDate>
#include <QDialog>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/calendar/CalendarItem.h"
#include "screens/calendar/CalendarItemView.h"
#include "screens/calendar/CongratsOverlay.h"

class CalendarFormBase;
class CheckedWrites;
class ExpandingActionButton;
class LoadFailedView;
class MonthGrid;
class PageTasks;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

class CalendarManagementPage : public QWidget {
    Q_OBJECT
public:
    explicit CalendarManagementPage(QWidget *parent = nullptr);

    // State, for the tabs and for tests.
    const calendar::Items &items() const { return m_items; }
    const calendar::Items &filteredItems() const { return m_filtered; }
    const QList<Json> &partners() const { return m_partners; }
    bool isLoading() const { return m_loading; }
    QDateTime selectedDay() const { return m_selectedDay; }
    QDate tasksDay() const { return m_tasksDay.date(); }
    // The Tasks tab's day (a moment of it, whose time of day the day steps keep).
    void showTasksOf(const QDateTime &day);
    QString searchText() const;
    bool isSearchShown() const { return m_searchShown; }

    void _loadTasksAndEventsForDay();
    void _loadPartners();
    void _filterItems();
    void setSearchText(const QString &text);
    void toggleSearch();
    void _onDaySelected(const QDate &selected, const QDate &focused);
    void _showDayDetailsModal(const QDate &day);
    QCoro::Task<void> _openTaskForm(std::optional<Json> task = std::nullopt);
    QCoro::Task<void> _openMeetingForm(std::optional<Json> meeting = std::nullopt);
    // The day sheet's Add: a new meeting, then the sheet again.
    QCoro::Task<void> addFromDaySheet(QDate day);
    QCoro::Task<void> _openReminderForm(std::optional<Json> reminder = std::nullopt);
    // A new item's form that takes up a draft left unresolved.
    QCoro::Task<void> _openDraft(CalendarFormBase *form, QString draft);
    void openItem(const Json &item);
    void _markTaskDone(const Json &task);
    QCoro::Task<void> _rescheduleTask(Json item);
    void _showCongratsAnimation();
    // Moves the Tasks tab's day by one calendar day, forward or back.
    void stepTasksDay(int direction);

    // Controls, for tests.
    QTabBar *tabBar() const { return m_tabBar; }
    MonthGrid *monthGrid() const { return m_grid; }
    CalendarItemView *agenda() const { return m_agenda; }
    CalendarItemView *tasksList() const { return m_tasksList; }
    CalendarItemView *remindersList() const { return m_remindersList; }
    CalendarItemView *meetingsList() const { return m_meetingsList; }
    QDialog *daySheet() const { return m_sheet; }
    CalendarItemView *daySheetList() const { return m_sheetList; }
    ExpandingActionButton *actionButton() const { return m_fab; }
    QToolButton *searchSwitch() const { return m_searchSwitch; }
    QList<QLineEdit *> searchFields() const { return m_searchFields; }
    QPushButton *tasksDayButton() const { return m_tasksDayButton; }
    _CongratsOverlay *overlay() const { return m_overlay; }

private:
    QWidget *buildCalendarTab();
    QWidget *buildListTab(int index, CalendarItemView *list, QLabel *empty, const QString &hint, QWidget *top = nullptr);
    QWidget *buildTasksDayLine();
    void rebuild();
    void onItemAction(const Json &item, int action);

    PageTasks *m_tasks;
    CheckedWrites *m_writes;
    calendar::Items m_items;                        // the events as the reply listed them, by kind
    calendar::Days m_days;                          // of m_items, item by item
    QHash<QDate, QList<calendar::Kind>> m_markers;  // of m_items, by day
    calendar::Items m_filtered;
    QList<QDate> m_filteredTaskDays;                // of m_filtered.tasks
    QList<Json> m_partners;
    bool m_loading = true;
    bool m_loaded = false;  // the events were read once: a later failure keeps them
    bool m_searchShown = false;
    QDateTime m_openedAt;
    QDateTime m_selectedDay;
    QDateTime m_tasksDay;

    QToolButton *m_searchSwitch = nullptr;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_tabs = nullptr;
    QStackedWidget *m_body = nullptr;  // the tabs, or the failure of a first load
    LoadFailedView *m_failed = nullptr;
    MonthGrid *m_grid = nullptr;
    QStackedWidget *m_agendaState = nullptr;
    CalendarItemView *m_agenda = nullptr;
    QList<QLineEdit *> m_searchFields;
    QList<QStackedWidget *> m_listStates;
    CalendarItemView *m_tasksList = nullptr;
    CalendarItemView *m_remindersList = nullptr;
    CalendarItemView *m_meetingsList = nullptr;
    QLabel *m_tasksEmpty = nullptr;
    QLabel *m_remindersEmpty = nullptr;
    QLabel *m_meetingsEmpty = nullptr;
    QPushButton *m_tasksDayButton = nullptr;
    ExpandingActionButton *m_fab = nullptr;
    QPointer<QDialog> m_sheet;
    QDate m_sheetDay;
    QPointer<CalendarItemView> m_sheetList;
    QPointer<_CongratsOverlay> m_overlay;
};
