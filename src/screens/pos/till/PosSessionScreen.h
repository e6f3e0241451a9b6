#pragma once
// Where a cashier opens a till session (a till name and a starting float) and sees every session
// of the organisation: selling in an open one, its cash-up, or closing it. Opening a session
// replaces this screen with selling in it; opening and closing are each sent once, and after no
// answer the sessions are read again: a session of the till found open is offered to continue,
// never opened a second time, and a close is offered again only for a session still listed open.
#include <QList>
#include <optional>
#include <QWidget>
#include "core/pos/PosSession.h"

class CheckedWrites;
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

    // The sessions listed, read from the list's rows when asked (the list keeps the only copy).
    QList<pos::PosSession> sessions() const;
    int sessionCount() const;

private:
    QWidget *buildCreateForm();
    void showCreateBusy(bool busy);
    void showList();
    void openCalculator();
    void openCashUp(const pos::PosSession &session);
    void sendClose(qint64 sessionId);
    // After the sessions were read again: what they show of a write that went unanswered.
    void showReread();
    void offerStart();

    enum Request { Load, Create, Close, Confirm, Calculate };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;
    // The till whose opening went unanswered, until the sessions have been read again.
    QString m_unansweredTill;
    // An open session of the till typed, found after an opening went unanswered: continued, never
    // opened again.
    std::optional<pos::PosSession> m_continue;
    bool m_loadedOnce = false;

    QStackedWidget *m_states = nullptr;
    QLineEdit *m_posId = nullptr;
    QLabel *m_posIdError = nullptr;
    QLineEdit *m_cashFloat = nullptr;
    QLabel *m_cashFloatError = nullptr;
    QLabel *m_finding = nullptr;
    QPushButton *m_start = nullptr;
    PosSessionList *m_list = nullptr;
};
