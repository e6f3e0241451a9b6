#pragma once
// Financial report documents ("/reports/getpdf"): the API host answers with a link to the
// finished document or with a message. Also the partner list the form's partner search offers.
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "core/reports/ReportForm.h"

namespace api::reports {

// Keys in order: org_id, userid, report, range ({"from", "to"} as yyyy-MM-dd for "custom",
// else {"type": period}), output, action "report", and partner_id only when one is chosen.
Json reportBody(const Session &session, const ::reports::ReportForm &form);

struct ReportAnswer {
    std::optional<QString> url;  // the document's link, when the reply has one
    QString message;             // otherwise the reply's "message" or "Report generated successfully"
};

// A refusal fails with the reply's "error" or "Failed to generate report".
QCoro::Task<ReportAnswer> requestReport(::reports::ReportForm form);

// Every partner of the organisation ("/crm/partners", no search): the reply's "partners", none
// when it has no list. A refusal fails with "Failed to fetch partners".
QCoro::Task<QList<Json>> reportPartners();

} // namespace api::reports
