/*
 * Builds a dialog for one journal entry from its JSON: the facts at the top, a table of debit and
 * credit lines, and a card for each attached invoice. Everything is laid out once in the
 * constructor, inside a scroll area, with the Close button kept outside it so that it stays in
 * reach. The sheet opens no invoice itself; it emits invoiceChosen and leaves the rest to whoever
 * listens.
 */
#include "screens/accounting/journals/JournalEntrySheet.h"
#include "core/Dates.h"
#include "screens/accounting/journals/JournalRows.h"
#include "core/Money.h"
#include "core/accounting/JournalBrowsing.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Returns the first text that is not empty, so the order of the keys is their priority. With an
// empty first key and "VAT" under the second, the result is "VAT"; when all are empty, so is the
// result.
QString firstText(const Json &row, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (const QString text = json::str(row, key); !text.isEmpty())
            return text;
    return {};
}

// Gives the amount the colour passed in only when it is above zero. Zero and negative amounts are
// muted, which makes the side that was posted stand out in a row.
QStandardItem *amountCell(const Json &value, Theme::Role positive)
{
    const Money amount = Money::fromJson(value);
    auto *item = new QStandardItem(money::formatCurrency(amount));
    item->setForeground(Theme::color(amount.isPositive() ? positive : Theme::Role::MutedText));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}
} // namespace

JournalEntrySheet::JournalEntrySheet(const Json &entry, const Translate &tr, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr(QStringLiteral("accounting.details.title")));
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);

    const accounting::journals::Posting posting = accounting::journals::entryPosting(entry);
    // The posting has one amount and a flag for its side, so the text is the amount followed by
    // the word for debit or credit. Trimming first keeps spaces around the formatted amount from
    // doubling the gap.
    m_amount = money::formatCurrency(posting.amount).trimmed() + u' ' + (posting.debit ? tr(QStringLiteral("accounting.table.debit"))
                                                                             : tr(QStringLiteral("accounting.table.credit")));
    auto *facts = new QFormLayout;
    facts->addRow(tr(QStringLiteral("accounting.details.reference")), plainLabel(json::str(entry, "journalreference"), content));
    facts->addRow(tr(QStringLiteral("accounting.details.date")), plainLabel(journalrows::shownDate(json::at(entry, "journaldate")), content));
    facts->addRow(tr(QStringLiteral("accounting.details.status")), plainLabel(json::str(entry, "journalstatus"), content));
    QLabel *amount = plainLabel(m_amount, content);
    amount->setObjectName(QStringLiteral("entryAmount"));
    facts->addRow(tr(QStringLiteral("accounting.details.amount")), amount);
    column->addLayout(facts);

    QLabel *linesTitle = plainLabel(tr(QStringLiteral("accounting.details.journal_items")), content);
    linesTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(linesTitle);
    // A view does not take ownership of its model, so the sheet is made the parent and deletes it.
    auto *model = new QStandardItemModel(this);
    model->setHorizontalHeaderLabels({tr(QStringLiteral("accounting.table.account")), tr(QStringLiteral("accounting.table.debit")),
                                      tr(QStringLiteral("accounting.table.credit"))});
    const Json &lines = json::at(entry, "journalitems");
    // Anything but an array adds no rows, and the table then shows its headers only.
    if (lines.is_array())
        for (const Json &line : lines) {
            // The account's name comes first, then the tax account's, then the line's label. A
            // partner goes on a second line of the same cell, so the table keeps its three
            // columns.
            QString account = firstText(line, {"journalaccountname", "taxaccountname", "journallabel"});
            if (const QString partner = json::str(line, "journalpatnername"); !partner.isEmpty())
                account += u'\n' + partner;
            model->appendRow({new QStandardItem(account), amountCell(json::at(line, "journaldebit"), Theme::Role::Success),
                              amountCell(json::at(line, "journalcredit"), Theme::Role::Error)});
        }
    m_lines = new QTableView(content);
    m_lines->setModel(model);
    m_lines->setAccessibleName(tr(QStringLiteral("accounting.details.journal_items")));
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->verticalHeader()->setVisible(false);
    // Column 0 exists only once the model with its headers is set, so this has to come after
    // setModel().
    m_lines->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_lines->setMinimumHeight(120);
    column->addWidget(m_lines);

    const Json &invoices = json::at(entry, "invoices");
    // Without invoices the heading is left out as well, so no empty section appears.
    if (invoices.is_array() && !invoices.empty()) {
        QLabel *title = plainLabel(tr(QStringLiteral("accounting.details.attached_invoices")), content);
        title->setStyleSheet(QStringLiteral("font-weight: bold;"));
        column->addWidget(title);
        for (const Json &invoice : invoices) {
            QFrame *box = card(content);
            auto *form = new QFormLayout(box);
            QLabel *number = plainLabel(QStringLiteral("Invoice Number: ") + json::str(invoice, "invoicenumber"), box);
            number->setStyleSheet(QStringLiteral("font-weight: bold;"));
            form->addRow(number);
            form->addRow(QStringLiteral("Status"), plainLabel(json::str(invoice, "invoicestatus"), box));
            form->addRow(QStringLiteral("Total"), plainLabel(money::formatCurrency(json::at(invoice, "invoicetotal")), box));
            // The due date is shown as the text received, whereas the entry's own date above goes
            // through shownDate().
            form->addRow(QStringLiteral("Due Date"), plainLabel(json::str(invoice, "invoicedue"), box));
            auto *view = new QPushButton(tr(QStringLiteral("accounting.details.view_invoice")), box);
            // Adding the number gives each button its own name for a screen reader; the visible
            // text is the same on every card.
            view->setAccessibleName(view->text() + u' ' + json::str(invoice, "invoicenumber"));
            // The invoice is captured by copy. The loop variable refers into the caller's entry,
            // which may be gone by the time the button is clicked.
            connect(view, &QPushButton::clicked, this, [this, invoice] { emit invoiceChosen(invoice); });
            form->addRow(view);
            column->addWidget(box);
        }
    }
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Close"));
    // The standard Close button has the reject role, so a click on it arrives as rejected() and
    // never as accepted().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    resize(560, 520);
}
