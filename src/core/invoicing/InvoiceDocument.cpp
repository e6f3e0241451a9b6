#include "core/invoicing/InvoiceDocument.h"

#include "core/AppError.h"
#include "core/Dates.h"

namespace invoicing {

QString prefixFor(const QString &type)
{
    if (type == InvoiceOut)
        return QStringLiteral("INV-");
    if (type == CreditOut)
        return QStringLiteral("REF-");
    if (type == CreditIn)
        return QStringLiteral("RTS-");
    return QStringLiteral("ORD-");
}

bool isSalesSide(const QString &type) { return type == InvoiceOut || type == CreditOut; }

bool picksSuppliers(const QString &type) { return type == InvoiceIn || type == CreditIn; }

Json InvoiceHeader::partnerId() const
{
    const Json &id = json::at(partner, "id");
    return id.is_null() ? Json(nullptr) : id;
}

namespace {
std::vector<Json> copiedLines(const Json &items)
{
    std::vector<Json> lines;
    if (!items.is_array())
        return lines;
    for (const Json &line : items)
        if (line.is_object())
            lines.push_back(line);
    return lines;
}

Json objectOrEmpty(const Json &value) { return value.is_object() ? value : Json::object(); }

std::optional<QString> idText(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return json::text(value);
}
} // namespace

void applyArgument(InvoiceHeader &header, const Json &invoice)
{
    header.invoiceId = json::str(invoice, "id");
    const QString status = json::str(invoice, "invoicestatus");
    header.status = json::at(invoice, "invoicestatus").is_null() ? QStringLiteral("draft") : status;
    header.number = json::str(invoice, "invoicenumber");
    header.partner = objectOrEmpty(json::at(invoice, "partner"));
    header.items = copiedLines(json::at(invoice, "items"));
    header.reference = json::str(invoice, "invoicereference");
    header.date = json::str(invoice, "invoicedatetime");
    header.due = json::str(invoice, "invoicedue");
    header.account = json::str(invoice, "chartofaccounts");
    header.journal = json::str(invoice, "invoicejournal");
    header.tradeAccount = json::str(invoice, "tradeaccount");
}

QString loadedDate(const Json &value, QDate today)
{
    const QString text = json::textOrEmpty(value);
    if (!text.isEmpty())
        if (const auto moment = dates::parseIso(text))
            return moment->date().toString(QStringLiteral("yyyy-MM-dd"));
    return today.toString(QStringLiteral("yyyy-MM-dd"));
}

void applyLoaded(InvoiceHeader &header, const Json &invoice, QDate today)
{
    header.partner = objectOrEmpty(json::at(invoice, "partner"));
    header.status = json::at(invoice, "invoicestatus").is_null() ? QStringLiteral("draft") : json::str(invoice, "invoicestatus");
    header.number = json::str(invoice, "invoicenumber");
    header.invoiceId = json::str(invoice, "id");
    header.terms = idText(json::at(invoice, "invoiceterms"));
    header.items = copiedLines(json::at(invoice, "items"));
    for (Json &line : header.items) {
        if (json::at(line, "tax").is_null())
            line["tax"] = Json::object();
        if (json::at(line, "tax_amount").is_null())
            line["tax_amount"] = 0.0;
    }
    header.date = loadedDate(json::at(invoice, "invoicedatetime"), today);
    header.due = loadedDate(json::at(invoice, "invoicedue"), today);
    header.comments = json::str(invoice, "comments");
}

void applySaved(InvoiceHeader &header, const Json &invoice)
{
    header.invoiceId = idText(json::at(invoice, "id"));
    header.status = json::at(invoice, "invoicestatus").is_null() ? QStringLiteral("draft") : json::str(invoice, "invoicestatus");
    header.number = json::str(invoice, "invoicenumber");
    header.items = copiedLines(json::at(invoice, "items"));
}

void mergeInto(Json &into, const Json &from)
{
    if (!into.is_object())
        into = Json::object();
    if (!from.is_object())
        return;
    for (auto it = from.begin(); it != from.end(); ++it)
        into[it.key()] = it.value();
}

void takePartner(InvoiceHeader &header, const Json &partner)
{
    header.partner = objectOrEmpty(partner);
    header.billingAddressId = json::str(partner, "billing_address");
    header.shippingAddressId = json::str(partner, "shipping_address");
}

namespace {
[[noreturn]] void refuseField(const char *key)
{
    throw AppError(QStringLiteral("The partner's \"%1\" cannot be read").arg(QLatin1String(key)));
}

std::optional<QString> optionalText(const Json &map, const char *key)
{
    const Json &v = json::at(map, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        refuseField(key);
    return json::qstr(v.get<std::string>());
}

// Ids may come as numbers; they are kept as their text.
std::optional<QString> optionalId(const Json &map, const char *key)
{
    const Json &v = json::at(map, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string() && !v.is_number())
        refuseField(key);
    return json::text(v);
}

QString requiredText(const Json &map, const char *key)
{
    const std::optional<QString> v = optionalText(map, key);
    if (!v)
        throw AppError(QStringLiteral("The partner has no \"%1\"").arg(QLatin1String(key)));
    return *v;
}

bool flag(const Json &map, const char *key, bool fallback)
{
    const Json &v = json::at(map, key);
    if (v.is_null())
        return fallback;
    if (!v.is_boolean())
        refuseField(key);
    return v.get<bool>();
}
} // namespace

Partner partnerForEditing(const Json &map)
{
    if (!map.is_object())
        throw AppError(QStringLiteral("There is no partner to edit"));
    Partner p;
    p.id = optionalId(map, "id");
    p.partnername = optionalText(map, "partnername").value_or(optionalText(map, "display_name").value_or(QString()));
    p.email = optionalText(map, "email");
    p.phone = optionalText(map, "phone");
    p.mobile = optionalText(map, "mobile");
    p.address = optionalText(map, "address");
    p.partnerType = optionalText(map, "partner_type").value_or(QStringLiteral("partner"));
    p.imageUrl = optionalText(map, "image_url");
    p.partnerref = optionalText(map, "partnerref");
    p.taxId = optionalText(map, "tax_id");
    p.website = optionalText(map, "website");
    p.notes = optionalText(map, "notes");
    p.salutation = optionalText(map, "salutation");
    p.isActive = flag(map, "is_active", true);
    p.isBusiness = flag(map, "is_business", true);
    p.companyName = requiredText(map, "company_name");
    p.displayName = requiredText(map, "display_name");
    p.billingAddress = optionalId(map, "billing_address");
    p.shippingAddress = optionalId(map, "shipping_address");
    p.paymentTermId = optionalId(map, "payment_term_id");
    p.hasPortalAccess = flag(map, "has_portal_access", false);
    std::vector<Json> contacts;
    const Json &given = json::at(map, "contacts");
    if (!given.is_null() && !given.is_array())
        refuseField("contacts");
    if (given.is_array())
        for (const Json &c : given) {
            if (!c.is_object())
                refuseField("contacts");
            contacts.push_back(c);
        }
    p.contacts = std::move(contacts);
    return p;
}

} // namespace invoicing
