#pragma once
// The members of the current organisation: the list, inviting a new member by e-mail, and the
// user editor's one request (profile, permissions, POS PIN, disabling). User maps carry the
// member's POS PIN: nothing here logs them or their request bodies.
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <utility>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"
#include "api/Writes.h"
#include "core/list/Rows.h"

namespace api::organisation {

struct UserLists {
    QList<Json> myUser;    // the signed-in user's own entry
    list::Rows allUsers;   // every member, the signed-in one included
    // Entries of either list that are no member's record (not a record, or without its id):
    // the page names them rather than show blank rows.
    int unreadable = 0;
};

Json usersBody(const Session &session);
Json inviteBody(const Session &session, const QString &invitee);

// "/organisation/users/". Any status but 200 fails as Refused "Failed to load users" (the reply's
// own text is not shown); a reply that is not an object, or lists that are not lists of objects,
// fail as WrongShape. A missing list is empty.
QCoro::Task<UserLists> loadUsers();
// "/organisation/users/invite/" with the address trimmed. Answers the reply's "message", else
// "Invitation sent successfully"; a refusal carries the reply's "message" or "Failed to send
// invitation". No read shows an invitation: without an answer it goes again only at the user's word.
api::Write<QString> inviteWrite(QString invitee);

// The modules whose permission level the editor sets, in display order.
inline constexpr std::array<const char *, 8> kModules = {"pos",       "invoicing",  "organisations", "settings",
                                                         "inventory", "accounting", "sales",         "vendors"};
// The notification choices of a profile, in the order they are shown and sent.
inline constexpr std::array<const char *, 4> kNotificationKeys = {"marketing", "app_updates", "email_notifications",
                                                                  "sms_notifications"};
// The largest avatar picture the editor sends (3 MiB).
inline constexpr qint64 kAvatarLimit = 3 * 1024 * 1024;

// What the editor shows and changes of one member, read from the member's user map.
struct UserDraft {
    QString firstName, lastName, phone, emailSignature, smsSignature, posPin;
    QString avatarUrl;                 // the stored avatar's address, "" when none
    std::optional<QString> timeZone;   // kept as received, also a name the zone list lacks
    std::optional<QString> language;   // kept as received, also a code the choices lack
    std::vector<std::pair<QString, bool>> notifications;   // the four keys in order
    std::vector<std::pair<QString, QString>> permissions;  // module → level text, in order received or chosen

    static UserDraft fromUserMap(const Json &user);
    // The module's level text, "0" (No Access) when it has none.
    QString level(const QString &module) const;
    void setLevel(const QString &module, const QString &level);
    bool notification(const QString &key) const;
    void setNotification(const QString &key, bool on);
    // Language back to "en" and every notification on; nothing else changes.
    void resetPreferences();
};

// What one press of Save or Disable sends.
struct UserEdit {
    Json user;              // the map the editor was opened with ("email" and "id" are copied)
    bool own = false;       // the signed-in user's own map: the profile goes too
    bool disable = false;
    UserDraft draft;
    std::optional<QByteArray> avatar;  // a picked picture's bytes (own map only)
    bool removeAvatar = false;         // the stored avatar is to go (own map, nothing picked)
};

// The body in the order the API host reads it; `orgId` null when the preference is missing.
Json userEditBody(const UserEdit &edit, const std::optional<QString> &orgId);

} // namespace api::organisation
