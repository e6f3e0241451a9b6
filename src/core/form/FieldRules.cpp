/*
 * Builds each check as a closure that owns copies of its bound and message, so a rule can outlive
 * the call that made it. A rule answers its message on failure and nullopt on a pass. Blankness
 * and numeric reading are settled in two shared helpers, which lets the number and bound rules
 * pass a blank value and leave it to required().
 */
#include "core/form/FieldRules.h"

namespace form {

namespace {
// The number a value holds, when it holds one; blanks and other text hold none.
std::optional<double> numberIn(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return json::parseNumber(json::qstr(value.get<std::string>()));
    return std::nullopt;
}

// Up to 15 significant digits, without trailing zeros: 0 gives "0", and 0.1 + 0.2 gives "0.3".
QString bound(double limit) { return QString::number(limit, 'g', 15); }
} // namespace

bool isBlank(const Json &value)
{
    if (value.is_null())
        return true;
    if (value.is_string())
        return json::qstr(value.get<std::string>()).trimmed().isEmpty();
    if (value.is_array() || value.is_object())
        return value.empty();
    // Numbers and booleans are never blank, so 0 and false satisfy required().
    return false;
}

Rule required(QString message)
{
    return [message](const Json &value) -> std::optional<QString> {
        if (isBlank(value))
            return message;
        return std::nullopt;
    };
}

Rule number(QString message)
{
    return [message](const Json &value) -> std::optional<QString> {
        if (isBlank(value) || numberIn(value))
            return std::nullopt;
        return message;
    };
}

Rule atLeast(double min, QString message)
{
    if (message.isEmpty())
        message = QStringLiteral("Must be at least %1").arg(bound(min));
    return [min, message](const Json &value) -> std::optional<QString> {
        const std::optional<double> n = numberIn(value);
        // The bound itself passes: with min 0, "-1" fails and "0" does not.
        if (n && *n < min)
            return message;
        return std::nullopt;
    };
}

Rule atMost(double max, QString message)
{
    if (message.isEmpty())
        message = QStringLiteral("Must be at most %1").arg(bound(max));
    return [max, message](const Json &value) -> std::optional<QString> {
        const std::optional<double> n = numberIn(value);
        if (n && *n > max)
            return message;
        return std::nullopt;
    };
}

Rule check(std::function<bool(const Json &value)> passes, QString message)
{
    // `passes` must hold a callable; an empty std::function throws when the rule runs.
    return [passes = std::move(passes), message](const Json &value) -> std::optional<QString> {
        if (passes(value))
            return std::nullopt;
        return message;
    };
}

} // namespace form
