#pragma once
// What a password sign-in sends and what it keeps from the reply: the preference writes (in
// order, typed) and the session record. No widgets here.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/Translations.h"
#include "models/User.h"

struct PreferenceWrite {
    QString key;
    QVariant value;  // bool, qint64, QString or QStringList
};

struct LoginPreferences {
    // In the order they are written, up to the first value that cannot be converted.
    std::vector<PreferenceWrite> writes;
    // False when a value could not be converted: the writes above happen, then sign-in stops.
    bool complete = true;
};

namespace LoginReply {
Json signInBody(const QString &email, const QString &password);
Json resetBody(const QString &email);

// The preferences a 200 reply writes.
LoginPreferences preferences(const Json &reply);
// Each quick action as one text: JSON text normalised, other text unchanged, maps encoded.
// Null gives an empty list; anything but a list raises AppError.
QStringList quickActionTexts(const Json &actions);
// The session record of a 200 reply; AppError when "token" or "token_refresh" is not text.
User sessionRecord(const Json &reply, const QString &username);
// The reply's text under a key; empty when it is missing or null.
QString replyText(const Json &reply, const char *key);
// Why a session the host gave could not be stored, in the page's language (with the failure's
// own text where the reason has no words of its own): never "Invalid email or password", which
// would send the user to retype a password the host accepted.
QString notStoredText(const Translations &texts, const std::exception &failure);
// Keeps the session the host gave: empty when kept, otherwise what failed (notStoredText).
QCoro::Task<QString> keepSession(User session, Translations texts);
}
