#pragma once
// The chart-of-accounts set-up's requests: the templates the host offers for a country (charts,
// journals, taxes), applying them, and saving the organisation's accounting defaults. Loading
// templates is a read; every application and the save are bookings, sent once.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"

namespace api::accounting {

enum class TemplateKind { Journals, Taxes, Charts };

// "journals", "taxes", "chart_of_accounts".
QString templatePrefix(TemplateKind kind);
// "prefix", "country", "search_key": the country goes under both keys.
Json templateBody(TemplateKind kind, const QString &country);

// The three lists as far as they were read. A list the host refused (another status than 200)
// stays unset: the page keeps what it showed. A 200 body that is not a list of templates (records
// showing their "country_name" or "country_code", each row showing what its choice shows: see
// showsAsChoice) stops the reading there with `error`, naming how many are none; the lists before
// it are kept.
struct TemplateLists {
    std::optional<Json> journals, taxes, charts;
    QString error;
};
// Asks for journals, then taxes, then charts, each after the previous answer. A transport
// failure throws ApiError and nothing is replaced.
QCoro::Task<TemplateLists> loadTemplates(QString country);

// What the host answered to an application or a save: its status and its "message" (empty when
// it gave none).
struct SetupReply {
    int status = 0;
    QString message;
    bool ok() const { return status == 200; }
};

// "org_id", "coa" (the chart template), then "journals" and "taxes" when a template goes with it.
Json chartSubmissionBody(const Session &session, const Json &chart, const std::optional<Json> &journal,
                         const std::optional<Json> &tax);
// "org_id", "coa" (the template record, rows included).
Json templateSubmissionBody(const Session &session, const Json &record);
// "org_id", "info" (the six defaults in their order).
Json organisationInfoBody(const Session &session, const Json &form);

// A reply that is not a JSON object fails as NotJson/WrongShape. Without an answer: a chart is
// applied when the organisation's chart, read again, lists accounts, a template when it lists
// journals or taxes; the defaults are saved when the organisation, read again, holds them.
api::Write<SetupReply> chartWrite(Json chart, std::optional<Json> journal, std::optional<Json> tax);
api::Write<SetupReply> templateWrite(TemplateKind kind, Json record);  // journals or taxes
api::Write<SetupReply> defaultsWrite(Json form);

} // namespace api::accounting
