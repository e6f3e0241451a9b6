// The output of one invoice: its PDF opened, printed or shared, its message to the partner, its
// e-mail and its sharing link on the clipboard.
#include "screens/invoicing/InvoiceStatusActions.h"
#include "api/WriteCatalog.h"
#include "screens/partials/CheckedWrites.h"

#include "api/ApiError.h"
#include "api/invoicing/InvoiceActions.h"
#include "core/AppError.h"
#include "core/Dates.h"
#include "core/Http.h"
#include "core/PreferenceKeys.h"
#include "core/invoicing/DocumentTexts.h"
#include "platform/DocumentPrinter.h"
#include "platform/UrlLauncher.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/SendMailWidget.h"
#include "screens/partials/ShareDialog.h"

#include <QTemporaryDir>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace invoicing {

using detail::listText;
using detail::screenText;
using detail::setScreenBusy;
using detail::tellScreen;
using detail::warnScreen;

namespace {
// Gives an empty name when the screen carries no organisation. openPdf, shareDocument and
// printDocument hand the result to the PDF link request; printQuotation passes an empty name of
// its own.
QString templateName(const ActionScreen &screen)
{
    return screen.organisation ? json::str(*screen.organisation, "invoice_template") : QString();
}

// Fits invoices only: a quotation keeps its number under "quotenumber", which printQuotation reads
// itself.
QString numberOf(const Json &document) { return json::str(document, "invoicenumber"); }

// Writes the PDF as `fileName` in `folder`, replacing a file of that name, and gives its path.
// A name that would leave the folder is refused. The old entry is removed and the new file
// created afresh (never opened through an entry already there), so a link planted under that
// name in a shared folder is not written through.
QString writePdfIn(const QDir &folder, const QString &fileName, const QByteArray &bytes)
{
    // absoluteFilePath returns an absolute `fileName` unchanged instead of joining it to the
    // folder, so the check has to look at the resulting path and not at the name.
    const QString path = folder.absoluteFilePath(fileName);
    // The parent of the joined path must be the folder itself. With the folder /tmp/a, the name
    // "1.pdf" has the parent /tmp/a and passes, while "b/1.pdf" has the parent /tmp/a/b and throws
    // before anything is removed or written.
    if (QFileInfo(path).absolutePath() != folder.absolutePath())
        throw AppError(QStringLiteral("The file name is not allowed"));
    // The result needs no check: if the old entry could not be removed, the NewOnly open below
    // fails because the name is still taken, and that failure is thrown.
    QFile::remove(path);
    QFile file(path);
    // The order matters: the file is created, then narrowed to its owner, and only then filled, so
    // the PDF's bytes are not in it while wider default permissions apply. A write that takes
    // fewer bytes than given counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(bytes) != bytes.size())
        throw PlatformError(QStringLiteral("The PDF could not be written: ") + file.errorString());
    // The QFile is flushed and closed by its destructor on the way out, before the caller can use
    // the path.
    return path;
}

// The PDF written into a private temporary folder (the user's alone, removed with it): no other
// user can read it, or make the write fail by leaving a file of the same name.
QString writeTemporaryPdf(const QTemporaryDir &private_, const QString &number, const QByteArray &bytes,
                          DocumentKind kind = DocumentKind::Invoice)
{
    // An invalid folder is one that could not be created. The caller owns the QTemporaryDir and
    // must keep it alive for as long as it uses the returned path, since destroying it deletes the
    // file.
    if (!private_.isValid())
        throw PlatformError(QStringLiteral("The PDF could not be written: ") + private_.errorString());
    // The name is built from the document's number, so the folder check in writePdfIn applies to
    // that number as well.
    return writePdfIn(QDir(private_.path()), pdfFileName(number, kind), bytes);
}

// QTemporaryDir replaces the trailing XXXXXX with random characters, so two outputs running at
// once get separate folders.
QString privateFolderTemplate() { return QDir::temp().absoluteFilePath(QStringLiteral("tarvel-pdf-XXXXXX")); }

// The document's PDF: its address from the document link, and its bytes fetched from there.
struct FetchedPdf {
    // printQuotation launches this address in an outside program.
    QUrl address;
    // What shareDocument writes to a file and printDocument sends to the printer.
    QByteArray bytes;
};
// The parameters are taken by value because the coroutine is suspended at each request and a
// reference could outlive the caller's object. Whatever either request throws passes through to
// the caller's try block.
QCoro::Task<FetchedPdf> fetchPdf(Json document, QString invoiceTemplate, QString refusedText, DocumentKind kind)
{
    FetchedPdf pdf;
    // The link has to be awaited first: its result is the address the download below reads from.
    pdf.address = co_await api::invoicing::pdfLink(std::move(document), std::move(invoiceTemplate), std::move(refusedText), kind);
    pdf.bytes = co_await api::invoicing::downloadDocument(pdf.address);
    co_return pdf;
}

// Both values are percent-encoded so that characters with a meaning in a query stay part of the
// text: "A & B" becomes "A%20%26%20B", where a bare "&" would end the text parameter. StrictMode
// keeps QUrl from correcting the finished string.
QUrl messagingLink(const QString &digits, const QString &text)
{
    return QUrl(QStringLiteral("https://api.whatsapp.com/send?phone=") + QString::fromUtf8(QUrl::toPercentEncoding(digits))
                    + QStringLiteral("&text=") + QString::fromUtf8(QUrl::toPercentEncoding(text)),
                QUrl::StrictMode);
}

// The mobile when it has more than blanks, else the phone; none otherwise.
QString partnerNumber(const Json &partner)
{
    // The order of the keys is the preference. A mobile of two spaces and a phone of "12 34" give
    // "12 34". The value is returned untrimmed; callers pass it through dialDigits before using it
    // in a link.
    for (const char *key : {"mobile", "phone"})
        if (const QString value = json::str(partner, key); !value.trimmed().isEmpty())
            return value;
    return {};
}

// Serves both a mail just typed and one rebuilt from the fields kept with an unresolved write, so
// the two reach mailWrite in the same form.
api::invoicing::MailDraft mailDraft(const QString &to, const QString &subject, const QString &message)
{
    api::invoicing::MailDraft draft;
    draft.to = to;
    draft.subject = subject;
    draft.message = message;
    return draft;
}

// The kind the screen's tasks run an e-mail's "Send again" under.
constexpr int kMailWrite = 2000;

// The host's own reply takes precedence; the translated text stands in only when the reply is
// empty.
void tellMailSent(const ActionScreen &screen, const QString &reply)
{
    tellScreen(screen, reply.isEmpty() ? screenText(screen, "invoices.email_sent", "Email sent successfully") : reply);
}

// Needs a screen with `writes` set, which the caller checks. The screen is copied into the
// callback because a reply can arrive after the caller's reference has gone, for instance when the
// mail is sent again.
void tellMail(const ActionScreen &screen, const api::Write<QString> &write, const api::Outcome<QString> &outcome)
{
    ActionScreen kept = screen;
    screen.writes->setTexts({});
    screen.writes->tell<QString>(kMailWrite, write, outcome, [kept](QString reply) { tellMailSent(kept, reply); });
}

QCoro::Task<SendMailWidget::Outcome> sendMailForScreen(ActionScreen screen, Json document, QString to, QString subject,
                                                      QString message)
{
    using Outcome = SendMailWidget::Outcome;
    // Three endings follow from the send: a returned value means Sent, a returned outcome without
    // a value means Unanswered, and an exception means NotSent.
    if (!screen.page)
        co_return Outcome::NotSent;
    setScreenBusy(screen, true);
    // Built before the check below, because the write itself supplies the declaration and record
    // under which an earlier mail is looked up.
    const api::Write<QString> write = api::invoicing::mailWrite(document, mailDraft(to, subject, message), screen.kind);
    // The host lists no mails: an earlier one whose answer never came is the user's to send again,
    // and the dialog has asked before this one goes.
    if (CheckedWrites::isUnresolved(write.decl(), write.record()))
        api::PendingWrites::instance().resolve(write.decl(), write.record());
    // After the try block exactly one of these two is set: the outcome if the send returned, the
    // exception if it threw. Keeping the exception lets the page check and the busy reset be
    // written once for both.
    std::optional<api::Outcome<QString>> outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await api::WriteRoutine::send(write);
    } catch (...) {
        failure = std::current_exception();
    }
    // The page can close while the send is awaited; the busy state is then left alone and no
    // message is shown.
    if (!screen.page)
        co_return Outcome::NotSent;
    setScreenBusy(screen, false);
    // Tests whether a value is present, not its text: an empty reply still counts as sent, and
    // tellMailSent supplies the wording.
    if (outcome && outcome->value) {
        tellMailSent(screen, *outcome->value);
        co_return Outcome::Sent;
    }
    if (outcome) {
        // It may have gone out: told as not known on the neutral bar, never as failed, with
        // "Send again" and "It was not done" on the screen's check view.
        if (screen.writes)
            tellMail(screen, write, *outcome);
        else
            tellScreen(screen, api::WriteRoutine::text(api::Told::Unknown));
        co_return Outcome::Unanswered;
    }
    const QString why = detail::failureText(failure);
    qDebug().noquote() << "Error sending email:" << why;
    // A quotation's mail can stop before sending (its PDF was refused): the user hears why.
    const QString shown = screenText(screen, "invoices.email_error", "Error sending email");
    warnScreen(screen, screen.kind == DocumentKind::Quotation ? shown + QStringLiteral(": ") + why : detail::refusalText(shown, failure));
    co_return Outcome::NotSent;
}
} // namespace

// Uses the same declaration and key as the check in showEmailDialog, so both give the same answer
// for a document.
bool mailUnresolved(const Json &document, DocumentKind kind)
{
    return CheckedWrites::isUnresolved(api::declared::mailDocument, api::invoicing::mailKey(document, kind));
}

// Returns true only when an unresolved mail was handed to the check view; a screen without that
// view, no pending mail, or one still on its way gives false.
bool showUnresolvedMail(const ActionScreen &screen, const Json &document)
{
    if (!screen.writes)
        return false;
    const std::optional<api::Pending> left =
        api::PendingWrites::instance().pending(api::declared::mailDocument, api::invoicing::mailKey(document, screen.kind));
    // One still out is told by its own answer.
    if (!left || left->state == api::Pending::State::Out)
        return false;
    // Recipient, subject and text come from the kept record, so sending again repeats what the
    // user wrote then and not a fresh draft.
    const api::invoicing::MailDraft sent = mailDraft(json::str(left->sent, "to_email"), json::str(left->sent, "subject"),
                                                     json::str(left->sent, "message"));
    ActionScreen kept = screen;
    screen.writes->setTexts({});
    // Runs under the same kMailWrite kind as tellMail, so a mail found on reopening and one just
    // left unanswered are handled alike.
    screen.writes->showIfUnresolved<QString>(kMailWrite, api::invoicing::mailWrite(document, sent, screen.kind),
                                             [kept](QString reply) { tellMailSent(kept, reply); });
    return true;
}

QCoro::Task<void> openPdf(ActionScreen screen, Json document)
{
    if (!screen.page)
        co_return;
    setScreenBusy(screen, true);
    std::exception_ptr failure;
    try {
        const QUrl address = co_await api::invoicing::pdfLink(
            document, templateName(screen), screenText(screen, "invoices.pdf_error", "Failed to download PDF"), screen.kind);
        // The link request may outlast the page; no outside program is started for a page that has
        // closed.
        if (screen.page) {
            // A refused launch is thrown so that it ends in the same warning as a failed link
            // request. Only the address is handed over here; the PDF's bytes are not fetched.
            if (!Urls::instance().launch(address))
                throw PlatformError(QStringLiteral("No program opened the document"));
            tellScreen(screen, screenText(screen, "invoices.pdf_opened", "PDF opened successfully"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << "Error downloading PDF:" << detail::failureText(failure);
        warnScreen(screen, screenText(screen, "invoices.pdf_error", "Error downloading PDF"));
    }
    setScreenBusy(screen, false);
}

QCoro::Task<void> shareDocument(ActionScreen screen, Json document)
{
    if (!screen.page)
        co_return;
    setScreenBusy(screen, true);
    const QString number = numberOf(document);
    // From the list, a document without a number is named "N/A" in the subject; the editor's
    // number is used as it stands.
    const QString subject = listText("invoices.invoice") + u' ' + (number.isEmpty() && !screen.isEditor ? QStringLiteral("N/A") : number);
    std::exception_ptr failure;
    bool shared = false;
    try {
        // The list shares a text message, while the editor shares the PDF as a file. Only the
        // editor's way needs requests to the host before the dialog opens.
        if (!screen.isEditor) {
            if (json::str(document, "share_link").isEmpty()) {
                tellScreen(screen, listText("invoices.no_share_link"));
                // This early return skips the reset at the end of the method, so the busy state
                // has to be cleared here.
                setScreenBusy(screen, false);
                co_return;
            }
            // The SMS signature wins when it is set; otherwise the e-mail signature is used.
            const QString signature = prefs::smsSignature.get().isEmpty() ? prefs::emailSignature.get() : prefs::smsSignature.get();
            const QString text = listShareText(document, screen.organisation, signature, dates::organisationPattern());
            shared = co_await shareThroughDialog(screen.page, subject, text);
        } else {
            const QString invoiceTemplate = templateName(screen);
            const QString refused = listText("invoices.pdf_error");
            const FetchedPdf pdf = co_await fetchPdf(document, invoiceTemplate, refused, DocumentKind::Invoice);
            if (!screen.page)
                co_return;
            // The folder and the PDF in it go once the share dialog has closed.
            const QTemporaryDir folder(privateFolderTemplate());
            const QString path = writeTemporaryPdf(folder, number, pdf.bytes);
            // Awaited inside the block that owns `folder`: the coroutine's frame keeps the folder,
            // and with it the file, in place until the dialog has answered.
            shared = co_await shareThroughDialog(screen.page, subject, subject, path);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen.page)
        co_return;
    if (failure) {
        qDebug().noquote() << "Error sharing invoice:" << detail::failureText(failure);
        warnScreen(screen, listText("invoices.pdf_error"));
    } else if (!shared) {
        // A share that did not happen is no error, so it is told neutrally. A completed share is
        // announced only from the list; the editor stays silent.
        tellScreen(screen, QStringLiteral("Nothing was shared"));
    } else if (!screen.isEditor) {
        tellScreen(screen, listText("invoices.shared"));
    }
    setScreenBusy(screen, false);
}

QCoro::Task<void> printDocument(ActionScreen screen, Json document)
{
    if (!screen.page)
        co_return;
    setScreenBusy(screen, true);
    std::exception_ptr failure;
    bool printed = false;
    try {
        const QString invoiceTemplate = templateName(screen);
        const QString refused = QStringLiteral("Failed to get PDF URL");
        const FetchedPdf pdf = co_await fetchPdf(document, invoiceTemplate, refused, DocumentKind::Invoice);
        // Checked between the download and the print, because the printer is given the page and
        // must not receive one that has gone.
        if (!screen.page)
            co_return;
        const QString title = QStringLiteral("Invoice ") + numberOf(document);
        // False means no job was made and is told as "Nothing was printed"; only an exception
        // leads to the error warning, which here includes the cause.
        printed = co_await DocumentPrinters::instance().printPdf(screen.page, pdf.bytes, title);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen.page)
        co_return;
    if (failure) {
        const QString why = detail::failureText(failure);
        qDebug().noquote() << "Error printing invoice:" << why;
        warnScreen(screen, QStringLiteral("Error printing invoice: ") + why);
    } else {
        tellScreen(screen, printed ? QStringLiteral("Print job sent successfully") : QStringLiteral("Nothing was printed"));
    }
    setScreenBusy(screen, false);
}

QCoro::Task<void> printQuotation(ActionScreen screen, Json quotation)
{
    if (!screen.page)
        co_return;
    setScreenBusy(screen, true);
    const QString refused = QStringLiteral("Failed to get PDF URL");
    const QString number = json::str(quotation, "quotenumber");
    std::exception_ptr failure;
    try {
        const QString noTemplate;
        const FetchedPdf pdf = co_await fetchPdf(quotation, noTemplate, refused, DocumentKind::Quotation);
        // As the invoice's: in a folder of the user's own, removed once the document is opened.
        const QTemporaryDir folder(privateFolderTemplate());
        writeTemporaryPdf(folder, number, pdf.bytes, DocumentKind::Quotation);
        if (!screen.page)
            co_return;
        // The user prints from the program that shows the document: when none opens it, no
        // job was sent.
        if (!Urls::instance().launch(pdf.address))
            throw PlatformError(QStringLiteral("No program opened the document"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen.page)
        co_return;
    if (failure) {
        qDebug().noquote() << "Error printing quotation:" << detail::failureText(failure);
        warnScreen(screen, QStringLiteral("Error printing quotation"));
    } else {
        tellScreen(screen, QStringLiteral("Print job sent successfully"));
    }
    setScreenBusy(screen, false);
}

QCoro::Task<void> sendQuotationMessage(ActionScreen screen, Json quotation)
{
    // Nothing is awaited in this method, so it runs through in one go: one page check is enough
    // and no busy state is set.
    if (!screen.page)
        co_return;
    const QString link = json::str(quotation, "share_link");
    if (link.isEmpty()) {
        warnScreen(screen, QStringLiteral("No share link available for this quotation"));
        co_return;
    }
    std::exception_ptr failure;
    try {
        const Json &partner = json::at(quotation, "partner");
        const QString number = partnerNumber(partner);
        // A missing number and one without usable digits throw different texts, but these go to
        // the debug log; the user sees one general warning for both.
        if (number.isEmpty())
            throw AppError(QStringLiteral("No phone number available for this partner"));
        const QString digits = dialDigits(number);
        if (digits.isEmpty())
            throw AppError(QStringLiteral("Invalid phone number format"));
        const QUrl chat = quotationChatLink(digits, quotationMessageText(quotation, screen.organisation, QDate::currentDate()));
        if (!Urls::instance().canLaunch(chat) || !Urls::instance().launch(chat))
            throw AppError(QStringLiteral("Could not launch WhatsApp"));
        tellScreen(screen, QStringLiteral("Opening WhatsApp..."));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << "Error sharing via WhatsApp:" << detail::failureText(failure);
        warnScreen(screen, QStringLiteral("Error sharing via WhatsApp"));
    }
}

QCoro::Task<void> sendMessage(ActionScreen screen, Json document, MessageFacts facts)
{
    if (!screen.page)
        co_return;
    setScreenBusy(screen, true);
    std::exception_ptr failure;
    try {
        // Requested even when the document carries its own share link; if the request throws, no
        // message is prepared.
        const api::invoicing::PublicLinks links = co_await api::invoicing::publicLinks(document);
        // The link is taken from the first source that has one: the document's own, then the share
        // link just received, then the received url.
        QString link = json::str(document, "share_link");
        if (link.isEmpty())
            link = links.shareLink;
        if (link.isEmpty())
            link = json::textOrEmpty(links.url);
        MessagingFacts filled;
        // Partner, total and due amount come from the caller's facts, while the number and the
        // link come from the document.
        filled.partner = facts.partner;
        filled.number = numberOf(document);
        filled.total = facts.total;
        filled.due = facts.due;
        filled.link = link;
        const QString text = editorMessagingText(screen.organisation, filled, QDate::currentDate());
        const QString number = partnerNumber(facts.partner);
        if (number.isEmpty())
            throw AppError(QStringLiteral("No phone number available for this partner"));
        const QString digits = dialDigits(number);
        if (digits.isEmpty())
            throw AppError(QStringLiteral("Invalid phone number format"));
        const QUrl chat = messagingLink(digits, text);
        if (!Urls::instance().canLaunch(chat))
            throw AppError(QStringLiteral("Could not launch WhatsApp"));
        // The page may have closed while the links were requested; the chat is then not opened.
        if (screen.page) {
            Urls::instance().launch(chat);
            tellScreen(screen, QStringLiteral("Opening WhatsApp..."));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << "Error sharing via WhatsApp:" << detail::failureText(failure);
        warnScreen(screen, QStringLiteral("Error sharing via WhatsApp"));
    }
    setScreenBusy(screen, false);
}

QCoro::Task<void> showEmailDialog(ActionScreen screen, Json document)
{
    if (!screen.page)
        co_return;
    const QString type = screen.kind == DocumentKind::Quotation ? QStringLiteral("Quotation")
                                                                : screenText(screen, "invoices.invoice", "Invoice");
    // The screen's loading callback is optional, and without it the dialog starts as not busy. The
    // state is read once, when the dialog is created.
    const bool busy = screen.isLoading && screen.isLoading();
    // Captures copies of the screen and document, because the dialog calls the handler later and
    // each call starts its own coroutine from them.
    SendMailWidget::SendHandler handler = [screen, document](QString to, QString subject, QString message) {
        return sendMailForScreen(screen, document, std::move(to), std::move(subject), std::move(message));
    };
    // The page is the parent, so the dialog goes with it; closed by the user, it deletes itself
    // through WA_DeleteOnClose. No other owner may delete it.
    auto *dialog = new SendMailWidget(document, screen.organisation, type, std::move(handler), busy, screen.page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // An earlier mail of the document went unanswered: this one asks before it goes.
    if (CheckedWrites::isUnresolved(api::declared::mailDocument, api::invoicing::mailKey(document, screen.kind)))
        dialog->setMaybeSent(true);
    // open() returns at once, so the earlier-mail flag must be set before it. The await below
    // holds this coroutine until the dialog is done; its result is not used, since
    // sendMailForScreen tells the user how the mail went.
    dialog->open();
    co_await dialogResult(dialog);
}

void copyShareLink(QWidget *page, const QString &link)
{
    // The link is copied even without a page; only the confirmation needs one to show on.
    QGuiApplication::clipboard()->setText(link);
    if (page)
        MessageBar::show(page, QObject::tr("Link copied to clipboard"));
}

} // namespace invoicing
