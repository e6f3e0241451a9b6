/*
 * Builds the checks that decide whether a listed record is the one a write made, and the texts
 * that name such a record to the user. Each check is a closure that owns its paths and compares
 * the sent body with one record. It answers true or false when it can judge, and nothing when a
 * value it needs is absent, so a missing field does not count as a mismatch.
 */
#include "api/invoicing/DocumentLooks.h"
#include "core/Money.h"


namespace api::invoicing::looks {

namespace {
// Returns a reference into `record`, or to a shared null when the path leads nowhere, so the
// record must outlive the result. A non-empty pointer has to start with a slash.
const Json &valueAt(const Json &record, const std::string &pointer)
{
    static const Json none;
    const Json::json_pointer at(pointer);
    return record.contains(at) ? record.at(at) : none;
}
} // namespace

// Compares whole cents, so "12.5" and "12.50" agree. With `anySign` a sent 12.50 also matches a
// listed -12.50, because 1250 equals the negated -1250.
outcome::Check amountWhenSent(std::string sent, std::string listed, bool anySign)
{
    return [sent = std::move(sent), listed = std::move(listed), anySign](const Json &body, const Json &record) -> std::optional<bool> {
        const Json &a = valueAt(body, sent);
        const Json &b = valueAt(record, listed);
        if (a.is_null() || b.is_null() || json::text(a).trimmed().isEmpty())
            return std::nullopt;
        const std::optional<Money> x = Money::read(a);
        const std::optional<Money> y = Money::read(b);
        // Both values are present here, so one that cannot be read as money is a mismatch, not an
        // abstention.
        if (!x || !y)
            return false;
        return x->cents() == y->cents() || (anySign && x->cents() == -y->cents());
    };
}

// A blank sent text abstains, but a listed text that is present and blank is still compared.
outcome::Check textWhenSent(std::string sent, std::string listed)
{
    return [sent = std::move(sent), listed = std::move(listed)](const Json &body, const Json &record) -> std::optional<bool> {
        const Json &a = valueAt(body, sent);
        const Json &b = valueAt(record, listed);
        if (a.is_null() || json::text(a).trimmed().isEmpty() || b.is_null())
            return std::nullopt;
        return outcome::sameText(json::text(a), json::text(b));
    };
}

// Unlike the checks above, a blank counts as a value: two blanks agree, and a blank against a
// filled field is a mismatch.
outcome::Check blankOrSame(std::string sent, std::string listed, outcome::As as)
{
    return [sent = std::move(sent), listed = std::move(listed), as](const Json &body, const Json &record) -> std::optional<bool> {
        const Json::json_pointer at(listed);
        // Tests for the path itself, since a field present with null is a blank to be compared,
        // while an absent one says nothing.
        if (!record.contains(at) || !body.contains(Json::json_pointer(sent)))
            return std::nullopt;
        const Json &a = valueAt(body, sent);
        const Json &b = valueAt(record, listed);
        const bool aBlank = a.is_null() || json::text(a).trimmed().isEmpty();
        const bool bBlank = b.is_null() || json::text(b).trimmed().isEmpty();
        if (aBlank || bBlank)
            return aBlank && bBlank;
        return outcome::sameValue(a, b, as);
    };
}

// Looks at the record alone; the sent body plays no part. "Paid " matches "paid", because the
// listed text is trimmed and case is ignored.
outcome::Check statusIn(std::string listed, QStringList statuses)
{
    return [listed = std::move(listed), statuses = std::move(statuses)](const Json &, const Json &record) -> std::optional<bool> {
        const Json &status = valueAt(record, listed);
        if (status.is_null())
            return std::nullopt;
        return statuses.contains(json::text(status).trimmed(), Qt::CaseInsensitive);
    };
}

std::optional<Json> rowWithId(const std::vector<Json> &rows, const Id &id)
{
    return recordWithId(QList<Json>(rows.begin(), rows.end()), id);
}

// A document without a number is named by its id, so the name has something after the "#" whenever
// the row has an id.
QString documentName(const Json &row, bool quotation)
{
    const QString number = json::str(row, quotation ? "quotenumber" : "invoicenumber");
    return QStringLiteral("#") + (number.isEmpty() ? Id::fromJson(json::at(row, "id")).text() : number);
}

// Date, partner and total are added only when present, so no empty separators appear. A total that
// cannot be read as money is left out.
QString describeDocument(const Json &row, bool quotation)
{
    QStringList parts{documentName(row, quotation)};
    if (const QString date = json::str(row, quotation ? "quotedatetime" : "invoicedatetime"); !date.isEmpty())
        parts << date;
    const Json &partner = json::at(row, "partner");
    QString name = json::str(partner, "display_name");
    if (name.isEmpty())
        name = json::str(partner, "partnername");
    if (!name.isEmpty())
        parts << name;
    if (const Json &total = json::at(row, quotation ? "quotetotal" : "invoicetotal"); !total.is_null())
        if (const std::optional<Money> amount = Money::read(total))
            parts << amount->toText();
    return parts.join(QStringLiteral(" · "));
}

} // namespace api::invoicing::looks
