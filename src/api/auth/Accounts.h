#pragma once
// The account endpoints, called before there is a session: sign-in, password reset and sign-up.
// They carry no bearer token; "language" names the language the page shows.
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>
#include "api/Writes.h"
#include "core/Http.h"
#include "core/Json.h"

namespace api::auth {

// "/accounts/login/" asking for a password reset e-mail, sent only through the write routine: it
// sends an e-mail, so it goes once, and a send whose answer never came is the user's to send again.
// The reply comes back whatever its status, for the page reads refusals of its own.
api::Write<HttpReply> passwordResetWrite(Json body, QString language, std::chrono::milliseconds connectTimeout);

// "/accounts/login/" with the address and password: a read of the account (it books nothing),
// so it may go again when its connection drops.
Json signInBody(const QString &email, const QString &password);
QCoro::Task<HttpReply> signIn(Json body, QString language, std::chrono::milliseconds connectTimeout);

// "/accounts/newaccount/", sent only through the write routine. Without an answer, the account is
// looked for by signing in with the address and password sent: signed in, it was made (`found`);
// refused, it was not; no answer to that either, nothing is known.
struct SignUpReply {
    HttpReply reply;
    bool found = false;  // no answer came; signing in showed the account made
};
api::Write<SignUpReply> signUpWrite(Json body, QString language, std::chrono::milliseconds connectTimeout);

} // namespace api::auth
