/*
 * Builds the counterpart form and turns what its fields show into ids and an amount on request.
 * Each drop-down keeps entry ids as item data, with row 0 reserved for "nothing chosen", and
 * `chosenId` relies on that row when it maps the visible text back to an id. The accessors read
 * the widgets at the moment of the call, so edits need no separate state. Attach checks only the
 * account, announces itself with a signal and then closes the dialog.
 */
#include "screens/accounting/CounterpartDialog.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PlainWidgets.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// An editable drop-down whose typing narrows the entries by a part of their name.
QComboBox *entryBox(const QList<Json> &entries, const QString &emptyLabel, bool withRate, const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    // Without this, pressing Enter on typed text would add it as a new row that carries no id.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setAccessibleName(name);
    // The blank entry must stay first: `chosenId` treats row 0 as no choice, so a real entry
    // placed there could not be picked.
    box->addItem(emptyLabel, QString());
    for (const Json &entry : entries) {
        // The code tells apart entries of the same name ("Bank charges" twice, sales and
        // purchase "VAT 15%").
        const QString code = json::str(entry, "code");
        // Code "401" and name "Bank charges" give "401 Bank charges"; with `withRate`, name "VAT"
        // and amount "15" give "VAT (15%)". Typed text is later compared with this whole label,
        // not with the name alone.
        QString label = code.isEmpty() ? json::str(entry, "name") : code + QStringLiteral(" ") + json::str(entry, "name");
        if (withRate)
            label += QStringLiteral(" (") + json::str(entry, "amount") + QStringLiteral("%)");
        box->addItem(label, json::str(entry, "id"));
    }
    // The completer exists only once the box is editable. A popup is needed because inline
    // completion extends the typed beginning and cannot offer a match from the middle of a label.
    box->completer()->setFilterMode(Qt::MatchContains);
    box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    box->lineEdit()->setPlaceholderText(name);
    // The placeholder shows only while the edit text is empty, so the box starts on the blank row
    // with no text.
    box->setCurrentIndex(0);
    box->clearEditText();
    return box;
}
} // namespace

CounterpartDialog::CounterpartDialog(Money toAllocate, const QString &memo, const QList<Json> &accounts, const QList<Json> &taxes,
                                     const Translate &tr, QWidget *parent)
    : QDialog(parent), m_toAllocate(toAllocate), m_tr(tr)
{
    setWindowTitle(tr(QStringLiteral("banking.choose_counterpart")));
    auto *column = new QVBoxLayout(this);
    QFrame *box = card(this);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->addWidget(plainLabel(tr(QStringLiteral("banking.amount_to_allocate")), box), 1);
    QLabel *amount = plainLabel(money::formatCurrency(toAllocate), box);
    amount->setStyleSheet(QStringLiteral("font-weight: bold;"));
    boxRow->addWidget(amount);
    column->addWidget(box);

    auto *form = new QFormLayout;
    m_account = entryBox(accounts, QString(), false, tr(QStringLiteral("banking.select_journal_account")), this);
    form->addRow(tr(QStringLiteral("banking.select_journal_account")), m_account);
    m_memo = new QLineEdit(memo, this);
    m_memo->setAccessibleName(tr(QStringLiteral("banking.memo")));
    form->addRow(tr(QStringLiteral("banking.memo")), m_memo);
    m_tax = entryBox(taxes, QString(), true, tr(QStringLiteral("banking.select_tax")), this);
    form->addRow(tr(QStringLiteral("banking.select_tax")), m_tax);
    // The amount as the host's number reads: 150.0, 12.5.
    m_amount = new QLineEdit(json::text(toAllocate.toJson()), this);
    m_amount->setAccessibleName(tr(QStringLiteral("banking.amount")));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    form->addRow(tr(QStringLiteral("banking.amount")), m_amount);
    outlineFields(this);
    column->addLayout(form);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(tr(QStringLiteral("common.cancel")), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(cancel->text());
    m_attach = buttons->addButton(tr(QStringLiteral("banking.attach_to_transaction")), QDialogButtonBox::ActionRole);
    m_attach->setAccessibleName(m_attach->text());
    // Enter in the form presses this button. Its action role does not raise the button box's
    // `accepted()`, so the click handler alone decides whether the dialog closes.
    m_attach->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_attach, &QPushButton::clicked, this, [this] {
        // Text that matches no entry also gives an empty id, so a half-typed account keeps the
        // dialog open with the message.
        if (accountId().isEmpty()) {
            MessageBar::showError(this, m_tr(QStringLiteral("banking.select_journal")));
            return;
        }
        // Emitted before closing, so a directly connected slot reads the accessors while the
        // dialog is still open.
        emit attached();
        accept();
    });
    column->addWidget(buttons);
    resize(460, 320);
}

namespace {
// The id of the entry the box shows: the chosen row itself (never the first row of the same
// label), or, when other text was typed, the row whose label was typed in full.
QString chosenId(const QComboBox *box)
{
    // If rows 3 and 5 share a label and row 5 was picked, the text still equals its label and row
    // 5 is kept; a search alone would return row 3. If other text was typed, the fixed-string
    // search compares whole labels without regard to case. No match gives -1 and cleared text
    // gives at most the blank row, and both end as an empty id.
    const int current = box->currentIndex();
    const int row = current > 0 && box->itemText(current) == box->currentText()
        ? current
        : box->findText(box->currentText(), Qt::MatchFixedString);
    return row > 0 ? box->itemData(row).toString() : QString();
}
} // namespace

QString CounterpartDialog::accountId() const { return chosenId(m_account); }
QString CounterpartDialog::taxId() const { return chosenId(m_tax); }
QString CounterpartDialog::memo() const { return m_memo->text(); }

Money CounterpartDialog::amount() const
{
    return Money::parse(m_amount->text().trimmed()).value_or(m_toAllocate);
}
