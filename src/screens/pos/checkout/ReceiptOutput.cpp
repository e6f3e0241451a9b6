/*
 * Prints a sale's receipt and has the host send it by text message or e-mail. Printing runs from
 * printSaleReceipt() through the fallback helper, which reports how it went so that the messages
 * are chosen in one place. Sending runs from sendReceiptFrom(), which asks for the address, to
 * sendReceiptTo(), which makes the request. Both wait on coroutines during which widgets may be
 * destroyed, so pointers needed after a wait in the printing and address steps are guarded. A send
 * without an answer is kept apart from a failed one, because repeating it could deliver the
 * receipt twice.
 */
#include "screens/pos/checkout/ReceiptOutput.h"
#include "api/ApiError.h"

#include "api/WriteCatalog.h"
#include "api/pos/Receipts.h"
#include "core/AppError.h"
#include "platform/DocumentPrinter.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/NetworkImage.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/ResendQuestion.h"
#include "screens/partials/Theme.h"
#include "screens/pos/checkout/ReceiptPdf.h"
#include "services/NativePrinterService.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Cancelled also stands for a page that closed before the dialog could be offered.
enum class ReceiptPrinted { OnPrinter, ThroughDialog, Cancelled };
struct ReceiptPrintOutcome {
    ReceiptPrinted how = ReceiptPrinted::Cancelled;
    QString missedPrinter;  // the network printer that did not take it, if one was tried
};

// The selected network printer first; whatever it does not print goes to the print dialog.
QCoro::Task<ReceiptPrintOutcome> printReceiptWithFallback(QPointer<QWidget> parent, Json receipt)
{
    // Starts as Cancelled, so the early returns below claim no printing.
    ReceiptPrintOutcome outcome;
    NativePrinterService &printers = NativePrinterService::instance();
    printers.initialize();
    if (const std::optional<NativePrinterDevice> printer = printers.selectedPrinter()) {
        if (co_await printers.printReceipt(receipt)) {
            outcome.how = ReceiptPrinted::OnPrinter;
            co_return outcome;
        }
        // Stays set when the dialog prints afterwards, so a result can be ThroughDialog and still
        // name the printer that missed it.
        outcome.missedPrinter = printer->name;
    }
    // Tested before the logo is fetched and again after it, since the page can close during either
    // wait and the print dialog needs a parent.
    if (!parent)
        co_return outcome;
    const QImage logo = co_await fetchImage(json::str(json::at(receipt, "organisation"), "logo_url"));
    if (!parent)
        co_return outcome;
    const QByteArray pdf = receiptPdf(receipt, logo);
    const bool sent = co_await DocumentPrinters::instance().printPdf(parent, pdf, QString());
    outcome.how = sent ? ReceiptPrinted::ThroughDialog : ReceiptPrinted::Cancelled;
    co_return outcome;
}

// "SMS Receipt" / "Email Receipt": the address exactly as typed, nothing when cancelled.
QCoro::Task<std::optional<QString>> askReceiptAddress(QWidget *parent, bool sms)
{
    // The dialog belongs to the parent's window and is destroyed with it, possibly while the
    // answer is awaited; the guard turns null then.
    QPointer<QDialog> dialog = new QDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("receiptAddress"));
    dialog->setWindowTitle(sms ? QStringLiteral("SMS Receipt") : QStringLiteral("Email Receipt"));
    auto *layout = new QVBoxLayout(dialog);
    auto *form = new QFormLayout;
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("address"));
    const QString label = sms ? QStringLiteral("Phone Number") : QStringLiteral("Email Address");
    field->setAccessibleName(label);
    field->setPlaceholderText(sms ? QStringLiteral("+27 82 123 4567") : QStringLiteral("customer@example.com"));
    field->setInputMethodHints(sms ? Qt::ImhDialableCharactersOnly : Qt::ImhEmailCharactersOnly);
    form->addRow(label, field);
    layout->addLayout(form);
    auto *actions = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto *send = new QPushButton(QStringLiteral("Send"), dialog);
    send->setObjectName(QStringLiteral("send"));
    send->setDefault(true);
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(send);
    layout->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(send, &QPushButton::clicked, dialog, &QDialog::accept);
    field->setFocus();
    // open() returns at once and the result is awaited, so no nested event loop runs here as it
    // would with exec().
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    // The field is a child of the dialog: it may be read only after the check above, and the text
    // must be copied out before the dialog goes. deleteLater() comes ahead of the result check so
    // that a cancelled dialog is freed too.
    const QString typed = field->text();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return typed;
}

} // namespace

QCoro::Task<void> printSaleReceipt(QWidget *page, Json receipt)
{
    QPointer<QWidget> origin(page);
    try {
        // An exception from the printer, the logo or the PDF step surfaces at this co_await and is
        // told by the handler below.
        const ReceiptPrintOutcome outcome = co_await printReceiptWithFallback(origin, std::move(receipt));
        if (!origin)
            co_return;
        // With no network printer selected neither branch applies: the page adds no message after
        // the print dialog, whether it printed or was cancelled.
        if (outcome.how == ReceiptPrinted::OnPrinter)
            MessageBar::showSuccess(origin->window(), QStringLiteral("Receipt printed successfully"));
        else if (!outcome.missedPrinter.isEmpty())
            // The PDF was offered in its place; the cashier still learns the printer missed it.
            MessageBar::showError(origin->window(), QStringLiteral("The receipt did not print on ") + outcome.missedPrinter, 2000);
    } catch (const std::exception &e) {
        if (origin)
            MessageBar::showError(origin->window(), QStringLiteral("Error printing receipt: ") + errorText(e), 2000);
    }
}

namespace {
// The receipts a page sent without an answer ("sms:812"), kept on the page: the host offers no
// read that shows whether one went out, so only the cashier can say to send it again.
constexpr const char *kUnansweredReceipts = "unansweredReceipts";

api::pos::ReceiptChannel channelOf(bool sms) { return sms ? api::pos::ReceiptChannel::Sms : api::pos::ReceiptChannel::Email; }

// A false here is the host's own answer that the receipt did not go, unlike a missing answer,
// which does not come through this function.
void toldSent(QWidget *owner, bool sms, const QString &to, bool sent)
{
    if (sent)
        MessageBar::showSuccess(owner->window(), QStringLiteral("Receipt sent to ") + to);
    else
        MessageBar::showError(owner->window(), sms ? QStringLiteral("Failed to send SMS") : QStringLiteral("Failed to send email"), 2000);
}

void sendReceiptTo(QWidget *owner, PageTasks *tasks, QPointer<CheckedWrites> followUps, int sendKind, bool sms, qint64 orderId,
                   const QString &to, bool again)
{
    // Built once and captured by value, so the request and the later check in the view concern the
    // same write.
    api::Write<bool> write = api::pos::receiptWrite(channelOf(sms), orderId, to);
    auto sent = [owner, sms, to](bool value) { toldSent(owner, sms, to, value); };
    auto failed = [owner, sms](const std::exception &e) {
        MessageBar::showError(owner->window(), (sms ? QStringLiteral("Error sending SMS: ") : QStringLiteral("Error sending email: ")) + errorText(e),
                              2000);
    };
    // Three endings: an answer goes to sent(), an exception to failed(), and an outcome without an
    // answer to the check view. `again` carries the cashier's consent and selects sendAgain() over
    // send().
    tasks->exclusive<api::Outcome<bool>>(
        sendKind,
        [write, again] { return again ? api::WriteRoutine::sendAgain(write) : api::WriteRoutine::send(write); },
        [owner, followUps, sendKind, write, sent, failed](api::Outcome<bool> outcome) {
            if (outcome.told == api::Told::Answered) {
                // An answer that carries no value counts as not sent.
                sent(outcome.value.value_or(false));
                return;
            }
            // Without an answer it may have gone: never a failure. The check view offers "Send
            // again" and "It was not done"; a second press asks first.
            if (followUps) {
                followUps->setTexts({});  // the routine's words: no other follow-up's name
                // Takes the same two handlers along, so a result reached from the check view is
                // told in the same words as one from the first press.
                followUps->tell<bool>(sendKind, write, outcome, sent, failed);
            }
            MessageBar::showError(owner->window(), QStringLiteral("The server did not answer: the receipt may have been sent. "
                                                                  "Sending it again asks first."),
                                  2000);
        },
        failed);
}
} // namespace

// Works in two steps under two task kinds: askKind covers the open dialog, sendKind the request
// itself. An open dialog therefore does not count as a receipt being sent.
void sendReceiptFrom(QWidget *owner, PageTasks *tasks, CheckedWrites *followUps, int askKind, int sendKind, bool sms, qint64 orderId)
{
    // The receipt still out: a second press sends nothing.
    if (tasks->isBusy(sendKind))
        return;
    // The check view is held by a guarded pointer because it may go while the dialog is open.
    tasks->exclusive<std::optional<QString>>(
        askKind, [owner, sms] { return askReceiptAddress(owner, sms); },
        [owner, tasks, shown = QPointer<CheckedWrites>(followUps), sendKind, sms, orderId](std::optional<QString> address) {
            // The send is tested once more because one may have started while the dialog was open.
            // No value means cancelled. An address of blanks is not empty and goes on as typed.
            if (!address || address->isEmpty() || tasks->isBusy(sendKind))
                return;
            const QString to = *address;
            // The record is made of channel and order, without the address. For order 812 an
            // unanswered text message thus leaves e-mail free, but a text to a different number
            // falls under the same record.
            sendOrAskAgain(owner, tasks, sendKind, api::declared::sendReceipt, api::pos::receiptRecord(channelOf(sms), orderId),
                           QStringLiteral("The receipt may have been sent already: its answer never came. Send it again?"),
                           [owner, tasks, shown, sendKind, sms, orderId, to](bool again) {
                               sendReceiptTo(owner, tasks, shown, sendKind, sms, orderId, to, again);
                           });
        });
}
