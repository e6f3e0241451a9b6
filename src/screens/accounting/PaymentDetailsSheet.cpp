/*
 * Fills a bottom sheet with one payment's details and provides the confirmation box for
 * unreconciling. The constructor reads the payment once to create labels and cards inside a scroll
 * area, then presents the sheet. Its buttons only emit signals, carrying copies of what the
 * receiver needs, and the sheet deletes itself after closing. The confirmation box is separate:
 * nothing here opens it, so the code that receives the request decides when to ask.
 */
#include "screens/accounting/PaymentDetailsSheet.h"

#include "core/Dates.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Named rather than anonymous: the folder is compiled as one unit.
namespace paymentdetails {
// A label in a 100 px grey column and its value beside it.
void addDetailRow(QGridLayout *grid, const QString &label, const QString &value, QWidget *parent)
{
    // An empty `QGridLayout` already reports one row, so the first pair lands in row 1, the next
    // in row 2, and row 0 holds nothing. Each call thus appends below the last without a counter.
    const int row = grid->rowCount();
    auto *caption = plainLabel(label, parent);
    caption->setFixedWidth(100);
    caption->setStyleSheet(QStringLiteral("color: %1; font-weight: 500;").arg(Theme::css(Theme::Role::MutedText)));
    auto *shown = plainLabel(value, parent);
    shown->setAccessibleName(label);
    shown->setWordWrap(true);
    grid->addWidget(caption, row, 0);
    grid->addWidget(shown, row, 1);
}

QFrame *itemCard(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("detailCard"));
    // The object name in the selector keeps the border on the card itself. `QLabel` is also a
    // `QFrame`, so a bare `QFrame` rule would draw a box around each label inside.
    frame->setStyleSheet(QStringLiteral("QFrame#detailCard { background: %1; border: 1px solid %2; border-radius: 6px; }")
                             .arg(Theme::css(Theme::Role::Card), Theme::css(Theme::Role::Border)));
    return frame;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    label->setFont(font);
    return label;
}
} // namespace paymentdetails
using namespace paymentdetails;

// Create the sheet with `new`: it calls `deleteLater` on itself once closed, so it must not live
// on the stack, and a pointer to it must not be used after that.
PaymentDetailsSheet::PaymentDetailsSheet(const JournalEntry &payment, QWidget *page)
    : BottomSheet(QStringLiteral("paymentDetailsSheet"), QStringLiteral("Payment Details"), page)
{
    if (payment.hasAttachedInvoice()) {
        auto *unreconcile = new QPushButton(Icons::icon(Icons::RotateRight), QStringLiteral("Unreconcile"), panel());
        unreconcile->setObjectName(QStringLiteral("unreconcileButton"));
        unreconcile->setAccessibleName(QStringLiteral("Unreconcile"));
        unreconcile->setFlat(true);
        // The handler can run long after the constructor's `payment` reference has gone, so it
        // captures the id by value.
        const qint64 id = payment.id;
        connect(unreconcile, &QPushButton::clicked, this, [this, id] { emit unreconcileRequested(id); });
        titleBar()->addWidget(unreconcile);
    }
    auto *scroll = new QScrollArea(panel());
    // Lets the content follow the width of the scroll area, which the word-wrapped values need in
    // order to wrap there.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    auto *grid = new QGridLayout;
    addDetailRow(grid, QStringLiteral("Reference"), payment.journalReference, content);
    addDetailRow(grid, QStringLiteral("Date"), dates::formatDate(payment.journalDate, QStringLiteral("dd/MM/yyyy")), content);
    addDetailRow(grid, QStringLiteral("Status"), payment.journalStatus, content);
    // The amount as a plain number: 150.0, 12.75.
    addDetailRow(grid, QStringLiteral("Amount"), json::text(payment.amount().toJson()), content);
    column->addLayout(grid);
    column->addSpacing(16);
    column->addWidget(heading(QStringLiteral("Journal Items"), content));
    // The heading above appears even when there are no items, unlike the invoices, whose heading
    // is left out with them. Debit and credit are both printed for each item, zero included.
    for (const JournalItem &item : payment.journalItems) {
        QFrame *frame = itemCard(content);
        auto *lines = new QVBoxLayout(frame);
        auto *account = plainLabel(item.journalAccountName, frame);
        QFont bold = account->font();
        bold.setBold(true);
        account->setFont(bold);
        lines->addWidget(account);
        auto *figures = new QHBoxLayout;
        // Equal stretch shares the card's width between the reference, debit and credit.
        figures->addWidget(plainLabel(item.journalReference, frame), 1);
        figures->addWidget(plainLabel(QStringLiteral("Dr ") + money::fixed2(item.journalDebit), frame), 1);
        figures->addWidget(plainLabel(QStringLiteral("Cr ") + money::fixed2(item.journalCredit), frame), 1);
        lines->addLayout(figures);
        column->addWidget(frame);
    }
    if (!payment.invoices.isEmpty()) {
        column->addSpacing(16);
        column->addWidget(heading(QStringLiteral("Attached Invoices"), content));
        for (const Json &invoice : payment.invoices) {
            QFrame *frame = itemCard(content);
            auto *lines = new QVBoxLayout(frame);
            auto *number = plainLabel(QStringLiteral("Invoice Number: ") + json::str(invoice, "invoicenumber"), frame);
            QFont bold = number->font();
            bold.setBold(true);
            number->setFont(bold);
            lines->addWidget(number);
            auto *rows = new QGridLayout;
            addDetailRow(rows, QStringLiteral("Status"), json::str(invoice, "invoicestatus"), frame);
            addDetailRow(rows, QStringLiteral("Total"), json::str(invoice, "invoicetotal"), frame);
            addDetailRow(rows, QStringLiteral("Due Date"), json::str(invoice, "invoicedue"), frame);
            lines->addLayout(rows);
            auto *view = new QPushButton(QStringLiteral("View Invoice"), frame);
            // Several invoices give several buttons with the same text; the number in the
            // accessible name tells them apart for a screen reader.
            view->setAccessibleName(QStringLiteral("View Invoice ") + json::str(invoice, "invoicenumber"));
            view->setFlat(true);
            // The invoice is captured by value because the loop reference ends with the iteration,
            // while the button stays.
            connect(view, &QPushButton::clicked, this, [this, invoice] { emit invoiceRequested(invoice); });
            lines->addWidget(view, 0, Qt::AlignRight);
            column->addWidget(frame);
        }
    }
    // Takes up spare height, so a short payment stays at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(content);
    body()->addWidget(scroll, 1);
    // Deletion is deferred to the event loop, so the sheet is still alive while the other handlers
    // of `closed` run.
    connect(this, &BottomSheet::closed, this, &QObject::deleteLater);
    present(scroll);
}

// Returns at once, since `open()` does not wait for an answer. `confirmed` runs later from the
// event loop, so whatever it captures must still be valid then.
void askUnreconcile(QWidget *parent, std::function<void()> confirmed)
{
    auto *confirm = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Confirm Unreconciliation"), QString(),
                                    QMessageBox::NoButton, parent);
    confirm->setObjectName(QStringLiteral("confirmUnreconcile"));
    // The box is on the heap and outlives this function, so closing it is what frees it.
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    confirm->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *yes = confirm->addButton(QStringLiteral("Unreconcile"), QMessageBox::AcceptRole);
    yes->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    // Cancel and Escape also arrive as a clicked button, hence the comparison with `yes`. Using
    // `parent` as the context drops the connection if the parent is destroyed first, and
    // `confirmed` is then not called.
    QObject::connect(confirm, &QMessageBox::buttonClicked, parent, [yes, confirmed = std::move(confirmed)](QAbstractButton *clicked) {
        if (clicked == yes)
            confirmed();
    });
    confirm->open();
}
