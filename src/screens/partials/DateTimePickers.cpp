/*
 * Builds three modal dialogs, for a date, a range of days and a time, and offers them as
 * coroutines. Each coroutine creates its dialog and passes it to ask() with a small reader; ask()
 * opens it, waits through dialogResult() and turns acceptance into a value and anything else into
 * an empty optional. The range dialog also has a callback form that bypasses ask() and leaves the
 * deletion to Qt.
 */
#include "screens/partials/DateTimePickers.h"
#include "screens/partials/DialogResult.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    for (QAbstractButton *button : buttons->buttons())
        button->setAccessibleName(button->text());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Owns the dialog for the time it is awaited; answers its value only when it was accepted.
template <typename Dialog, typename Read>
QCoro::Task<std::optional<std::invoke_result_t<Read, Dialog &>>> ask(Dialog *raw, Read read)
{
    // The parent may delete the dialog during the wait. The guarded pointer then reads null, and
    // the check after co_await returns before the dialog is touched.
    QPointer<Dialog> dialog(raw);
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    const auto value = read(*dialog);
    // The wait can resume from inside the dialog's own finished() signal, so deletion is put off
    // to the event loop instead of happening under the code that emits it.
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return value;
}
} // namespace

DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Choose a date"));
    setAccessibleName(tr("Choose a date"));
    auto *layout = new QVBoxLayout(this);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setAccessibleName(tr("Date"));
    m_calendar->setGridVisible(false);
    if (first.isValid())
        m_calendar->setMinimumDate(first);
    if (last.isValid())
        m_calendar->setMaximumDate(last);
    // The opening day is today when none is given, then is pulled into the bounds: with first on
    // the 10th and initial on the 5th, the calendar opens on the 10th. An invalid bound is skipped
    // in both places.
    QDate start = initial.isValid() ? initial : QDate::currentDate();
    if (first.isValid() && start < first)
        start = first;
    if (last.isValid() && start > last)
        start = last;
    m_calendar->setSelectedDate(start);
    layout->addWidget(m_calendar);
    m_buttons = okCancel(this);
    layout->addWidget(m_buttons);
    // Enter or a double click on a day takes it.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    m_calendar->setFocus();
}

QDate DatePickerDialog::date() const { return m_calendar->selectedDate(); }

DateRangePickerDialog::DateRangePickerDialog(DayRange initial, QDate first, QDate last, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Choose the dates"));
    setAccessibleName(tr("Choose the dates"));
    auto *layout = new QVBoxLayout(this);
    // Adds a label and a calendar to the layout at each call, so the order of the two calls below
    // is the order on screen. Both calendars get the same outer bounds.
    auto calendar = [&](const QString &name, QDate day) {
        auto *label = new QLabel(name, this);
        layout->addWidget(label);
        auto *c = new QCalendarWidget(this);
        c->setAccessibleName(name);
        c->setGridVisible(false);
        if (first.isValid())
            c->setMinimumDate(first);
        if (last.isValid())
            c->setMaximumDate(last);
        c->setSelectedDate(day.isValid() ? day : QDate::currentDate());
        layout->addWidget(c);
        return c;
    };
    m_start = calendar(tr("First day"), initial.start);
    m_end = calendar(tr("Last day"), initial.end);
    // Needed once by hand, since selectionChanged fires only on a later change and the initial end
    // may lie before the initial start.
    m_end->setMinimumDate(m_start->selectedDate());
    // Raising the minimum also moves an earlier selection: with the last day on the 5th, choosing
    // the 8th as first day moves the last day to the 8th. Moving the first day back again widens
    // the choice but leaves the last day where it is.
    connect(m_start, &QCalendarWidget::selectionChanged, this,
            [this] { m_end->setMinimumDate(m_start->selectedDate()); });
    m_buttons = okCancel(this);
    layout->addWidget(m_buttons);
    // Only the second calendar is connected to accept(), as activating a first day still leaves
    // the last day to choose.
    connect(m_end, &QCalendarWidget::activated, this, &QDialog::accept);
    m_start->setFocus();
}

DayRange DateRangePickerDialog::range() const { return {m_start->selectedDate(), m_end->selectedDate()}; }

TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Choose a time"));
    setAccessibleName(tr("Choose a time"));
    auto *layout = new QVBoxLayout(this);
    // An invalid initial time opens the editor at midnight.
    m_editor = new QTimeEdit(initial.isValid() ? initial : QTime(0, 0), this);
    m_editor->setDisplayFormat(QStringLiteral("HH:mm"));
    m_editor->setAccessibleName(tr("Time"));
    layout->addWidget(m_editor);
    m_buttons = okCancel(this);
    m_buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(m_buttons);
    m_editor->setFocus();
}

QTime TimePickerDialog::time() const { return m_editor->time(); }

QCoro::Task<std::optional<QDate>> pickDate(QWidget *parent, QDate initial, QDate first, QDate last)
{
    co_return co_await ask(new DatePickerDialog(initial, first, last, parent), [](DatePickerDialog &d) { return d.date(); });
}

QCoro::Task<std::optional<DayRange>> pickDateRange(QWidget *parent, DayRange initial, QDate first, QDate last)
{
    co_return co_await ask(new DateRangePickerDialog(initial, first, last, parent),
                           [](DateRangePickerDialog &d) { return d.range(); });
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget *parent, QTime initial)
{
    co_return co_await ask(new TimePickerDialog(initial, parent), [](TimePickerDialog &d) { return d.time(); });
}

void pickDateRange(QWidget *parent, DayRange initial, QDate first, QDate last, std::function<void(DayRange)> chosen)
{
    auto *dialog = new DateRangePickerDialog(initial, first, last, parent);
    // No coroutine owns this dialog, so Qt deletes it once it closes, whether accepted or
    // cancelled.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The parent is the context of the connection: once it is destroyed, chosen can no longer run.
    // It must not be null, or the connection is not made. The range is read while the dialog still
    // exists.
    QObject::connect(dialog, &QDialog::accepted, parent, [dialog, chosen] { chosen(dialog->range()); });
    dialog->open();
}
