#pragma once
// The values a host may list for a value a write sent: the same value in another of its forms
// (an e-mail in capitals, a phone number in its international form, 50.00 for 50, a moment in
// UTC), and values one step off it (a text extended or cut short, an amount a cent more, the id
// 12 for 1, the next day). The table of writes makes its cases from these, for every field the
// write compares, so that no case is picked by hand.
#include <QString>
#include <vector>
#include "core/Json.h"
#include "core/WriteOutcome.h"

namespace hostforms {

// The kind a field compares as: its declared kind, else the one its name and value give.
outcome::As kindOf(const outcome::Compared &field, const Json &value);

// The same value as a host may list it otherwise; the value itself when it has no other form.
Json otherForm(const Json &value, outcome::As as);

// Values one step off, each never the same as `value` (a text extended, a text cut short, a
// number one more...).
std::vector<Json> offByOne(const Json &value, outcome::As as);

// A moment or day sent, in each form a host may list it: as sent, as UTC without a zone, with
// "Z", with an offset, with fractions of a second (a moment); as an ISO day, an ISO moment at its
// midnight, midnight UTC, and the UTC moment of its local midnight with and without "Z" (a day).
// Nothing for a value that is neither.
std::vector<Json> momentForms(const Json &value);
// The time of day a moment sent was typed at ("21:00"); "" for a value without one.
QString typedTime(const Json &value);

// Other moments near a moment sent, each never the same instant in any reading of it: moved by a
// minute and by an hour either way, and over the midnight before and after it in this zone and
// in UTC; each written with this zone's offset, in UTC with "Z" and in UTC without a zone. For a
// day sent: the day before and after, as ISO days and as the UTC moment of their local midnight
// with "Z" (a midnight sent where a day is compared is that day). Nothing for a value that is neither.
std::vector<Json> movedMoments(const Json &sent, outcome::As as);

// The host's empty forms of a leaf sent empty, zero or false, by number: 0 left out (absent),
// 1 null, 2 "", 3 zero for an amount or a number and false for a flag (null for any other kind).
inline constexpr int kEmptyForms = 4;
// A leaf sent in one of the host's empty forms of its kind: null, blank, 0 for an amount or a
// number, false for a flag.
bool sentEmpty(const Json &value, outcome::As as);
Json emptyForm(int form, outcome::As as);
// What the host fills a leaf that is its own to fill with.
inline const char *const kFilledByHost = "Filled by the host";

// Sets the value at a JSON pointer of a record (a copy).
Json withValue(Json record, const std::string &pointer, const Json &value);
// Removes the value at a JSON pointer of a record (a copy).
Json without(Json record, const std::string &pointer);

} // namespace hostforms
