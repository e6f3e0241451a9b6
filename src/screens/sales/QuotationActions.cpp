#include "screens/sales/QuotationActions.h"

#include "api/WriteCatalog.h"
#include "api/sales/Quotations.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/PreferenceKeys.h"
#include "core/invoicing/DocumentTexts.h"
#include "core/sales/QuotationListRules.h"
#include "screens/inventory/StockMoveDialog.h"
#include "screens/partials/Icons.h"
#include "screens/invoicing/ActionConfirmDialog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/ShareDialog.h"

#include <QDate>
#include <QSet>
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

// The page's tasks run the view's "Check again" and "Send again" under the action's own kind.
int writeKind(QuotationAction action) { return 1000 + int(action); }

// The words the screen tells an outcome after no answer in, where the routine's are not the page's.
std::function<QString(api::Told)> outcomeTexts(QuotationAction action)
{
    switch (action) {
    case QuotationAction::Duplicate:
        return [](api::Told told) { return told == api::Told::Found ? QStringLiteral("The connection dropped, but a copy was made") : QString(); };
    case QuotationAction::Invoice:
        return [](api::Told told) {
            return told == api::Told::Done ? QStringLiteral("The connection dropped, but the quotation is invoiced: its invoice was created")
                                           : QString();
        };
    case QuotationAction::Delete:
        return [](api::Told told) { return told == api::Told::Done ? QStringLiteral("The connection dropped, but the quotation was deleted") : QString(); };
    default:
        return {};
    }
}

QCoro::Task<void> runAfter(std::function<void()> after)
{
    if (after)
        after();
    co_return;
}

// Every changing action: busy, the write through the routine, the bar; what follows a write known
// done runs once (awaited here, so a bulk run goes on only after it; or later, when "Check again"
// finds it done). An unresolved write is shown by the screen's check view.
template <typename T>
QCoro::Task<invoicing::WriteEnd> postChange(ActionScreen screen, QuotationAction action, std::function<api::Write<T>()> make, ActionWords words,
                             std::function<QString(const T &)> message, std::function<QCoro::Task<void>(T)> after)
{
    std::optional<api::Write<T>> write;
    try {
        write.emplace(make());
    } catch (const std::exception &e) {
        // Nothing is sent for a quotation that lacks what the body needs.
        warnScreen(screen, failedText(words, errorText(e)));
        co_return invoicing::WriteEnd::NotDone;
    }
    setScreenBusy(screen, true);
    std::optional<api::Outcome<T>> outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await api::WriteRoutine::send(*write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen.page)
        co_return invoicing::WriteEnd::NotDone;
    setScreenBusy(screen, false);
    if (!outcome) {
        const QString why = failureText(failure);
        qDebug().noquote() << words.failed << why;
        // The host's refusal is told in its own words.
        warnScreen(screen, words.addsWhy ? failedText(words, why) : invoicing::detail::refusalText(failedText(words, why), failure));
        co_return invoicing::WriteEnd::NotDone;
    }
    auto here = std::make_shared<bool>(true);
    const auto done = [screen, words, message, after, here](T reply) {
        const QString said = message ? message(reply) : QString();
        tellScreen(screen, said.isEmpty() ? QString::fromUtf8(words.done) : said);
        if (!*here && after)
            QCoro::connect(after(std::move(reply)), screen.page.data(), [] {});
    };
    if (screen.writes) {
        screen.writes->setTexts(outcomeTexts(action));
        screen.writes->tell<T>(writeKind(action), *write, *outcome, done);
    } else if (outcome->done()) {
        done(*outcome->value);
    }
    *here = false;
    if (outcome->unresolved())
        co_return invoicing::WriteEnd::Unresolved;
    if (!outcome->done())
        co_return invoicing::WriteEnd::NotDone;
    if (after && screen.page)
        co_await after(*outcome->value);
    co_return invoicing::WriteEnd::Done;
}

QString replyMessage(const api::sales::ActionReply &reply) { return reply.message; }

QString numberOf(const Json &quotation) { return json::text(json::at(quotation, "quotenumber")); }

// The changes that ask first (when there is a question), post, and follow up after.
QCoro::Task<invoicing::WriteEnd> askThenChange(ActionScreen screen, QuotationAction action, std::optional<ConfirmTexts> question,
                                std::function<api::Write<api::sales::ActionReply>()> make, ActionWords words,
                                std::function<void()> after)
{
    // A write still unresolved for the quotation is looked for, never asked about again.
    try {
        const api::Write<api::sales::ActionReply> probe = make();
        if (CheckedWrites::isUnresolved(probe.decl(), probe.record()))
            question.reset();
    } catch (const std::exception &) {
        // Said when the change is made.
    }
    // Each await stands in a statement of its own: GCC 12 mishandles one inside "&&".
    if (question) {
        const bool yes = co_await askFirst(screen, *question);
        if (!yes)
            co_return invoicing::WriteEnd::NotDone;
    }
    std::function<QCoro::Task<void>(api::sales::ActionReply)> follow = [after](api::sales::ActionReply) { return runAfter(after); };
    std::function<QString(const api::sales::ActionReply &)> message = replyMessage;
    co_return co_await postChange<api::sales::ActionReply>(screen, action, std::move(make), words, std::move(message), std::move(follow));
}

// The copy made opens in the editor. One chosen among records the host lists without their ids
// cannot be opened as the copy (its editor would make it again): the user finds it in the list.
void openMade(const ActionScreen &screen, const Json &copy)
{
    if (json::textOrEmpty(json::at(copy, "id")).isEmpty()) {
        tellScreen(screen, QStringLiteral("The server did not say which quotation it made: open it from your quotations to go on."));
        return;
    }
    if (screen.openEditor)
        screen.openEditor(copy);
}

QCoro::Task<void> openCopy(ActionScreen screen, ActionWords words, api::sales::ActionReply reply)
{
    if (reply.quotation.is_null()) {
        warnScreen(screen, failedText(words, QStringLiteral("The reply has no new quotation")));
        co_return;
    }
    openMade(screen, reply.quotation);
}

QCoro::Task<invoicing::WriteEnd> duplicateQuotation(ActionScreen screen, Json quotation)
{
    const ActionWords &words = wordsFor(screen, kDuplicateWords, kDuplicateInEditorWords);
    std::function<api::Write<api::sales::ActionReply>()> make = [quotation, words] {
        return api::sales::duplicateWrite(quotation, QString::fromUtf8(words.refused));
    };
    std::function<QCoro::Task<void>(api::sales::ActionReply)> follow = [screen, words](api::sales::ActionReply reply) {
        return openCopy(screen, words, std::move(reply));
    };
    std::function<QString(const api::sales::ActionReply &)> message = replyMessage;
    co_return co_await postChange<api::sales::ActionReply>(screen, QuotationAction::Duplicate, std::move(make), words, std::move(message),
                                                           std::move(follow));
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

// The invoice made opens in its editor (one found only by its quotation's status is not known
// by itself: nothing opens), and the list is read again once it closes.
QCoro::Task<void> followConversion(ActionScreen screen, api::sales::Conversion conversion)
{
    if (!conversion.invoice.empty())
        co_await openInvoiceEditor(screen, conversion.invoice);
    if (screen.page && screen.afterChange)
        screen.afterChange();
}

QString conversionMessage(const api::sales::Conversion &conversion) { return conversion.message; }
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

QCoro::Task<invoicing::WriteEnd> convertToInvoice(ActionScreen screen, Json quotation)
{
    // A conversion still unresolved for the quotation is looked for, never asked about or sent again.
    const bool unresolved = CheckedWrites::isUnresolved(api::declared::quotationInvoice, api::sales::quotationKey(QuotationRecord::idOf(quotation)));
    bool stockMoved = false;
    if (!unresolved) {
        const std::optional<bool> now = co_await askStockNow(screen, numberOf(quotation));
        if (!now)
            co_return invoicing::WriteEnd::NotDone;
        if (*now) {
            const std::optional<bool> posted = co_await moveStockNow(screen, quotation);
            if (!posted)
                co_return invoicing::WriteEnd::NotDone;
            stockMoved = *posted;
        }
    }
    const ActionWords words{"Error creating invoice", "Invoice created successfully", "Error creating invoice: "};
    std::function<api::Write<api::sales::Conversion>()> make = [quotation, stockMoved] {
        return api::sales::conversionWrite(quotation, stockMoved);
    };
    std::function<QCoro::Task<void>(api::sales::Conversion)> follow = [screen](api::sales::Conversion conversion) {
        return followConversion(screen, std::move(conversion));
    };
    std::function<QString(const api::sales::Conversion &)> message = conversionMessage;
    co_return co_await postChange<api::sales::Conversion>(screen, QuotationAction::Invoice, std::move(make), words, std::move(message),
                                                          std::move(follow));
}

bool isWithheld(QuotationAction action, const Json &quotation)
{
    const QString key = api::sales::quotationKey(QuotationRecord::idOf(quotation));
    // A deletion not known yet: the quotation may be gone, so nothing is offered for it.
    if (CheckedWrites::isUnresolved(api::declared::deleteQuotation, key))
        return true;
    if (action == QuotationAction::Email)
        return invoicing::mailUnresolved(quotation, invoicing::DocumentKind::Quotation);
    if (action == QuotationAction::Duplicate)
        return CheckedWrites::isUnresolved(api::declared::duplicateQuotation, key);
    // A change not known yet: the quotation may be confirmed or invoiced already.
    return changesQuotation(action)
        && (CheckedWrites::isUnresolved(api::declared::changeQuotationStatus, key)
            || CheckedWrites::isUnresolved(api::declared::quotationInvoice, key));
}

bool showUnresolved(const ActionScreen &screen, const Json &quotation)
{
    if (!screen.writes)
        return false;
    const QString key = api::sales::quotationKey(QuotationRecord::idOf(quotation));
    struct Shown {
        const api::WriteDecl *decl;
        QuotationAction action;
        std::function<void()> after;
    };
    const Shown shown[] = {{&api::declared::deleteQuotation, QuotationAction::Delete, screen.reloadList},
                           {&api::declared::quotationInvoice, QuotationAction::Invoice, screen.afterChange},
                           {&api::declared::changeQuotationStatus, QuotationAction::Confirm, screen.afterChange},
                           {&api::declared::duplicateQuotation, QuotationAction::Duplicate, {}}};
    for (const Shown &s : shown) {
        if (!CheckedWrites::isUnresolved(*s.decl, key))
            continue;
        screen.writes->setTexts(outcomeTexts(s.action));
        try {
            if (s.action == QuotationAction::Duplicate) {
                screen.writes->showIfUnresolved<api::sales::ActionReply>(
                    writeKind(s.action), api::sales::duplicateWrite(quotation, QString()),
                    [screen](api::sales::ActionReply reply) {
                        if (reply.quotation.is_object())
                            openMade(screen, reply.quotation);
                    });
            } else {
                // The look reads the state the write sent for: any of the three bodies looks alike.
                api::Write<api::sales::ActionReply> write = s.action == QuotationAction::Delete
                    ? api::sales::deleteWrite(quotation, QString())
                    : api::sales::statusWrite(quotation, s.action == QuotationAction::Invoice ? api::sales::StatusChange::Invoiced
                                                                                             : api::sales::StatusChange::Confirm,
                                              QString());
                screen.writes->showIfUnresolved<api::sales::ActionReply>(writeKind(s.action), write,
                                                                         [after = s.after](api::sales::ActionReply) {
                                                                             if (after)
                                                                                 after();
                                                                         });
            }
        } catch (const std::exception &) {
            // A quotation without a partner map has no copy or status change to look for.
            continue;
        }
        return true;
    }
    return invoicing::showUnresolvedMail(screen, quotation);
}

bool showFirstUnresolved(const std::function<ActionScreen()> &makeScreen, const list::Rows &rows)
{
    const QSet<QString> unresolved = CheckedWrites::unresolvedRecords({&api::declared::deleteQuotation, &api::declared::quotationInvoice,
                                                                       &api::declared::changeQuotationStatus,
                                                                       &api::declared::duplicateQuotation});
    if (unresolved.isEmpty())
        return false;
    const ActionScreen screen = makeScreen();
    for (const Json &row : rows)
        if (unresolved.contains(api::sales::quotationKey(QuotationRecord::idOf(row))) && sales::showUnresolved(screen, row))
            return true;
    return false;
}

QCoro::Task<invoicing::WriteEnd> runQuotationAction(ActionScreen screen, QuotationAction action, Json quotation, bool askedForAll)
{
    if (!screen.page)
        co_return invoicing::WriteEnd::NotDone;
    switch (action) {
    case QuotationAction::Confirm: {
        std::function<api::Write<api::sales::ActionReply>()> make = [quotation] {
            return api::sales::statusWrite(quotation, api::sales::StatusChange::Confirm, QString::fromUtf8(kConfirmWords.refused));
        };
        // The question is a named local: GCC 12 destroys a temporary handed into co_await twice.
        std::optional<ConfirmTexts> question = confirmQuestion();
        co_return co_await askThenChange(screen, action, std::move(question), std::move(make), kConfirmWords, screen.afterChange);
    }
    case QuotationAction::Reject: {
        const ActionWords &words = wordsFor(screen, kRejectWords, kRejectInEditorWords);
        std::function<api::Write<api::sales::ActionReply>()> make = [quotation, words] {
            return api::sales::statusWrite(quotation, api::sales::StatusChange::Reject, QString::fromUtf8(words.refused));
        };
        std::optional<ConfirmTexts> question = rejectQuestion();
        co_return co_await askThenChange(screen, action, std::move(question), std::move(make), words, screen.afterChange);
    }
    case QuotationAction::Duplicate:
        co_return co_await duplicateQuotation(screen, quotation);
    case QuotationAction::Delete: {
        // A bulk run has asked once for all its quotations. (The editor asks too, though its
        // button is described as deleting at once: a deletion is not undone.)
        const ActionWords &words = wordsFor(screen, kDeleteWords, kDeleteInEditorWords);
        std::function<api::Write<api::sales::ActionReply>()> make = [quotation, words] {
            return api::sales::deleteWrite(quotation, QString::fromUtf8(words.refused));
        };
        std::optional<ConfirmTexts> question;
        if (!askedForAll)
            question = deleteQuestion(numberOf(quotation));
        co_return co_await askThenChange(screen, action, std::move(question), std::move(make), words, screen.reloadList);
    }
    case QuotationAction::Invoice: {
        if (!screen.isEditor)
            co_return co_await convertToInvoice(screen, quotation);
        // The editor's conversion: the host makes the invoice and marks the quotation invoiced,
        // and the editor reads it again (no page opens).
        std::function<api::Write<api::sales::ActionReply>()> make = [quotation] {
            return api::sales::statusWrite(quotation, api::sales::StatusChange::Invoiced, QString::fromUtf8(kConvertInEditorWords.refused));
        };
        std::optional<ConfirmTexts> question = convertQuestion();
        co_return co_await askThenChange(screen, action, std::move(question), std::move(make), kConvertInEditorWords, screen.afterChange);
    }
    case QuotationAction::Share:
        co_await shareQuotation(screen, quotation);
        co_return invoicing::WriteEnd::Done;
    case QuotationAction::Download:
        co_await invoicing::openPdf(screen, quotation);
        co_return invoicing::WriteEnd::Done;
    case QuotationAction::Email:
        co_await invoicing::showEmailDialog(screen, quotation);
        co_return invoicing::WriteEnd::Done;
    case QuotationAction::Edit:
    case QuotationAction::WhatsApp:
        break;
    }
    co_return invoicing::WriteEnd::NotDone;
}

} // namespace sales
