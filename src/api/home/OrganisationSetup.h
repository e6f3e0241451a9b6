#pragma once
// What an organisation still lacks before its documents can be produced: contact details,
// address, logo and, when it charges tax, its tax number.
#include <QList>
#include "core/Json.h"

namespace OrganisationSetup {

enum class Item { Contact, Address, Logo, Tax };

// The missing items, in the order the set-up dialog lists them. A value counts as present
// when it is non-empty text.
QList<Item> missingItems(const Json &organisation);

// "contact", "address", "logo", "tax" (names for tests and accessibility).
const char *name(Item item);

} // namespace OrganisationSetup
