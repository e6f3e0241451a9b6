#pragma once
// What the partner form holds while the user edits it, without any widget: the text values, the
// choices, the extra addresses, and the partner object a save sends.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>
#include "core/Json.h"
#include "models/Partner.h"

namespace crm {

struct PartnerDraft {
    std::optional<QString> partnerId;  // none until the API host has stored the partner
    QString partnerType = QStringLiteral("customer");
    std::optional<QString> imageUrl;
    // The user removed the stored image: the next save tells the host so.
    bool imageRemoved = false;
    bool isActive = true;
    bool isBusiness = true;
    QString salutation;
    std::optional<QString> paymentTermId;
    bool hasPortalAccess = false;
    std::optional<QString> companyId;

    QString name, email, phone, address, reference, taxId, website, notes;
    QString country, stateOrProvince, city, street, street2, zipCode;
    QString companyName, displayName, mobile, position;
    QString billingAddressId, shippingAddressId;

    std::vector<ContactAddress> addresses;

    static const QStringList &salutations();

    // Copies an opened partner (missing texts become empty text).
    void loadFrom(const Partner &partner);

    // The partner object of a save, keys in the host's order. "id" only once stored; "imageUrl"
    // with a picked image (its bytes in Base64), or empty once the stored image was removed;
    // otherwise absent, which keeps the stored image. "company_id" and "partnerposition" only for
    // an individual, whose "salutation" is sent (a business sends null).
    Json saveObject(const Json &userId, const std::optional<QByteArray> &imageBase64) const;

    // The stored partner as the record other pages take (after a new partner's first save).
    Partner toPartner() const;

    // An address the host has just stored: listed, and made the billing or shipping address
    // when it is flagged so.
    void addStoredAddress(const ContactAddress &address);
    // An address the host has deleted: every entry with its id goes, and the billing or
    // shipping id it held is cleared.
    void removeAddress(const ContactAddress &address);

    // The name and the display name must hold at least one character (blanks count).
    static std::optional<QString> nameError(const QString &name);
    static std::optional<QString> displayNameError(const QString &displayName);
};

} // namespace crm
