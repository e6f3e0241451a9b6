// The status actions of one invoice (duplicate, refund or credit note, validate, cancel,
// pro-forma, delete, payment), for the list and the editor alike.
#include "screens/invoicing/InvoiceStatusActions.h"
#include "screens/accounting/RegisterPaymentScreen.h"

#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "api/invoicing/InvoiceActions.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Id.h"
#include "core/Translations.h"
#include "core/invoicing/InvoiceDocument.h"
#include "screens/inventory/StockMoveDialog.h"
#include "screens/invoicing/ActionConfirmDialog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/MessageBar.h"

#include <QDebug>
#include <QSet>
#include <QLabel>
#include <QToolButton>

namespace invoicing {

using detail::listText;
using detail::screenText;
using detail::setScreenBusy;
using detail::tellScreen;

namespace {
// What an action says, in the list's translation keys and in the editor's fixed texts.
struct ActionTexts {
    const char *listTitle, *listContent, *listConfirm;
    const char *editorTitle, *editorContent, *editorConfirm;
    const char *listDone, *editorDone;
    const char *listFailed, *editorFailed;  // the default failure texts
    const char *editorShownFailure;         // the editor's prefix before ": " and the failure, or none
    bool showsFailureText;                  // the message adds ": " and the failure's text
};

const ActionTexts &textsOf(StatusAction action)
{
    static const ActionTexts duplicate{"invoices.duplicate", "invoices.duplicate_confirm", "invoices.duplicate",
                                       "Duplicate Invoice", "Are you sure you want to duplicate invoice #", "DUPLICATE",
                                       "invoices.duplicated", "Invoice duplicated successfully",
                                       "invoices.duplicate_error", "Error duplicating invoice", nullptr, false};
    static const ActionTexts refund{"invoices.refund", "invoices.refund_confirm", "invoices.refund",
                                    "Refund Invoice", "Are you sure you want to refund invoice #", "REFUND",
                                    "invoices.refunded", "Invoice refunded successfully",
                                    "invoices.refund_error", "Error refunding invoice", nullptr, false};
    static const ActionTexts validate{"invoices.validate", "invoices.validate_confirm", "invoices.validate",
                                      "Validate Invoice", "Are you sure you want to confirm invoice #", "VALIDATE",
                                      "invoices.validated", "Invoice validated successfully",
                                      "invoices.validate_error", "Error validating invoice", "Error validating invoice", true};
    static const ActionTexts cancel{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    "invoices.cancelled", "Invoice cancelled successfully",
                                    "invoices.cancel_error", "Error cancelling invoice", "Error cancelling invoice", true};
    static const ActionTexts proforma{"invoices.create_proforma", "invoices.create_proforma_confirm", "invoices.create",
                                      "Create Proforma", "Are you sure you want to create a proforma from invoice #", "CREATE",
                                      "invoices.proforma_created", "Proforma created successfully",
                                      "invoices.proforma_error", "Error creating proforma", nullptr, false};
    static const ActionTexts remove{"invoices.delete", "invoices.delete_confirm", "invoices.delete",
                                    "Delete Invoice", "Are you sure you want to delete invoice #", "DELETE",
                                    "invoices.deleted", "Invoice deleted successfully",
                                    "invoices.delete_error", "Failed to delete invoice", "Error deleting invoice", true};
    switch (action) {
    case StatusAction::Duplicate: return duplicate;
    case StatusAction::Refund:
    case StatusAction::Credit: return refund;
    case StatusAction::Validate: return validate;
    case StatusAction::Cancel: return cancel;
    case StatusAction::Proforma: return proforma;
    default: return remove;
    }
}

QCoro::Task<bool> confirmAction(const ActionScreen &screen, const ActionTexts &texts, const Json &document,
                                QString *reason)
{
    const QString number = json::text(json::at(document, "invoicenumber"));
    ConfirmTexts shown;
    if (screen.isEditor) {
        shown.title = QString::fromUtf8(texts.editorTitle);
        shown.content = QString::fromUtf8(texts.editorContent) + number + u'?';
        shown.cancel = QStringLiteral("CANCEL");
        shown.confirm = QString::fromUtf8(texts.editorConfirm);
        shown.reasonLabel = QStringLiteral("Refund Reason");
    } else {
        shown.title = listText(texts.listTitle);
        shown.content = listText(texts.listContent) + QStringLiteral(" #") + number + u'?';
        shown.cancel = listText("invoices.cancel");
        shown.confirm = listText(texts.listConfirm);
        shown.reasonLabel = listText("invoices.refund_reason");
    }
    shown.asksReason = reason != nullptr;
    shown.destructive = &texts == &textsOf(StatusAction::Delete);
    QPointer<QWidget> page = screen.page;
    auto *dialog = new ActionConfirmDialog(shown, page);
    QPointer<ActionConfirmDialog> open(dialog);
    dialog->open();
    const bool yes = co_await dialogResult(dialog) == QDialog::Accepted;
    if (!open)
        co_return false;
    if (reason)
        *reason = open->reason();
    open->deleteLater();
    co_return yes && page;
}

void openNewDocument(const ActionScreen &screen, const Json &invoice)
{
    if (screen.openEditor) {
        screen.openEditor(invoice);
        return;
    }
    Navigator *navigator = screen.page ? Navigator::of(screen.page) : nullptr;
    if (!navigator)
        return;
    Json argument = Json::object();
    argument["invoice"] = invoice;
    argument["type"] = json::at(invoice, "invoicetype");
    // The opener learns of a save only through a true result, after which it shows the change.
    QCoro::connect(navigator->pushNamedForResult(QStringLiteral("/invoicing/invoice/new"), QVariant::fromValue(argument)),
                   screen.page.data(), [screen](const QVariant &result) {
                       if (result.metaType() == QMetaType::fromType<bool>() && result.toBool() && screen.afterChange)
                           screen.afterChange();
                   });
}

bool derivesDocument(StatusAction action)
{
    return action == StatusAction::Duplicate || action == StatusAction::Refund || action == StatusAction::Credit;
}

// The write each action sends; none for the output actions and the payment.
const api::WriteDecl *declOf(StatusAction action)
{
    switch (action) {
    case StatusAction::Duplicate: return &api::declared::duplicateInvoice;
    case StatusAction::Refund:
    case StatusAction::Credit: return &api::declared::refundInvoice;
    case StatusAction::Validate: return &api::declared::validateInvoice;
    case StatusAction::Cancel:
    case StatusAction::Proforma: return &api::declared::changeInvoiceStatus;
    case StatusAction::Delete: return &api::declared::deleteInvoice;
    default: return nullptr;
    }
}

// The page's tasks run the view's "Check again" and "Send again" under the action's own kind.
int writeKind(StatusAction action) { return 1000 + int(action); }

// The documents with a status write out: a second press for one sends nothing until the first has
// its answer, on whichever screen it is pressed.
QSet<QString> &documentsOut()
{
    static QSet<QString> out;
    return out;
}
struct DocumentOut {
    QString key;
    ~DocumentOut()
    {
        if (!key.isEmpty())
            documentsOut().remove(key);
    }
};

// What follows a write known done: the message, and the document made opened, the editor closed
// after a delete, or the screen read again.
void follow(const ActionScreen &screen, StatusAction action, const api::invoicing::ActionReply &reply)
{
    if (!screen.page)
        return;
    const ActionTexts &texts = textsOf(action);
    tellScreen(screen, reply.message.isEmpty() ? screenText(screen, texts.listDone, texts.editorDone) : reply.message);
    if (derivesDocument(action)) {
        // A document chosen among records the host lists without their ids cannot be opened as
        // the one made (its editor would make it again): the user finds it in the list.
        if (reply.invoice.is_object() && invoicing::InvoiceRecord::idOf(reply.invoice).isEmpty())
            tellScreen(screen, QStringLiteral("The server did not say which document it made: open it from your invoices to go on."));
        else if (reply.invoice.is_object())
            openNewDocument(screen, reply.invoice);
        else
            detail::warnScreen(screen, screenText(screen, texts.listFailed, texts.editorFailed));
        // A refund changes the invoice's own status too: the screen shows it as the host holds it.
        if (action != StatusAction::Duplicate && screen.afterChange)
            screen.afterChange();
    } else if (action == StatusAction::Delete && screen.isEditor && screen.closeScreen) {
        screen.closeScreen();
    } else if (screen.afterChange) {
        screen.afterChange();
    }
}

// The words the screen tells a document found after no answer in.
std::function<QString(api::Told)> foundTexts(StatusAction action)
{
    if (action == StatusAction::Delete)
        return [](api::Told told) { return told == api::Told::Done ? QStringLiteral("The connection dropped, but the invoice was deleted") : QString(); };
    if (!derivesDocument(action))
        return {};
    const QString made = action == StatusAction::Duplicate ? QStringLiteral("The connection dropped, but a copy was made")
                                                           : QStringLiteral("The connection dropped, but a refund was made");
    return [made](api::Told told) { return told == api::Told::Found ? made : QString(); };
}

void tellOutcome(const ActionScreen &screen, StatusAction action, const api::Write<api::invoicing::ActionReply> &write,
                 const api::Outcome<api::invoicing::ActionReply> &outcome)
{
    if (!screen.writes) {
        // A screen without a view of its own goes on from a write known done alone.
        if (outcome.done())
            follow(screen, action, *outcome.value);
        return;
    }
    screen.writes->setTexts(foundTexts(action));
    ActionScreen kept = screen;
    screen.writes->tell<api::invoicing::ActionReply>(writeKind(action), write, outcome,
                                                      [kept, action](api::invoicing::ActionReply reply) { follow(kept, action, reply); });
}

// Steps 2 to 6 of every request action: busy, the write through the routine, the message, the
// follow-up. True when the write is known done.
QCoro::Task<bool> postAndFollow(ActionScreen screen, StatusAction action, api::Write<api::invoicing::ActionReply> write, bool setsBusy)
{
    const QString key = QLatin1String(write.decl().id) + u' ' + write.record();
    if (documentsOut().contains(key))
        co_return false;
    DocumentOut out;
    documentsOut().insert(key);
    out.key = key;
    const ActionTexts &texts = textsOf(action);
    if (setsBusy)
        setScreenBusy(screen, true);
    std::optional<api::Outcome<api::invoicing::ActionReply>> outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await api::WriteRoutine::send(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen.page)
        co_return false;
    setScreenBusy(screen, false);
    if (outcome) {
        tellOutcome(screen, action, write, *outcome);
        co_return outcome->done();
    }
    // Refused, or failed before it went out: nothing was done.
    const QString why = detail::failureText(failure);
    if (action == StatusAction::Duplicate)
        qDebug().noquote() << "error duplicating invoice:" << why;
    if (derivesDocument(action) && action != StatusAction::Duplicate)
        qDebug().noquote() << "Error refunding invoice:" << why;
    detail::warnScreen(screen, texts.showsFailureText ? screenText(screen, texts.listFailed, texts.editorShownFailure) + QStringLiteral(": ") + why
                                                      : detail::refusalText(screenText(screen, texts.listFailed, texts.editorFailed), failure));
    co_return false;
}

// The lines the host holds and the stock movement they cause; true when it was posted.
QCoro::Task<bool> moveStockFirst(ActionScreen screen, Json document)
{
    setScreenBusy(screen, true);
    std::vector<Json> lines;
    std::exception_ptr failure;
    try {
        lines = co_await api::invoicing::fetchLines(invoicing::InvoiceRecord::idOf(document));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen.page)
        co_return false;
    setScreenBusy(screen, false);
    if (failure) {
        const QString why = detail::failureText(failure);
        qDebug().noquote() << "Error fetching invoice data:" << why;
        detail::warnScreen(screen, QStringLiteral("Error fetching invoice data: ") + why);
        co_return false;
    }
    Json moved = document;
    moved["invoicetype"] = json::at(document, "invoicetype");
    moved["invoicenumber"] = json::at(document, "invoicenumber");
    moved["invoiceid"] = invoicing::InvoiceRecord::idOf(document).toJson();
    QList<Json> handed(lines.begin(), lines.end());
    auto *dialog = new StockMoveDialog(moved, handed, screen.page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const bool posted = co_await dialogResult(dialog) == QDialog::Accepted;
    co_return posted && screen.page;
}

bool stockAlreadyMoved(const Json &document)
{
    const Json &flag = json::at(document, "movestock");
    return !(flag.is_null() || (flag.is_boolean() && !flag.get<bool>()));
}
} // namespace

namespace detail {
QString listText(const char *key)
{
    // The language file is read once and kept; a change of language shows at the next action.
    Translations texts;
    texts.loadCurrent();
    return texts.translateValue(QLatin1String(key));
}

QString screenText(const ActionScreen &screen, const char *listKey, const char *editorText)
{
    return screen.isEditor || screen.kind == DocumentKind::Quotation ? QString::fromUtf8(editorText) : listText(listKey);
}

void setScreenBusy(const ActionScreen &screen, bool busy)
{
    if (screen.page && screen.setLoading)
        screen.setLoading(busy);
}

void tellScreen(const ActionScreen &screen, const QString &text)
{
    if (screen.page)
        MessageBar::show(screen.page, text);
}

void warnScreen(const ActionScreen &screen, const QString &text)
{
    if (screen.page)
        MessageBar::showError(screen.page, text);
}

QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return {};
}

QString refusalText(const QString &text, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return api::withHostWords(text, e);
    }
    return text;
}

} // namespace detail

ActionScreen listScreen(QWidget *page, std::function<void(bool)> setLoading, std::function<void()> reload,
                        std::optional<Json> organisation)
{
    ActionScreen screen;
    screen.page = page;
    screen.isEditor = false;
    screen.setLoading = std::move(setLoading);
    screen.afterChange = std::move(reload);
    screen.organisation = std::move(organisation);
    return screen;
}

namespace {
// The action's write for the document (the body builders throw for a document without a partner).
api::Write<api::invoicing::ActionReply> writeFor(const ActionScreen &screen, StatusAction action, const Json &document,
                                                 const QString &reason)
{
    const ActionTexts &texts = textsOf(action);
    const QString refused = screenText(screen, texts.listFailed, texts.editorFailed);
    switch (action) {
    case StatusAction::Refund:
    case StatusAction::Credit:
        return api::invoicing::refundWrite(document, reason, refused);
    case StatusAction::Duplicate:
        return api::invoicing::duplicateWrite(document, refused);
    case StatusAction::Validate:
        return api::invoicing::flagWrite(document, "validate_invoice", refused);
    case StatusAction::Cancel:
        return api::invoicing::flagWrite(document, "cancel_invoice", refused);
    case StatusAction::Proforma:
        return api::invoicing::flagWrite(document, "create_proforma", refused);
    default:
        return api::invoicing::deleteWrite(document, refused);
    }
}

// Makes the action's write and sends it; a document the write cannot be made for sends nothing.
QCoro::Task<bool> sendWrite(ActionScreen screen, StatusAction action, Json document, QString reason, bool setsBusy)
{
    std::optional<api::Write<api::invoicing::ActionReply>> write;
    try {
        write.emplace(writeFor(screen, action, document, reason));
    } catch (const std::exception &e) {
        const ActionTexts &texts = textsOf(action);
        qDebug().noquote() << (action == StatusAction::Duplicate ? "error duplicating invoice:" : "Error refunding invoice:") << errorText(e);
        tellScreen(screen, screenText(screen, texts.listFailed, texts.editorFailed));
        co_return false;
    }
    co_return co_await postAndFollow(screen, action, *write, setsBusy);
}
} // namespace

bool isWithheld(StatusAction action, const Json &document)
{
    if (action == StatusAction::Email)
        return mailUnresolved(document, DocumentKind::Invoice);
    const api::WriteDecl *decl = declOf(action);
    return decl && CheckedWrites::isUnresolved(*decl, api::invoicing::invoiceKey(invoicing::InvoiceRecord::idOf(document)));
}

namespace {
// The actions whose unresolved write a screen that opens a document shows, in this order.
constexpr StatusAction kShownWhenUnresolved[] = {StatusAction::Refund, StatusAction::Duplicate, StatusAction::Validate,
                                                 StatusAction::Cancel, StatusAction::Delete};
} // namespace

bool showUnresolved(const ActionScreen &screen, const Json &document)
{
    if (!screen.writes)
        return false;
    for (const StatusAction action : kShownWhenUnresolved) {
        if (!isWithheld(action, document))
            continue;
        try {
            const api::Write<api::invoicing::ActionReply> write = writeFor(screen, action, document, QString());
            screen.writes->setTexts(foundTexts(action));
            screen.writes->showIfUnresolved<api::invoicing::ActionReply>(
                writeKind(action), write, [screen, action](api::invoicing::ActionReply reply) { follow(screen, action, reply); });
        } catch (const std::exception &) {
            // A document without a partner has no refund or copy to look for.
            continue;
        }
        return true;
    }
    return showUnresolvedMail(screen, document);
}

bool showFirstUnresolved(const std::function<ActionScreen()> &makeScreen, const list::Rows &rows)
{
    QSet<QString> unresolved;
    for (const StatusAction action : kShownWhenUnresolved)
        unresolved.unite(CheckedWrites::unresolvedRecords({declOf(action)}));
    if (unresolved.isEmpty())
        return false;
    const ActionScreen screen = makeScreen();
    for (const Json &row : rows)
        if (unresolved.contains(api::invoicing::invoiceKey(invoicing::InvoiceRecord::idOf(row))) && showUnresolved(screen, row))
            return true;
    return false;
}

QCoro::Task<void> runStatusAction(ActionScreen screen, StatusAction action, Json document)
{
    if (!screen.page)
        co_return;
    const ActionTexts &texts = textsOf(action);
    const QString noReason;
    // A write of this action still unresolved for the document is looked for, never asked about
    // or sent again.
    if (isWithheld(action, document)) {
        // An e-mail not known is the user's to send again or say not sent, on the screen's check.
        if (action == StatusAction::Email)
            showUnresolvedMail(screen, document);
        else
            co_await sendWrite(screen, action, document, noReason, true);
        co_return;
    }
    switch (action) {
    case StatusAction::Email:
        co_await showEmailDialog(screen, document);
        co_return;
    case StatusAction::Share:
        co_await shareDocument(screen, document);
        co_return;
    case StatusAction::Pdf:
        co_await openPdf(screen, document);
        co_return;
    case StatusAction::Payment:
        // The list reloads and the editor loads the invoice again, so a payment, an allocation or
        // an unreconcile made on the screen shows at once.
        co_await RegisterPaymentScreen::openForInvoice(screen.page, document);
        if (screen.page && screen.afterChange)
            screen.afterChange();
        co_return;
    case StatusAction::Cancel:
        co_await sendWrite(screen, action, document, noReason, false);
        co_return;
    case StatusAction::Refund:
    case StatusAction::Credit: {
        QString reason;
        if (!co_await confirmAction(screen, texts, document, &reason))
            co_return;
        if (reason.trimmed().isEmpty()) {
            tellScreen(screen, screenText(screen, "invoices.refund_reason_required", "Refund reason is required"));
            co_return;
        }
        co_await sendWrite(screen, action, document, reason, true);
        co_return;
    }
    case StatusAction::Validate:
        if (!co_await confirmAction(screen, texts, document, nullptr))
            co_return;
        if (!stockAlreadyMoved(document) && !co_await moveStockFirst(screen, document))
            co_return;
        co_await sendWrite(screen, action, document, noReason, true);
        co_return;
    case StatusAction::Duplicate:
    case StatusAction::Proforma:
    case StatusAction::Delete:
        if (!co_await confirmAction(screen, texts, document, nullptr))
            co_return;
        co_await sendWrite(screen, action, document, noReason, true);
        co_return;
    }
}

char32_t statusActionGlyph(StatusAction action)
{
    using A = StatusAction;
    switch (action) {
    case A::Duplicate: return Icons::Copy;
    case A::Email: return Icons::Envelope;
    case A::Proforma: return Icons::Receipt;
    case A::Share: return 0xF1E0;      // share-nodes
    case A::Pdf: return Icons::FilePdf;
    case A::Validate: return 0xF058;   // circle-check
    case A::Cancel: return 0xF057;     // circle-xmark
    case A::Delete: return Icons::TrashCan;
    case A::Payment: return Icons::CreditCard;
    case A::Refund: return 0xF53A;     // money-bill-wave
    case A::Credit: return 0xF09D;     // credit-card
    }
    return Icons::Circle;
}

Theme::Role statusChipRole(const QString &status)
{
    const QString s = status.toLower();
    if (s == u"draft")
        return Theme::Role::StatusGrey;
    if (s == u"sent")
        return Theme::Role::StatusBlue;
    if (s == u"confirmed")
        return Theme::Role::StatusGreen;
    if (s == u"invoiced")
        return Theme::Role::StatusPurple;
    if (s == u"rejected")
        return Theme::Role::StatusRed;
    return Theme::Role::StatusBlueGrey;
}

void styleStatusChip(QLabel *chip, const QString &status)
{
    const Theme::Role role = statusChipRole(status);
    chip->setText(status.toUpper());
    QFont chipFont = chip->font();
    chipFont.setWeight(QFont::Medium);
    chipFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    chip->setFont(chipFont);
    chip->setStyleSheet(
        QStringLiteral("QLabel { color: %1; border: 1px solid %2; border-radius: 16px; padding: 4px 12px;"
                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %3, stop:1 %4); }")
            .arg(Theme::css(role), Theme::css(Theme::withAlpha(role, 0.3)), Theme::css(Theme::withAlpha(role, 0.1)),
                 Theme::css(Theme::withAlpha(role, 0.2))));
}

QToolButton *statusBarButton(char32_t glyph, const QString &label, const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(Icons::icon(glyph, Icons::Style::Solid, Theme::color(Theme::Role::PrimaryText)));
    button->setIconSize(QSize(20, 20));
    // A two-word label goes on two lines, so a narrow window shows whole words (the row scrolls
    // sideways rather than cut a label short).
    QString shown = label;
    if (const qsizetype space = shown.indexOf(u' '); space > 0)
        shown[space] = u'\n';
    button->setText(shown);
    button->setAccessibleName(label);
    button->setToolTip(label);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    QFont small = button->font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
    button->setFont(small);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border-radius: 8px; padding: 4px; }")
                              .arg(Theme::css(Theme::Role::Primary)));
    button->setMinimumWidth(std::max(56, button->sizeHint().width()));
    return button;
}

} // namespace invoicing
