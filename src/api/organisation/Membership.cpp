/*
 * Accepts invitations and edits users through the write routine. Each write pairs a sender, which
 * posts the body and answers the host's message, with a Look that settles a write left without an
 * answer: a join by the list of organisations, a user edit by the users list. Settings go through
 * the same sender as user edits but carry an empty Look. The looks work from the body that was
 * sent, so the key names in the bodies matter beyond the request itself.
 */
#include "api/organisation/Membership.h"
#include "api/ApiError.h"
#include "api/organisation/Users.h"
#include "api/organisation/OrganisationRequests.h"
#include "api/organisation/Organisations.h"
#include "api/WriteCatalog.h"
#include "core/AppError.h"
#include "core/Id.h"
#include <QFile>

namespace api::organisation {

Json acceptInvitationBody(const QString &orgId, const QString &email)
{
    Json body = Json::object();
    body["org_id"] = orgId.toStdString();
    body["useremail"] = email.toStdString();
    return body;
}

namespace {
QCoro::Task<QString> sendAcceptance(WriteKey key, Json body)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to accept invitation");
    rules.decodeFirst = false;
    const HttpReply raw = co_await postRaw(key, QStringLiteral("/organisation/users/acceptinvitation"), std::move(body), organisationLimits);
    const Json reply = readReply(raw, rules);
    // A reply without a message still counts as accepted and answers an empty text.
    co_return messageOr(reply, QString());
}

// The join is done once the organisation that was sent appears among those listed; the invitation
// itself is not read.
QCoro::Task<bool> organisationJoined(Json sent) { co_return (co_await organisationListed(json::at(sent, "org_id"))).has_value(); }

QCoro::Task<QString> sendUserEdit(WriteKey key, Json body)
{
    // Only a text "message" is shown: this endpoint's refusals may carry other shapes.
    const HttpReply raw = co_await postRaw(key, QStringLiteral("/organisation/useredit/"), std::move(body), organisationLimits);
    std::optional<Json> decoded = raw.json();
    // The shape is judged before the status, so an HTML page with status 500 fails as WrongShape
    // and not as a refusal.
    if (!decoded || !decoded->is_object())
        throw ApiError(Failure::WrongShape, QStringLiteral("The reply is not a JSON object"));
    const Json &message = json::at(*decoded, "message");
    const QString text = message.is_string() ? json::qstr(message.get<std::string>()) : QString();
    // A "message" that is not text is kept from the refusal by passing an empty object: a 400 with
    // {"message": {"a": ["b"]}} is refused without any host text.
    if (raw.status != 200)
        throw refusalOf(message.is_string() ? *decoded : Json::object(), QString());
    co_return text;
}

QCoro::Task<std::optional<Json>> userAsListed(Json sent)
{
    // Nothing the users list shows tells a disabled user apart: that stays unknown.
    if (json::isTrue(json::at(sent, "disableuser")))
        throw ApiError(Failure::NoAnswer, QStringLiteral("The users list does not show a disabled user"));
    const UserLists lists = co_await loadUsers();
    const Id id = Id::fromJson(json::at(json::at(sent, "user"), "id"));
    // The user's own record is tried first; the list of all users is searched when it does not
    // match the id.
    if (std::optional<Json> own = recordWithId(lists.myUser, id))
        co_return own;
    co_return recordWithId(lists.allUsers, id);
}

// One value as the users list keeps it.
bool sameUserValue(const std::string &key, const Json &sent, const Json &listed)
{
    // Only the preferences the list shows are compared: {"a": true, "b": false} sent matches {"a":
    // true} listed, since "b" is absent there. One listed flag that differs is enough to fail.
    if (key == "notification_prefs") {
        if (!sent.is_object() || !listed.is_object())
            return false;
        for (auto it = sent.begin(); it != sent.end(); ++it)
            if (listed.contains(it.key()) && !outcome::sameValue(it.value(), listed.at(it.key()), outcome::As::Flag))
                return false;
        return true;
    }
    const outcome::As as = key == "email" ? outcome::As::Email : key == "id" ? outcome::As::Id : outcome::As::Text;
    return outcome::sameValue(sent, listed, as);
}
} // namespace

api::Write<QString> acceptInvitationWrite(QString orgId, QString email)
{
    api::Look look;
    look.done = organisationJoined;
    // The record is kept by organisation, not by e-mail address. A join confirmed by the look has
    // no host message, hence the empty text.
    return api::Write<QString>(api::declared::acceptInvitation, organisationKey(Json(orgId.toStdString())),
                               acceptInvitationBody(orgId, email), sendAcceptance, std::move(look),
                               [](const Json &) { return QString(); });
}

// Rebuilds the first join whose outcome is still pending from its stored body, or gives nullopt
// when there is none. The two keys read back are those acceptInvitationBody writes; renaming one
// there would break this.
std::optional<api::Write<QString>> unresolvedJoin()
{
    api::PendingWrites &store = api::PendingWrites::instance();
    for (const QString &record : store.records(api::declared::acceptInvitation))
        if (const std::optional<api::Pending> pending = store.pending(api::declared::acceptInvitation, record))
            return acceptInvitationWrite(json::str(pending->sent, "org_id"), json::str(pending->sent, "useremail"));
    return std::nullopt;
}

// Gives nullopt when no user was sent, false when a listed value differs, and true otherwise.
// Fields the list does not show are passed over, so true means that nothing listed contradicts the
// edit: {"id": 7, "name": "A"} sent holds against {"id": 7} listed.
std::optional<bool> userHolds(const Json &sent, const Json &listed)
{
    const Json &user = json::at(sent, "user");
    if (!user.is_object())
        return std::nullopt;
    for (auto it = user.begin(); it != user.end(); ++it)
        if (it.key() != "avatar_url" && listed.contains(it.key()) && !sameUserValue(it.key(), it.value(), listed.at(it.key())))
            return false;
    // Permissions that cannot be compared do not count against the edit; only a level that differs
    // does.
    return permissionsHeld(sent, listed).value_or(true);
}

// Compares the levels sent with the first entry of the listed "perms". Without a usable entry the
// answer is nullopt, which userHolds treats differently from false.
std::optional<bool> permissionsHeld(const Json &sent, const Json &listed)
{
    const Json &levels = json::at(sent, "permissions");
    const Json &perms = json::at(listed, "perms");
    if (!levels.is_object() || !perms.is_array() || perms.empty() || !perms.front().is_object())
        return std::nullopt;
    // Keeps "all equal" apart from "nothing compared". Sent {"a": 2, "pos_pin": "x"} against {"a":
    // 2} compares one level and gives true; sent "pos_pin" alone compares none and gives nullopt.
    int compared = 0;
    for (auto it = levels.begin(); it != levels.end(); ++it) {
        if (it.key() == "pos_pin" || !perms.front().contains(it.key()))
            continue;
        ++compared;
        if (!outcome::sameValue(it.value(), perms.front().at(it.key()), outcome::As::Number))
            return false;
    }
    return compared > 0 ? std::optional<bool>(true) : std::nullopt;
}

api::Write<QString> editUserWrite(Json body)
{
    api::Look look;
    // The user's own fields are listed at the user's top; the permission levels in "perms".
    look.content.sentRoot = "/user";
    // The keys left out here and below cannot confirm or deny an edit, so each is named with its
    // reason.
    look.content.leave({"org_id"}, outcome::reason::session).leave({"id"}, outcome::reason::ownId);
    look.content.leave({"disableuser"}, "no read shows a disabled user: a look for one is never made (the record read fails)");
    // The permission levels are listed as the user's first entry of "perms".
    look.content.alsoAs("permissions", {"/perms/0"});
    look.content.leaveUnshown({"avatar_url"}, outcome::reason::picture);
    look.content.leaveUnshown({"pos_pin"}, outcome::reason::secret);
    look.record = userAsListed;
    // Taken before the body is moved into the write.
    const QString record = QStringLiteral("user:") + json::text(json::at(json::at(body, "user"), "id"));
    return api::Write<QString>(api::declared::editUser, record, std::move(body), sendUserEdit, std::move(look),
                               [](const Json &) { return QString(); });
}

api::Write<QString> settingsWrite(Json body)
{
    // The "settings:" prefix keeps this apart from an edit of the same user, which is recorded
    // under "user:". The empty Look means no read is offered to settle a missing answer.
    const QString record = QStringLiteral("settings:") + json::text(json::at(json::at(body, "user"), "id"));
    return api::Write<QString>(api::declared::saveSettings, record, std::move(body), sendUserEdit, api::Look(),
                               [](const Json &) { return QString(); });
}

api::Write<QString> saveUserWrite(UserEdit edit, std::optional<QString> pictureFile, std::optional<QString> orgId)
{
    // The picture is read before the write is built, so a file that cannot be opened or is too
    // large throws with nothing sent. Without a picture file, edit.avatar stays as the caller gave
    // it.
    if (pictureFile) {
        QFile file(*pictureFile);
        if (!file.open(QIODevice::ReadOnly))
            throw PlatformError(file.errorString());
        // One byte more than the limit is asked for: a file of exactly kAvatarLimit bytes passes,
        // and a larger one shows itself by the extra byte without being read whole.
        const QByteArray bytes = file.read(kAvatarLimit + 1);
        if (bytes.size() > kAvatarLimit)
            throw AppError(QStringLiteral("Image must be less than 3MB"));
        edit.avatar = bytes;
    }
    api::Write<QString> write = editUserWrite(userEditBody(edit, orgId));
    // Judged against the user as the editor opened with them.
    if (edit.user.is_object())
        write.judgedAgainst(edit.user);
    return write;
}

} // namespace api::organisation
