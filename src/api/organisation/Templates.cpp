/*
 * Turns the host's template reply into a catalogue sorted by category, and a hash of setting texts
 * into the body that saves them. On loading, fetchTemplates() walks templateCategories, lets
 * category() pick the target list and has DocumentTemplate::fromJson() check the entries, so one
 * bad entry fails the whole load. On saving, templatesWrite() wraps the body built from
 * templateSettingKeys. The other functions send no request: they look up default texts and build
 * the date and money choices from constant tables and Qt's locale data.
 */
#include "api/organisation/Templates.h"
#include "api/organisation/OrganisationRequests.h"
#include "api/organisation/OrganisationWizard.h"
#include "core/AppError.h"

#include <QLocale>

namespace api::organisation {

namespace {
// Shared last line of the default sales, purchase and invoice notes; a change here reaches all
// three.
const QString kReceivedBy = QStringLiteral(
    "Received By:__________________ Signature:__________________ Date:__________________");

QString templateField(const Json &map, const char *key)
{
    // Anything but a JSON string is refused, a number or null included. An empty string passes, so
    // a template may have "" as its url or pdf.
    const Json &v = json::at(map, key);
    if (!v.is_string())
        throw AppError(QStringLiteral("Template %1 is missing").arg(QLatin1String(key)));
    return json::qstr(v.get<std::string>());
}
} // namespace

DocumentTemplate DocumentTemplate::fromJson(const Json &map)
{
    // The values fill the struct by position and all four are QString, so the compiler would not
    // notice a swapped pair: keep this order equal to the field order in the struct. Braces
    // evaluate left to right, so the first bad field is the one named in the error.
    return {templateField(map, "name"), templateField(map, "url"), templateField(map, "type"),
            templateField(map, "pdf")};
}

// Gives a pointer into this catalogue, valid while the catalogue lives, or null for an unknown
// word. The match is exact, case included. fetchTemplates() uses the result without a null test,
// so a word added to templateCategories needs its branch here too.
QList<DocumentTemplate> *TemplateCatalogue::category(const QString &key)
{
    if (key == QLatin1String("sales"))
        return &sales;
    if (key == QLatin1String("invoicing"))
        return &invoicing;
    if (key == QLatin1String("purchase"))
        return &purchase;
    if (key == QLatin1String("credit"))
        return &credit;
    return nullptr;
}

QString templateSettingDefault(const QString &key)
{
    // Built on the first call and kept. The note texts are joined line by line, and an empty
    // QString() in a list becomes a blank line, as before the signature line. Words in double
    // braces are stored as plain text; nothing here fills them in.
    static const QHash<QString, QString> defaults = {
        {QStringLiteral("sales_template"), QStringLiteral("default")},
        {QStringLiteral("invoice_template"), QStringLiteral("default")},
        {QStringLiteral("currency_format"), QStringLiteral("R {0.00}")},
        {QStringLiteral("date_format"), QStringLiteral("%d %B %Y")},
        {QStringLiteral("sales_notes"),
         QStringList{QStringLiteral("Terms and Conditions:"),
                     QStringLiteral("1. Payment terms: 50% deposit required to confirm order"),
                     QStringLiteral("2. Installation and delivery costs are not included"),
                     QStringLiteral("3. This quotation is subject to our standard terms of trade"), QString(), kReceivedBy}
             .join(u'\n')},
        {QStringLiteral("purchase_notes"),
         QStringList{QStringLiteral("Purchase Order Terms:"), QStringLiteral("1. Delivery within 7 working days"),
                     QStringLiteral("2. All prices must include VAT"), QStringLiteral("3. Quality inspection required"),
                     QString(), kReceivedBy}
             .join(u'\n')},
        {QStringLiteral("invoice_notes"),
         QStringList{QStringLiteral("Invoice Terms:"), QStringLiteral("1. Payment terms: 30 days from date of invoice"),
                     QStringLiteral("2. Bank details on invoice"), QStringLiteral("3. Late payments incur interest"),
                     QString(), kReceivedBy}
             .join(u'\n')},
        {QStringLiteral("email_template"),
         QStringList{QStringLiteral("Dear {{company}},"), QString(),
                     QStringLiteral("Please find attached the {{document_type}} (Ref: {{reference}}) for the amount of "
                                    "{{amount}}, dated {{date}}."),
                     QString(),
                     QStringLiteral("This document requires your attention. Please review it at your earliest convenience."),
                     QString(),
                     QStringLiteral("If you have any questions or concerns, please don't hesitate to contact us."), QString()}
             .join(u'\n')},
        {QStringLiteral("sms_template"),
         QStringLiteral("Hi. {{company}}, your document #{{reference}} for {{amount}} is ready. Due date: {{date}}. \n"
                        " {{ link }}.")},
    };
    // An unknown key yields an empty string, not an error.
    return defaults.value(key);
}

const QList<FormatChoice> &dateFormatChoices()
{
    // The samples are written by hand, not computed from the formats, so a new format needs its
    // own text for the same day. %B is the full month name and %b the short one: "13 March 2025"
    // against "13 Mar 2025".
    static const QList<FormatChoice> choices = {
        {QStringLiteral("%d %B %Y"), QStringLiteral("13 March 2025")},
        {QStringLiteral("%d/%m/%Y"), QStringLiteral("13/03/2025")},
        {QStringLiteral("%m/%d/%Y"), QStringLiteral("03/13/2025")},
        {QStringLiteral("%Y-%m-%d"), QStringLiteral("2025-03-13")},
        {QStringLiteral("%Y/%m/%d"), QStringLiteral("2025/03/13")},
        {QStringLiteral("%d-%m-%Y"), QStringLiteral("13-03-2025")},
        {QStringLiteral("%m-%d-%Y"), QStringLiteral("03-13-2025")},
        {QStringLiteral("%d %b %Y"), QStringLiteral("13 Mar 2025")},
        {QStringLiteral("%d/%b/%Y"), QStringLiteral("13/Mar/2025")},
        {QStringLiteral("%d-%b-%Y"), QStringLiteral("13-Mar-2025")},
    };
    return choices;
}

QString dateFormatSample(const QString &format)
{
    // Compares the exact text: "%d/%m/%Y" gives "13/03/2025", while "%d.%m.%Y" is not in the list
    // and comes back unchanged.
    for (const FormatChoice &c : dateFormatChoices())
        if (c.format == format)
            return c.sample;
    return format;
}

QString currencySymbol(const QString &code)
{
    // Without this return, an empty code would match any locale that reports no currency code, and
    // that locale's symbol could be taken.
    if (code.isEmpty())
        return code;
    // English locales first, so that a code reads as its home market writes it ("R", "$").
    QString other;
    // Three "any" arguments ask for every locale Qt knows, so each call scans the whole set until
    // an English match ends it.
    const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale &locale : locales) {
        // Case is ignored, so "zar" finds the locales that use "ZAR".
        if (locale.currencySymbol(QLocale::CurrencyIsoCode).compare(code, Qt::CaseInsensitive) != 0)
            continue;
        const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
        if (symbol.isEmpty())
            continue;
        // The first English match ends the search. A match in another language is just remembered,
        // since an English one may still follow.
        if (locale.language() == QLocale::English)
            return symbol;
        // Keeps the first symbol found outside English; later ones do not replace it.
        if (other.isEmpty())
            other = symbol;
    }
    return other.isEmpty() ? code : other;
}

QList<FormatChoice> moneyFormatChoices(const QString &symbol, const QString &code)
{
    // For "R" and "ZAR" the formats are "R {0.00}", "{0.00} R", "ZAR {0.00}" and "{0.00} ZAR",
    // with samples such as "R 100.00". The first equals the default currency_format. When
    // currencySymbol() fell back to the code, symbol and code are the same and the last two
    // choices repeat the first two.
    const QString amount = QStringLiteral("{0.00}");
    const QString sample = QStringLiteral("100.00");
    return {
        {symbol + u' ' + amount, symbol + u' ' + sample},
        {amount + u' ' + symbol, sample + u' ' + symbol},
        {code + u' ' + amount, code + u' ' + sample},
        {amount + u' ' + code, sample + u' ' + code},
    };
}

Json templatesBody(const Json &orgId)
{
    Json body = Json::object();
    body["org_id"] = orgId;
    return body;
}

QCoro::Task<TemplateCatalogue> fetchTemplates(Json orgId)
{
    // The id is a by-value parameter, so the coroutine owns it however long the request takes.
    const HttpReply raw = co_await readList(QStringLiteral("/organisation/gettemplates"), templatesBody(orgId), organisationLimits);
    // The status is tested before the body is decoded, so a refusal with a body that is not JSON
    // is still reported as Refused.
    if (raw.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("Error fetching templates"));
    const std::optional<Json> decoded = raw.json();
    if (!decoded)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    TemplateCatalogue catalogue;
    for (const char *key : templateCategories) {
        // A category that is not an array fails the load; an empty array is fine and leaves that
        // list empty.
        const Json &list = json::at(*decoded, key);
        if (!list.is_array())
            throw ApiError(Failure::WrongShape, QStringLiteral("Unexpected reply from the server"));
        // Refers to the list inside the catalogue, so entries are appended in place. The pointer
        // is not null because the key comes from templateCategories, whose four words category()
        // knows.
        QList<DocumentTemplate> &into = *catalogue.category(QLatin1String(key));
        // fromJson() reports a bad field as AppError; it becomes the ApiError used for a reply of
        // the wrong shape. The half-filled catalogue is dropped with it.
        try {
            for (const Json &entry : list)
                into << DocumentTemplate::fromJson(entry);
        } catch (const AppError &) {
            throw ApiError(Failure::WrongShape, QStringLiteral("Unexpected reply from the server"));
        }
    }
    co_return catalogue;
}

Json templateSettingsBody(const Json &orgId, const QHash<QString, QString> &settings)
{
    Json info = Json::object();
    // Walks the fixed key list, not the hash: the body carries all nine keys, and a stray key in
    // the hash is not sent. A missing setting goes out as "", not as its default, so callers who
    // want the default must put it in first.
    for (const char *key : templateSettingKeys)
        info[key] = settings.value(QLatin1String(key)).toStdString();
    Json body = Json::object();
    body["org_id"] = orgId;
    body["info"] = std::move(info);
    return body;
}

api::Write<StepReply> templatesWrite(Json orgId, QHash<QString, QString> settings)
{
    return infoWrite(templateSettingsBody(orgId, settings), api::declared::saveTemplates);
}

} // namespace api::organisation
