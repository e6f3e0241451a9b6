#pragma once
// The account endpoints, called before there is a session: sign-in, password reset and sign-up.
// They carry no bearer token; "language" names the language the page shows.
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>
#include "core/Http.h"
#include "core/Json.h"

namespace api::auth {

// A JSON POST of the body to the path on the API host. The reply comes back whatever its status,
// for the page reads refusals of its own; a request that fails or times out throws as the
// request routine does.
QCoro::Task<HttpReply> postAccount(QString path, Json body, QString language, std::chrono::milliseconds connectTimeout);

} // namespace api::auth
