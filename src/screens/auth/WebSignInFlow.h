#pragma once
// The widget-free half of the web sign-in: client ids, the addresses it opens and polls, the
// token exchange's language, reading a token from a callback address, the pending hand-off stamp,
// and storing what a token login answers.
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Http.h"
#include "core/Json.h"

namespace websignin {

// Connection time-out of every web sign-in request.
inline constexpr std::chrono::milliseconds connectTimeout{20000};
// How long after the hand-off a callback link is still accepted.
inline constexpr std::chrono::milliseconds pendingLimit{120000};
// Preference holding the time (ms since 1970) at which this program started a web sign-in.
inline constexpr const char *pendingKey = "web_signin_started_at";

// Milliseconds since 1970, "-", and a random number in [0, 2^63) from the system's secure source.
QString makeClientId();
// API host + "/auth/google/?client=<id>", opened in the browser.
QUrl googleAddress(const QString &clientId);
// API host + "/auth/poll?client=<id>".
QUrl pollAddress(const QString &clientId);
// The token in an address's query, else in a query held by its fragment ("#/x?token=…");
// empty when there is none.
QString tokenFromAddress(const QUrl &address);

// The application's locale as "language_COUNTRY", "en" when there is no root window: the
// "language" the token exchange sends.
QString localeText();

// The pending hand-off: marked when the browser is opened, taken (and cleared) by a callback.
void markPending();
void clearPending();
// Whether a hand-off of this program is pending and recent enough; clears it either way.
bool takePending();

// What a token login answered, checked before anything is stored.
struct TokenLoginValues {
    QString token;
    QString username;
    std::optional<QString> password;  // stored only when the reply carries one
    QString tokenRefresh;
    QString orgid;
    QString userid;
};
// Reads the reply; nothing when a value has a type that cannot be stored (a number is accepted
// for "orgid" and the user's "id", in its text form).
std::optional<TokenLoginValues> readTokenLogin(const Json &reply, const QString &sentToken);

// Stores a successful token login: credentials, preferences and the session record. With
// fromCallback also "email_confirmed" and "social_provider". Empty when stored; otherwise what
// failed, in the user's language where the store gave a reason (a locked keyring, a damaged session
// store). The reply's values are checked first, so a bad reply stores nothing.
QCoro::Task<QString> storeTokenLogin(Json reply, QString sentToken, bool fromCallback);

} // namespace websignin
