#pragma once
// One journal entry in detail: its reference, date, status and amount (on the side it was
// posted), its lines with debit and credit, and the invoices attached to it.
#include <QDialog>
#include <functional>
#include "core/Json.h"

class QTableView;

class JournalEntrySheet : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString &)>;
    JournalEntrySheet(const Json &entry, const Translate &tr, QWidget *parent = nullptr);
    QTableView *lines() const { return m_lines; }
    QString amountText() const { return m_amount; }

signals:
    void invoiceChosen(const Json &invoice);

private:
    QTableView *m_lines;
    QString m_amount;
};
