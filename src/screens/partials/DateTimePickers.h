#pragma once
// Dialogs that ask for one date or one time; nothing comes back when the user cancels.
#include <QDate>
#include <QDialog>
#include <QTime>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QCalendarWidget;
class QDialogButtonBox;
class QTimeEdit;

// Dates outside [first, last] cannot be chosen; an invalid bound leaves that side open.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *parent, QDate initial, QDate first = {}, QDate last = {});
QCoro::Task<std::optional<QTime>> pickTime(QWidget *parent, QTime initial);

// A range of days: the first and the last (never before the first), both within [first, last].
struct DayRange {
    QDate start;
    QDate end;
};
QCoro::Task<std::optional<DayRange>> pickDateRange(QWidget *parent, DayRange initial, QDate first = {}, QDate last = {});
// The same dialog for a widget that does not await: `chosen` runs only when a range was picked.
void pickDateRange(QWidget *parent, DayRange initial, QDate first, QDate last, std::function<void(DayRange)> chosen);

class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent = nullptr);
    QCalendarWidget *calendar() const { return m_calendar; }
    QDialogButtonBox *buttons() const { return m_buttons; }
    QDate date() const;

private:
    QCalendarWidget *m_calendar;
    QDialogButtonBox *m_buttons;
};

// Two calendars, the first day and the last; the last cannot lie before the first.
class DateRangePickerDialog : public QDialog {
    Q_OBJECT
public:
    DateRangePickerDialog(DayRange initial, QDate first, QDate last, QWidget *parent = nullptr);
    QCalendarWidget *startCalendar() const { return m_start; }
    QCalendarWidget *endCalendar() const { return m_end; }
    QDialogButtonBox *buttons() const { return m_buttons; }
    DayRange range() const;

private:
    QCalendarWidget *m_start;
    QCalendarWidget *m_end;
    QDialogButtonBox *m_buttons;
};

class TimePickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit TimePickerDialog(QTime initial, QWidget *parent = nullptr);
    QTimeEdit *editor() const { return m_editor; }
    QDialogButtonBox *buttons() const { return m_buttons; }
    QTime time() const;

private:
    QTimeEdit *m_editor;
    QDialogButtonBox *m_buttons;
};
