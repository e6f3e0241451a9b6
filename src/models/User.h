#pragma once
#include <QString>
#include <QVariantMap>
#include "core/Json.h"

// The one stored session record. token and expiry live in the credential store, never in
// the database file or the preferences.
struct User {
    QString token;
    QString username;
    QString orgid;
    QString expiry;

    // Each of "token", "username", "orgid", "expiry" must be text; otherwise AppError.
    static User map(const Json &values);
    Json toMap() const;
    bool operator==(const User &) const = default;
};
