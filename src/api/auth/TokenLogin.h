#pragma once
// The web sign-in's requests: its poll, and its last step, the one-use token the browser handed
// back exchanged for a session.
// It spends the token on the host, so it is a write: sent once, through the write routine, and
// never sent again by itself. No read shows whether it was spent: an exchange whose answer never
// came goes again only at the user's word, or the sign-in is begun again.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include "api/Writes.h"
#include "core/Http.h"

namespace api::auth {

// A POST of {"token"} to "/auth/token_login/", or (asQuery) the same address with "?token=" as a
// GET, the fallback after a POST the host refused. The reply comes back whatever its status.
api::Write<HttpReply> tokenLoginWrite(QString token, QByteArray language, bool asQuery, std::chrono::milliseconds connectTimeout);

// One poll of the web sign-in ("/auth/poll?client=<id>"): the reply whatever its status, or
// nothing when the request failed in any way. Never raises: a poll that fails is polled again.
QCoro::Task<std::optional<HttpReply>> pollSignIn(QUrl address, std::chrono::milliseconds connectTimeout);

} // namespace api::auth
