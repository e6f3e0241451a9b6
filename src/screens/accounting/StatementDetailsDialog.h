#pragma once
// One statement with its transactions: the period, the balance and the list; a tap on a
// transaction opens its reconciliation page above the dialog. Both banking pages show it.
#include <QDialog>
#include <functional>
#include "api/accounting/Banking.h"

class QListView;
class RecordTableModel;

class StatementDetailsDialog : public QDialog {
    Q_OBJECT
public:
    StatementDetailsDialog(const api::accounting::StatementDetails &details, std::function<void(const Json &)> openTransaction,
                           QWidget *parent = nullptr);
    QListView *transactionList() const { return m_list; }
    RecordTableModel *model() const { return m_model; }

private:
    QListView *m_list;
    RecordTableModel *m_model;
};
