#include "screens/sales/QuotationActions.h"

#include "api/invoicing/DocumentCopies.h"
#include "api/sales/Quotations.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/PreferenceKeys.h"
#include "core/invoicing/DocumentTexts.h"
#include "core/sales/QuotationListRules.h"
#include "screens/inventory/StockMoveDialog.h"
#include "screens/partials/Icons.h"
#include "screens/invoicing/ActionConfirmDialog.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/ShareDialog.h"

#include <QDate>
#include <QDebug>
#include <QMessageBox>
#include <QPushButton>

namespace sales {

using invoicing::ActionScreen;
using invoicing::detail::failureText;
using invoicing::detail::setScreenBusy;
using invoicing::detail::tellScreen;
using invoicing::detail::warnScreen;

namespace {
// What a changing action says: its fallback for a refusal without a message, its success, and
// its error bar. The list's bar adds the failure's text after its prefix; the editor's is fixed.
struct ActionWords {
    const char *refused;
    const char *done;
    const char *failed;
    bool addsWhy = true;
};
const ActionWords kConfirmWords{"Failed to confirm", "Converted successfully", "Error creating converting: "};
const ActionWords kRejectWords{"Failed to cancel quotation", "Quotation cancelled successfully", "Error cancelling quotation: "};
const ActionWords kDuplicateWords{"Failed to duplicate quotation", "Quotation duplicated successfully",
                                  "Error duplicating quotation: "};
const ActionWords kDeleteWords{"Failed to delete quotation", "Quotation deleted successfully", "Error deleting quotation: "};
// The editor's own words.
const ActionWords kConvertInEditorWords{"Failed to create invoice", "Invoice created successfully", "Error creating invoice", false};
const ActionWords kRejectInEditorWords{"Failed to cancel quotation", "Quotation cancelled successfully", "Error cancelling quotation",
                                       false};
const ActionWords kDuplicateInEditorWords{"Failed to duplicate quotation", "Quotation duplicated successfully",
                                          "Error duplicating quotation", false};
const ActionWords kDeleteInEditorWords{"Failed to delete quotation", "Quotation deleted successfully", "Error deleting quotation",
                                       false};

const ActionWords &wordsFor(const ActionScreen &screen, const ActionWords &list, const ActionWords &editor)
{
    return screen.isEditor ? editor : list;
}

QString failedText(const ActionWords &words, const QString &why)
{
    return words.addsWhy ? QString::fromUtf8(words.failed) + why : QString::fromUtf8(words.failed);
}

ConfirmTexts askTexts(const char *title, const QString &content, const char *cancel, const char *confirm, bool destructive)
{
    ConfirmTexts texts;
    texts.title = QString::fromUtf8(title);
    texts.content = content;
    texts.cancel = QString::fromUtf8(cancel);
    texts.confirm = QString::fromUtf8(confirm);
    texts.destructive = destructive;
    return texts;
}

std::optional<ConfirmTexts> confirmQuestion()
{
    return askTexts("Confirm this Quotation", QStringLiteral("Are you sure you want to confirm this order"), "CANCEL", "CREATE", false);
}

// The editor's conversion asks in its own words.
std::optional<ConfirmTexts> convertQuestion()
{
    return askTexts("Convert to Invoice", QStringLiteral("Are you sure you want to create an invoice?"), "CANCEL", "CREATE", false);
}

std::optional<ConfirmTexts> rejectQuestion()
{
    return askTexts("Cancel Quotation", QStringLiteral("Are you sure you want to cancel this quotation?"), "NO", "YES", false);
}

std::optional<ConfirmTexts> deleteQuestion(const QString &number)
{
    return askTexts("Delete Quotation", QStringLiteral("Are you sure you want to delete quotation #") + number + u'?', "CANCEL",
                    "DELETE", true);
}

// True only for the affirmative answer while the page is still there.
// The texts are read before the first wait only, so they are borrowed: a copy made for the call
// was destroyed twice by GCC 12 when the question was declined.
QCoro::Task<bool> askFirst(ActionScreen screen, const ConfirmTexts &texts)
{
    if (!screen.page)
        co_return false;
    auto *dialog = new ActionConfirmDialog(texts, screen.page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const bool yes = co_await dialogResult(dialog) == QDialog::Accepted;
    co_return yes && screen.page;
}

void follow(const std::function<void()> &reload)
{
    if (reload)
        reload();
}

// Steps of every changing action: busy, the request, the bar; the reply when it succeeded. An
// unanswered request is handed to the screen, which reads the quotation again.
// The change's request: a duplicate is looked for among the partner's quotations when its answer
// never comes.
QCoro::Task<api::sales::ActionReply> sendChange(bool copies, Json body, QString refused)
{
    if (copies)
        return api::invoicing::postQuotationCopy(std::move(body), std::move(refused));
    return api::sales::postAction(std::move(body), std::move(refused));
}

QCoro::Task<std::optional<api::sales::ActionReply>> postChange(ActionScreen screen, std::function<Json()> makeBody,
                                                                ActionWords words, Json quotation, bool copies = false)
{
    std::optional<Json> body;
    try {
        body = makeBody();
    } catch (const std::exception &e) {
        // Nothing is sent for a quotation that lacks what the body needs.
        warnScreen(screen, failedText(words, errorText(e)));
        co_return std::nullopt;
    }
    setScreenBusy(screen, true);
    std::optional<api::sales::ActionReply> reply;
    std::exception_ptr failure;
    try {
        reply = co_await sendChange(copies, std::move(*body), QString::fromUtf8(words.refused));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen.page)
        co_return std::nullopt;
    setScreenBusy(screen, false);
    if (failure) {
        const QString why = failureText(failure);
        qDebug().noquote() << words.failed << why;
        std::vector<Json> made;
        if (!invoicing::detail::tellCopyLookedFor(screen, failure, "copy", &made))
            // Without an answer the write may be done: never told as failed, but as unknown.
            warnScreen(screen, !words.addsWhy && api::isNoAnswer(failure) ? why : failedText(words, why));
        invoicing::detail::reportFailure(screen, failure, quotation);
        // The one copy the host made opens, as it would have had the answer come.
        if (made.size() == 1 && screen.openEditor)
            screen.openEditor(made.front());
        co_return std::nullopt;
    }
    tellScreen(screen, reply->message.isEmpty() ? QString::fromUtf8(words.done) : reply->message);
    co_return reply;
}

QString numberOf(const Json &quotation) { return json::text(json::at(quotation, "quotenumber")); }

// The changes that ask first (when there is a question), post, and follow up after.
QCoro::Task<void> askThenChange(ActionScreen screen, std::optional<ConfirmTexts> question, std::function<Json()> makeBody,
                                ActionWords words, Json quotation, std::function<void()> after)
{
    // Each await stands in a statement of its own: GCC 12 mishandles one inside "&&".
    if (question) {
        const bool yes = co_await askFirst(screen, *question);
        if (!yes)
            co_return;
    }
    const std::optional<api::sales::ActionReply> reply = co_await postChange(screen, std::move(makeBody), words, std::move(quotation));
    if (reply)
        follow(after);
}

QCoro::Task<void> duplicateQuotation(ActionScreen screen, Json quotation)
{
    const api::Session session = api::Session::current();
    const ActionWords &words = wordsFor(screen, kDuplicateWords, kDuplicateInEditorWords);
    std::function<Json()> body = [session, quotation] { return api::sales::duplicateBody(session, quotation); };
    const std::optional<api::sales::ActionReply> reply = co_await postChange(screen, std::move(body), words, quotation, true);
    if (!reply)
        co_return;
    if (reply->quotation.is_null()) {
        warnScreen(screen, failedText(words, QStringLiteral("The reply has no new quotation")));
        co_return;
    }
    if (screen.openEditor)
        screen.openEditor(reply->quotation);
}

QCoro::Task<void> shareQuotation(ActionScreen screen, Json quotation)
{
    if (!screen.page)
        co_return;
    if (json::str(quotation, "share_link").isEmpty()) {
        warnScreen(screen, QStringLiteral("No share link available for this quotation"));
        co_return;
    }
    setScreenBusy(screen, true);
    const QString signature = prefs::smsSignature.get().isEmpty() ? prefs::emailSignature.get() : prefs::smsSignature.get();
    const QString text = invoicing::quotationShareText(quotation, screen.organisation, signature, QDate::currentDate());
    const QString number = numberOf(quotation);
    const QString subject = QStringLiteral("Quotation ") + (number.isEmpty() ? QStringLiteral("N/A") : number);
    bool shared = false;
    std::exception_ptr failure;
    try {
        shared = co_await shareThroughDialog(screen.page, subject, text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen.page)
        co_return;
    if (failure)
        warnScreen(screen, QStringLiteral("Error sharing quotation: ") + failureText(failure));
    else
        tellScreen(screen, shared ? QStringLiteral("Quotation shared successfully") : QStringLiteral("Nothing was shared"));
    setScreenBusy(screen, false);
}

// LATER (false), NOW (true), or nothing when the question was closed without an answer.
QCoro::Task<std::optional<bool>> askStockNow(ActionScreen screen, QString number)
{
    if (!screen.page)
        co_return std::nullopt;
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Create an Invoice"),
                                QStringLiteral("Create stock movements for quotation #") + number + u'?', QMessageBox::NoButton,
                                screen.page);
    box->setObjectName(QStringLiteral("stockNowQuestion"));
    box->setTextFormat(Qt::PlainText);
    // Neither button answers Escape: closing the question is no answer, and converts nothing.
    QPushButton *later = box->addButton(QStringLiteral("LATER"), QMessageBox::ActionRole);
    QPushButton *now = box->addButton(QStringLiteral("NOW"), QMessageBox::AcceptRole);
    QPointer<QMessageBox> open(box);
    box->open();
    co_await dialogResult(box);
    if (!open || !screen.page)
        co_return std::nullopt;
    QAbstractButton *clicked = open->clickedButton();
    open->deleteLater();
    if (clicked == now)
        co_return true;
    if (clicked == later)
        co_return false;
    co_return std::nullopt;
}

// The stock document the movement is posted for: the quotation as a customer invoice.
Json stockDocument(const Json &quotation)
{
    Json document = quotation;
    document["invoicetype"] = "invoiceout";
    document["invoicenumber"] = json::at(quotation, "quotenumber");
    document["invoiceid"] = json::at(quotation, "id");
    return document;
}

// The lines the host holds and their movement; nothing when they could not be fetched.
QCoro::Task<std::optional<bool>> moveStockNow(ActionScreen screen, Json quotation)
{
    setScreenBusy(screen, true);
    std::optional<api::sales::QuotationLines> fetched;
    std::exception_ptr failure;
    try {
        fetched = co_await api::sales::fetchLines(QuotationRecord::idOf(quotation));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen.page)
        co_return std::nullopt;
    setScreenBusy(screen, false);
    if (failure) {
        // Converting without the movement the user asked for would leave the stock wrong.
        const QString why = failureText(failure);
        qDebug().noquote() << "Error loading products:" << why;
        warnScreen(screen, QStringLiteral("Error loading products: ") + why);
        co_return std::nullopt;
    }
    const QList<Json> lines(fetched->lines.begin(), fetched->lines.end());
    auto *dialog = new StockMoveDialog(stockDocument(quotation), lines, screen.page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const bool posted = co_await dialogResult(dialog) == QDialog::Accepted;
    if (!screen.page)
        co_return std::nullopt;
    co_return posted;
}

QCoro::Task<void> openInvoiceEditor(ActionScreen screen, Json invoice)
{
    Navigator *navigator = screen.page ? Navigator::of(screen.page) : nullptr;
    if (!navigator)
        co_return;
    Json argument = Json::object();
    argument["invoice"] = invoice;
    argument["type"] = json::at(invoice, "invoicetype");
    co_await navigator->pushNamedForResult(QStringLiteral("/invoicing/invoice/new"), QVariant::fromValue(argument));
}
} // namespace

char32_t actionGlyph(ActionIcon icon)
{
    using I = ActionIcon;
    switch (icon) {
    case I::PencilNote: return 0xF044;  // pen-to-square
    case I::Eye: return 0xF06E;
    case I::Check: return Icons::Check;
    case I::CheckCircle: return 0xF058;
    case I::Receipt: return Icons::Receipt;
    case I::Copy: return 0xF0C5;
    case I::Mail: return Icons::Envelope;
    case I::Share: return 0xF1E0;       // share-nodes
    case I::Download: return 0xF019;
    case I::Cancel: return 0xF057;      // circle-xmark
    case I::Delete: return Icons::TrashCan;
    case I::WhatsApp: break;
    }
    return Icons::Circle;
}

ActionScreen quotationListScreen(QWidget *page, std::function<void(bool)> setLoading, std::function<bool()> isLoading,
                                 std::function<void()> refresh, std::function<void()> reloadList,
                                 std::function<void(Json)> openQuotation, std::optional<Json> organisation)
{
    ActionScreen screen;
    screen.page = page;
    screen.kind = invoicing::DocumentKind::Quotation;
    screen.setLoading = std::move(setLoading);
    screen.isLoading = std::move(isLoading);
    screen.afterChange = std::move(refresh);
    screen.reloadList = std::move(reloadList);
    screen.openEditor = std::move(openQuotation);
    screen.organisation = std::move(organisation);
    return screen;
}

QCoro::Task<void> convertToInvoice(ActionScreen screen, Json quotation)
{
    const std::optional<bool> now = co_await askStockNow(screen, numberOf(quotation));
    if (!now)
        co_return;
    bool stockMoved = false;
    if (*now) {
        const std::optional<bool> posted = co_await moveStockNow(screen, quotation);
        if (!posted)
            co_return;
        stockMoved = *posted;
    }
    setScreenBusy(screen, true);
    std::optional<api::sales::Conversion> conversion;
    std::exception_ptr failure;
    try {
        // Creates an invoice: sent once, never again on a dropped connection.
        conversion = co_await api::sales::convertToInvoice(api::sales::conversionBody(api::Session::current(), quotation, stockMoved));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen.page)
        co_return;
    setScreenBusy(screen, false);
    if (failure) {
        const QString why = failureText(failure);
        qDebug().noquote() << "Error creating invoice:" << why;
        warnScreen(screen, QStringLiteral("Error creating invoice: ") + why);
        // Unanswered, the invoice may exist: the list reads the quotation again before it offers
        // "Create Invoice" a second time.
        invoicing::detail::reportFailure(screen, failure, quotation);
        co_return;
    }
    tellScreen(screen, conversion->message.isEmpty() ? QStringLiteral("Invoice created successfully") : conversion->message);
    co_await openInvoiceEditor(screen, conversion->invoice);
    if (screen.page)
        follow(screen.afterChange);
}

QCoro::Task<void> runQuotationAction(ActionScreen screen, QuotationAction action, Json quotation, bool askedForAll)
{
    if (!screen.page)
        co_return;
    const api::Session session = api::Session::current();
    switch (action) {
    case QuotationAction::Confirm: {
        std::function<Json()> body = [session, quotation] { return api::sales::confirmBody(session, quotation); };
        // The question is a named local: GCC 12 destroys a temporary handed into co_await twice.
        std::optional<ConfirmTexts> question = confirmQuestion();
        co_await askThenChange(screen, std::move(question), std::move(body), kConfirmWords, quotation, screen.afterChange);
        co_return;
    }
    case QuotationAction::Reject: {
        std::function<Json()> body = [session, quotation] { return api::sales::rejectBody(session, quotation); };
        std::optional<ConfirmTexts> question = rejectQuestion();
        co_await askThenChange(screen, std::move(question), std::move(body), wordsFor(screen, kRejectWords, kRejectInEditorWords),
                               quotation, screen.afterChange);
        co_return;
    }
    case QuotationAction::Duplicate:
        co_await duplicateQuotation(screen, quotation);
        co_return;
    case QuotationAction::Delete: {
        // A bulk run has asked once for all its quotations. (The editor asks too, though its
        // button is described as deleting at once: a deletion is not undone.)
        std::function<Json()> body = [session, quotation] { return api::sales::deleteBody(session, quotation); };
        std::optional<ConfirmTexts> question;
        if (!askedForAll)
            question = deleteQuestion(numberOf(quotation));
        co_await askThenChange(screen, std::move(question), std::move(body), wordsFor(screen, kDeleteWords, kDeleteInEditorWords),
                               quotation, screen.reloadList);
        co_return;
    }
    case QuotationAction::Invoice: {
        if (!screen.isEditor) {
            co_await convertToInvoice(screen, quotation);
            co_return;
        }
        // The editor's conversion: the host makes the invoice and marks the quotation invoiced,
        // and the editor reads it again (no page opens).
        std::function<Json()> body = [session, quotation] { return api::sales::invoicedBody(session, quotation); };
        std::optional<ConfirmTexts> question = convertQuestion();
        co_await askThenChange(screen, std::move(question), std::move(body), kConvertInEditorWords, quotation, screen.afterChange);
        co_return;
    }
    case QuotationAction::Share:
        co_await shareQuotation(screen, quotation);
        co_return;
    case QuotationAction::Download:
        co_await invoicing::openPdf(screen, quotation);
        co_return;
    case QuotationAction::Email:
        co_await invoicing::showEmailDialog(screen, quotation);
        co_return;
    case QuotationAction::Edit:
    case QuotationAction::WhatsApp:
        co_return;
    }
}

} // namespace sales
