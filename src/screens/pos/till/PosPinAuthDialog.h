#pragma once
// The cashier PIN dialog: a colleague types a PIN of 4 to 6 digits on its keypad to authorise a
// line edit. The PIN is checked against the users of the point of sale's data load; a wrong PIN
// keeps the dialog open with "Invalid PIN. Please try again.", and after repeated wrong PINs the
// dialog waits before it takes another (pos::PinThrottle). Clicking outside does not close it.
//
//     const std::optional<pos::PosUser> user =
//         co_await showPinAuthDialog(page, rule.title, rule.subtitle, data.users);
#include <QDialog>
#include <QList>
#include <QTimer>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/pos/PosRecords.h"

class QLabel;
class QPushButton;
class LoadingIndicator;

class PosPinAuthDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int maximumDigits = 6;
    static constexpr int minimumDigits = 4;

    PosPinAuthDialog(const QString &title, const QString &subtitle, QList<pos::PosUser> users,
                     QWidget *parent = nullptr);
    ~PosPinAuthDialog() override;

    // The user whose PIN matched, once the dialog was accepted.
    const std::optional<pos::PosUser> &matchedUser() const { return m_matched; }

    // A key of the keypad: "0" to "9", "C" (clear) or "⌫" (drop the last digit).
    void handleKeypadInput(const QString &key);
    int digitsEntered() const { return int(m_pin.size()); }
    QString errorText() const { return m_error; }

    QPushButton *keyButton(const QString &key) const;
    QPushButton *authenticateButton() const { return m_authenticate; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    // Esc does not close it: only "Cancel" does, as a tap outside it does nothing.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void authenticate();
    void finishAttempt(std::optional<int> match);
    void refresh();

    QList<pos::PosUser> m_users;
    QString m_pin;
    bool m_busy = false;
    QString m_error;
    std::optional<pos::PosUser> m_matched;

    QLabel *m_dots;
    QLabel *m_errorLabel;
    QLabel *m_waitLabel;
    QList<QPushButton *> m_keys;
    QPushButton *m_cancel;
    QPushButton *m_authenticate;
    LoadingIndicator *m_busyIndicator;
    QTimer m_throttleEnd;
};

// Shows the dialog over the parent's window and answers the matched user once it closes, or
// nothing when it was cancelled.
QCoro::Task<std::optional<pos::PosUser>> showPinAuthDialog(QWidget *parent, QString title, QString subtitle,
                                                           QList<pos::PosUser> users);
