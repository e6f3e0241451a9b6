/*
 * Reads the host's partner rows into records, and builds from a record the maps and from plain
 * texts the links that other pages use. The small readers at the top decide what a missing or null
 * key means, and the row functions below rely on them for fallback names and defaults. Contacts
 * stay raw JSON in the partner until addressesFromContacts turns them into addresses. The link
 * builders share one path: encode the text, put it behind a fixed prefix, and parse the result
 * strictly.
 */
#include "api/crm/PartnerRecords.h"

namespace crm {

namespace {
// The value of the first key present (not null), as text; nothing when none is.
std::optional<QString> optText(const Json &row, std::initializer_list<const char *> keys)
{
    // The order of the keys is their priority, and null counts as absent: with "zip_code" null and
    // "zipcode" 8001, the result is 8001. An empty text is not null, so it stops the search and
    // hides the later names.
    for (const char *key : keys) {
        const Json &v = json::at(row, key);
        if (!v.is_null())
            return json::text(v);
    }
    return std::nullopt;
}

QString textOr(const Json &row, std::initializer_list<const char *> keys, const QString &fallback)
{
    return optText(row, keys).value_or(fallback);
}

// The fallback serves only an absent or null flag; a flag that is there is judged by isTrue, even
// where the fallback is true.
bool flagOr(const Json &row, const char *key, bool fallback)
{
    const Json &v = json::at(row, key);
    return v.is_null() ? fallback : json::isTrue(v);
}

Json orNull(const std::optional<QString> &text) { return json::from(text); }

// The characters in keep stay as they are; others outside the unreserved set become percent codes.
QByteArray encoded(const QString &text, const QByteArray &keep = {})
{
    return QUrl::toPercentEncoding(text, keep);
}

// The link is already encoded, so it is parsed without Qt's tolerant repair: a malformed link
// gives an invalid QUrl instead of a silently altered one.
QUrl strict(const QByteArray &link) { return QUrl::fromEncoded(link, QUrl::StrictMode); }
} // namespace

Partner partnerFromRow(const Json &row)
{
    Partner p;
    p.id = optText(row, {"id"});
    p.partnername = textOr(row, {"partnername", "display_name"}, QString());
    p.email = optText(row, {"email"});
    p.phone = optText(row, {"phone"});
    p.address = optText(row, {"address"});
    p.partnerType = textOr(row, {"partner_type"}, QStringLiteral("customer"));
    p.imageUrl = optText(row, {"imageUrl"});
    p.partnerref = optText(row, {"partnerref"});
    p.taxId = optText(row, {"tax_id", "taxId"});
    p.website = optText(row, {"website"});
    p.notes = optText(row, {"notes"});
    p.isActive = flagOr(row, "is_active", true);
    p.isBusiness = flagOr(row, "is_business", true);
    p.salutation = optText(row, {"salutation"});
    p.companyName = textOr(row, {"company_name"}, QString());
    p.displayName = textOr(row, {"display_name"}, QString());
    p.mobile = optText(row, {"mobile"});
    p.billingAddress = optText(row, {"billingAddress"});
    p.shippingAddress = optText(row, {"shippingAddress"});
    p.paymentTermId = optText(row, {"paymentTermId"});
    p.hasPortalAccess = flagOr(row, "has_portal_access", false);
    // Anything but an array leaves contacts unset, while an empty array gives a set but empty
    // list.
    if (const Json &contacts = json::at(row, "contacts"); contacts.is_array())
        p.contacts = std::vector<Json>(contacts.begin(), contacts.end());
    p.companyId = optText(row, {"company_id"});
    p.partnerposition = optText(row, {"partnerposition"});
    p.country = optText(row, {"country"});
    p.stateOrProvince = optText(row, {"state_or_province", "state"});
    p.city = optText(row, {"city"});
    p.street = optText(row, {"street"});
    p.street2 = optText(row, {"street2", "street_2"});
    p.zipCode = optText(row, {"zip_code", "zipcode", "zip"});
    return p;
}

ContactAddress addressFromRecord(const Json &record, const QString &partnerId)
{
    ContactAddress a;
    a.id = optText(record, {"id"});
    a.partnername = textOr(record, {"partnername"}, QString());
    a.address = textOr(record, {"address"}, QString());
    a.phone = optText(record, {"phone"});
    a.email = optText(record, {"email"});
    a.taxId = optText(record, {"tax_id"});
    a.notes = optText(record, {"notes"});
    a.isBillingAddress = flagOr(record, "is_billing_address", false);
    a.isShippingAddress = flagOr(record, "is_shipping_address", false);
    a.partnerId = partnerId;
    return a;
}

std::vector<ContactAddress> addressesFromContacts(const Partner &partner)
{
    std::vector<ContactAddress> result;
    if (!partner.contacts)
        return result;
    for (const Json &entry : *partner.contacts)
        if (entry.is_object())
            result.push_back(addressFromRecord(entry, partner.id.value_or(QString())));
    return result;
}

QString rowTotal(const Json &row)
{
    // Only the exact text "customer" selects the sales total; a row with another type or none
    // shows purchases.
    const Json &total = json::at(row, json::str(row, "partner_type") == u"customer" ? "total_sales" : "total_purchases");
    return total.is_null() ? QStringLiteral("0.0") : json::text(total);
}

int gridColumns(int width)
{
    // The limits are inclusive and tested from the widest down, so 1200 gives 4 columns, 1199
    // gives 3 and 499 gives 1. Reordering the tests would let a lower limit catch the wide cases.
    if (width >= 1500)
        return 6;
    if (width >= 1200)
        return 4;
    if (width >= 1000)
        return 3;
    if (width >= 500)
        return 2;
    return 1;
}

QString rowName(const Json &row) { return textOr(row, {"partnername", "display_name"}, QString()); }

// The keys are set with or without a partner, so a reader finds the same shape. Some names differ
// from a row's: "billing_address" here is "billingAddress" there, so partnerFromRow would not pick
// it up from this map.
Json documentPartnerMap(const Partner *p)
{
    Json m = Json::object();
    m["id"] = p ? orNull(p->id) : Json();
    m["partnername"] = p ? json::from(p->partnername) : Json();
    m["display_name"] = p ? json::from(p->displayName) : Json();
    m["email"] = p ? orNull(p->email) : Json();
    m["phone"] = p ? orNull(p->phone) : Json();
    m["address"] = p ? orNull(p->address) : Json();
    m["tax_id"] = p ? orNull(p->taxId) : Json();
    m["payment_term_id"] = p ? orNull(p->paymentTermId) : Json();
    m["billing_address"] = p ? orNull(p->billingAddress) : Json();
    m["shipping_address"] = p ? orNull(p->shippingAddress) : Json();
    return m;
}

Json paymentPartnerMap(const Partner *p)
{
    Json m = Json::object();
    m["id"] = p ? orNull(p->id) : Json();
    m["display_name"] = p ? json::from(p->displayName) : Json();
    m["partner_type"] = p ? json::from(p->partnerType) : Json();
    m["partnername"] = p ? json::from(p->partnername) : Json();
    m["email"] = p ? orNull(p->email) : Json();
    m["phone"] = p ? orNull(p->phone) : Json();
    m["mobile"] = p ? orNull(p->mobile) : Json();
    m["tax_id"] = p ? orNull(p->taxId) : Json();
    m["payment_term_id"] = p ? orNull(p->paymentTermId) : Json();
    m["billing_address"] = p ? orNull(p->billingAddress) : Json();
    m["shipping_address"] = p ? orNull(p->shippingAddress) : Json();
    m["partnerref"] = p ? orNull(p->partnerref) : Json();
    m["is_business"] = p ? Json(p->isBusiness) : Json();
    m["company_name"] = p ? json::from(p->companyName) : Json();
    return m;
}

namespace links {

// A "?" in the text is encoded, since in a mail link it would start the header fields.
QUrl mail(const QString &address) { return strict("mailto:" + encoded(address, "@+")); }
QUrl phoneCall(const QString &number) { return strict("tel:" + encoded(number, "+")); }
QUrl sms(const QString &number) { return strict("sms:" + encoded(number, "+")); }

// Nothing is exempt from encoding, so an "&" in the address becomes %26 and stays within the query
// value.
QUrl mapSearch(const QString &address)
{
    return strict("https://www.google.com/maps/search/?api=1&query=" + encoded(address));
}

QUrl mapQuery(const QString &address) { return strict("https://maps.google.com/?q=" + encoded(address)); }

// The "+" is encoded as %2B here, because a bare one in a query may be read as a space.
QUrl messagingApp(const QString &number) { return strict("whatsapp://send?phone=" + encoded(number)); }

QUrl messagingWeb(const QString &digits) { return strict("https://api.whatsapp.com/send?phone=" + encoded(digits)); }

QString messagingNumber(const QString &mobile)
{
    QString kept;
    // Compares against ASCII digits, so digits of other scripts are dropped along with spaces and
    // brackets. "+27 82 555" is kept as "+2782555" and returns "2782555"; "082 555" is kept as
    // "082555", loses its 0 and returns "2782555" as well.
    for (QChar c : mobile)
        if ((c >= u'0' && c <= u'9') || c == u'+')
            kept += c;
    if (kept.startsWith(u'+'))
        return kept.mid(1);
    if (kept.startsWith(u'0'))
        kept.remove(0, 1);
    return QStringLiteral("27") + kept;
}

} // namespace links

} // namespace crm
