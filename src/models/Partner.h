#pragma once
// A business partner (customer, supplier …) and its extra addresses and contact people, as
// the partner, invoice and quotation pages fill them from server maps and send them back.
#include <QMetaType>
#include <QString>
#include <optional>
#include <vector>
#include "core/Json.h"

struct ContactAddress {
    std::optional<QString> id;
    QString partnername;
    QString address;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> taxId;
    bool isBillingAddress = false;
    bool isShippingAddress = false;
    std::optional<QString> notes;
    QString partnerId;  // the owning partner; empty for a partner not yet saved
    std::optional<QString> country;
    std::optional<QString> stateOrProvince;
    std::optional<QString> city;
    std::optional<QString> street;
    std::optional<QString> street2;
    std::optional<QString> zipCode;

    // 18 entries in a fixed order. The API host reads the state under "state_or_province"
    // or "state" and the second street line under "street2" or "street_2", so each goes
    // out under both keys.
    Json toJson() const;

    bool operator==(const ContactAddress &) const = default;
};

struct Partner {
    std::optional<QString> id;
    QString partnername;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> address;
    QString partnerType;
    std::optional<QString> imageUrl;
    std::optional<QString> partnerref;
    std::optional<QString> taxId;
    std::optional<QString> website;
    std::optional<QString> notes;
    bool isActive = false;
    bool isBusiness = false;
    std::optional<QString> salutation;
    QString companyName;
    QString displayName;
    std::optional<QString> mobile;
    std::optional<QString> billingAddress;
    std::optional<QString> shippingAddress;
    std::optional<QString> paymentTermId;
    bool hasPortalAccess = false;
    std::optional<std::vector<Json>> contacts;  // string-keyed maps
    std::optional<QString> companyId;
    std::optional<QString> partnerposition;
    std::optional<QString> country;
    std::optional<QString> stateOrProvince;
    std::optional<QString> city;
    std::optional<QString> street;
    std::optional<QString> street2;
    std::optional<QString> zipCode;

    // 32 entries in a fixed order, with the state and the second street line each under
    // both of their keys (see ContactAddress::toJson). Absent values are null.
    Json toJson() const;

    bool operator==(const Partner &) const = default;
};
Q_DECLARE_METATYPE(Partner)
Q_DECLARE_METATYPE(ContactAddress)
