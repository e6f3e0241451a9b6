// The status actions of one invoice (duplicate, refund or credit note, validate, cancel,
// pro-forma, delete, payment), for the list and the editor alike.
#include "screens/invoicing/InvoiceStatusActions.h"
#include "screens/accounting/RegisterPaymentScreen.h"

#include "api/invoicing/DocumentCopies.h"
#include "api/invoicing/InvoiceActions.h"
#include "api/invoicing/InvoiceList.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Id.h"
#include "core/Translations.h"
#include "core/invoicing/InvoiceDocument.h"
#include "screens/inventory/StockMoveDialog.h"
#include "screens/invoicing/ActionConfirmDialog.h"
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

// The document's partner id, from a partner map or the id itself.
Json partnerIdOf(const Json &document)
{
    const Json &partner = json::at(document, "partner");
    return partner.is_object() ? json::at(partner, "id") : partner;
}

// The action's request: one that makes a new document is looked for when its answer never comes,
// and a deletion is looked for among the partner's documents.
QCoro::Task<api::invoicing::ActionReply> sendAction(StatusAction action, Json body, QString refused, Json partnerId)
{
    if (action == StatusAction::Delete)
        return api::invoicing::postInvoiceRemoval(std::move(body), std::move(refused), std::move(partnerId));
    if (!derivesDocument(action))
        return api::invoicing::postAction(std::move(body), std::move(refused));
    const auto copy = action == StatusAction::Duplicate ? api::invoicing::CopyOf::Duplicate : api::invoicing::CopyOf::Refund;
    return api::invoicing::postInvoiceCopy(std::move(body), std::move(refused), copy);
}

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

// Steps 2 to 6 of every request action: busy, the request, the message, the follow-up.
QCoro::Task<void> postAndFollow(ActionScreen screen, StatusAction action, Json body, bool setsBusy, Json partnerId = {})
{
    const QString key = Id::fromJson(json::at(body, "id")).text();
    if (!key.isEmpty() && documentsOut().contains(key))
        co_return;
    DocumentOut out;
    if (!key.isEmpty()) {
        documentsOut().insert(key);
        out.key = key;
    }
    const ActionTexts &texts = textsOf(action);
    if (setsBusy)
        setScreenBusy(screen, true);
    std::optional<api::invoicing::ActionReply> reply;
    std::exception_ptr failure;
    try {
        reply = co_await sendAction(action, body, screenText(screen, texts.listFailed, texts.editorFailed), partnerId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen.page)
        co_return;
    bool gone = false;
    if (failure && detail::tellRemovalLookedFor(screen, failure, &gone)) {
        // The partner's documents read again tell whether it went: a deleted document's editor
        // closes as it would have had the answer come; a list reads its rows again.
        if (gone && screen.isEditor && screen.closeScreen)
            screen.closeScreen();
        else if (screen.afterChange)
            screen.afterChange();
        setScreenBusy(screen, false);
        co_return;
    }
    const bool derives = derivesDocument(action);
    std::vector<Json> made;
    if (failure && detail::tellCopyLookedFor(screen, failure, action == StatusAction::Duplicate ? "copy" : "refund", &made)) {
        // What the host lists now is shown: the screen reads its rows or its document again, and
        // the one document made opens as it would have had the answer come.
        if (screen.afterChange)
            screen.afterChange();
        if (made.size() == 1)
            openNewDocument(screen, made.front());
        setScreenBusy(screen, false);
        co_return;
    }
    if (reply) {
        tellScreen(screen, reply->message.isEmpty() ? screenText(screen, texts.listDone, texts.editorDone) : reply->message);
        if (derives && reply->invoice.is_null())
            failure = std::make_exception_ptr(AppError(QStringLiteral("The reply has no new document")));
        else if (derives)
            openNewDocument(screen, reply->invoice);
        else if (action == StatusAction::Delete && screen.isEditor && screen.closeScreen)
            screen.closeScreen();
        else if (screen.afterChange)
            screen.afterChange();
    }
    if (failure) {
        detail::reportFailure(screen, failure, body);
        const QString why = detail::failureText(failure);
        if (action == StatusAction::Duplicate)
            qDebug().noquote() << "error duplicating invoice:" << why;
        if (derives && action != StatusAction::Duplicate)
            qDebug().noquote() << "Error refunding invoice:" << why;
        if (api::isNoAnswer(failure)) {
            // It may be done: the no-answer words, never a failure, and the screen reads the
            // document or its rows again, so the status shown decides what is offered next.
            detail::warnScreen(screen, why);
            if (screen.afterChange)
                screen.afterChange();
            setScreenBusy(screen, false);
            co_return;
        }
        QString shown = texts.showsFailureText
            ? screenText(screen, texts.listFailed, texts.editorShownFailure) + QStringLiteral(": ") + why
            : screenText(screen, texts.listFailed, texts.editorFailed);
        detail::warnScreen(screen, shown);
    }
    setScreenBusy(screen, false);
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

bool tellRemovalLookedFor(const ActionScreen &screen, std::exception_ptr failure, bool *gone)
{
    try {
        std::rethrow_exception(failure);
    } catch (const api::invoicing::RemovalNotAnswered &lost) {
        warnScreen(screen, lost.message());
        if (!lost.looked())
            return true;
        if (lost.gone())
            tellScreen(screen, screenText(screen, "invoices.deleted", "The invoice was deleted"));
        else
            warnScreen(screen, QStringLiteral("The invoice was not deleted: it can be deleted again"));
        if (gone)
            *gone = lost.gone();
        return true;
    } catch (...) {
    }
    return false;
}

bool tellCopyLookedFor(const ActionScreen &screen, std::exception_ptr failure, const char *made, std::vector<Json> *found)
{
    try {
        std::rethrow_exception(failure);
    } catch (const api::invoicing::CopyNotAnswered &lost) {
        warnScreen(screen, lost.message());
        if (!lost.looked())
            return true;
        const QString what = QString::fromLatin1(made);
        if (lost.found().empty()) {
            warnScreen(screen, QStringLiteral("No %1 was made: it can be made again").arg(what));
            return true;
        }
        QStringList numbers;
        for (const Json &document : lost.found()) {
            const QString number = json::str(document, screen.kind == DocumentKind::Quotation ? "quotenumber" : "invoicenumber");
            numbers << (number.isEmpty() ? Id::fromJson(json::at(document, "id")).text() : number);
        }
        tellScreen(screen, QStringLiteral("A %1 was made: #%2").arg(what, numbers.join(QStringLiteral(", #"))));
        if (found)
            *found = lost.found();
        return true;
    } catch (...) {
    }
    return false;
}

void reportFailure(const ActionScreen &screen, std::exception_ptr failure, const Json &document)
{
    if (!failure || !screen.page || !screen.unanswered)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        screen.unanswered(e, document);
    }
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

QCoro::Task<void> runStatusAction(ActionScreen screen, StatusAction action, Json document)
{
    if (!screen.page)
        co_return;
    const api::Session session = api::Session::current();
    const ActionTexts &texts = textsOf(action);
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
        co_await postAndFollow(screen, action, api::invoicing::flagBody(session, document, "cancel_invoice"), false);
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
        std::optional<Json> body;
        try {
            body = api::invoicing::refundBody(session, document, reason);
        } catch (const std::exception &e) {
            qDebug().noquote() << "Error refunding invoice:" << errorText(e);
            tellScreen(screen, screenText(screen, texts.listFailed, texts.editorFailed));
            co_return;
        }
        co_await postAndFollow(screen, action, *body, true);
        co_return;
    }
    case StatusAction::Duplicate: {
        if (!co_await confirmAction(screen, texts, document, nullptr))
            co_return;
        std::optional<Json> body;
        try {
            body = api::invoicing::duplicateBody(session, document);
        } catch (const std::exception &e) {
            qDebug().noquote() << "error duplicating invoice:" << errorText(e);
            tellScreen(screen, screenText(screen, texts.listFailed, texts.editorFailed));
            co_return;
        }
        co_await postAndFollow(screen, action, *body, true);
        co_return;
    }
    case StatusAction::Validate:
        if (!co_await confirmAction(screen, texts, document, nullptr))
            co_return;
        if (!stockAlreadyMoved(document) && !co_await moveStockFirst(screen, document))
            co_return;
        co_await postAndFollow(screen, action, api::invoicing::flagBody(session, document, "validate_invoice"), true);
        co_return;
    case StatusAction::Proforma:
        if (!co_await confirmAction(screen, texts, document, nullptr))
            co_return;
        co_await postAndFollow(screen, action, api::invoicing::flagBody(session, document, "create_proforma"), true);
        co_return;
    case StatusAction::Delete:
        if (!co_await confirmAction(screen, texts, document, nullptr))
            co_return;
        co_await postAndFollow(screen, action, api::invoicing::deleteBody(session, invoicing::InvoiceRecord::idOf(document)), true,
                               partnerIdOf(document));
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
    button->setIcon(Icons::icon(glyph, Icons::Style::Solid, Theme::color(Theme::Role::Primary)));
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
