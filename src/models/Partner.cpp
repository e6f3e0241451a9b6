#include "models/Partner.h"

namespace {

Json text(const QString &v)
{
    return Json(v.toStdString());
}

Json text(const std::optional<QString> &v)
{
    return v ? Json(v->toStdString()) : Json(nullptr);
}

} // namespace

Json ContactAddress::toJson() const
{
    Json m = Json::object();
    m["id"] = text(id);
    m["partnername"] = text(partnername);
    m["address"] = text(address);
    m["phone"] = text(phone);
    m["email"] = text(email);
    m["tax_id"] = text(taxId);
    m["is_billing_address"] = isBillingAddress;
    m["is_shipping_address"] = isShippingAddress;
    m["notes"] = text(notes);
    m["partner_id"] = text(partnerId);
    m["country"] = text(country);
    m["state_or_province"] = text(stateOrProvince);
    m["state"] = text(stateOrProvince);
    m["city"] = text(city);
    m["street"] = text(street);
    m["street2"] = text(street2);
    m["street_2"] = text(street2);
    m["zip_code"] = text(zipCode);
    return m;
}

Json Partner::toJson() const
{
    Json m = Json::object();
    m["id"] = text(id);
    m["partnername"] = text(partnername);
    m["email"] = text(email);
    m["phone"] = text(phone);
    m["address"] = text(address);
    m["partner_type"] = text(partnerType);
    m["imageUrl"] = text(imageUrl);
    m["partnerref"] = text(partnerref);
    m["tax_id"] = text(taxId);
    m["website"] = text(website);
    m["notes"] = text(notes);
    m["is_active"] = isActive;
    m["is_business"] = isBusiness;
    m["salutation"] = text(salutation);
    m["company_name"] = text(companyName);
    m["display_name"] = text(displayName);
    m["mobile"] = text(mobile);
    m["billingAddress"] = text(billingAddress);
    m["shippingAddress"] = text(shippingAddress);
    m["paymentTermId"] = text(paymentTermId);
    m["has_portal_access"] = hasPortalAccess;
    if (contacts) {
        Json list = Json::array();
        for (const Json &contact : *contacts)
            list.push_back(contact);
        m["contacts"] = std::move(list);
    } else {
        m["contacts"] = nullptr;
    }
    m["company_id"] = text(companyId);
    m["partnerposition"] = text(partnerposition);
    m["country"] = text(country);
    m["state_or_province"] = text(stateOrProvince);
    m["state"] = text(stateOrProvince);
    m["city"] = text(city);
    m["street"] = text(street);
    m["street2"] = text(street2);
    m["street_2"] = text(street2);
    m["zip_code"] = text(zipCode);
    return m;
}
