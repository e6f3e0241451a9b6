#pragma once
// Asking the API host to send the e-mail address confirmation again.
#include <QString>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"

namespace api::auth {

Json confirmEmailBody(const QString &email);
// "/auth/confirm-email": answers the reply's "message", "" when it has none.
QCoro::Task<QString> sendEmailConfirmation(QString email);

} // namespace api::auth
