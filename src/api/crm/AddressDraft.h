#pragma once
// What the address sheet holds, without any widget: its ten texts, the two flags and the
// owning partner, the required-field check and the address map handed to the sheet's opener.
#include <QString>
#include <QStringList>
#include "core/Json.h"

namespace crm {

struct AddressDraft {
    QString partnerId;
    QString contactName, street, street2, city, stateOrProvince, country, phone, email, taxId, notes;
    bool isBillingAddress = false;
    bool isShippingAddress = false;

    // The fields left empty of the four required ones, by key: "partnername", "country",
    // "street", "city". Blanks count as filled.
    QStringList missingRequired() const;
    // The map the sheet hands on, keys in the host's order, texts exactly as typed.
    Json addressData() const;
    // Street, street 2, city, state or province and country, those not empty, joined by ", ".
    QString joinedAddress() const;

    // A telephone text without its leading "+" and dial code (one to three digits), trimmed.
    static QString withoutDialCode(const QString &phone);
};

} // namespace crm
