/*
 * Reads acquirer templates from the host's JSON and joins them, by name, with the acquirers
 * already configured. The settings found by storedValues are meant to be handed to initialValues,
 * which shapes them into form values that problem can then check field by field.
 */
#include "core/pos/Acquirers.h"

namespace pos {

QString AcquirerField::problem(const Json &value) const
{
    if (isFlag())
        return {};
    return json::textOrEmpty(value).isEmpty() ? QStringLiteral("Please enter ") + label.toLower() : QString();
}

AcquirerTemplate AcquirerTemplate::fromJson(const Json &record)
{
    AcquirerTemplate t;
    if (!record.is_object())
        return t;
    t.raw = record;
    t.name = json::str(record, "name");
    // The choice turns on null, not on emptiness: an empty "display_name" does not fall back to
    // "displayName".
    t.displayName = json::at(record, "display_name").is_null() ? json::str(record, "displayName")
                                                               : json::str(record, "display_name");
    t.description = json::str(record, "description");
    if (const Json &fields = json::at(record, "fields"); fields.is_array())
        for (const Json &field : fields)
            if (field.is_object())
                t.fields << AcquirerField{json::str(field, "key"), json::str(field, "label"), json::str(field, "type")};
    return t;
}

bool AcquirerTemplate::configuredIn(const QList<Json> &acquirers) const
{
    for (const Json &acquirer : acquirers)
        if (json::str(acquirer, "name") == name)
            return true;
    return false;
}

Json AcquirerTemplate::storedValues(const QList<Json> &acquirers) const
{
    // An entry of the right name without an object under "config" is passed over, so a later one
    // of that name can still supply the settings.
    for (const Json &acquirer : acquirers)
        if (json::str(acquirer, "name") == name && json::at(acquirer, "config").is_object())
            return json::at(acquirer, "config");
    return Json::object();
}

Json AcquirerTemplate::initialValues(const Json &stored) const
{
    Json values = Json::object();
    for (const AcquirerField &field : fields) {
        const std::string key = field.key.toStdString();
        const Json &kept = json::at(stored, key.c_str());
        // Flags become strictly true or false. Texts become strings, stored numbers included;
        // other kinds give "".
        if (field.isFlag())
            values[key] = json::isTrue(kept);
        else
            values[key] = (kept.is_string() || kept.is_number()) ? Json(json::textOrEmpty(kept).toStdString()) : Json("");
    }
    return values;
}

} // namespace pos
