#include "models/JournalEntry.h"
#include "core/AppError.h"
#include "core/Dates.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace {

[[noreturn]] void wrongKind(const char *record, const char *key, const char *expected)
{
    throw AppError(QStringLiteral("Invalid %1: \"%2\" is not %3")
                       .arg(QLatin1String(record), QLatin1String(key), QLatin1String(expected)));
}

// Text, or "" when absent or null; any other kind fails.
QString textValue(const Json &value, const char *record, const char *key)
{
    if (value.is_null())
        return {};
    if (!value.is_string())
        wrongKind(record, key, "text");
    return json::qstr(value.get_ref<const std::string &>());
}

QString textOf(const Json &map, const char *record, const char *key) { return textValue(json::at(map, key), record, key); }

// The same check where the text itself is not kept.
void requireText(const Json &value, const char *record, const char *key)
{
    if (!value.is_null() && !value.is_string())
        wrongKind(record, key, "text");
}

// An integer judged by its text form: 7 and "7" pass; 7.0, "7.5", "", null and a missing key
// do not (their text forms are "7.0", "7.5", "" and "null"). Judged without writing that text:
// a list reads ten of these per line.
std::optional<qint64> wholeByText(const Json &value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        return number <= quint64(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(number)) : std::nullopt;
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (!value.is_string())
        return std::nullopt;
    std::string_view text = value.get_ref<const std::string &>();
    // As a whole-text pattern would take it: a sign, digits, and at most one line end after them.
    if (text.ends_with('\n'))
        text.remove_suffix(1);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    quint64 magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (error != std::errc() || end != text.data() + text.size() || magnitude > limit)
        return std::nullopt;
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

void requireWhole(const Json &value, const char *record, const char *key)
{
    if (!wholeByText(value))
        wrongKind(record, key, "a whole number");
}

// The value's text form; a text is read from where it lies, without a copy on the way.
QString textForm(const Json &value)
{
    return value.is_string() ? json::qstr(value.get_ref<const std::string &>()) : json::text(value);
}

std::optional<QDateTime> dateByText(const Json &value) { return dates::parseIso(textForm(value)); }

// A line's date is only checked, so it is read without the machine's zone.
bool readsAsDate(const Json &value) { return dates::parseIsoDate(textForm(value)).has_value(); }

// A number, or text that reads as one; null, flags and unreadable text fail.
Money strictAmount(const Json &map, const char *key)
{
    const Json &value = json::at(map, key);
    if (value.is_number() || value.is_string())
        if (const std::optional<Money> amount = Money::read(value))
            return *amount;
    wrongKind("journal entry", key, "a number");
}

// The members a line is read by. A list reads two lines per payment: its members are found in
// one walk over the line rather than by a look-up each, every one of which walks the line's two
// dozen members again.
enum LineMember {
    // checked as text
    LineName, LineModified, LineOriginTax, LineStatus, LineOriginTaxName, LineLabel, LineLastUser,
    // checked as whole numbers
    LinePosition, LineEntry, LineJournalId, LineAccount, LineQuantity, LinePartner, LineUserId, LineOrgId, LineId,
    LineDate, LineDebit, LineReference, LineAccountName, LineCredit, LinePartnerName,
    LineMemberCount
};
constexpr const char *lineMemberNames[LineMemberCount] = {
    "journalname", "lastmodified", "origintax", "journalstatus", "origintaxname", "journallabel", "lastuser",
    "journalposition", "journalentry", "journalid", "journalaccount", "journalquantity", "journalpartner", "userid", "orgid", "id",
    "journaldate", "journaldebit", "journalreference", "journalaccountname", "journalcredit", "journalpatnername"};

// Each member's value; null for one the line lacks, as json::at gives.
std::array<const Json *, LineMemberCount> lineMembers(const Json &map)
{
    static const Json null;
    static const std::unordered_map<std::string_view, int> positions = [] {
        std::unordered_map<std::string_view, int> byName;
        for (int m = 0; m < LineMemberCount; ++m)
            byName.emplace(lineMemberNames[m], m);
        return byName;
    }();
    // The lines of a reply list their members in one order: each place remembers the member it
    // held in the last line read, so that a line in that order costs one comparison a member.
    thread_local std::vector<std::pair<std::string, int>> lastOrder;
    std::array<const Json *, LineMemberCount> members;
    members.fill(&null);
    if (!map.is_object())
        return members;
    size_t place = 0;
    for (auto it = map.begin(); it != map.end(); ++it, ++place) {
        const std::string &name = it.key();
        if (place == lastOrder.size())
            lastOrder.emplace_back(std::string(), -1);
        std::pair<std::string, int> &remembered = lastOrder[place];
        if (remembered.first != name) {
            const auto found = positions.find(name);
            remembered = {name, found == positions.end() ? -1 : found->second};
        }
        if (remembered.second >= 0 && members[size_t(remembered.second)] == &null)
            members[size_t(remembered.second)] = &it.value();
    }
    return members;
}

} // namespace

Money JournalItem::parseAmount(const Json &value)
{
    if (!value.is_number() && !value.is_string())
        return Money();
    return Money::fromJson(value);
}

JournalItem JournalItem::fromJson(const Json &map)
{
    constexpr const char *record = "journal item";
    const std::array<const Json *, LineMemberCount> at = lineMembers(map);
    const auto member = [&at](LineMember m) -> const Json & { return *at[size_t(m)]; };
    for (int m = LineName; m <= LineLastUser; ++m)
        requireText(*at[size_t(m)], record, lineMemberNames[m]);
    for (int m = LinePosition; m <= LineId; ++m)
        requireWhole(*at[size_t(m)], record, lineMemberNames[m]);
    if (!readsAsDate(member(LineDate)))
        wrongKind(record, "journaldate", "a date");

    JournalItem item;
    item.journalDebit = parseAmount(member(LineDebit));
    item.journalReference = textValue(member(LineReference), record, "journalreference");
    item.journalAccountName = textValue(member(LineAccountName), record, "journalaccountname");
    item.journalCredit = parseAmount(member(LineCredit));
    item.journalPartnerName = textValue(member(LinePartnerName), record, "journalpatnername");
    return item;
}

JournalEntry JournalEntry::fromJson(const Json &map)
{
    constexpr const char *record = "journal entry";
    JournalEntry entry;
    entry.journalName = textOf(map, record, "journalname");
    entry.journalReference = textOf(map, record, "journalreference");
    const Json &date = json::at(map, "journaldate");
    const std::optional<QDateTime> moment = date.is_string() ? dateByText(date) : std::nullopt;
    if (!moment)
        wrongKind(record, "journaldate", "a date");
    entry.journalDate = *moment;
    entry.journalStatus = textOf(map, record, "journalstatus");

    const Json &id = json::at(map, "id");
    const std::optional<qint64> whole = (id.is_string() || id.is_number_integer()) ? wholeByText(id) : std::nullopt;
    if (!whole)
        wrongKind(record, "id", "a whole number");
    entry.id = *whole;
    entry.debit = strictAmount(map, "debit");
    entry.credit = strictAmount(map, "credit");

    const Json &items = json::at(map, "journalitems");
    if (!items.is_null()) {
        if (!items.is_array())
            wrongKind(record, "journalitems", "a list");
        entry.journalItems.reserve(qsizetype(items.size()));
        for (const Json &line : items) {
            if (!line.is_object())
                throw AppError(QStringLiteral("Invalid journal item format"));
            entry.journalItems << JournalItem::fromJson(line);
        }
    }

    const Json &attached = json::at(map, "attached_invoice");
    if (!attached.is_null()) {
        if (!attached.is_string())
            wrongKind(record, "attached_invoice", "text");
        entry.attachedInvoice = json::qstr(attached.get<std::string>());
    }

    const Json &invoices = json::at(map, "invoices");
    if (!invoices.is_null()) {
        if (!invoices.is_array())
            wrongKind(record, "invoices", "a list");
        for (const Json &invoice : invoices) {
            if (!invoice.is_object())
                throw AppError(QStringLiteral("Invalid invoice format"));
            entry.invoices << invoice;
        }
    }
    return entry;
}
