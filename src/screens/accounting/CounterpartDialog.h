#pragma once
// Posts part of a bank transaction to an account of the chart, with an optional tax: the
// account and tax are picked from the organisation's entries (typing narrows them by name), the
// memo starts as the bank's and the amount as what is left to allocate.
#include <QDialog>
#include <functional>
#include "core/Json.h"
#include "core/Money.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CounterpartDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString &)>;
    CounterpartDialog(Money toAllocate, const QString &memo, const QList<Json> &accounts, const QList<Json> &taxes,
                      const Translate &tr, QWidget *parent = nullptr);

    QString accountId() const;
    QString taxId() const;
    QString memo() const;
    // The typed amount; what was left to allocate when the text does not read as an amount.
    Money amount() const;

    QComboBox *accountBox() const { return m_account; }
    QComboBox *taxBox() const { return m_tax; }
    QLineEdit *memoField() const { return m_memo; }
    QLineEdit *amountField() const { return m_amount; }
    QPushButton *attachButton() const { return m_attach; }

signals:
    // Attach was pressed with an account chosen; the dialog closes.
    void attached();

private:
    Money m_toAllocate;
    Translate m_tr;
    QComboBox *m_account, *m_tax;
    QLineEdit *m_memo, *m_amount;
    QPushButton *m_attach;
};
