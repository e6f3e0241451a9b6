#pragma once
// Who is credited with the current sale, in the till's title bar: "Sales:", the chosen user's
// name (or "Select") which opens the choice, and a clear button while someone is chosen. The
// choice lives with the sale (the cart); the selector only shows it and reports a new one.
#include <QDialog>
#include <QList>
#include <QWidget>
#include <optional>
#include "core/Json.h"
#include "core/pos/PosRecords.h"

class QListWidget;
class QPushButton;
class QToolButton;

class PosSalespersonSelector : public QWidget {
    Q_OBJECT
public:
    explicit PosSalespersonSelector(QWidget *parent = nullptr);

    void setUsers(QList<pos::PosUser> users);
    // The current salesperson: a user record (without its PIN), or none.
    void setCurrent(const std::optional<Json> &salesperson);

    // Opens the choice; a pick reports chosen(), "Cancel" nothing.
    void openChoice();

signals:
    // A user, or none for "No Salesperson" and the clear button.
    void chosen(const std::optional<pos::PosUser> &user);

private:
    QList<pos::PosUser> m_users;
    std::optional<Json> m_current;
    QPushButton *m_box = nullptr;
    QToolButton *m_clear = nullptr;
};

// The choice: "No Salesperson", then every user with its e-mail and "Admin" and "PIN" badges.
class SalespersonDialog : public QDialog {
    Q_OBJECT
public:
    SalespersonDialog(const QList<pos::PosUser> &users, const std::optional<Json> &current, QWidget *parent = nullptr);
    QListWidget *list() const { return m_list; }
    // After accept(): the user picked, none for "No Salesperson".
    std::optional<pos::PosUser> picked() const { return m_picked; }

private:
    QListWidget *m_list;
    std::optional<pos::PosUser> m_picked;
};

// A user's name in the choice: the display name, else "User " and the id.
QString salespersonTitle(const pos::PosUser &user);
