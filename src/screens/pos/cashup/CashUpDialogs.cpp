/*
 * Asks the three questions of a cash-up and hands each answer back through a coroutine. A free
 * function builds its dialog on the caller's top-level window, waits through openAndWait(), reads
 * the answer and then schedules the dialog's deletion. The dialogs change nothing outside
 * themselves: the caller gets a bool or an optional and acts on it. Since a dialog can vanish with
 * its parent during the wait, each function holds it in a QPointer and tests that before touching
 * it again.
 */
#include "screens/pos/cashup/CashUpDialogs.h"

#include "screens/partials/FieldIcons.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/Theme.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr char32_t kAdjustmentMoneyIcon = 0xF0D6;

// The text doubles as the accessible name, while the object name is a separate, stable handle that
// does not change with the wording.
QPushButton *cashUpDialogButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    return b;
}

// Takes the QPointer by value, so the suspended coroutine keeps its own copy. open() returns at
// once, without the nested event loop exec() would run, and the wait happens in dialogResult().
// After this returns, the caller's own QPointer may be null and has to be tested first.
template <typename Dialog>
QCoro::Task<int> openAndWait(QPointer<Dialog> dialog)
{
    dialog->open();
    co_return co_await dialogResult(dialog.data());
}
} // namespace

QCoro::Task<bool> confirmCashUp(QWidget *parent, QString title, QString message)
{
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, title, message, QMessageBox::NoButton,
                                                parent ? parent->window() : nullptr);
    box->setObjectName(QStringLiteral("cashUpConfirm"));
    box->setTextFormat(Qt::PlainText);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setAccessibleName(cancel->text());
    QPushButton *confirm = box->addButton(QStringLiteral("Confirm"), QMessageBox::AcceptRole);
    confirm->setAccessibleName(confirm->text());
    // Makes Escape and the window's close button count as a click on Cancel, so a dismissed box
    // can't compare equal to the confirm button below.
    box->setEscapeButton(cancel);
    co_await openAndWait(box);
    // The null test comes first: a box destroyed during the wait answers false, and the raw
    // confirm pointer is then never compared against a dead box's state.
    const bool confirmed = box && box->clickedButton() == confirm;
    if (box)
        box->deleteLater();
    co_return confirmed;
}

MoneyAdjustmentDialog::MoneyAdjustmentDialog(bool moneyIn, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("moneyAdjustment"));
    setWindowTitle(moneyIn ? QStringLiteral("Put Money In") : QStringLiteral("Take Money Out"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amount"));
    m_amount->setAccessibleName(QStringLiteral("Amount"));
    decorateField(m_amount, Icons::icon(kAdjustmentMoneyIcon));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    form->addRow(QStringLiteral("Amount"), m_amount);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memo"));
    m_memo->setAccessibleName(QStringLiteral("Reason/Memo (Required)"));
    // Tab leaves the memo for the next control instead of typing a tab character into it.
    m_memo->setTabChangesFocus(true);
    // Room for two lines of text plus 16 px for frame and margins: with a line spacing of 17 px
    // the field is 50 px high.
    m_memo->setFixedHeight(m_memo->fontMetrics().lineSpacing() * 2 + 16);
    form->addRow(QStringLiteral("Reason/Memo (Required)"), m_memo);
    layout->addLayout(form);
    auto *actions = new QHBoxLayout;
    QPushButton *cancel = cashUpDialogButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), this);
    m_add = cashUpDialogButton(QStringLiteral("Add"), QStringLiteral("add"), this);
    m_add->setDefault(true);
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(m_add);
    layout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &MoneyAdjustmentDialog::add);
}

// Checks the amount before the memo, so one message shows at a time, and returns without closing
// so that the typed text stays. Text that does not parse becomes Money() and meets the same
// positive check as 0 or -5. A memo of spaces alone is trimmed to nothing and refused.
void MoneyAdjustmentDialog::add()
{
    const Money amount = Money::parse(m_amount->text()).value_or(Money());
    const QString memo = m_memo->toPlainText().trimmed();
    if (!amount.isPositive()) {
        MessageBar::showError(this, QStringLiteral("Please enter a valid amount"));
        return;
    }
    if (memo.isEmpty()) {
        MessageBar::showError(this, QStringLiteral("Please provide a reason/memo"));
        return;
    }
    // Stored before accept(), because askMoneyAdjustment() reads it through adjustment() once the
    // dialog has finished.
    m_result = {amount, memo};
    accept();
}

QCoro::Task<std::optional<MoneyAdjustment>> askMoneyAdjustment(QWidget *parent, bool moneyIn)
{
    QPointer<MoneyAdjustmentDialog> dialog = new MoneyAdjustmentDialog(moneyIn, parent ? parent->window() : nullptr);
    const int result = co_await openAndWait(dialog);
    if (!dialog)
        co_return std::nullopt;
    // Copied out while the dialog still exists. The copy is returned only for an accepted dialog;
    // after a cancel it holds nothing that was entered.
    const MoneyAdjustment adjustment = dialog->adjustment();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return adjustment;
}

// The sign picks the wording, icon and colour, and the amount itself is shown without it: a
// variance of -50 reads as short by 50, one of 50 as over by 50. Zero would take the overage
// wording, so callers ask only when there is a variance to report.
VarianceDialog::VarianceDialog(Money variance, QWidget *parent) : QDialog(parent)
{
    const bool shortage = variance.isNegative();
    const QString size = money::formatRand(shortage ? -variance : variance);
    setObjectName(QStringLiteral("varianceDialog"));
    setWindowTitle(shortage ? QStringLiteral("Cash Shortage Detected") : QStringLiteral("Cash Overage Detected"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(shortage ? Icons::TriangleExclamation : Icons::CircleInfo, Icons::Style::Solid, 64,
                                  Theme::color(shortage ? Theme::Role::Error : Theme::Role::Warning)));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *amount = new QLabel(QStringLiteral("Variance: ") + size, this);
    amount->setObjectName(QStringLiteral("varianceAmount"));
    amount->setTextFormat(Qt::PlainText);
    amount->setAlignment(Qt::AlignCenter);
    QFont big = amount->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    amount->setFont(big);
    layout->addWidget(amount);
    auto *text = new QLabel((shortage ? QStringLiteral("The cash count is short by ") : QStringLiteral("The cash count is over by "))
                                + size + QStringLiteral(". "),
                            this);
    text->setObjectName(QStringLiteral("varianceText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *actions = new QHBoxLayout;
    QPushButton *cancel = cashUpDialogButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), this);
    m_force = cashUpDialogButton(QStringLiteral("Force Close"), QStringLiteral("forceClose"), this);
    m_force->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 6px 12px;")
                               .arg(Theme::css(Theme::Role::ErrorFill), Theme::css(Theme::Role::OnPrimary)));
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(m_force);
    layout->addLayout(actions);
    // The two buttons map to reject and accept, and askForceClose() turns only accept into true.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_force, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<bool> askForceClose(QWidget *parent, Money variance)
{
    QPointer<VarianceDialog> dialog = new VarianceDialog(variance, parent ? parent->window() : nullptr);
    const int result = co_await openAndWait(dialog);
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}
