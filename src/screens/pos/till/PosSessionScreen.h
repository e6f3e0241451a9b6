#pragma once
// Where a cashier opens a till session (a till name and a starting float) and sees every session
// of the organisation: selling in an open one, its cash-up, or closing it. Opening a session
// replaces this screen with selling in it; opening and closing are each sent once through the write
// routine: after no answer an open session of the till with the float sent, not listed before, is
// the one opened (selling goes on in it), never a second one; not there yet, "Send again" looks once
// more first; a close is offered again only for a session still listed open.
#include <QList>
#include <optional>
#include <QWidget>
#include "api/Writes.h"
#include "core/list/Rows.h"
#include "core/pos/PosSession.h"
#include "screens/partials/PageTasks.h"

class CheckedWrites;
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
    std::function<void(std::optional<pos::PosSession>)> opened();
    // Shows a till's opening not known yet, and offers the till's sessions opened since it went out.
    void offerUnresolvedOpening(const list::Rows &rows);
    std::function<void(api::Nothing)> closed();

    enum Request { Load, Create, Close, Confirm, Calculate };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;
    bool m_loadedOnce = false;

    QStackedWidget *m_states = nullptr;
    QLineEdit *m_posId = nullptr;
    QLabel *m_posIdError = nullptr;
    QLineEdit *m_cashFloat = nullptr;
    QLabel *m_cashFloatError = nullptr;
    QPushButton *m_start = nullptr;
    PosSessionList *m_list = nullptr;
};
