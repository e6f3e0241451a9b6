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
// midnight and midnight UTC (a day). Nothing for a value that is neither.
std::vector<Json> momentForms(const Json &value);
// The time of day a moment sent was typed at ("21:00"); "" for a value without one.
QString typedTime(const Json &value);

// Sets the value at a JSON pointer of a record (a copy).
Json withValue(Json record, const std::string &pointer, const Json &value);
// Removes the value at a JSON pointer of a record (a copy).
Json without(Json record, const std::string &pointer);

} // namespace hostforms
