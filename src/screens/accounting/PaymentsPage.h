#pragma once
// The organisation's payments of one kind, customer or supplier, loaded in one request and then
// searched, filtered by journal, sorted and paged on the client (accounting::PaymentListState).
// A card opens the payment's details sheet; the floating button registers a new payment.
#include <QWidget>
#include "core/accounting/PaymentList.h"

class BottomMenuBar;
class CheckedWrites;
class PageTasks;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class RecordTableModel;

class PaymentsPage : public QWidget {
    Q_OBJECT
public:
    explicit PaymentsPage(const QString &paymentType, QWidget *parent = nullptr);

    QString paymentType() const { return m_paymentType; }
    bool isLoading() const { return _loading; }
    const accounting::PaymentListState &state() const { return m_state; }
    QListView *list() const { return m_list; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *registerButton() const { return m_register; }

    void _loadPayments();
    void _showPaymentDetails(const JournalEntry &payment);
    void _unreconcilePayment(qint64 journalEntry);
    void _editInvoice(const Json &invoice);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setLoading(bool loading);
    void render();
    void renderChips();
    void renderPagination(int filteredCount);
    void _showFilterOptions();
    void _showSortingOptions();
    void openRegister();
    void sendUnreconcile(qint64 journalEntry);

    const QString m_paymentType;
    accounting::PaymentListState m_state;
    int m_unreadable = 0;
    bool _loading = true;
    PageTasks *_tasks;
    CheckedWrites *_writes;
    QStackedWidget *m_body;
    QLineEdit *m_search;
    QWidget *m_chipRow;
    QHBoxLayout *m_chips;
    QLabel *m_unreadableNote;
    QStackedWidget *m_listArea;
    RecordTableModel *m_cards;
    QListView *m_list;
    QWidget *m_pager;
    QToolButton *m_first, *m_previous, *m_next, *m_last;
    QLabel *m_pageText, *m_itemsText;
    QPushButton *m_register;
    BottomMenuBar *m_menu;
};
