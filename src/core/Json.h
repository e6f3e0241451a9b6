#pragma once
// Server data, request bodies and caches are ordered JSON: key order is kept as written, and
// whole numbers stay distinct from reals (2 vs 2.0). The lenient readers below are the only
// place where loosely typed server values become numbers, flags and texts.
#include <QMetaType>
#include <QString>
#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
// What Qt's type registry would otherwise work out for itself in every file that sees the
// declaration below: whether a Json compares and streams. A Json converts implicitly to nearly
// anything, so finding that out tries every operator of QDebug and QDataStream against every
// conversion, seconds of compile time in each file. The answers are what that search finds.
namespace QTypeTraits {
template <> struct has_operator_equal<Json> : std::true_type {};
template <> struct has_operator_less_than<Json> : std::true_type {};
template <> struct has_ostream_operator<QDebug, Json> : std::false_type {};
template <> struct has_ostream_operator<QDataStream, Json> : std::false_type {};
template <> struct has_istream_operator<QDataStream, Json> : std::false_type {};
} // namespace QTypeTraits
// Rows ride in item models and signals as QVariants; declared here, beside the type, so every
// file that carries one sees the same declaration.
Q_DECLARE_METATYPE(Json)

namespace json {

// Deeper nesting than this is refused as not JSON: replies are outside input.
inline constexpr int maximumDepth = 512;

// Parses UTF-8 JSON text; nothing on malformed input or nesting deeper than maximumDepth
// (never throws).
std::optional<Json> parse(const QByteArray &text);
// As parse(), saying on the way whether a number larger than `limit` in magnitude (or no finite
// number) is in the value: numberPastLimit() then tells where, without walking every value that is not.
std::optional<Json> parse(const QByteArray &text, double limit, bool &numberPast);

// A list's first entry, as a step of the way down to a list kept inside it:
// {"coa", json::firstEntry, "tree"} is the "tree" of the first entry of "coa".
struct FirstEntry {
    explicit constexpr FirstEntry() = default;
};
inline constexpr FirstEntry firstEntry{};

// One step of the way from a document's top down to a list: a member's key, or a list's first entry.
struct Step {
    Step(const char *key) : key(key) {}
    Step(std::string key) : key(std::move(key)) {}
    Step(FirstEntry) : first(true) {}
    // No entry but the first is a step, and a literal 0 would otherwise be taken for a key.
    Step(int) = delete;
    Step(std::nullptr_t) = delete;
    bool operator==(const Step &) const = default;

    std::string key;     // empty for the first entry
    bool first = false;  // a list's first entry rather than a member
};

// A list of a document handed out entry by entry as it is read, rather than kept in the value:
// a list's reply is read into its rows without its whole decoded tree beside them. The list is
// the one at the end of `keys`, step by step from the document's top ({"products"}; {"data",
// "accounts"}; {"coa", json::firstEntry, "tree"}); the document keeps that member as an empty
// list, so that the rest of it (a "message", the first entry's other members) reads as ever.
// Where a step finds nothing (a key missing, no first entry, no map or list where one is
// stepped into) or the member holds no list, nothing is handed out and the document reads as it
// would without. `read` takes each entry of the list (a record or anything else), in order, as
// soon as it is read, on the thread that reads the text.
struct EachEntry {
    std::vector<Step> keys;
    std::function<void(Json entry)> read;
    bool given() const { return !keys.empty() && read; }
};
// The lists of one document handed out as it is read, each entry to its own list's reader. Lists
// inside a list handed out go with its entries: the first list named takes a place named twice.
struct EachEntries : std::vector<EachEntry> {
    using std::vector<EachEntry>::vector;
    EachEntries() = default;
    // One list alone (none where `one` is not given).
    EachEntries(EachEntry one)
    {
        if (one.given())
            push_back(std::move(one));
    }
    bool given() const
    {
        for (const EachEntry &each : *this)
            if (each.given())
                return true;
        return false;
    }
};

// What decode() read.
struct Decoding {
    std::optional<Json> value;  // nothing when the text is not JSON (nothing else is then set)
    // A number past the limit is in the value: numberPastLimit() tells where.
    bool numberPast = false;
    // Where the first entry handed out that holds a number past the limit has it
    // ("products[2].price", "coa[0].tree[4].balance"); from that entry on nothing more is handed
    // out, of any list.
    std::optional<QString> entryPast;
    // Where a list is ("products") when its member, or a key on the way to it, is given again after
    // its entries were handed out: the document, though JSON, cannot stand for the list. Nothing
    // more is handed out.
    std::optional<QString> givenTwice;
};
// As parse(text, limit, numberPast), handing out the lists `lists` name as they are read. With
// `consume`, the text's memory is given back to the system as it is read: afterwards the text
// reads as zeros, whether or not it was JSON. For a body let go once decoded (a list's), so that
// its bytes and the values made of them are not held whole side by side. Throws what `read` throws.
Decoding decode(const QByteArray &text, double limit, const EachEntries &lists = {}, bool consume = false);
// How many times parse() has compared two keys of an object on this thread so far: the work an
// object's keys take, which a test bounds for keys the host may have chosen to collide.
std::uint64_t keyComparisons();
// Compact UTF-8 encoding.
QByteArray dump(const Json &value);
// Appends UTF-8 text as a JSON string, quoted and escaped, for JSON written as text piece by piece.
void appendString(QByteArray &out, QByteArrayView text);
// The compact text of an object and a last member whose value is written after it elsewhere:
// {"a":1,"key": — the value and a closing brace complete it. For a large value built as text
// where it is made (a statement read from its file) inside a body made here.
QByteArray openLastMember(const Json &object, const char *key);

// A number, or text that reads as one, gives the number; anything else 0.
double toNumber(const Json &value);
// As toNumber, truncated toward zero for whole numbers ("12" → 12, 12.7 → 12, "x" → 0).
qint64 toInt(const Json &value);
// Decimal digits with an optional sign and blanks around them; nothing for other text.
std::optional<qint64> parseWholeNumber(const QString &text);
// A number, or numeric text; nothing for other text.
std::optional<double> parseNumber(const QString &text);
// The text form of a value: text unchanged, 17 → "17", 2.0 → "2.0", true → "true",
// null → "null", arrays and objects as compact JSON.
QString text(const Json &value);
// The text form, but empty for null or a missing value.
QString textOrEmpty(const Json &value);
// A flag is set by true or "true".
bool isTrue(const Json &value);

// Member look-ups that never throw: a missing key or a non-object gives null.
const Json &at(const Json &object, const char *key);
QString str(const Json &object, const char *key);  // textOrEmpty of the member

// A reply's "message" when it is text; empty otherwise. A number or a map in its place is not
// a message for the user ("5" and "123456789.125" are not shown as one).
QString messageText(const Json &reply);

// Where the first number larger than `limit` in magnitude sits in the value, as a path of keys
// and positions ("orders[2].total"; "" for the value itself); nothing when there is none.
std::optional<QString> numberPastLimit(const Json &value, double limit);

Json from(const QString &s);
// The text, or null when there is none.
Json from(const std::optional<QString> &s);
inline QString qstr(const std::string &s) { return QString::fromStdString(s); }

} // namespace json
