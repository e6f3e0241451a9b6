#pragma once
// One statement with its transactions: the period, the balance and the list; a tap on a
// transaction opens its reconciliation page. That page opens in the window behind this dialog,
// so the dialog steps aside while it is open and comes back when it closes. Both banking pages
// show it.
#include <QDialog>
#include <functional>
#include "api/accounting/Banking.h"

class QListView;
class RecordTableModel;

class StatementDetailsDialog : public QDialog {
    Q_OBJECT
public:
    // Opens a transaction's page, calling `closed` when it closes; false when nothing opened.
    using OpenTransaction = std::function<bool(const Json &transaction, std::function<void()> closed)>;
    StatementDetailsDialog(const api::accounting::StatementDetails &details, OpenTransaction openTransaction,
                           QWidget *parent = nullptr);
    QListView *transactionList() const { return m_list; }
    RecordTableModel *model() const { return m_model; }

private:
    QListView *m_list;
    RecordTableModel *m_model;
};
