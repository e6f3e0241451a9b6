/*
 * Fetches the signed-in user's organisations and invitations and tells which organisation is the
 * current one. The stored session record supplies the user name for the request, and the reply's
 * status and shape are checked before its lists are taken. Which one is current is decided from
 * the stored preference.
 */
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
    // The page may be gone by now, which leaves `origin` null; either way the 403 still fails
    // below.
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
    co_return OrganisationList{objectList(*decoded, "allorgs"), objectList(*decoded, "invites")};
}

// Ids are compared as text, so a listed number 12 matches a stored "12"; with nothing stored, none
// is current.
bool isCurrent(const Json &organisation)
{
    const auto orgId = prefs::orgId.read();
    const Json &id = json::at(organisation, "id");
    return orgId && !id.is_null() && json::text(id) == *orgId;
}

// The pointer leads into the caller's list, so it must not outlive that list or a change to it.
const Json *currentOrganisation(const QList<Json> &organisations)
{
    for (const Json &o : organisations)
        if (isCurrent(o))
            return &o;
    return nullptr;
}

} // namespace api::organisation
