/*
 * Turns partners and their extra addresses into the JSON objects sent to the API host. Both toJson
 * methods write their own keys, then pass the object to putPlace, so the location keys are spelled
 * once for both records. Unset optionals go out as null under their key rather than being left
 * out.
 */
#include "models/Partner.h"

namespace {

using json::from;

// The API host reads the state under "state_or_province" or "state" and the second street
// line under "street2" or "street_2", so each goes out under both keys.
void putPlace(Json &m, const std::optional<QString> &country, const std::optional<QString> &stateOrProvince,
              const std::optional<QString> &city, const std::optional<QString> &street,
              const std::optional<QString> &street2, const std::optional<QString> &zipCode)
{
    // Six values become eight entries. All six parameters have the same type, so the compiler
    // accepts them in any order: callers must keep country, state, city, street, second street
    // line, zip code.
    m["country"] = from(country);
    m["state_or_province"] = from(stateOrProvince);
    m["state"] = from(stateOrProvince);
    m["city"] = from(city);
    m["street"] = from(street);
    m["street2"] = from(street2);
    m["street_2"] = from(street2);
    m["zip_code"] = from(zipCode);
}

} // namespace

Json ContactAddress::toJson() const
{
    Json m = Json::object();
    m["id"] = from(id);
    m["partnername"] = from(partnername);
    m["address"] = from(address);
    m["phone"] = from(phone);
    m["email"] = from(email);
    m["tax_id"] = from(taxId);
    m["is_billing_address"] = isBillingAddress;
    m["is_shipping_address"] = isShippingAddress;
    m["notes"] = from(notes);
    m["partner_id"] = from(partnerId);
    putPlace(m, country, stateOrProvince, city, street, street2, zipCode);
    return m;
}

Json Partner::toJson() const
{
    Json m = Json::object();
    m["id"] = from(id);
    m["partnername"] = from(partnername);
    m["email"] = from(email);
    m["phone"] = from(phone);
    m["address"] = from(address);
    m["partner_type"] = from(partnerType);
    m["imageUrl"] = from(imageUrl);
    m["partnerref"] = from(partnerref);
    m["tax_id"] = from(taxId);
    m["website"] = from(website);
    m["notes"] = from(notes);
    m["is_active"] = isActive;
    m["is_business"] = isBusiness;
    m["salutation"] = from(salutation);
    m["company_name"] = from(companyName);
    m["display_name"] = from(displayName);
    m["mobile"] = from(mobile);
    m["billingAddress"] = from(billingAddress);
    m["shippingAddress"] = from(shippingAddress);
    m["paymentTermId"] = from(paymentTermId);
    m["has_portal_access"] = hasPortalAccess;
    // Unset and empty stay distinct: no contacts gives null, a set but empty vector gives []. Each
    // contact map is copied out as held, with its keys unchecked.
    if (contacts) {
        Json list = Json::array();
        for (const Json &contact : *contacts)
            list.push_back(contact);
        m["contacts"] = std::move(list);
    } else {
        m["contacts"] = nullptr;
    }
    m["company_id"] = from(companyId);
    m["partnerposition"] = from(partnerposition);
    // Adds the last 8 entries to the 24 above, which makes the 32 the header promises.
    putPlace(m, country, stateOrProvince, city, street, street2, zipCode);
    return m;
}
