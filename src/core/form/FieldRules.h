#pragma once
// The checks a form runs on its fields before it sends anything. A rule looks at a field's value
// as the form holds it (typed text arrives as JSON text, so "12.5" and 12.5 both read as numbers)
// and answers the error text to show beside the field, or nothing when the value passes.
#include <QString>
#include <functional>
#include <optional>
#include "core/Json.h"

namespace form {

using Rule = std::function<std::optional<QString>(const Json &value)>;

// Nothing, null, blank text or an empty list fails.
Rule required(QString message = QStringLiteral("This field is required"));
// A number or numeric text passes; an empty value passes too (pair with required() when needed).
Rule number(QString message = QStringLiteral("Enter a number"));
// Numeric values below `min` (above `max`) fail; empty and non-numeric values are number()'s
// business and pass here. The default text names the bound: "Must be at least 0".
Rule atLeast(double min, QString message = {});
Rule atMost(double max, QString message = {});
// Any other check: fails with `message` when `passes` answers false.
Rule check(std::function<bool(const Json &value)> passes, QString message);

// True for the values a required field refuses.
bool isBlank(const Json &value);

} // namespace form
