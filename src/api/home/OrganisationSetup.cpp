/*
 * Checks an organisation record for the details it still lacks, with present as the shared test
 * for text values.
 */
#include "api/home/OrganisationSetup.h"

namespace OrganisationSetup {

namespace {
bool present(const Json &organisation, const char *key)
{
    // A number or null counts as absent: a phone sent as 12345 instead of "12345" is reported
    // missing.
    const Json &v = json::at(organisation, key);
    return v.is_string() && !v.get<std::string>().empty();
}
} // namespace

QList<Item> missingItems(const Json &organisation)
{
    QList<Item> missing;
    // The email is required, and one of the two numbers is enough: email and mobile pass, phone
    // and mobile without an email do not.
    if (!(present(organisation, "email") && (present(organisation, "phone") || present(organisation, "mobile"))))
        missing << Item::Contact;
    if (!(present(organisation, "street") && present(organisation, "city") && present(organisation, "country")))
        missing << Item::Address;
    if (!present(organisation, "logo_url"))
        missing << Item::Logo;
    if (json::isTrue(json::at(organisation, "tax")) && !present(organisation, "taxnumber"))
        missing << Item::Tax;
    return missing;
}

const char *name(Item item)
{
    switch (item) {
    case Item::Contact: return "contact";
    case Item::Address: return "address";
    case Item::Logo: return "logo";
    case Item::Tax: return "tax";
    }
    return "";
}

} // namespace OrganisationSetup
