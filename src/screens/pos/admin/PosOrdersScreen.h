#pragma once
#include "api/Writes.h"
#include "screens/partials/PageTasks.h"
// The organisation's point-of-sale orders as the host lists them, each card opening onto its lines
// and totals. An order still in draft can be refunded: after the manager confirms, the refund is
// sent once, and a second press while it runs sends nothing. A list that could not be read shows
// its error and "Retry", never "No orders found".
#include <QList>
#include <QWidget>
#include <optional>
#include "core/list/Rows.h"
#include "core/pos/PosOrder.h"

class CheckedWrites;
class QLabel;
class QListView;
class QPushButton;
class LoadStates;
class RecordTableModel;

class PosOrdersScreen : public QWidget {
    Q_OBJECT
public:
    explicit PosOrdersScreen(QWidget *parent = nullptr);
    int orderCount() const;

    void loadOrders();
    // Asks first; a confirmed refund is sent once and the list is read again.
    void refund(const Id &orderId);

    std::optional<pos::PosOrder> current() const;
    // Shows or hides the current card's lines, totals and refund (as a click on the card does).
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }

private:
    QWidget *buildDetails();
    void showDetails();
    void settleShownRefunds(const list::Rows &rows);
    void showFollowUps(const pos::PosOrder &order);
    void showState();
    void sendRefund(const Id &orderId);
    std::function<void(api::Nothing)> refunded();
    PageTasks::ErrorHandler refundFailed();

    enum Request { Load, Confirm, Refund, FollowUp };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;
    // The order's follow-ups (its voucher, points, receipts) whose answer never came.
    CheckedWrites *m_followUps = nullptr;
    bool m_expanded = false;

    LoadStates *m_states = nullptr;
    RecordTableModel *m_model = nullptr;
    QListView *m_view = nullptr;
    QWidget *m_details = nullptr;
    QLabel *m_items = nullptr;
    RecordTableModel *m_lineModel = nullptr;
    QListView *m_lines = nullptr;
    QLabel *m_totals = nullptr;
    QPushButton *m_refund = nullptr;
};
