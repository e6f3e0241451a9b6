/*
 * Builds the member, points, voucher and details dialogs and keeps each one's rule for when it may
 * go on. The three that ask for something share addButtons, whose action button closes nothing by
 * itself, so each constructor connects the click to a check or a signal. The member and voucher
 * dialogs only signal and wait for their page; the points dialog reads its entry and accepts
 * itself. No request is sent from here.
 */
#include "screens/pos/rewards/RewardDialogs.h"

#include "core/pos/RewardCards.h"
#include "screens/partials/PlainWidgets.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kDialogWidth = 340;  // fits a 400 px window

QLineEdit *namedField(const QString &label, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setAccessibleName(label);
    return field;
}

// Cancel and the dialog's own action, in the platform's order.
QPushButton *addButtons(QDialog *dialog, QVBoxLayout *layout, const QString &action)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // With ActionRole the box emits neither accepted nor rejected for this button, so a click
    // leaves the dialog open and the caller has to connect `clicked` itself. AcceptRole would not
    // do for a dialog that waits for an answer.
    QPushButton *confirm = buttons->addButton(action, QDialogButtonBox::ActionRole);
    // As the default button it is also pressed by Enter in a field, which then takes the same path
    // as a click.
    confirm->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return confirm;
}
} // namespace

AddMemberDialog::AddMemberDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Loyalty Member"));
    setObjectName(QStringLiteral("AddMemberDialog"));
    setMinimumWidth(kDialogWidth);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_name = namedField(QStringLiteral("Full Name"), this);
    m_email = namedField(QStringLiteral("Email"), this);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_phone = namedField(QStringLiteral("Phone Number"), this);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    form->addRow(QStringLiteral("Full Name"), m_name);
    form->addRow(QStringLiteral("Email"), m_email);
    form->addRow(QStringLiteral("Phone Number"), m_phone);
    layout->addLayout(form);
    m_add = addButtons(this, layout, QStringLiteral("Add"));
    // The phone is left out on purpose of the rule: refresh looks at name and email alone, so a
    // change of phone cannot alter the button.
    for (QLineEdit *field : {m_name, m_email})
        connect(field, &QLineEdit::textChanged, this, &AddMemberDialog::refresh);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (!name().isEmpty() && !email().isEmpty() && !m_busy)
            emit submitted();
    });
    refresh();
}

// Trimmed here for refresh, the click and the page alike: "  Ann " reads as "Ann", and a name of
// spaces alone counts as empty.
QString AddMemberDialog::name() const { return m_name->text().trimmed(); }
QString AddMemberDialog::email() const { return m_email->text().trimmed(); }
QString AddMemberDialog::phone() const { return m_phone->text().trimmed(); }

void AddMemberDialog::setBusy(bool busy)
{
    // Set before refresh, which reads it. The end of a request does not enable the button by
    // itself; the name and email still have to be there.
    m_busy = busy;
    // Nothing is typed while the member is out: what the dialog shows is what was sent.
    for (QLineEdit *field : {m_name, m_email, m_phone})
        field->setReadOnly(busy);
    refresh();
}

void AddMemberDialog::refresh() { m_add->setEnabled(!m_busy && !name().isEmpty() && !email().isEmpty()); }

AdjustPointsDialog::AdjustPointsDialog(const Json &member, bool add, QWidget *parent) : QDialog(parent)
{
    // `add` chooses the words only. The entry is not negated for a removal, so 50 typed gives
    // points() of 50 either way and the caller has to keep the direction.
    const QString title = add ? QStringLiteral("Add Points") : QStringLiteral("Remove Points");
    setWindowTitle(title);
    setObjectName(QStringLiteral("AdjustPointsDialog"));
    setMinimumWidth(kDialogWidth);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plainLabel(QStringLiteral("Member: ") + json::str(member, "name"), this));
    layout->addWidget(plainLabel(QStringLiteral("Current Points: ") + QString::number(json::toInt(json::at(member, "points"))), this));
    auto *form = new QFormLayout;
    m_field = namedField(QStringLiteral("Points"), this);
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    form->addRow(QStringLiteral("Points"), m_field);
    layout->addLayout(form);
    m_confirm = addButtons(this, layout, add ? QStringLiteral("Add") : QStringLiteral("Remove"));
    // An entry that is no whole number of points above zero leaves the dialog open.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Read anew at each click. An entry that fails empties m_points, so points() gives 0, and
        // the user can correct the field and press again.
        m_points = pos::readPointsEntry(m_field->text());
        if (m_points)
            accept();
    });
}

DeactivateVoucherDialog::DeactivateVoucherDialog(const QString &code, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Deactivate Voucher"));
    setObjectName(QStringLiteral("DeactivateVoucherDialog"));
    setMinimumWidth(kDialogWidth);
    auto *layout = new QVBoxLayout(this);
    QLabel *question = plainLabel(QStringLiteral("Are you sure you want to deactivate \"%1\"?").arg(code), this);
    question->setWordWrap(true);
    layout->addWidget(question);
    m_deactivate = addButtons(this, layout, QStringLiteral("Deactivate"));
    connect(m_deactivate, &QPushButton::clicked, this, &DeactivateVoucherDialog::confirmed);
}

// Cancel keeps working while the button rests, so the dialog may be gone before the answer comes.
void DeactivateVoucherDialog::setBusy(bool busy) { m_deactivate->setEnabled(!busy); }

RewardDetailsDialog::RewardDetailsDialog(const QString &title, const QStringList &lines, bool monospacedFirst, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("RewardDetailsDialog"));
    setMinimumWidth(kDialogWidth);
    auto *layout = new QVBoxLayout(this);
    auto *heading = plainLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    layout->addWidget(heading);
    for (const QString &line : lines) {
        QLabel *label = plainLabel(line, this);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The label joins m_lines only after this test, so the test holds for the first line
        // alone; appended earlier, no line would get the fixed-width font.
        if (monospacedFirst && m_lines.isEmpty())
            label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_lines << label;
        layout->addWidget(label);
    }
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QStringList RewardDetailsDialog::lines() const
{
    QStringList texts;
    for (const QLabel *label : m_lines)
        texts << label->text();
    return texts;
}
