#include "api/organisation/Membership.h"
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

} // namespace api::organisation
