#pragma once
// Asking the API host to send the e-mail address confirmation again.
#include <QString>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"

namespace api::auth {

Json confirmEmailBody(const QString &email);
// "/auth/confirm-email": answers the reply's "message", "" when it has none. No read shows a mail
// sent: without an answer it goes again only at the user's word.
api::Write<QString> confirmEmailWrite(QString email);

} // namespace api::auth
