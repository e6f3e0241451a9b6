#pragma once
// The "Create Voucher" tab: code (in capitals, or a new one from the refresh button),
// description, discount type, value, the optional minimum order, usage limit and expiry date,
// and the create button. The page reads it and sends the request; the form keeps what was typed
// until the page clears it after a voucher was made.
#include <QDate>
#include <QWidget>
#include <optional>
#include "core/pos/RewardCards.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class VoucherCreateForm : public QWidget {
    Q_OBJECT
public:
    explicit VoucherCreateForm(QWidget *parent = nullptr);

    pos::VoucherForm form() const;
    // Empty again: percentage, no expiry.
    void clear();
    // Filled with what a creation sent (a new voucher taken up again).
    void fill(const pos::VoucherEntry &entry);
    // The create button sends nothing, and the fields take nothing typed, while a creation is out.
    void setBusy(bool busy);

    QLineEdit *codeField() const { return m_code; }
    QToolButton *newCodeButton() const { return m_newCode; }
    QLineEdit *descriptionField() const { return m_description; }
    QComboBox *typeBox() const { return m_type; }
    QLabel *valueLabel() const { return m_valueLabel; }
    QLineEdit *valueField() const { return m_value; }
    QLineEdit *minimumField() const { return m_minimum; }
    QLineEdit *usageLimitField() const { return m_limit; }
    QPushButton *expiryButton() const { return m_expiryButton; }
    QPushButton *createButton() const { return m_create; }
    std::optional<QDate> expiry() const { return m_expiry; }

    // Opens the date picker: from today to two years ahead, showing a month ahead first.
    void pickExpiry();

signals:
    void createRequested();

private:
    void typeChanged();
    void showExpiry();

    QLineEdit *m_code, *m_description, *m_value, *m_minimum, *m_limit;
    QToolButton *m_newCode;
    QComboBox *m_type;
    QLabel *m_valueLabel, *m_example;
    QPushButton *m_expiryButton, *m_create;
    std::optional<QDate> m_expiry;
};
