/*
 * Reads the member list, sends invitations, and converts one member between the host's user map
 * and the editable UserDraft. loadUsers() checks the status, then the JSON, then splits the reply
 * into the user's own entry and the full list. For an edit, UserDraft::fromUserMap() fills a
 * draft, its setters change that copy, and userEditBody() combines it with the original map, which
 * still supplies the e-mail address and id. Absence matters on this path: a time zone or language
 * that was null on reading is left out on sending unless it was set meanwhile.
 */
#include "api/organisation/Users.h"
#include "api/ObjectList.h"
#include "api/WriteCatalog.h"
#include "api/organisation/Membership.h"
#include "api/organisation/OrganisationRequests.h"
#include "core/PreferenceKeys.h"

namespace api::organisation {

namespace {

// What a user's row shows: the name and the e-mail address (the messages page: the user name).
const RecordKeys kShownUserFields = {"first_name", "last_name", "email", "username"};

QString textOf(const Json &map, const char *key) { return json::str(map, key); }

// Moves the rows one by one into a Qt list, so no record is copied; the source vector is left with
// emptied-out elements and must not be read afterwards.
QList<Json> toList(std::vector<Json> &&rows)
{
    QList<Json> out;
    out.reserve(qsizetype(rows.size()));
    for (Json &row : rows)
        out.push_back(std::move(row));
    return out;
}

// Entries that are no member's record are counted for the page to name. Every member comes from
// the list read as the reply is decoded.
UserLists readUserLists(Json &reply, const ListRecords &members)
{
    RecordRows own = takeRecordRowsWhere(reply, "myuser", [](const Json &user) { return showsAny(user, kShownUserFields); });
    RecordRows all = members.take(reply);
    UserLists lists;
    lists.myUser = toList(std::move(own.rows).release());
    lists.allUsers = std::move(all.rows);
    // The two counts are added without matching entries up: one bad own entry and two bad members
    // give 3.
    lists.unreadable = own.unreadable + all.unreadable;
    return lists;
}

// Keeps "not set" apart from "set to nothing": null becomes nullopt, while an empty string stays a
// value and is sent back as such.
std::optional<QString> optionalText(const Json &map, const char *key)
{
    const Json &value = json::at(map, key);
    if (value.is_null())
        return std::nullopt;
    return json::text(value);
}
} // namespace

Json usersBody(const Session &session)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    return body;
}

Json inviteBody(const Session &session, const QString &invitee)
{
    Json body = Json::object();
    body["org_id"] = session.orgId;
    body["user_id"] = session.userId;
    body["invitee"] = invitee.trimmed().toStdString();
    return body;
}

QCoro::Task<UserLists> loadUsers()
{
    // The same object goes to readList() and later to readUserLists(), where its take() hands over
    // the members; the two steps belong together.
    const ListRecords members = ListRecords::showing("allusers", kShownUserFields);
    const HttpReply raw =
        co_await readList(QStringLiteral("/organisation/users/"), usersBody(Session::current()), organisationLimits, members);
    if (raw.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("Failed to load users"));
    std::optional<Json> reply = raw.json();
    if (!reply)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    UserLists lists = readUserLists(*reply, members);
    co_return lists;
}

namespace {
QCoro::Task<QString> sendInvitation(WriteKey key, Json body)
{
    // The text used when a refusal brings no message of its own.
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to send invitation");
    const HttpReply raw = co_await postRaw(key, QStringLiteral("/organisation/users/invite/"), std::move(body), organisationLimits);
    const Json reply = readReply(raw, rules);
    co_return messageOr(reply, QStringLiteral("Invitation sent successfully"));
}
} // namespace

api::Write<QString> inviteWrite(QString invitee)
{
    const QString record = QStringLiteral("invite:") + invitee.trimmed().toCaseFolded();
    return api::Write<QString>(api::declared::inviteUser, record, inviteBody(Session::current(), invitee), sendInvitation, api::Look(),
                               [](const Json &) { return QString(); });
}

UserDraft UserDraft::fromUserMap(const Json &user)
{
    // Copies the map's values into the draft, which from then on is independent of the map.
    UserDraft d;
    d.firstName = textOf(user, "first_name");
    d.lastName = textOf(user, "last_name");
    d.phone = textOf(user, "phone");
    d.emailSignature = textOf(user, "email_signature");
    d.smsSignature = textOf(user, "sms_signature");
    d.posPin = textOf(user, "pos_pin");
    d.avatarUrl = textOf(user, "avatar_url");
    d.timeZone = optionalText(user, "user_tz");
    d.language = optionalText(user, "userlanguage");

    const Json &prefs = json::at(user, "notification_prefs");
    // Goes by the fixed key list, so the draft has one entry per key in that order, whatever the
    // map holds. setNotification() relies on these entries being there.
    for (const char *key : kNotificationKeys) {
        // Missing or null is on; anything else but an explicit false (or "false") is on too.
        const Json &value = json::at(prefs, key);
        // The test is narrow: false and "false" switch off, but 0, "False" and "" leave the choice
        // on.
        const bool off = (value.is_boolean() && !value.get<bool>())
            || (value.is_string() && value.get<std::string>() == "false");
        d.notifications.emplace_back(QLatin1String(key), !off);
    }

    // The permissions arrive as an array whose first element is the map; further elements are
    // ignored. With another shape the draft gets no permissions, and level() then answers "0" for
    // any module.
    const Json &perms = json::at(user, "perms");
    if (perms.is_array() && !perms.empty() && perms.front().is_object()) {
        for (auto it = perms.front().begin(); it != perms.front().end(); ++it)
            d.permissions.emplace_back(QString::fromStdString(it.key()), json::text(it.value()));
    }
    return d;
}

QString UserDraft::level(const QString &module) const
{
    for (const auto &[key, level] : permissions)
        if (key == module)
            return level;
    return QStringLiteral("0");
}

void UserDraft::setLevel(const QString &module, const QString &level)
{
    // An existing module keeps its place and just gets the new level; an unknown one is added at
    // the end. That way setting a level does not create a second entry for a module.
    for (auto &entry : permissions)
        if (entry.first == module) {
            entry.second = level;
            return;
        }
    permissions.emplace_back(module, level);
}

bool UserDraft::notification(const QString &key) const
{
    // An unknown key counts as on, the same default fromUserMap() uses for a missing preference.
    for (const auto &[k, on] : notifications)
        if (k == key)
            return on;
    return true;
}

void UserDraft::setNotification(const QString &key, bool on)
{
    // Unlike setLevel(), this adds nothing: a key without an entry is ignored.
    for (auto &entry : notifications)
        if (entry.first == key)
            entry.second = on;
}

void UserDraft::resetPreferences()
{
    // The language is now a set value, so an own edit sends it even if the map had none.
    language = QStringLiteral("en");
    for (auto &entry : notifications)
        entry.second = true;
}

Json userEditBody(const UserEdit &edit, const std::optional<QString> &orgId)
{
    const UserDraft &d = edit.draft;
    Json body = Json::object();
    body["org_id"] = json::from(orgId);
    body["disableuser"] = edit.disable;

    Json user = Json::object();
    // For another member the profile fields, preferences and avatar stay out of the body; just the
    // identity and the permissions go.
    if (edit.own) {
        user["first_name"] = d.firstName.toStdString();
        user["last_name"] = d.lastName.toStdString();
        user["email_signature"] = d.emailSignature.toStdString();
        user["sms_signature"] = d.smsSignature.toStdString();
        user["phone"] = d.phone.toStdString();
    }
    // Taken from the map the editor was opened with, not from the draft, so an edit cannot change
    // whom it is about.
    user["email"] = json::at(edit.user, "email");
    user["id"] = json::at(edit.user, "id");
    if (edit.own) {
        // An unset time zone or language leaves its key out altogether rather than sending "" or
        // null.
        if (d.timeZone)
            user["user_tz"] = d.timeZone->toStdString();
        if (d.language)
            user["userlanguage"] = d.language->toStdString();
        Json prefs = Json::object();
        for (const auto &[key, on] : d.notifications)
            prefs[key.toStdString()] = on;
        user["notification_prefs"] = prefs;
    }
    body["user"] = user;

    if (edit.own) {
        // A picked picture wins over removal. With neither, the key is absent, which differs from
        // the "" that stands for no picture.
        if (edit.avatar)
            body["avatar_url"] = edit.avatar->toBase64().toStdString();
        else if (edit.removeAvatar)
            body["avatar_url"] = "";  // no picture: the stored avatar goes
    }

    // Levels are kept as text in the draft and sent as numbers: "2" becomes 2, and a text that is
    // no whole number becomes 0. Entries for modules outside kModules are sent along too.
    Json permissions = Json::object();
    for (const auto &[module, level] : d.permissions)
        if (module != QLatin1String("pos_pin"))  // the PIN field's text is the one sent
            permissions[module.toStdString()] = json::parseWholeNumber(level).value_or(0);
    // Sent as text, so leading zeros survive: "0042" stays "0042".
    permissions["pos_pin"] = d.posPin.toStdString();
    body["permissions"] = permissions;
    return body;
}


} // namespace api::organisation
