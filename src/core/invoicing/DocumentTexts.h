#pragma once
// The texts an invoice (or a quotation) sends to its partner: the e-mail's subject and message,
// the shared message with its link, and the name of the PDF file written for it. Widget-free, so
// the placeholder rules are tested without a page.
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>
#include "core/Json.h"
#include "core/Money.h"

namespace invoicing {

// Which kind of document an output action works on: the PDF link, the e-mail and the file
// names differ between the two.
enum class DocumentKind { Invoice, Quotation };

// An amount sent to a partner: two decimals, no grouping, no currency; "0.00" for a missing
// value or one that is not a number.
QString partnerAmount(const Json &value);

// The e-mail of a document. The number, total and date are read from "quotenumber",
// "quotetotal", "quotedatetime" when the map has them (quotations), else from "invoicenumber",
// "invoicetotal", "invoicedatetime".
struct MailTexts {
    QString to;          // the partner's "email", "" without one
    QString subject;     // documentType, the number, " from " and the organisation's "name"
    QString message;     // the organisation's "email_template" (or ours) with its placeholders filled
    QString attachment;  // the number followed by ".pdf"
};
QString defaultMailTemplate();
// `now` dates a document that has none.
MailTexts mailTexts(const Json &document, const std::optional<Json> &organisation, const QString &documentType,
                    const QDateTime &now);

// The link placeholder: two braces, optional blanks, "link", optional blanks, two braces.
QString replaceLinkPlaceholder(QString text, const QString &link);
QString defaultMessageTemplate();

// The list's shared message of a document: the organisation's "sms_template" (or ours) with the
// partner, "Invoice", the number, the total, the document date in `datePattern`, the signature and
// the row's "share_link".
QString listShareText(const Json &document, const std::optional<Json> &organisation, const QString &signature,
                      const QString &datePattern);

// The editor's messaging text: the partner's name, the number, the editor's total and due date
// (today as "yyyy-MM-dd" when the field is empty) and the chosen link; "{{document_type}}" and
// "{{user_signature}}" stay as written.
struct MessagingFacts {
    Json partner;
    QString number;
    Money total;
    QString due;
    QString link;
};
QString editorMessagingText(const std::optional<Json> &organisation, const MessagingFacts &facts, const QDate &today);

// Only the digits and "+" of a telephone number.
QString dialDigits(const QString &number);

// The file a document's PDF is written to: "invoice_" (or "quotation_") + the number reduced to
// letters, digits, "-" and "_" (anything else becomes "_") + ".pdf", so the name can never leave
// its folder.
QString pdfFileName(const QString &documentNumber, DocumentKind kind = DocumentKind::Invoice);

// The list's shared message of a quotation: the organisation's "sms_template" (or ours) with the
// partner ("partnername", else "display_name", else "Customer"), "Quotation", the number ("N/A"
// without one), the total with two decimals, the expiry as the host wrote it (today as
// "yyyy-MM-dd" without one), the signature and the quotation's "share_link".
QString quotationShareText(const Json &quotation, const std::optional<Json> &organisation, const QString &signature,
                           const QDate &today);

// The quotation editor's chat message: the quotation's "sms_template" filled as the share text
// is, except that "{{document_type}}" and "{{user_signature}}" stay as written.
QString quotationMessageText(const Json &quotation, const std::optional<Json> &organisation, const QDate &today);
// The messaging service's click-to-chat address for a number of digits (and "+") with the
// message as one query component.
QUrl quotationChatLink(const QString &digits, const QString &message);

} // namespace invoicing
