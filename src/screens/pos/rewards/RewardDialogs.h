#pragma once
// The dialogs of the loyalty and voucher managers: a new member, a points adjustment, the
// deactivation of a voucher, and the read-only details of a member or a voucher. The pages send
// the requests; a dialog that waits for one says so with setBusy and keeps what was typed.
#include <QDialog>
#include <optional>
#include "core/Json.h"

class QLabel;
class QLineEdit;
class QPushButton;

class AddMemberDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddMemberDialog(QWidget *parent = nullptr);
    QString name() const;
    QString email() const;
    QString phone() const;
    // The add button sends nothing, and the fields take nothing typed, while its request is out.
    void setBusy(bool busy);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *phoneField() const { return m_phone; }
    QPushButton *addButton() const { return m_add; }

signals:
    // "Add" with a name and an e-mail.
    void submitted();

private:
    void refresh();
    QLineEdit *m_name, *m_email, *m_phone;
    QPushButton *m_add;
    bool m_busy = false;
};

// "Add Points" or "Remove Points": accepted only with a whole number of points above zero.
class AdjustPointsDialog : public QDialog {
    Q_OBJECT
public:
    AdjustPointsDialog(const Json &member, bool add, QWidget *parent = nullptr);
    // The points to send, once accepted.
    qint64 points() const { return m_points.value_or(0); }

    QLineEdit *pointsField() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    QLineEdit *m_field;
    QPushButton *m_confirm;
    std::optional<qint64> m_points;
};

// "Deactivate Voucher": asks, then stays open (its button resting) until the page closes it.
class DeactivateVoucherDialog : public QDialog {
    Q_OBJECT
public:
    DeactivateVoucherDialog(const QString &code, QWidget *parent = nullptr);
    void setBusy(bool busy);
    QPushButton *deactivateButton() const { return m_deactivate; }

signals:
    void confirmed();

private:
    QPushButton *m_deactivate;
};

// A titled list of plain lines with one "Close" button: a member's or a voucher's details.
// `monospacedFirst`: the first line is a code, set in fixed-width type.
class RewardDetailsDialog : public QDialog {
    Q_OBJECT
public:
    RewardDetailsDialog(const QString &title, const QStringList &lines, bool monospacedFirst, QWidget *parent = nullptr);
    QStringList lines() const;

private:
    QList<QLabel *> m_lines;
};
