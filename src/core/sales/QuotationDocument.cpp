/*
 * Carries a quotation between JSON records and one QuotationHeader that the caller owns; nothing
 * is kept here between calls. The opener's record, the load reply, the save reply and a sent draft
 * each have their own apply function, which overwrites the fields that source settles and leaves
 * the rest of the header alone. After a save without an answer, holdsSaved() compares the record
 * read again with what was sent, and keepTyped() can lay the user's entries over it.
 * actionRecord() goes the other way and writes the header and totals into a record.
 */
#include "core/sales/QuotationDocument.h"

#include "core/AppError.h"
#include "core/Dates.h"
#include "core/invoicing/DueDates.h"
#include "core/invoicing/InvoiceDocument.h"

namespace sales {

Id QuotationHeader::partnerId() const { return Id::fromJson(json::at(partner, "id")); }

namespace {
Json objectOrEmpty(const Json &value) { return value.is_object() ? value : Json::object(); }

// A text of the opener's record: absent reads as the fallback, anything but text refuses.
QString argumentText(const Json &record, const char *key, const QString &fallback = {})
{
    const Json &value = json::at(record, key);
    if (value.is_null())
        return fallback;
    if (!value.is_string())
        throw AppError(QStringLiteral("The quotation's \"%1\" is not text").arg(QLatin1String(key)));
    return QString::fromStdString(value.get<std::string>());
}

// The id as the host gave it; the editor keeps "" for a quotation that has none yet.
Id idOrEmpty(const Json &value)
{
    const Id id = Id::fromJson(value);
    return id.isNull() ? Id::fromJson(Json("")) : id;
}

// Anything but a list gives no lines, and entries that are not maps are skipped, so the result can
// be shorter than the list. With withTaxDefaults, which only applyLoaded() sets, a missing or null
// "tax" and "tax_amount" are filled in before the line is parsed.
std::vector<invoicing::InvoiceLine> linesOf(const Json &items, bool withTaxDefaults)
{
    std::vector<invoicing::InvoiceLine> lines;
    if (!items.is_array())
        return lines;
    for (const Json &item : items) {
        if (!item.is_object())
            continue;
        if (!withTaxDefaults) {
            lines.push_back(invoicing::InvoiceLine::fromJson(item));
            continue;
        }
        // Works on a copy, so the defaults never reach the caller's record.
        Json line = item;
        // contains() goes first because the index operator would itself add a missing key as null;
        // a missing key and a null one get the same default.
        if (!line.contains("tax") || line["tax"].is_null())
            line["tax"] = Json::object();
        if (!line.contains("tax_amount") || line["tax_amount"].is_null())
            line["tax_amount"] = 0.0;
        lines.push_back(invoicing::InvoiceLine::fromJson(line));
    }
    return lines;
}
} // namespace

void applyArgument(QuotationHeader &header, const Json &quotation)
{
    // Null passes here and for the lines below: an opener may leave either out, which then reads
    // as an empty partner map or no lines.
    const Json &partner = json::at(quotation, "partner");
    if (!partner.is_null() && !partner.is_object())
        throw AppError(QStringLiteral("The quotation's partner is not a record"));
    const Json &items = json::at(quotation, "items");
    if (!items.is_null() && !items.is_array())
        throw AppError(QStringLiteral("The quotation's lines are not a list"));
    // Every value is read before any is taken: a refused record leaves the header as it was.
    QuotationHeader next = header;
    // Terms, comments and address ids are not read from the opener's record; they carry over from
    // the header through the copy.
    next.quotationId = idOrEmpty(json::at(quotation, "id"));
    next.status = argumentText(quotation, "quotestatus", QStringLiteral("draft"));
    next.number = argumentText(quotation, "quotenumber");
    next.partner = objectOrEmpty(partner);
    next.items = linesOf(items, false);
    next.reference = argumentText(quotation, "quotereference");
    next.date = argumentText(quotation, "quotedatetime");
    next.expiry = argumentText(quotation, "quoteexpiry");
    header = std::move(next);
}

QString calendarDate(const Json &value)
{
    const QString text = json::textOrEmpty(value);
    if (text.isEmpty())
        return {};
    const std::optional<QDateTime> moment = dates::parseIso(text);
    if (!moment)
        return {};
    // A moment with an offset can change day on its way to UTC: "2024-03-31T23:30:00-02:00" is
    // 01:30 on 1 April in UTC and gives "2024-04-01", while the same text without the offset gives
    // "2024-03-31".
    const QDateTime at = moment->timeSpec() == Qt::LocalTime ? *moment : moment->toUTC();
    return at.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The reference and the two address ids are not touched, so they keep what the header held before
// the load.
void applyLoaded(QuotationHeader &header, const Json &record)
{
    // A record without a customer keeps the one chosen: the user's pick is never dropped by a
    // reply that does not name one.
    if (const Json &partner = json::at(record, "partner"); partner.is_object())
        header.partner = partner;
    else if (!header.partner.is_object())
        header.partner = Json::object();
    const Json &status = json::at(record, "quotestatus");
    header.status = status.is_null() ? QStringLiteral("draft") : json::text(status);
    header.number = json::str(record, "quotenumber");
    header.quotationId = Id::fromJson(json::at(record, "id"));
    const Json &terms = json::at(record, "quoteterms");
    // Unlike the customer and the dates, terms follow the record even when it has none: an earlier
    // choice is then cleared to no value.
    header.terms = terms.is_null() ? std::nullopt : std::optional<QString>(json::text(terms));
    header.items = linesOf(json::at(record, "items"), true);
    // A record without a readable date keeps the one shown (today's for a new quotation): a
    // blank date would be saved as no date at all.
    if (const QString date = calendarDate(json::at(record, "quotedatetime")); !date.isEmpty())
        header.date = date;
    if (const QString expiry = calendarDate(json::at(record, "quoteexpiry")); !expiry.isEmpty())
        header.expiry = expiry;
    header.comments = json::str(record, "comments");
}

// Customer, dates, terms, reference and comments are left alone, so entries in the header survive
// the reply. The lines are replaced as a whole, without the tax defaults that a load adds.
void applySaved(QuotationHeader &header, const Json &record)
{
    header.quotationId = Id::fromJson(json::at(record, "id"));
    const Json &status = json::at(record, "quotestatus");
    header.status = status.is_null() ? QStringLiteral("draft") : json::text(status);
    header.number = json::str(record, "quotenumber");
    header.items = linesOf(json::at(record, "items"), false);
}

// Id, status and lines are not restored here and stay as the header has them.
void applyDraft(QuotationHeader &header, const Json &sent, const Json &partner)
{
    header.partner = invoicing::draftPartner(sent, partner, header.partner);
    header.billingAddressId = invoicing::draftText(sent, "billing_address_id");
    header.shippingAddressId = invoicing::draftText(sent, "shipping_address_id");
    header.terms = invoicing::draftText(sent, "quoteterms");
    header.number = json::str(sent, "quotenumber");
    header.date = json::str(sent, "quotedatetime");
    header.reference = json::str(sent, "quotereference");
    header.expiry = json::str(sent, "quoteexpiry");
    header.comments = json::str(sent, "comments");
}

// The reference is checked through recordHolds() against the sent body, because applyLoaded() does
// not put it into the header. Terms compare as optionals, so no terms and empty terms count as
// different.
bool holdsSaved(const QuotationHeader &read, const Json &record, const QuotationHeader &typed, const Json &body)
{
    return read.partnerId() == typed.partnerId() && read.date == typed.date && read.expiry == typed.expiry
           && read.terms == typed.terms && read.comments == typed.comments && recordHolds(record, body, {"quotereference"});
}

// Has to run after the header took the record read again: a later applyLoaded() would replace the
// typed customer, terms and comments, and the dates wherever the record has readable ones.
void keepTyped(QuotationHeader &header, const QuotationHeader &typed)
{
    header.partner = typed.partner;
    header.billingAddressId = typed.billingAddressId;
    header.shippingAddressId = typed.shippingAddressId;
    header.date = typed.date;
    header.reference = typed.reference;
    header.expiry = typed.expiry;
    header.terms = typed.terms;
    header.comments = typed.comments;
}

// Both address ids are replaced together with the customer, even when the new one has none, so no
// address of the previous customer stays on the quotation.
void takePartner(QuotationHeader &header, const Json &partner)
{
    header.partner = objectOrEmpty(partner);
    header.billingAddressId = json::str(partner, "billing_address");
    header.shippingAddressId = json::str(partner, "shipping_address");
}

bool canEdit(bool editing, const QString &status)
{
    const QString s = status.toLower();
    return editing && (s == QLatin1String("draft") || s == QLatin1String("sent"));
}

std::optional<QString> expiryAfter(const QString &date, int days)
{
    // The text must match the pattern in full; an empty or half-typed date is invalid and yields
    // nothing. For example, "2024-01-31" plus 30 days is "2024-03-01", as February has 29 days
    // that year.
    const QDate base = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!base.isValid())
        return std::nullopt;
    return invoicing::dateText(dates::addCalendarDays(base, days));
}

Json actionRecord(const Json &opened, const QuotationHeader &header, const invoicing::Totals &totals)
{
    // Starts from a copy of the opened record, so members not written below pass through unchanged
    // and the caller's record is not altered.
    Json record = opened.is_object() ? opened : Json::object();
    auto put = [&record](const char *key, const QString &value) { record[key] = value.toStdString(); };
    record["id"] = header.quotationId.toJsonOrEmpty();
    put("quotenumber", header.number);
    put("quotestatus", header.status);
    record["partner"] = objectOrEmpty(header.partner);
    put("quotedatetime", header.date);
    put("quotereference", header.reference);
    // No terms is written as empty text, so the key is present in the record either way and an old
    // value from the opened record cannot linger.
    put("quoteterms", header.terms.value_or(QString()));
    put("quoteexpiry", header.expiry);
    put("subtotal", totals.subtotal.toText());
    put("tax_amount", totals.tax.toText());
    put("quotetotal", totals.total().toText());
    return record;
}

} // namespace sales
