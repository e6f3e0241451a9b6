#include "api/organisation/Membership.h"
#include "api/ApiError.h"
#include "api/organisation/Users.h"
#include "api/organisation/OrganisationRequests.h"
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

QCoro::Task<QString> acceptInvitation(QString orgId, QString email)
{
    ReplyRules rules;
    rules.refused = QStringLiteral("Failed to accept invitation");
    rules.decodeFirst = false;
    const HttpReply raw = co_await postOrganisationRequest(QStringLiteral("/organisation/users/acceptinvitation"),
                                                           acceptInvitationBody(orgId, email));
    const Json reply = readReply(raw, rules);
    co_return messageOr(reply, QString());
}

QCoro::Task<QString> requestAccess(QString orgId)
{
    const User user = co_await signedInUser();
    co_return co_await acceptInvitation(std::move(orgId), user.username);
}

QCoro::Task<QString> editUser(Json body)
{
    ReplyRules rules;
    rules.objectRequired = true;
    rules.notJson = rules.wrongShape = QStringLiteral("The reply is not a JSON object");
    // Only a text "message" is shown: this endpoint's refusals may carry other shapes.
    const HttpReply raw = co_await postOrganisationRequest(QStringLiteral("/organisation/useredit/"), std::move(body));
    std::optional<Json> decoded = raw.json();
    if (!decoded || !decoded->is_object())
        throw ApiError(Failure::WrongShape, rules.wrongShape);
    const Json &message = json::at(*decoded, "message");
    const QString text = message.is_string() ? json::qstr(message.get<std::string>()) : QString();
    if (raw.status != 200)
        throw ApiError(Failure::Refused, text);
    co_return text;
}

namespace {
// Whether the user as listed holds what the edit sent: the user's own fields (a picture is
// stored as an address of its own, so it tells nothing) and, for another user, the levels.
bool userHolds(const Json &listed, const Json &body)
{
    Json sent = json::at(body, "user");
    if (sent.is_object())
        sent.erase("avatar_url");
    if (!holdsEverySent(listed, sent))
        return false;
    const Json &levels = json::at(body, "permissions");
    if (!levels.is_object())
        return true;
    const Json &perms = json::at(listed, "perms");
    return perms.is_array() && !perms.empty() && holdsEverySent(perms.front(), levels);
}
} // namespace

QCoro::Task<EditOutcome> editUserReadBack(Json body)
{
    const Json sent = body;
    EditOutcome outcome;
    std::exception_ptr failure;
    try {
        outcome.message = co_await editUser(std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return outcome;
    // Nothing the users list shows tells a disabled user apart: that stays unknown.
    if (!isNoAnswer(failure) || json::isTrue(json::at(sent, "disableuser")))
        std::rethrow_exception(failure);
    std::optional<UserLists> lists;
    try {
        lists = co_await loadUsers();
    } catch (const std::exception &) {
        // Still unknown: the user is told to check.
    }
    const std::optional<Json> listed =
        lists ? recordWithId(lists->myUser + lists->allUsers, Id::fromJson(json::at(json::at(sent, "user"), "id"))) : std::nullopt;
    if (!listed)
        std::rethrow_exception(failure);
    if (!userHolds(*listed, sent))
        throw ApiError(Failure::Refused, QStringLiteral("The changes were not saved: they can be saved again"));
    outcome.unanswered = true;
    co_return outcome;
}

QCoro::Task<EditOutcome> saveUserReadBack(UserEdit edit, std::optional<QString> pictureFile, std::optional<QString> orgId)
{
    if (pictureFile) {
        QFile file(*pictureFile);
        if (!file.open(QIODevice::ReadOnly))
            throw PlatformError(file.errorString());
        const QByteArray bytes = file.read(kAvatarLimit + 1);
        if (bytes.size() > kAvatarLimit)
            throw AppError(QStringLiteral("Image must be less than 3MB"));
        edit.avatar = bytes;
    }
    EditOutcome outcome = co_await editUserReadBack(userEditBody(edit, orgId));
    co_return outcome;
}

} // namespace api::organisation
