#pragma once
// The calendar of the Calendar tab: a month, two weeks or one week of days (weeks start on
// Sunday), today outlined, the selected day filled with the primary colour, and under each day
// that holds items one small badge per kind. A click, Enter or Space on a day selects it (also
// the one already selected); dragging sideways, Page Up / Page Down or the arrows in the header
// move to the previous or next period. To a screen reader each day shown is a button of its own,
// named with its date, "today" and the kinds of items it holds, marked when selected, whose
// "Press" selects it as a click does.
#include <QDate>
#include <QList>
#include <QWidget>
#include <functional>
#include "core/calendar/CalendarItem.h"

class QLabel;
class QPushButton;
class QToolButton;

class MonthGrid : public QWidget {
    Q_OBJECT
public:
    enum class Format { Month, TwoWeeks, Week };
    using Markers = std::function<QList<calendar::Kind>(const QDate &day)>;

    static const QDate firstDay;  // 1970-01-01
    static const QDate lastDay;   // 2100-12-31

    explicit MonthGrid(QWidget *parent = nullptr);

    void setMarkers(Markers markers);
    void setToday(const QDate &today);
    QDate focusedDay() const { return m_focused; }
    QDate selectedDay() const { return m_selected; }
    Format format() const { return m_format; }
    void setSelectedDay(const QDate &day);
    void setFocusedDay(const QDate &day);
    void setFormat(Format format);
    // The layout the format button switches to, as its label says it.
    static Format nextFormat(Format format);
    static QString formatLabel(Format format);

    // The days shown for a focused day, Sunday first, whole weeks.
    static QList<QDate> visibleDays(const QDate &focused, Format format);
    QList<QDate> visibleDays() const { return visibleDays(m_focused, m_format); }
    // Where a day is drawn; empty when it is not shown.
    QRect cellRect(const QDate &day) const;
    QPushButton *formatButton() const { return m_formatButton; }

    // Moves one period back (-1) or ahead (+1).
    void step(int direction);
    // Selects the day as a click on it does; a day outside the calendar's range is refused.
    void chooseDay(const QDate &day);
    // What a screen reader says of a day: "Thursday, 5 March 2026, today, tasks, meetings".
    QString dayName(const QDate &day) const;

signals:
    void daySelected(const QDate &selected, const QDate &focused);
    void periodChanged(const QDate &focused);
    void formatChanged(Format format);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QSize sizeHint() const override;

private:
    QRect gridRect() const;
    QDate dayAt(const QPoint &pos) const;
    void refreshHeader();

    Markers m_markers;
    QDate m_today;
    QDate m_focused;
    QDate m_selected;
    QDate m_cursor;  // the day keyboard focus is on
    Format m_format = Format::Month;
    QPoint m_pressAt;
    QLabel *m_title;
    QToolButton *m_previous;
    QToolButton *m_next;
    QPushButton *m_formatButton;
};
