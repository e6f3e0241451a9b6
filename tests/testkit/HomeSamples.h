#pragma once
// Session refresh replies as the home tests script them; widget-free, so the home controller's
// tests and the home page's tests share them.
#include <optional>
#include "core/Json.h"

namespace homekit {

inline Json user(bool emailConfirmed = false, const std::string &socialProvider = "")
{
    Json u = Json::object();
    u["org_id"] = "7";
    u["first_name"] = "Ann";
    u["last_name"] = "Lee";
    u["email_confirmed"] = emailConfirmed;
    u["social_provider"] = socialProvider;
    return u;
}

// An organisation with nothing missing.
inline Json completeOrganisation()
{
    Json o = Json::object();
    o["name"] = "Acme";
    o["email"] = "office@acme.test";
    o["phone"] = "123";
    o["street"] = "1 Main St";
    o["city"] = "Cape Town";
    o["country"] = "ZA";
    o["logo_url"] = "http://127.0.0.1:1/logo.png";  // refused at once: the building icon shows
    o["tax"] = false;
    return o;
}

inline Json linkReply(const std::optional<Json> &organisation, const Json &invites = Json::array(), const Json &u = user())
{
    Json reply = Json::object();
    reply["user"] = u;
    if (organisation)
        reply["organisation"] = *organisation;
    reply["invites"] = invites;
    return reply;
}

} // namespace homekit
