#pragma once
#include <map>
// The till's start screen in restaurant mode: the organisation's floors as chips, the tables of
// the floor shown with their open orders, and the sales screen of a table a tap away. In design
// mode tables are added, dragged, edited and deleted, and "Save Layout" sends them. The floors
// and tables last received are kept on this machine and shown when the host cannot be reached.
// The floor has no route: the sales screen opens it in its own place.
#include <QWidget>
#include "api/Writes.h"
#include "core/restaurant/FloorPlan.h"

class FloorPlanView;
class CheckedWrites;
class PageTasks;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class OfflineNote;
class QStackedWidget;
class QToolButton;

class PosRestaurantFloor : public QWidget {
    Q_OBJECT
public:
    explicit PosRestaurantFloor(qint64 sessionId, QWidget *parent = nullptr);

    qint64 sessionId() const { return m_sessionId; }
    const pos::FloorPlan &plan() const { return m_plan; }
    FloorPlanView *view() const { return m_view; }
    bool isLoading() const;
    bool designMode() const { return m_design; }

    void setDesignMode(bool on);
    // Outside design mode: the table's sales screen, with its open order.
    void openTable(int index);
    // Design mode.
    void addTable();
    void editTable(int index);
    void showTableOptions(int index);
    void askToDelete(int index);
    void saveLayout();
    // "Exit POS": asks what to do with the open orders first, when there are any.
    void exitPos();

private:
    void loadFloors();
    void loadTables(qint64 floorId);
    void tableClosed(std::optional<qint64> tableId, const QVariant &result);
    void showFloors();
    void showTables();
    void leave();
    // "Save Layout" is offered while nothing of the floor's layout is out or unresolved; a page
    // opened on a floor whose layout is unresolved shows it as it was left.
    void offerSave();
    // The layout's save is out, or its outcome not known: the floor takes no change until it is
    // decided (true, and told, when a change was refused).
    bool layoutFrozen() const;
    bool refuseWhileFrozen();
    api::Write<api::Nothing> layoutWrite() const;
    void showUnresolved();

    enum Request { Floors, Tables, Open, Edit, Ask, Save };
    CheckedWrites *m_writes = nullptr;
    qint64 m_sessionId;
    pos::FloorPlan m_plan;
    // Each floor's tables as last read from the host.
    std::map<qint64, Json> m_tablesAsRead;
    PageTasks *m_tasks = nullptr;
    bool m_design = false;

    QLabel *m_title = nullptr;
    QToolButton *m_designSwitch = nullptr;
    OfflineNote *m_offline = nullptr;
    QStackedWidget *m_states = nullptr;
    QScrollArea *m_chipStrip = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QButtonGroup *m_chips = nullptr;
    QScrollArea *m_area = nullptr;
    FloorPlanView *m_view = nullptr;
    QWidget *m_designRow = nullptr;
    QPushButton *m_saveLayout = nullptr;
    QPushButton *m_addTable = nullptr;  // the design row's
    QToolButton *m_addButton = nullptr;  // the floating one
};
