#pragma once
// Session refresh: "/users/link/" brings the session preferences and the organisation's
// display formats up to date; a 403 ends the session and returns to "/login".
#include <QObject>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/Preferences.h"
#include "models/User.h"

// strftime directives → date pattern; nothing for nothing.
std::optional<QString> convertStrftimeToDatePattern(const std::optional<QString> &format);

class StandardOrg {
public:
    // `origin` is the page that asks; the session-end report names it.
    explicit StandardOrg(QObject *origin = nullptr);

    // The decoded reply on 200; nothing otherwise (then failure() says why). "User not found"
    // passes to the caller.
    QCoro::Task<std::optional<Json>> loadUserData();
    // Why the last loadUserData() gave nothing, for the user; empty after an answer, and after a
    // refusal of the session (403), which ends the session instead.
    QString failure() const { return m_failure; }
    // The refreshed "organisation" map for the lists that only need its templates; nothing when
    // the refresh gives no reply, fails or has no organisation (the list loads all the same).
    static QCoro::Task<std::optional<Json>> refreshedOrganisation(QPointer<QObject> origin);
    // The API host refused the session: the stored user goes, the preferences are cleared as a
    // sign-out clears them (core/SessionEnd.h), and the origin page (when still open) is sent to
    // sign-in.
    static QCoro::Task<void> endSession(QPointer<QObject> origin, QString username);

    // Request body of "/users/link/", in order.
    static Json linkBody(const User &user);
    // The signed-in user as several listing requests name them: id, username, last_name, email
    // (the username), first_name and org_id, in that order.
    static Json identityBody(const QString &username);
    static void _saveUserPreferences(const Json &user);
    static void _saveUserDefaults(const Json &organisation);

private:
    QCoro::Task<void> _handleUnauthorized();
    QPointer<QObject> m_origin;
    User _currentUser;
    QString m_failure;
};
