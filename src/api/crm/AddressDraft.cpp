/*
 * Checks the texts of an address draft and packs them into the map handed on. The functions only
 * read the draft, and addressData does not call missingRequired, so the caller has to check first.
 */
#include "api/crm/AddressDraft.h"

#include <QRegularExpression>

namespace crm {

QStringList AddressDraft::missingRequired() const
{
    QStringList missing;
    if (contactName.isEmpty())
        missing << QStringLiteral("partnername");
    if (country.isEmpty())
        missing << QStringLiteral("country");
    if (street.isEmpty())
        missing << QStringLiteral("street");
    if (city.isEmpty())
        missing << QStringLiteral("city");
    return missing;
}

QString AddressDraft::joinedAddress() const
{
    QStringList parts;
    for (const QString &part : {street, street2, city, stateOrProvince, country})
        if (!part.isEmpty())
            parts << part;
    // Empty parts are skipped before joining, so no stray comma appears: street "Main 5", no
    // second line, city "Bern" gives "Main 5, Bern".
    return parts.join(QStringLiteral(", "));
}

Json AddressDraft::addressData() const
{
    Json m = Json::object();
    m["partnername"] = json::from(contactName);
    m["street"] = json::from(street);
    // The second street line travels as "street1"; the first one is "street".
    m["street1"] = json::from(street2);
    m["city"] = json::from(city);
    m["state_or_province"] = json::from(stateOrProvince);
    m["country"] = json::from(country);
    m["address"] = json::from(joinedAddress());
    m["phone"] = json::from(phone);
    m["email"] = json::from(email);
    m["tax_id"] = json::from(taxId);
    m["is_billing_address"] = isBillingAddress;
    m["is_shipping_address"] = isShippingAddress;
    m["notes"] = json::from(notes);
    m["partner_id"] = json::from(partnerId);
    return m;
}

QString AddressDraft::withoutDialCode(const QString &phone)
{
    // Only a "+" at the very start matches: "+41 79" becomes "79", while "0041 79" stays whole.
    static const QRegularExpression dialCode(QStringLiteral("^\\+\\d{1,3}"));
    QString rest = phone;
    rest.remove(dialCode);
    return rest.trimmed();
}

} // namespace crm
