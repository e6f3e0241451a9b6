#pragma once
// Where a cashier opens a till session (a till name and a starting float) and sees every session
// of the organisation: selling in an open one, its cash-up, or closing it. Opening a session
// replaces this screen with selling in it; opening and closing are each sent once.
#include <QList>
#include <QWidget>
#include "core/pos/PosSession.h"

class PageTasks;
class PosSessionList;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class PosSessionScreen : public QWidget {
    Q_OBJECT
public:
    explicit PosSessionScreen(QWidget *parent = nullptr);

    void loadSessions();
    // Checks the form, then opens the session.
    void createSession();
    // Asks first; a confirmed close reloads the list.
    void closeSession(qint64 sessionId);

    const QList<pos::PosSession> &sessions() const { return m_sessions; }

private:
    QWidget *buildCreateForm();
    void showCreateBusy(bool busy);
    void showList();
    void openCalculator();
    void openCashUp(const pos::PosSession &session);
    void sendClose(qint64 sessionId);

    enum Request { Load, Create, Close, Confirm, Calculate };
    PageTasks *m_tasks = nullptr;
    QList<pos::PosSession> m_sessions;
    bool m_loadedOnce = false;

    QStackedWidget *m_states = nullptr;
    QLineEdit *m_posId = nullptr;
    QLabel *m_posIdError = nullptr;
    QLineEdit *m_cashFloat = nullptr;
    QLabel *m_cashFloatError = nullptr;
    QPushButton *m_start = nullptr;
    PosSessionList *m_list = nullptr;
};
