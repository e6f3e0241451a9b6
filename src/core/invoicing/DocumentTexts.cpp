/*
 * Builds the e-mail, shared messages, chat link and PDF name for invoices and quotations. A
 * message starts from the organisation's template, or a default when that is empty, and has its
 * placeholders replaced by values read from the document. The list's share text and both quotation
 * texts collect a MessageFields and pass it to fillMessage; the e-mail and the editor's text do
 * their own replacing because they fill a different set of placeholders. In the shared and editor
 * messages the link goes in last, through replaceLinkPlaceholder.
 */
#include "core/invoicing/DocumentTexts.h"

#include "core/Dates.h"
#include "core/Money.h"

#include <QLocale>
#include <QRegularExpression>

namespace invoicing {

namespace {
// The first of the keys the map has as a non-empty text form.
QString firstOf(const Json &map, std::initializer_list<const char *> keys)
{
    // The order of the keys is the order of preference: the e-mail asks for "display_name" first,
    // the messages for "partnername" first.
    for (const char *key : keys)
        if (const QString value = json::str(map, key); !value.isEmpty())
            return value;
    return {};
}

// Quotations carry the first key of each pair, invoices the second.
const Json &eitherKey(const Json &document, const char *quotationKey, const char *invoiceKey)
{
    const Json &value = json::at(document, quotationKey);
    // Null decides, not emptiness: a quotation key holding an empty text still wins over the
    // invoice key.
    return value.is_null() ? json::at(document, invoiceKey) : value;
}

QString templateOf(const std::optional<Json> &organisation, const char *key, const QString &fallback)
{
    // A missing organisation and an empty template both lead to the fallback.
    const QString own = organisation ? json::str(*organisation, key) : QString();
    return own.isEmpty() ? fallback : own;
}

QString orElse(const QString &value, const QString &fallback) { return value.isEmpty() ? fallback : value; }

struct MessageFields {
    QString company, documentType, reference, amount, date, signature, link;
};
// Declared here because listShareText and the quotation functions share it, while its body comes
// after the default template it uses.
QString fillMessage(const std::optional<Json> &organisation, const MessageFields &fields);
} // namespace

QString partnerAmount(const Json &value) { return money::fixed2(Money::fromJson(value)); }

QString defaultMailTemplate()
{
    return QStringLiteral("Dear {{company}},\n"
                          "\n"
                          "Please find attached the {{document_type}} (Ref: {{reference}}) for the amount of {{amount}}, "
                          "dated {{date}}.\n"
                          "\n"
                          "This document requires your attention. Please review it at your earliest convenience.\n"
                          "\n"
                          "If you have any questions or concerns, please don't hesitate to contact us.\n"
                          "\n"
                          "Kind regards,\n");
}

MailTexts mailTexts(const Json &document, const std::optional<Json> &organisation, const QString &documentType,
                    const QDateTime &now)
{
    const Json &partner = json::at(document, "partner");
    const QString number = json::textOrEmpty(eitherKey(document, "quotenumber", "invoicenumber"));
    const QString dateText = json::textOrEmpty(eitherKey(document, "quotedatetime", "invoicedatetime"));
    QString date;
    // The C locale gives English month names whatever the machine's settings, to match the English
    // default template.
    if (dateText.isEmpty())
        date = dates::formatDate(now, QStringLiteral("MMMM d, yyyy"), QLocale::c());
    else
        date = dates::formatIsoText(dateText, QStringLiteral("MMMM d, yyyy"), QLocale::c());

    MailTexts texts;
    // The replacing works on the QString that templateOf returned, so the organisation's stored
    // template stays unchanged.
    texts.message = templateOf(organisation, "email_template", defaultMailTemplate())
                        .replace(QStringLiteral("{{company}}"),
                                 orElse(firstOf(partner, {"display_name", "partnername"}), QStringLiteral("Valued Customer")))
                        .replace(QStringLiteral("{{document_type}}"), documentType)
                        .replace(QStringLiteral("{{reference}}"), number)
                        .replace(QStringLiteral("{{amount}}"), partnerAmount(eitherKey(document, "quotetotal", "invoicetotal")))
                        .replace(QStringLiteral("{{date}}"), date);
    // Without an organisation the subject ends after " from ".
    texts.subject = documentType + u' ' + number + QStringLiteral(" from ")
        + (organisation ? json::str(*organisation, "name") : QString());
    texts.to = json::str(partner, "email");
    texts.attachment = number + QStringLiteral(".pdf");
    return texts;
}

QString replaceLinkPlaceholder(QString text, const QString &link)
{
    // Blanks inside the braces are accepted for the link alone; the other placeholders are matched
    // as exact text.
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{\\s*link\\s*\\}\\}"));
    // A link may hold "\1"-like sequences; replace piece by piece rather than through a pattern.
    QString out;
    // `from` marks the end of the last match in the unchanged input. For "A {{link}} B" and the
    // link "x", the match spans 2 to 10, so "A " and "x" are written, and the tail from 10 adds "
    // B". Inserted links are not searched again, so a link containing the placeholder cannot
    // repeat the replacement.
    qsizetype from = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        out += text.mid(from, match.capturedStart() - from) + link;
        from = match.capturedEnd();
    }
    return out + text.mid(from);
}

QString defaultMessageTemplate()
{
    // The link placeholder is written with blanks here, so a plain text replace of "{{link}}"
    // would miss it.
    return QStringLiteral("Hi. {{company}}, your document #{{reference}} for {{amount}} is ready. Due date: {{date}}. \n {{ link }}");
}

namespace {
QString fillMessage(const std::optional<Json> &organisation, const MessageFields &fields)
{
    QString text = templateOf(organisation, "sms_template", defaultMessageTemplate())
                       .replace(QStringLiteral("{{company}}"), fields.company)
                       .replace(QStringLiteral("{{document_type}}"), fields.documentType)
                       .replace(QStringLiteral("{{reference}}"), fields.reference)
                       .replace(QStringLiteral("{{amount}}"), fields.amount)
                       .replace(QStringLiteral("{{date}}"), fields.date)
                       .replace(QStringLiteral("{{user_signature}}"), fields.signature);
    return replaceLinkPlaceholder(text, fields.link);
}
} // namespace

QString listShareText(const Json &document, const std::optional<Json> &organisation, const QString &signature,
                      const QString &datePattern)
{
    MessageFields fields;
    fields.company = orElse(firstOf(json::at(document, "partner"), {"partnername", "display_name"}), QStringLiteral("Partner"));
    fields.documentType = QStringLiteral("Invoice");
    fields.reference = orElse(json::str(document, "invoicenumber"), QStringLiteral("N/A"));
    fields.amount = partnerAmount(json::at(document, "invoicetotal"));
    // The date is formatted with the caller's pattern and without an explicit locale, unlike the
    // e-mail's date.
    fields.date = dates::formatIsoText(json::str(document, "invoicedatetime"), datePattern);
    fields.signature = signature;
    fields.link = json::str(document, "share_link");
    return fillMessage(organisation, fields);
}

namespace {
// Gathers what the two quotation texts have in common. The document type and signature stay empty
// here, so each caller must set them before fillMessage, which would otherwise erase their
// placeholders.
MessageFields quotationFields(const Json &quotation, const QDate &today)
{
    const Json &expiry = json::at(quotation, "quoteexpiry");
    MessageFields fields;
    fields.company = orElse(firstOf(json::at(quotation, "partner"), {"partnername", "display_name"}), QStringLiteral("Customer"));
    fields.reference = orElse(json::str(quotation, "quotenumber"), QStringLiteral("N/A"));
    fields.amount = partnerAmount(json::at(quotation, "quotetotal"));
    // A null expiry becomes today's date; any other value is copied as text without reformatting.
    fields.date = expiry.is_null() ? today.toString(QStringLiteral("yyyy-MM-dd")) : json::textOrEmpty(expiry);
    fields.link = json::str(quotation, "share_link");
    return fields;
}
} // namespace

QString quotationMessageText(const Json &quotation, const std::optional<Json> &organisation, const QDate &today)
{
    MessageFields fields = quotationFields(quotation, today);
    // The chat message leaves these two as the template has them.
    fields.documentType = QStringLiteral("{{document_type}}");
    // Replacing a placeholder with its own text leaves it in place, so fillMessage needs no
    // special case for the chat message.
    fields.signature = QStringLiteral("{{user_signature}}");
    return fillMessage(organisation, fields);
}

QUrl quotationChatLink(const QString &digits, const QString &message)
{
    // The "+" is exempt from encoding in the number, but not in the message. There, "&" must
    // become "%26" and a blank "%20", or the text could be cut at the first "&" or "#". Strict
    // mode makes a malformed address an invalid QUrl instead of repairing it.
    return QUrl(QStringLiteral("https://wa.me/") + QString::fromUtf8(QUrl::toPercentEncoding(digits, "+"))
                    + QStringLiteral("?text=") + QString::fromUtf8(QUrl::toPercentEncoding(message)),
                QUrl::StrictMode);
}

QString quotationShareText(const Json &quotation, const std::optional<Json> &organisation, const QString &signature,
                           const QDate &today)
{
    MessageFields fields = quotationFields(quotation, today);
    fields.documentType = QStringLiteral("Quotation");
    fields.signature = signature;
    return fillMessage(organisation, fields);
}

QString editorMessagingText(const std::optional<Json> &organisation, const MessagingFacts &facts, const QDate &today)
{
    // The document type and signature are not replaced here, so their placeholders survive into
    // the result. The amount comes from the editor's own total rather than from a document's JSON.
    QString text = templateOf(organisation, "sms_template", defaultMessageTemplate())
                       .replace(QStringLiteral("{{company}}"),
                                orElse(firstOf(facts.partner, {"partnername", "display_name"}), QStringLiteral("Partner")))
                       .replace(QStringLiteral("{{reference}}"), orElse(facts.number, QStringLiteral("N/A")))
                       .replace(QStringLiteral("{{amount}}"), money::fixed2(facts.total))
                       .replace(QStringLiteral("{{date}}"),
                                orElse(facts.due, today.toString(QStringLiteral("yyyy-MM-dd"))));
    return replaceLinkPlaceholder(text, facts.link);
}

QString dialDigits(const QString &number)
{
    QString kept;
    for (QChar c : number)
        if ((c >= u'0' && c <= u'9') || c == u'+')
            kept += c;
    return kept;
}

QString pdfFileName(const QString &documentNumber, DocumentKind kind)
{
    QString safe;
    // The cut to 100 characters bounds the length of the file name. isLetterOrNumber also accepts
    // letters of other scripts, so the test below 128 is needed to keep the name ASCII. "INV/2024
    // 7" gives "invoice_INV_2024_7.pdf", and an empty number gives "invoice_.pdf".
    for (QChar c : documentNumber.left(100))
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' ? c : u'_';
    const QString prefix = kind == DocumentKind::Quotation ? QStringLiteral("quotation_") : QStringLiteral("invoice_");
    return prefix + safe + QStringLiteral(".pdf");
}

} // namespace invoicing
