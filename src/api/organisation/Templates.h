#pragma once
// The organisation's document templates, money and date formats, default notes and message
// templates: their defaults, the choices offered, and the two requests that load the template
// catalogue and save the nine settings.
#include <QList>
#include <QString>
#include <array>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/organisation/OrganisationRequests.h"
#include "api/Writes.h"

namespace api::organisation {

// One document layout the API host offers.
struct DocumentTemplate {
    QString name;  // the value stored as the sales or invoice template
    QString url;   // preview picture
    QString type;  // category word; in lower case it says which setting a choice fills
    QString pdf;   // sample document
    // All four must be text: AppError otherwise.
    static DocumentTemplate fromJson(const Json &map);
};

// The catalogue by category, in the order the API host's reply is read.
struct TemplateCatalogue {
    QList<DocumentTemplate> sales, invoicing, purchase, credit;
    QList<DocumentTemplate> *category(const QString &key);
};
inline const std::array<const char *, 4> templateCategories{"sales", "invoicing", "purchase", "credit"};

// The nine settings as texts, in the order they are sent.
inline const std::array<const char *, 9> templateSettingKeys{
    "sales_template", "invoice_template", "currency_format", "date_format", "sales_notes",
    "purchase_notes", "invoice_notes", "email_template", "sms_template"};
// What a setting holds when the organisation has none.
QString templateSettingDefault(const QString &key);

// A format with the sample shown for it.
struct FormatChoice {
    QString format;
    QString sample;
};
// The ten date formats, each with its sample for 13 March 2025.
const QList<FormatChoice> &dateFormatChoices();
// The sample of a stored date format; the stored text itself when it is none of the ten.
QString dateFormatSample(const QString &format);
// The currency's symbol from the locale data; the code itself when no locale uses that code.
QString currencySymbol(const QString &code);
// The four money formats built from a symbol and a code ("{0.00}" stands for the amount).
QList<FormatChoice> moneyFormatChoices(const QString &symbol, const QString &code);

// "/organisation/gettemplates" for the organisation's id as it arrived.
Json templatesBody(const Json &orgId);
// The catalogue; non-200 fails as Refused "Error fetching templates"; a reply without one of the
// four lists, or a template lacking one of its texts, fails as WrongShape.
QCoro::Task<TemplateCatalogue> fetchTemplates(Json orgId);

// "/organisation/update/info" with the nine settings (each read from `settings` by key, "" when
// missing) under "info".
Json templateSettingsBody(const Json &orgId, const QHash<QString, QString> &settings);
// Saving them: without an answer, the organisation read again holding the settings sent.
api::Write<StepReply> templatesWrite(Json orgId, QHash<QString, QString> settings);

} // namespace api::organisation
