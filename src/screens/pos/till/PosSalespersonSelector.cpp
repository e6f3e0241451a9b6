/*
 * Lets the cashier credit a sale to a user, through a title bar button that opens a list dialog.
 * The selector only reports a choice with chosen(); what it displays changes when its owner calls
 * setCurrent(), so it shows what the sale really holds. setUsers() supplies the list for the next
 * dialog, and the dialog hands back a user, or nothing for a general sale.
 */
#include "screens/pos/till/PosSalespersonSelector.h"

#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr char32_t kUser = 0xF007;
constexpr char32_t kUserSlash = 0xF506;

// The name the selector shows: first and last name only (an e-mail is no name here).
QString plainName(const QString &first, const QString &last) { return (first + u' ' + last).trimmed(); }
// Reads the same name from a user held as Json. Trimming drops the joining blank when one part is
// missing: "Ada" and "" give "Ada", and two empty parts give an empty string.
QString plainName(const Json &user) { return plainName(json::str(user, "first_name"), json::str(user, "last_name")); }

// A user's avatar in the list: the first letter of the name in white on light blue ("U" without a
// name).
QIcon initialsIcon(const QString &name)
{
    const QString letter = name.isEmpty() ? QStringLiteral("U") : name.left(1).toUpper();
    QPixmap pixmap(64, 64);
    // A new QPixmap has undefined content, so without this fill the corners outside the circle
    // could show anything.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(Theme::Role::Primary));
    painter.drawEllipse(pixmap.rect());
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Theme::color(Theme::Role::OnPrimary));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, letter);
    // Painting ends before the icon takes the pixmap, which should not be handed on while a
    // painter is still active on it.
    painter.end();
    return QIcon(pixmap);
}
} // namespace

// Falls back to the id, so a user without a name can still be told from others: id 17 reads "User
// 17".
QString salespersonTitle(const pos::PosUser &user)
{
    const QString name = plainName(user.firstName, user.lastName);
    return name.isEmpty() ? QStringLiteral("User ") + user.id.text() : name;
}

PosSalespersonSelector::PosSalespersonSelector(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::icon(kUser).pixmap(14, 14));
    row->addWidget(icon);
    auto *label = new QLabel(QStringLiteral("Sales:"), this);
    row->addWidget(label);
    m_box = new QPushButton(QStringLiteral("Select"), this);
    m_box->setObjectName(QStringLiteral("salesperson"));
    m_box->setAccessibleName(QStringLiteral("Salesperson"));
    label->setBuddy(m_box);
    connect(m_box, &QPushButton::clicked, this, &PosSalespersonSelector::openChoice);
    row->addWidget(m_box);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("clearSalesperson"));
    m_clear->setIcon(Icons::icon(Icons::Xmark, Icons::Style::Solid, Theme::color(Theme::Role::Error)));
    m_clear->setToolTip(QStringLiteral("Clear salesperson"));
    m_clear->setAccessibleName(m_clear->toolTip());
    // Clearing is reported as a choice of nobody. The button stays as it is until the owner
    // answers with setCurrent().
    connect(m_clear, &QToolButton::clicked, this, [this] { emit chosen(std::nullopt); });
    row->addWidget(m_clear);
    // Puts the empty state in place through the same path as later changes; it needs m_box and
    // m_clear, so it comes last.
    setCurrent(std::nullopt);
}

void PosSalespersonSelector::setUsers(QList<pos::PosUser> users) { m_users = std::move(users); }

// Only updates the display and emits nothing, so the owner can call it from its own change handler
// without starting a loop. The value is kept to mark the current row when the dialog opens.
void PosSalespersonSelector::setCurrent(const std::optional<Json> &salesperson)
{
    m_current = salesperson;
    m_box->setText(salesperson ? plainName(*salesperson) : QStringLiteral("Select"));
    // The prompt is told by its slant, in the button's own text colour: a faded one did not read on
    // the button's face.
    m_box->setStyleSheet(salesperson ? QString() : QStringLiteral("font-style: italic;"));
    m_clear->setVisible(salesperson.has_value());
}

// open() returns at once, so the pick is read in the accepted handler, before the dialog that
// deletes itself on close is gone. Cancel emits no choice and leaves the sale's salesperson alone.
void PosSalespersonSelector::openChoice()
{
    auto *dialog = new SalespersonDialog(m_users, m_current, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { emit chosen(dialog->picked()); });
    dialog->open();
}

SalespersonDialog::SalespersonDialog(const QList<pos::PosUser> &users, const std::optional<Json> &current,
                                     QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Salesperson"));
    setObjectName(QStringLiteral("SalespersonDialog"));
    resize(300, 400);
    auto *layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("salespeople"));
    m_list->setAccessibleName(QStringLiteral("Salespeople"));
    m_list->setIconSize(QSize(32, 32));
    auto *none = new QListWidgetItem(Icons::icon(kUserSlash, Icons::Style::Solid, Theme::color(Theme::Role::Neutral)),
                                     QStringLiteral("No Salesperson\nGeneral sale"), m_list);
    // Each row carries its index in users, and -1 stands for nobody. This row comes first, so row
    // 1 carries index 0.
    none->setData(Qt::UserRole, -1);
    const Id currentId = current ? Id::fromJson(json::at(*current, "id")) : Id();
    for (int i = 0; i < users.size(); ++i) {
        const pos::PosUser &user = users.at(i);
        QStringList badges;
        if (user.isAdmin)
            badges << QStringLiteral("Admin");
        // The list tells only that a PIN is set, not the PIN itself. A user with both badges gets
        // a third line "Admin · PIN"; one with neither has two lines.
        if (!user.pin().isEmpty())
            badges << QStringLiteral("PIN");
        QString text = salespersonTitle(user) + u'\n' + user.email;
        if (!badges.isEmpty())
            text += QStringLiteral("\n") + badges.join(QStringLiteral(" · "));
        auto *item = new QListWidgetItem(initialsIcon(plainName(user.firstName, user.lastName)), text, m_list);
        item->setData(Qt::UserRole, i);
        // The test of current comes first, because without a salesperson currentId is just a
        // default Id and should not mark a row.
        if (current && user.id == currentId)
            m_list->setCurrentItem(item);
    }
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The handler keeps its own copy of users, so the stored indexes still fit if setUsers()
    // brings another list while the dialog is open.
    connect(m_list, &QListWidget::itemActivated, this, [this, users](QListWidgetItem *item) {
        const int i = item->data(Qt::UserRole).toInt();
        // m_picked is set before accept(), whose accepted signal makes the selector read it.
        m_picked = i < 0 ? std::nullopt : std::optional<pos::PosUser>(users.at(i));
        accept();
    });
    connect(m_list, &QListWidget::itemClicked, m_list, &QListWidget::itemActivated);
}
