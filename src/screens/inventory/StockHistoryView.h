#pragma once
// The History tab of the stock counts page: a summary of the moves' states and one card per move
// shown; a card opens the move's details, whose product cells open the product editor.
#include <QDialog>
#include <QWidget>
#include <vector>
#include "core/Json.h"
#include "core/inventory/StockCounts.h"

class QLabel;
class QListView;
class QStackedWidget;
class QTableWidget;
class RecordTableModel;

class StockHistoryView : public QWidget {
    Q_OBJECT
public:
    explicit StockHistoryView(QWidget *parent = nullptr);

    // The moves as they came; the query chooses those shown and their order.
    void showMoves(list::Rows moves, const Json &summary);
    void setQuery(const inventory::MoveQuery &query);
    RecordTableModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    QString emptyText() const;

signals:
    void moveActivated(const Json &move);

private:
    void arrangeBy(const inventory::MoveQuery &query);
    void showState();

    bool m_filtered = false;  // a search or a status filter is in force (it changes the empty text)
    QLabel *m_figures[4];
    QStackedWidget *m_state;
    QLabel *m_empty;
    QListView *m_list;
    RecordTableModel *m_model;
};

// "Move Details #<id>": the move's fields and a table of its lines.
class MoveDetailsDialog : public QDialog {
    Q_OBJECT
public:
    explicit MoveDetailsDialog(const Json &move, QWidget *parent = nullptr);
    QTableWidget *linesTable() const { return m_lines; }

signals:
    // A product cell was chosen: the product map the editor opens with.
    void productChosen(const Json &productMap);

private:
    QTableWidget *m_lines = nullptr;
};
