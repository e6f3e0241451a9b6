#pragma once
// The organisations the signed-in user belongs to, with the invitations waiting for the user.
#include <QList>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/ApiCall.h"

namespace api::organisation {

struct OrganisationList {
    QList<Json> organisations;  // the "allorgs" maps, handed on unchanged
    QList<Json> invites;        // maps with "inviter" and "organisation"
    Json current = Json::object();  // the reply's "organisation": the current one, with every field
};

// The "/users/link/" body as the organisation list sends it, keys in order.
Json organisationListBody(const QString &username);

// "/users/link/". A 403 ends the session first (while `origin` is still there); any status other
// than 200 fails as Refused "Failed to load organizations"; "allorgs" or "invites" that is not a
// list of objects fails as WrongShape. Missing lists are empty.
QCoro::Task<OrganisationList> listOrganisations(QPointer<QObject> origin);

// The organisation of that id as listed now: the current one with all its fields, another with
// what the list holds of it; nothing when it is not listed. A list that cannot be read fails.
QCoro::Task<std::optional<Json>> organisationListed(Json orgId);
// The record a write to the organisation is kept under.
QString organisationKey(const Json &orgId);

// The organisation whose id (in its text form) is the preference "org_id"; null when none is.
const Json *currentOrganisation(const QList<Json> &organisations);
bool isCurrent(const Json &organisation);

} // namespace api::organisation
