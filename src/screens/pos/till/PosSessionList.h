#pragma once
#include <functional>
// The organisation's sessions as cards, in the order the host lists them: the till name, its
// state, when it opened and closed, the float, the takings and the order count. The actions of
// an open session act on the current card, so the list stays one view however long it grows. A
// load that failed shows its error and "Retry" in place of "No sessions found", which would
// invite opening a second session.
#include <QWidget>
#include <optional>
#include "core/pos/PosSession.h"
#include "core/list/Rows.h"

class QListView;
class QPushButton;
class LoadStates;
class RecordTableModel;

class PosSessionList : public QWidget {
    Q_OBJECT
public:
    explicit PosSessionList(QWidget *parent = nullptr);

    // The sessions as the host's objects, kept once, in the list's model.
    void setSessions(list::Rows sessions);
    const list::Rows &sessions() const;
    // The load failed: its error with "Retry" while no session is listed; false (the sessions
    // listed stay) otherwise.
    bool showFailed(const QString &text);
    // The sessions whose close is withheld (its outcome not known yet): asked for the session shown.
    void holdClose(std::function<bool(qint64 sessionId)> held);
    // The session of the current card, nothing without one.
    std::optional<pos::PosSession> current() const;
    QListView *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void goToSales(qint64 sessionId);
    void cashUp(const pos::PosSession &session);
    void closeSession(qint64 sessionId);
    void retryRequested();

private:
    std::function<bool(qint64)> m_closeHeld;
    void updateActions();

    RecordTableModel *m_model = nullptr;
    LoadStates *m_states = nullptr;
    QListView *m_view = nullptr;
    QWidget *m_actions = nullptr;
    QPushButton *m_sales = nullptr;
    QPushButton *m_cashUp = nullptr;
    QPushButton *m_close = nullptr;
};
