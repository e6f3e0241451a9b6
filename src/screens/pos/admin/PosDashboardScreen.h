#pragma once
// The entry to the point of sale: shortcuts, the sessions the host reports for the organisation,
// and the menu of the point of sale's pages. Each load refreshes the session first (which keeps
// the organisation's formats current), then reads the dashboard. Coming back from the sessions,
// selling or the configuration reloads it; coming back from orders or reports does not.
#include <QList>
#include <QWidget>
#include "core/pos/PosSession.h"

class PageTasks;
class QListView;
class LoadStates;
class QStackedWidget;
class RecordTableModel;

class PosDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit PosDashboardScreen(QWidget *parent = nullptr);

    void reload();
    const QList<pos::PosSession> &sessions() const { return m_sessions; }
    // Selling in the session of a card, only when it is open.
    void openSession(const pos::PosSession &session);

private:
    QWidget *buildQuickActions(QWidget *parent);
    QWidget *buildSessions(QWidget *parent);
    QWidget *buildMenu(QWidget *parent);
    // Pushes the route; the dashboard reloads once that page closes (or is replaced) when asked.
    void open(const QString &route, bool reloadAfter, const QVariant &argument = {});
    void showState();

    enum Request { Load };
    PageTasks *m_tasks = nullptr;
    QList<pos::PosSession> m_sessions;
    bool m_loaded = false;

    QStackedWidget *m_states = nullptr;
    LoadStates *m_sessionStates = nullptr;
    RecordTableModel *m_model = nullptr;
    QListView *m_view = nullptr;
};
