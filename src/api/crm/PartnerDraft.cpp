/*
 * Carries a partner between the shared record, whose missing texts are unset, the plain texts a
 * form edits, and the JSON object a save sends. loadFrom fills the draft, saveObject writes it out
 * for the host, and toPartner turns it back into a record. The last two both hold back an
 * individual's fields when isBusiness is set, each in its own way. The address methods keep the
 * address list and the billing and shipping ids in step.
 */
#include "api/crm/PartnerDraft.h"

namespace crm {

namespace {
QString orEmpty(const std::optional<QString> &text) { return text.value_or(QString()); }
Json textJson(const QString &text) { return json::from(text); }
// Undoes orEmpty, but not exactly: a record holding an empty text, not a missing one, comes out of
// loadFrom and toPartner unset.
std::optional<QString> unlessEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

const QStringList &PartnerDraft::salutations()
{
    // The last entry is an empty text, the choice of no salutation, which is also what a fresh
    // draft holds.
    static const QStringList list = {QStringLiteral("Mr"), QStringLiteral("Mrs"), QStringLiteral("Miss"),
                                     QStringLiteral("Dr"), QStringLiteral("Prof"), QStringLiteral("Ms"),
                                     QStringLiteral("Mx"), QString()};
    return list;
}

// Leaves addresses and imageRemoved as they are, so a caller that fills a used draft has to deal
// with both.
void PartnerDraft::loadFrom(const Partner &p)
{
    partnerId = p.id;
    name = p.partnername;
    email = orEmpty(p.email);
    phone = orEmpty(p.phone);
    address = orEmpty(p.address);
    reference = orEmpty(p.partnerref);
    taxId = orEmpty(p.taxId);
    website = orEmpty(p.website);
    notes = orEmpty(p.notes);
    country = orEmpty(p.country);
    stateOrProvince = orEmpty(p.stateOrProvince);
    city = orEmpty(p.city);
    street = orEmpty(p.street);
    street2 = orEmpty(p.street2);
    zipCode = orEmpty(p.zipCode);
    companyName = p.companyName;
    displayName = p.displayName;
    mobile = orEmpty(p.mobile);
    billingAddressId = orEmpty(p.billingAddress);
    shippingAddressId = orEmpty(p.shippingAddress);
    position = orEmpty(p.partnerposition);
    partnerType = p.partnerType;
    imageUrl = p.imageUrl;
    isActive = p.isActive;
    isBusiness = p.isBusiness;
    paymentTermId = p.paymentTermId;
    hasPortalAccess = p.hasPortalAccess;
    companyId = p.companyId;
    salutation = orEmpty(p.salutation);
}

Json PartnerDraft::saveObject(const Json &userId, const std::optional<QByteArray> &imageBase64) const
{
    Json m = Json::object();
    if (partnerId)
        m["id"] = textJson(*partnerId);
    m["partnername"] = textJson(name);
    m["is_business"] = isBusiness;
    // A business keeps this key with null, unlike company_id and partnerposition, which it leaves
    // out altogether. The draft may still hold a salutation from before a switch to business.
    m["salutation"] = isBusiness ? Json() : textJson(salutation);
    m["company_name"] = textJson(companyName);
    m["display_name"] = textJson(displayName);
    m["email"] = textJson(email);
    m["phone"] = textJson(phone);
    m["mobile"] = textJson(mobile);
    m["website"] = textJson(website);
    m["billingAddress"] = textJson(billingAddressId);
    m["shippingAddress"] = textJson(shippingAddressId);
    m["paymentTermId"] = json::from(paymentTermId);
    m["has_portal_access"] = hasPortalAccess;
    m["partner_type"] = textJson(partnerType);
    m["user_id"] = userId;
    m["is_active"] = isActive;
    m["partnerref"] = textJson(reference);
    // A picked image wins over a removal: with both set, only the new bytes go out.
    if (imageBase64)
        m["imageUrl"] = imageBase64->toStdString();
    else if (imageRemoved)
        m["imageUrl"] = "";
    m["created_by"] = userId;
    if (!isBusiness) {
        m["company_id"] = json::from(companyId);
        m["partnerposition"] = textJson(position);
    }
    m["country"] = textJson(country);
    m["state_or_province"] = textJson(stateOrProvince);
    m["city"] = textJson(city);
    m["street"] = textJson(street);
    m["street2"] = textJson(street2);
    m["tax_id"] = textJson(taxId);
    m["zip_code"] = textJson(zipCode);
    return m;
}

Partner PartnerDraft::toPartner() const
{
    Partner p;
    p.id = partnerId;
    p.partnername = name;
    p.email = unlessEmpty(email);
    p.phone = unlessEmpty(phone);
    p.address = unlessEmpty(address);
    p.partnerType = partnerType;
    p.imageUrl = imageUrl;
    p.partnerref = unlessEmpty(reference);
    p.taxId = unlessEmpty(taxId);
    p.website = unlessEmpty(website);
    p.notes = unlessEmpty(notes);
    p.isActive = isActive;
    p.isBusiness = isBusiness;
    // An individual's salutation does not pass through unlessEmpty, so no choice gives a present
    // but empty text.
    p.salutation = isBusiness ? std::nullopt : std::optional<QString>(salutation);
    p.companyName = companyName;
    p.displayName = displayName;
    p.mobile = unlessEmpty(mobile);
    p.billingAddress = unlessEmpty(billingAddressId);
    p.shippingAddress = unlessEmpty(shippingAddressId);
    p.paymentTermId = paymentTermId;
    p.hasPortalAccess = hasPortalAccess;
    p.companyId = isBusiness ? std::nullopt : companyId;
    p.partnerposition = isBusiness ? std::nullopt : unlessEmpty(position);
    p.country = unlessEmpty(country);
    p.stateOrProvince = unlessEmpty(stateOrProvince);
    p.city = unlessEmpty(city);
    p.street = unlessEmpty(street);
    p.street2 = unlessEmpty(street2);
    p.zipCode = unlessEmpty(zipCode);
    return p;
}

void PartnerDraft::addStoredAddress(const ContactAddress &a)
{
    addresses.push_back(a);
    // The latest flagged address takes over the role: with billing at 4, adding address 9 flagged
    // for billing makes it 9.
    if (a.isBillingAddress)
        billingAddressId = orEmpty(a.id);
    if (a.isShippingAddress)
        shippingAddressId = orEmpty(a.id);
}

void PartnerDraft::removeAddress(const ContactAddress &a)
{
    // Ids are compared as optionals, so two unset ids count as equal. The role cleared below
    // depends on the flags of the address passed in, not on its id.
    std::erase_if(addresses, [&](const ContactAddress &entry) { return entry.id == a.id; });
    if (a.isBillingAddress)
        billingAddressId.clear();
    if (a.isShippingAddress)
        shippingAddressId.clear();
}

std::optional<QString> PartnerDraft::nameError(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Name is required");
    return std::nullopt;
}

std::optional<QString> PartnerDraft::displayNameError(const QString &displayName)
{
    if (displayName.isEmpty())
        return QStringLiteral("Required field");
    return std::nullopt;
}

} // namespace crm
