#pragma once
#include "api/Writes.h"
// The cash-up of one till session. It opens on the user's level, the session, the configured
// denominations and the session's orders; a manager starts the cash-up, the drawer is counted
// (by denomination or as one total) with money put in or taken out, and the cash-up is completed
// against the expected cash: a significant variance needs a manager and a forced close. The
// summary prints on an 80 mm roll. A failed request keeps every figure.
#include <QWidget>
#include <functional>
#include "core/Json.h"
#include "core/pos/CashUp.h"
#include "core/pos/PosOrder.h"

class CashUpCounting;
class LoadFailedView;
class CheckedWrites;
class PageTasks;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
namespace api::pos {
struct CashUpLoad;
}

class PosCashupScreen : public QWidget {
    Q_OBJECT
public:
    PosCashupScreen(qint64 sessionId, Json session, QWidget *parent = nullptr);
    ~PosCashupScreen() override;

    bool isManager() const { return m_manager; }
    pos::CashUpStage stage() const { return m_session.stage; }
    const pos::CashUp &cashUp() const { return m_cashUp; }
    CashUpCounting *counting() const { return m_counting; }

    // "Recalculate Session Totals", "Start Cash Up", "Complete Cash Up", "Restart Cash Up",
    // "Print Summary": each asks first where a manager's request needs it.
    void recalculate();
    void start();
    void verify();
    void restart();
    void printSummary();

private:
    enum Request { Load, Confirm, Recalculate, Start, Complete, Restart, Ask, Print };
    QWidget *buildPreCashUp();
    QWidget *buildCompleted();
    QWidget *buildLoadFailed();
    // The whole load: the level, the session, the denominations, the orders ("Retry" too).
    void load();
    void loaded(const api::pos::CashUpLoad &load);
    void showLoadFailure(const QString &text);
    void showSession(const Json &record);
    void showStage();
    void showProcessing();
    // A manager's request: refused with `refusal` for anyone else, else asked first.
    void askManager(const QString &refusal, const QString &title, const QString &message, std::function<void()> confirmed);
    void complete(bool forceClose);
    std::function<void(QString)> started();
    std::function<void(api::Nothing)> completed();
    std::function<void(api::Nothing)> restarted();
    std::function<void(api::Nothing)> recalculated();
    // A start or a completion of this session whose outcome is not known: shown as it was left.
    void showUnresolved();
    void addAdjustment(bool moneyIn);
    void openCalculator();
    void reloadSession();

    qint64 m_sessionId;
    Json m_record;
    pos::CashUpSession m_session;
    pos::CashUp m_cashUp;
    QList<pos::PosOrder> m_orders;
    bool m_manager = false;
    bool m_completedHere = false;
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;

    QStackedWidget *m_views = nullptr;   // loading, cash-up, completed, a load that failed
    QStackedWidget *m_body = nullptr;    // before the start, counting
    QLabel *m_unresolved = nullptr;      // the till's sales whose order is unresolved
    QToolButton *m_startAction = nullptr;
    QToolButton *m_restartAction = nullptr;
    QLabel *m_preRows[5] = {};
    QWidget *m_managerActions = nullptr;
    QWidget *m_managerNotice = nullptr;
    QPushButton *m_recalculate = nullptr;
    QWidget *m_recalculateSpinner = nullptr;
    QPushButton *m_start = nullptr;
    CashUpCounting *m_counting = nullptr;
    QLabel *m_doneRows[5] = {};
    LoadFailedView *m_loadError = nullptr;
};
