#pragma once
// The status actions and output actions of one invoice, run the same way from the invoice list's
// row menu and from the invoice editor's status card and app bar. A screen describes itself in an
// ActionScreen (where dialogs and messages go, its busy flag, what follows a change) and starts
// an action without waiting for it:
//
//     invoicing::runStatusAction(invoicing::listScreen(page, setLoading, reload), action, row);
//
// The list shows translated texts, the editor fixed English ones; where the two differ in what
// they do (delete closes the editor but reloads the list, the list shares a text and the editor
// the PDF file) the screen's kind decides.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/list/Rows.h"
#include "core/Money.h"
#include "core/invoicing/DocumentTexts.h"
#include "core/invoicing/StatusActions.h"
#include "screens/partials/Theme.h"

class CheckedWrites;
class QLabel;
class QToolButton;

namespace invoicing {

// How an action's write ended, for a bulk run that counts its rows: done (answered, or found done),
// not done (refused, failed, passed over), or unresolved (its outcome not known yet).
enum class WriteEnd { Done, NotDone, Unresolved };

struct ActionScreen {
    QPointer<QWidget> page;                      // dialogs' parent and messages' anchor; gone: nothing more happens
    bool isEditor = false;
    std::function<void(bool)> setLoading;        // the screen's busy flag
    std::function<bool()> isLoading;             // read when the e-mail dialog opens
    std::function<void()> afterChange;           // list: reload; editor: load the document again
    std::function<void(Json)> openEditor;        // a new document (duplicate, refund); defaults to the editor route
    std::function<void()> closeScreen;           // the editor after a delete
    std::optional<Json> organisation;            // templates of the PDF, the e-mail and messages
    DocumentKind kind = DocumentKind::Invoice;   // quotations speak fixed English, as the editor does
    std::function<void()> reloadList;            // quotation list: the records only, without the session
    // Tells what became of a write whose answer never came (the routine's look), and offers
    // "Check again", "Send again" or the records to choose among; the screen's own.
    QPointer<CheckedWrites> writes;
};

// The list's screen: translated texts, the row's own map, a reload after each change.
ActionScreen listScreen(QWidget *page, std::function<void(bool)> setLoading, std::function<void()> reload,
                        std::optional<Json> organisation = std::nullopt);

// Runs one action on the document (a list row or the editor's document map).
QCoro::Task<void> runStatusAction(ActionScreen screen, StatusAction action, Json document);

// An action whose write for the document is unresolved (sent, and its outcome not known yet) is
// withheld wherever it would be offered: the write routine looks for it instead.
bool isWithheld(StatusAction action, const Json &document);
// A screen that opens a document shows the unresolved write of its actions, if one stands (true then).
bool showUnresolved(const ActionScreen &screen, const Json &document);
// A list shows the unresolved write of the first of its rows that has one (true then). The rows
// are found from the unresolved writes, not asked of one by one, and the screen is made only for
// them: a list of 100,000 documents with nothing unresolved costs nothing more.
bool showFirstUnresolved(const std::function<ActionScreen()> &screen, const list::Rows &rows);

// A document's e-mail whose answer never came: the host lists no mails, so it stands until the user
// sends it again or says it did not go, shown on the screen's check view (true then). Its e-mail
// action is withheld meanwhile.
bool mailUnresolved(const Json &document, DocumentKind kind);
bool showUnresolvedMail(const ActionScreen &screen, const Json &document);

// Output actions, also started on their own by the editor's app bar.
QCoro::Task<void> openPdf(ActionScreen screen, Json document);
// List: the row's message with its sharing link; editor: the PDF file.
QCoro::Task<void> shareDocument(ActionScreen screen, Json document);
QCoro::Task<void> showEmailDialog(ActionScreen screen, Json document);
// The editor's print: the PDF through the system print dialog.
QCoro::Task<void> printDocument(ActionScreen screen, Json document);
// The quotation editor's print: the PDF fetched from the document link and written to
// "quotation_<number>.pdf" in the temporary folder (replacing an older one), then the link
// opened in the program that shows and prints it.
QCoro::Task<void> printQuotation(ActionScreen screen, Json quotation);
// The quotation editor's message: the organisation's template filled from the quotation and its
// "share_link", opened as a chat with the partner's mobile (else phone).
QCoro::Task<void> sendQuotationMessage(ActionScreen screen, Json quotation);
// The editor's message to the partner's mobile (else phone) with the document's link.
struct MessageFacts {
    Json partner;
    Money total;
    QString due;
};
QCoro::Task<void> sendMessage(ActionScreen screen, Json document, MessageFacts facts);
// Puts a sharing link on the clipboard and says so.
void copyShareLink(QWidget *page, const QString &link);

// The colour of a status chip (invoices and quotations): grey for a draft, then the quotation
// statuses ("sent" blue, "confirmed" green, "invoiced" purple, "rejected" red); any other
// status blue grey.
Theme::Role statusChipRole(const QString &status);

// The editors' status chip: the status in capitals on a tint of its colour.
void styleStatusChip(QLabel *chip, const QString &status);
// One button of an editor's status bar: the icon above its label, in the primary colour.
QToolButton *statusBarButton(char32_t glyph, const QString &label, const QString &objectName, QWidget *parent);

// The icon of an action, in the list's menu and on the editor's buttons alike.
char32_t statusActionGlyph(StatusAction action);

namespace detail {
// A list text by its translation key (the current language's file).
QString listText(const char *key);
// The screen's text: the list's translated key, or the fixed text of the editor and of quotations.
QString screenText(const ActionScreen &screen, const char *listKey, const char *editorText);
// The screen's busy flag and message bar, each only while the page lives.
void setScreenBusy(const ActionScreen &screen, bool busy);
void tellScreen(const ActionScreen &screen, const QString &text);
// The same for a failure: the error bar.
void warnScreen(const ActionScreen &screen, const QString &text);
QString failureText(std::exception_ptr failure);
// A write's failure told in the page's words, with the host's own after them when it refused
// ("Error saving quotation: The period is closed").
QString refusalText(const QString &text, std::exception_ptr failure);
} // namespace detail

} // namespace invoicing
