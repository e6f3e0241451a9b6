#pragma once
// The widget-free rules of the sign-up form: field checks, request bodies, and what a
// successful sign-in after the sign-up stores.
#include <QString>
#include <chrono>
#include <optional>
#include "core/Json.h"
#include "models/User.h"

namespace signup {

inline constexpr std::chrono::milliseconds connectTimeout{48000};
// How long the sign-up's own message stays on screen.
inline constexpr int messageDurationMs = 20000;

// Each check answers the translation key of its message, or empty text when the value passes.
QString emailError(const QString &email);
// The whole composed number "+" + calling code + typed text must be 11 to 13 digits.
QString phoneError(const QString &callingCode, const QString &typed);
QString passwordError(const QString &password);
QString confirmationError(const QString &confirmation, const QString &password);

QString composePhone(const QString &callingCode, const QString &typed);

Json newAccountBody(const QString &email, const QString &password, const QString &password2, const QString &phone);

// Writes "userid", "username", "last_name", "first_name", "email", "phone" (each the user's
// value in text form, "" when missing) and "language" ("userlanguage" when non-empty, else
// "en"); stops at the first write that fails and answers false.
bool writeUserPreferences(const Json &reply);
// The session record of a sign-in reply; nothing when "token" or "token_refresh" is not text.
std::optional<User> sessionRecord(const Json &reply, const QString &email);

} // namespace signup
