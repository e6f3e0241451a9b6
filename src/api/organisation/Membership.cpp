#include "api/organisation/Membership.h"
#include "api/ApiError.h"
#include "api/organisation/Users.h"
#include "api/organisation/OrganisationRequests.h"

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
// Whether the signed-in user's entry holds what the body's "user" sent.
bool userHolds(const Json &entry, const Json &sent)
{
    for (auto it = sent.begin(); it != sent.end(); ++it) {
        const Json &held = json::at(entry, it.key().c_str());
        if (it.value().is_structured() ? json::dump(held) != json::dump(it.value()) : json::text(held) != json::text(it.value()))
            return false;
    }
    return true;
}
} // namespace

QCoro::Task<EditOutcome> editUserReadBack(Json body)
{
    const Json sent = json::at(body, "user");
    EditOutcome outcome;
    std::exception_ptr failure;
    try {
        outcome.message = co_await editUser(std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return outcome;
    if (!isNoAnswer(failure))
        std::rethrow_exception(failure);
    std::optional<UserLists> lists;
    try {
        lists = co_await loadUsers();
    } catch (const std::exception &) {
        // Still unknown: the user is told to check.
    }
    if (!lists || lists->myUser.isEmpty())
        std::rethrow_exception(failure);
    if (!userHolds(lists->myUser.first(), sent))
        throw ApiError(Failure::Refused, QStringLiteral("The settings were not saved: they can be saved again"));
    outcome.unanswered = true;
    co_return outcome;
}

} // namespace api::organisation
