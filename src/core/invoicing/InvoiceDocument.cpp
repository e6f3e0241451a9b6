/*
 * Moves documents between their JSON maps and the header the editor works on.
 * InvoiceRecord::fromJson reads a map once, then applyArgument, applyLoaded and applySaved each
 * copy their own share of the record into the header, while applyDraft reads the body of an
 * unanswered save directly. Fields a function does not set keep their earlier value, so the order
 * of these calls shapes the result. actionDocument goes the other way and lays the header over a
 * map. The partner functions at the end take over a picked partner, or check a partner map
 * strictly before it is edited.
 */
#include "core/invoicing/InvoiceDocument.h"

#include "core/AppError.h"
#include "core/Dates.h"
#include "core/invoicing/InvoiceTotals.h"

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

Id InvoiceHeader::partnerId() const
{
    return Id::fromJson(json::at(partner, "id"));
}

namespace {
Json objectOrEmpty(const Json &value) { return value.is_object() ? value : Json::object(); }

std::optional<QString> idText(const Json &value)
{
    // Only null means no value; an empty text is kept as "".
    if (value.is_null())
        return std::nullopt;
    return json::text(value);
}

// An id the editor keeps even when the document has none: "" stands for it.
Id idOrEmpty(const Id &id) { return id.isNull() ? Id::fromJson(Json("")) : id; }
} // namespace

// Anything but a map gives a default record whose raw is an empty map, so the apply functions can
// read from it without a check of their own.
InvoiceRecord InvoiceRecord::fromJson(const Json &invoice)
{
    InvoiceRecord r;
    if (!invoice.is_object())
        return r;
    r.raw = invoice;
    r.id = idOf(invoice);
    r.type = json::str(invoice, "invoicetype");
    // Left unset rather than set to "draft" here; the functions that fill a header supply that
    // default.
    if (!json::at(invoice, "invoicestatus").is_null())
        r.status = json::str(invoice, "invoicestatus");
    r.number = json::str(invoice, "invoicenumber");
    r.partner = objectOrEmpty(json::at(invoice, "partner"));
    if (const Json &items = json::at(invoice, "items"); items.is_array())
        for (const Json &line : items)
            if (line.is_object())
                r.lines.push_back(InvoiceLine::fromJson(line));
    r.total = totalOf(invoice);
    r.dueAmount = dueAmountOf(invoice);
    return r;
}

// Type, payment terms, comments and the two address ids are not taken from the map; the header
// keeps what it had.
void applyArgument(InvoiceHeader &header, const InvoiceRecord &record)
{
    const Json &invoice = record.raw;
    header.invoiceId = idOrEmpty(record.id);
    header.status = record.status.value_or(QStringLiteral("draft"));
    header.number = record.number;
    header.partner = record.partner;
    header.items = record.lines;
    header.reference = json::str(invoice, "invoicereference");
    header.date = json::str(invoice, "invoicedatetime");
    header.due = json::str(invoice, "invoicedue");
    header.account = json::str(invoice, "chartofaccounts");
    header.journal = json::str(invoice, "invoicejournal");
    header.tradeAccount = json::str(invoice, "tradeaccount");
}

Json draftPartner(const Json &sent, const Json &partner, const Json &current)
{
    if (partner.is_object() && !partner.empty())
        return partner;
    // The id goes in as the JSON value that was sent, so a number stays a number instead of
    // becoming text.
    if (!json::textOrEmpty(json::at(sent, "partner")).isEmpty())
        return Json{{"id", json::at(sent, "partner")}};
    return current;
}

// An empty text and a missing one both come back as nothing.
std::optional<QString> draftText(const Json &sent, const char *key)
{
    const QString value = json::str(sent, key);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// Id, status and lines are not touched here. The other fields are overwritten even when the sent
// body lacks them, except the type, which picks the side and so is replaced only by a non-empty
// one, and the partner, which falls back to the current one.
void applyDraft(InvoiceHeader &header, const Json &sent, const Json &partner)
{
    header.partner = draftPartner(sent, partner, header.partner);
    header.billingAddressId = draftText(sent, "billing_address_id");
    header.shippingAddressId = draftText(sent, "shipping_address_id");
    header.terms = draftText(sent, "invoiceterms");
    if (const QString type = json::str(sent, "invoicetype"); !type.isEmpty())
        header.type = type;
    header.number = json::str(sent, "invoicenumber");
    header.date = json::str(sent, "invoicedatetime");
    header.reference = json::str(sent, "invoicereference");
    header.due = json::str(sent, "invoicedue");
    header.comments = json::str(sent, "comments");
    header.account = json::str(sent, "chartofaccounts");
    header.journal = json::str(sent, "invoicejournal");
    header.tradeAccount = json::str(sent, "tradeaccount");
}

QString loadedDate(const Json &value, QDate today)
{
    const QString text = json::textOrEmpty(value);
    // Any time of day is dropped: "2024-05-03T10:00:00" gives "2024-05-03".
    if (!text.isEmpty())
        if (const auto moment = dates::parseIso(text))
            return moment->date().toString(QStringLiteral("yyyy-MM-dd"));
    return today.toString(QStringLiteral("yyyy-MM-dd"));
}

// Type, reference, address ids and the three account choices are not read from the reply and stay
// as they are in the header.
void applyLoaded(InvoiceHeader &header, const InvoiceRecord &record, QDate today)
{
    const Json &invoice = record.raw;
    header.partner = record.partner;
    header.status = record.status.value_or(QStringLiteral("draft"));
    header.number = record.number;
    header.invoiceId = idOrEmpty(record.id);
    header.terms = idText(json::at(invoice, "invoiceterms"));
    header.items.clear();
    for (const InvoiceLine &read : record.lines) {
        // A line reads its figures from its map in fromJson, so the gaps are filled in a copy and
        // the line is read again; that keeps its figures and raw map in step. An empty "tax" still
        // counts as no record, so the rate goes on coming from "tax_rate", while "tax_amount"
        // becomes a present 0 instead of nothing.
        Json line = read.raw();
        if (json::at(line, "tax").is_null())
            line["tax"] = Json::object();
        if (json::at(line, "tax_amount").is_null())
            line["tax_amount"] = 0.0;
        header.items.push_back(InvoiceLine::fromJson(line));
    }
    header.date = loadedDate(json::at(invoice, "invoicedatetime"), today);
    header.due = loadedDate(json::at(invoice, "invoicedue"), today);
    header.comments = json::str(invoice, "comments");
}

// Partner, dates, texts and choices stay as edited. The id is taken without idOrEmpty, so an
// absent one leaves the header's id null. The reply's lines replace the header's even when it has
// none.
void applySaved(InvoiceHeader &header, const InvoiceRecord &record)
{
    header.invoiceId = record.id;
    header.status = record.status.value_or(QStringLiteral("draft"));
    header.number = record.number;
    header.items = record.lines;
}

Json actionDocument(const Json &shown, const InvoiceHeader &header)
{
    // Works on a copy. Id, number and type only fill gaps in the map, whereas the partner and the
    // values shown on screen replace what it held.
    Json document = shown.is_object() ? shown : Json::object();
    if (InvoiceRecord::idOf(document).isNull() && !header.invoiceId.isNull())
        document["id"] = header.invoiceId.toJson();
    if (json::str(document, "invoicenumber").isEmpty() && !header.number.isEmpty())
        document["invoicenumber"] = header.number.toStdString();
    if (json::str(document, "invoicetype").isEmpty())
        document["invoicetype"] = header.type.toStdString();
    // With a null partner in the header, the map keeps its own.
    if (header.partner.is_object())
        document["partner"] = header.partner;
    // What the screen shows, under the keys the duplicate and the refund send.
    const Totals totals = documentTotals(header.items);
    document["invoice_date"] = header.date.toStdString();
    // The amounts are written as text, recomputed from the header's lines and not taken from the
    // stored totals.
    document["subtotal"] = totals.subtotal.toText().toStdString();
    document["tax_amount"] = totals.tax.toText().toStdString();
    document["invoice_reference"] = header.reference.toStdString();
    document["invoice_terms"] = header.terms.value_or(QString()).toStdString();
    document["due_date"] = header.due.toStdString();
    document["invoice_total"] = totals.total().toText().toStdString();
    // The e-mail reads the document's own names for its total and date.
    document["invoicetotal"] = totals.total().toText().toStdString();
    // An empty date leaves the map's own "invoicedatetime" in place, although "invoice_date" above
    // is written either way.
    if (!header.date.isEmpty())
        document["invoicedatetime"] = header.date.toStdString();
    return document;
}

Json shortDocument(const InvoiceHeader &header)
{
    Json document = Json::object();
    document["id"] = header.invoiceId.toJsonOrEmpty();
    document["invoicenumber"] = header.number.toStdString();
    return document;
}

void mergeInto(Json &into, const Json &from)
{
    // Done before looking at the source, so the target ends up a map even when there is nothing to
    // copy.
    if (!into.is_object())
        into = Json::object();
    if (!from.is_object())
        return;
    // The copy is shallow: a nested map replaces the old one whole, and a null overwrites a value.
    for (auto it = from.begin(); it != from.end(); ++it)
        into[it.key()] = it.value();
}

void takePartner(InvoiceHeader &header, const Json &partner)
{
    header.partner = objectOrEmpty(partner);
    // Both ids are set even when empty, unlike in applyDraft, where an empty id becomes none.
    header.billingAddressId = json::str(partner, "billing_address");
    header.shippingAddressId = json::str(partner, "shipping_address");
}

namespace {
// Never returns, so the readers below can go straight on to use the value after their type check.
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

// Only a JSON boolean is accepted; 1 or "true" is refused, and the fallback serves for null alone.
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

// The first value that cannot be read throws, so the caller gets a complete partner or none.
Partner partnerForEditing(const Json &map)
{
    if (!map.is_object())
        throw AppError(QStringLiteral("There is no partner to edit"));
    Partner p;
    p.id = optionalId(map, "id");
    // The display name steps in only when "partnername" is null or absent; an empty "partnername"
    // is kept.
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
    // Required means present: an empty text passes.
    p.companyName = requiredText(map, "company_name");
    p.displayName = requiredText(map, "display_name");
    p.billingAddress = optionalId(map, "billing_address");
    p.shippingAddress = optionalId(map, "shipping_address");
    p.paymentTermId = optionalId(map, "payment_term_id");
    p.hasPortalAccess = flag(map, "has_portal_access", false);
    std::vector<Json> contacts;
    const Json &given = json::at(map, "contacts");
    // Absent contacts give an empty list, but one entry that is not a map refuses the whole
    // partner, where InvoiceRecord::fromJson would skip such an item.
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
