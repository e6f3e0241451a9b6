/*
 * Reads and writes the session record as a map of four texts; a single bad key fails the whole
 * record.
 */
#include "models/User.h"
#include "core/AppError.h"

User User::map(const Json &values)
{
    // A missing key fails like a wrong type, but empty text passes, and expiry is not checked to
    // be a date.
    auto need = [&](const char *key) {
        const Json &v = json::at(values, key);
        if (!v.is_string())
            throw AppError(QStringLiteral("Invalid user record: \"%1\" is not text").arg(QLatin1String(key)));
        return json::qstr(v.get<std::string>());
    };
    User user;
    user.token = need("token");
    user.username = need("username");
    user.orgid = need("orgid");
    user.expiry = need("expiry");
    return user;
}

Json User::toMap() const
{
    Json m = Json::object();
    m["token"] = token.toStdString();
    m["username"] = username.toStdString();
    m["orgid"] = orgid.toStdString();
    m["expiry"] = expiry.toStdString();
    return m;
}
