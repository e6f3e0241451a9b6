#pragma once
// The organisation's support tickets: a list of the tickets filed with the help desk and a form
// that files a new one. Both tabs keep their content while the other is shown, so a half-typed
// ticket survives a look at the list.
#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include "api/help/Tickets.h"
#include "core/Json.h"
#include "core/list/Rows.h"

class CheckedWrites;
class PageTasks;
class QComboBox;
class LoadFailedView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TicketRows;
class UnresolvedDrafts;

class TicketsPage : public QWidget {
    Q_OBJECT
public:
    explicit TicketsPage(QWidget *parent = nullptr);

    enum class StatusIcon { EmptyCircle, Clock, CheckCircle, CrossCircle, Question };

    static QColor _getPriorityColor(const QString &priority);
    static QColor _getStatusColor(const QString &status);
    static StatusIcon _getStatusIcon(const QString &status);
    // "created_at" as "MMM d, y"; nothing for no value; text that is not a date-time unchanged.
    static QString _formatDate(const Json &value);

    // Loads the list; also behind "Retry", the refresh key and a successful creation.
    void _loadTickets();
    // Checks and posts the form; a second press while one is out sends nothing.
    void _createTicket();
    void _showTicketDetails(const Json &ticket);

    void selectTab(int index);
    int selectedTab() const { return _selectedTab; }
    bool isLoading() const { return _isLoading; }
    std::optional<QString> error() const { return _error; }
    const list::Rows &tickets() const;
    TicketRows *rows() const { return _rows; }
    QString priority() const { return _priority; }
    QString category() const { return _category; }

private:
    QWidget *_buildTabStrip();
    QWidget *_buildTicketsList();
    QWidget *_buildCreateTicketForm();
    void _renderTicketsList();
    void _renderTabs();
    void _goBack();

    enum Request { Load, Create };
    PageTasks *_tasks = nullptr;
    int _selectedTab = 0;
    bool _isLoading = true;
    std::optional<QString> _error;
    CheckedWrites *_writes = nullptr;
    // Filed (or found): the form is emptied only while it holds what was sent.
    std::function<void(QString)> created(api::help::TicketDraft sent);
    std::function<void(const std::exception &)> failed();
    void offerCreate();
    api::help::TicketDraft _typedTicket() const;
    // Takes up a new ticket of an earlier form whose outcome is not known yet: its form shows what
    // was sent and the check of it.
    void _takeUpDraft(const QString &draft);
    QString _priority = QStringLiteral("medium");
    QString _category = QStringLiteral("general");

    QLineEdit *_subjectController = nullptr;
    QPlainTextEdit *_descriptionController = nullptr;
    QComboBox *_priorityBox = nullptr;
    QComboBox *_categoryBox = nullptr;
    QPushButton *_createButton = nullptr;

    QPushButton *_tabButtons[2] = {nullptr, nullptr};
    QStackedWidget *_tabs = nullptr;
    UnresolvedDrafts *_drafts = nullptr;
    QStackedWidget *_listStates = nullptr;
    LoadFailedView *_failed = nullptr;
    TicketRows *_rows = nullptr;
};
