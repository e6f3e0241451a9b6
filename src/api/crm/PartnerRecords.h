#pragma once
// Turning the API host's partner rows into the shared records and back into the maps other
// pages take, and the contact links built from a partner's details.
#include <QString>
#include <QUrl>
#include <optional>
#include "core/Json.h"
#include "models/Partner.h"

namespace crm {

// A partner row of "/crm/partners" as the record the partner page opens. Rows from older hosts
// name a few keys differently ("taxId", "state", "street_2", "zipcode"/"zip"); those count too.
Partner partnerFromRow(const Json &row);

// One extra address from a stored partner record, owned by `partnerId` ("" for a partner that
// has none yet). Country, state, city, street and zip code stay unset.
ContactAddress addressFromRecord(const Json &record, const QString &partnerId);
// The contacts a partner arrives with: object entries become addresses, anything else is skipped.
std::vector<ContactAddress> addressesFromContacts(const Partner &partner);

// The name a row shows: "partnername", else "display_name", else "".
QString rowName(const Json &row);
// The amount a row shows in the tile list: "total_sales" for a customer, "total_purchases" for
// any other partner, as its plain text ("0.0" when absent).
QString rowTotal(const Json &row);
// The columns of the partner card grid at a width; there is no five-column step.
int gridColumns(int width);

// The partner handed to the invoice and quotation editors: ten keys, all null without a partner.
Json documentPartnerMap(const Partner *partner);
// The partner handed to the payment page: fourteen keys, all null without a partner.
Json paymentPartnerMap(const Partner *partner);

// Contact links. Every text is percent-encoded where a link cannot hold it; nothing else is
// changed.
namespace links {
QUrl mail(const QString &address);
QUrl phoneCall(const QString &number);
QUrl sms(const QString &number);
// A map search for an address (the list's form, with "api=1").
QUrl mapSearch(const QString &address);
// A maps link with the address as "q" (the partner page's form).
QUrl mapQuery(const QString &address);
// The messaging app's own send link, the number as typed.
QUrl messagingApp(const QString &number);
// The messaging service's click-to-chat web link for a number already normalised.
QUrl messagingWeb(const QString &digits);
// The list's number rule: digits (and "+") only; a leading "+" is dropped, otherwise one
// leading 0 goes and the South African code 27 is put in front.
QString messagingNumber(const QString &mobile);
} // namespace links

} // namespace crm
