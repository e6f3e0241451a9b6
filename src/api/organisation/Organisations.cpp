#include "api/organisation/Organisations.h"
#include "api/ObjectList.h"
#include "api/organisation/OrganisationRequests.h"
#include "core/PreferenceKeys.h"
#include "core/StandardOrg.h"

namespace api::organisation {

Json organisationListBody(const QString &username)
{
    return StandardOrg::identityBody(username);
}

QCoro::Task<OrganisationList> listOrganisations(QPointer<QObject> origin)
{
    const User user = co_await signedInUser();
    const HttpReply raw = co_await readList(QStringLiteral("/users/link/"), organisationListBody(user.username), organisationLimits);
    if (raw.status == 403 && origin)
        co_await StandardOrg::endSession(origin, user.username);
    if (raw.status != 200)
        throw ApiError(Failure::Refused, QStringLiteral("Failed to load organizations"));
    const std::optional<Json> decoded = raw.json();
    if (!decoded)
        throw ApiError(Failure::NotJson, QStringLiteral("The reply is not JSON"));
    // Anything but a map holds no lists: it is no answer of "no organisations".
    if (!decoded->is_object())
        throw ApiError(Failure::WrongShape, unexpectedReplyText());
    OrganisationList lists{objectList(*decoded, "allorgs"), objectList(*decoded, "invites")};
    if (const Json &current = json::at(*decoded, "organisation"); current.is_object())
        lists.current = current;
    co_return lists;
}

QCoro::Task<std::optional<Json>> organisationListed(Json orgId)
{
    const OrganisationList lists = co_await listOrganisations(QPointer<QObject>());
    const QString id = json::text(orgId);
    if (!id.isEmpty() && json::text(json::at(lists.current, "id")) == id)
        co_return lists.current;
    for (const Json &organisation : lists.organisations)
        if (!id.isEmpty() && json::text(json::at(organisation, "id")) == id)
            co_return organisation;
    co_return std::nullopt;
}

QString organisationKey(const Json &orgId) { return QStringLiteral("organisation:") + json::text(orgId); }

bool isCurrent(const Json &organisation)
{
    const auto orgId = prefs::orgId.read();
    const Json &id = json::at(organisation, "id");
    return orgId && !id.is_null() && json::text(id) == *orgId;
}

const Json *currentOrganisation(const QList<Json> &organisations)
{
    for (const Json &o : organisations)
        if (isCurrent(o))
            return &o;
    return nullptr;
}

} // namespace api::organisation
