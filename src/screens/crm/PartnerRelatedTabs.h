#pragma once
// What the partner page lists beside the details: the partner's invoices or quotations (one
// history list each) and its appointments grouped by day with a day filter. The tabs draw and
// report taps; the page fetches the appointments and opens the forms.
#include <QDate>
#include <QWidget>
#include <optional>
#include <vector>
#include "core/Json.h"

class PageTasks;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class RecordTableModel;

class DocumentHistoryTab : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Invoices, Quotations };
    explicit DocumentHistoryTab(Kind kind, QWidget *parent = nullptr);

    // Fetches the partner's documents. Without a partner there is nothing to fetch: the tab
    // shows its empty text and sends no request.
    void load(const std::optional<QString> &partnerId);
    // What the tab shows when it has no rows: "", an error or the empty text.
    QString messageText() const;
    QListView *view() const { return m_view; }
    RecordTableModel *model() const { return m_model; }

signals:
    void documentActivated(const Json &row);

private:
    void showRows(std::vector<Json> rows);
    void showMessage(const QString &text);

    Kind m_kind;
    PageTasks *m_tasks;
    QStackedWidget *m_stack;  // 0: loading, 1: message, 2: rows
    QLabel *m_message;
    QListView *m_view;
    RecordTableModel *m_model;
};

class AppointmentsTab : public QWidget {
    Q_OBJECT
public:
    enum class Action { Tap, Edit, Reschedule };
    explicit AppointmentsTab(QWidget *parent = nullptr);

    // The appointments of the last successful load, sorted by start.
    void setEvents(std::vector<Json> events);
    const std::vector<Json> &events() const { return m_events; }
    void setSelectedDay(const std::optional<QDate> &day);
    std::optional<QDate> selectedDay() const { return m_selectedDay; }
    QString summaryText() const;
    QListView *view() const { return m_view; }
    RecordTableModel *model() const { return m_model; }
    // The tile menu of the appointment in that row (nothing for a day heading).
    void showTileMenu(int row);

signals:
    void refreshRequested();
    void appointmentChosen(const Json &event, AppointmentsTab::Action action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void pickDay();
    void activate(int row, bool onTrailingButton);

    PageTasks *m_tasks;
    std::vector<Json> m_events;
    std::optional<QDate> m_selectedDay;
    QPushButton *m_clear, *m_today;
    QLabel *m_summary, *m_none;
    QListView *m_view;
    RecordTableModel *m_model;
};
