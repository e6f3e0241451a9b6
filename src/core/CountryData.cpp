/*
 * Reads country, state and city lists from JSON assets and narrows them down by name or code. The
 * two loaders share one reader and differ in how they treat failure: one logs it and returns an
 * empty list, the other lets the exception through. The filters work on lists the caller already
 * holds and keep their order. A country picks its states, and each resulting state entry carries
 * the two codes that then pick its cities.
 */
#include "core/CountryData.h"
#include "core/AppConfig.h"
#include "core/AppError.h"

#include <QDebug>
#include <QFile>

namespace CountryData {

namespace {
Json readFile(const QString &file)
{
    QFile f(Assets::path(QStringLiteral("countries/") + file));
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Unable to load asset: ") + f.fileName());
    const std::optional<Json> doc = json::parse(f.readAll());
    if (!doc)
        throw AppError(QStringLiteral("The asset is not JSON"));
    return *doc;
}

bool isText(const Json &v) { return v.is_string(); }
} // namespace

std::vector<Json> entries(const QString &file)
{
    try {
        const Json doc = readFile(file);
        if (doc.is_array())
            return std::vector<Json>(doc.begin(), doc.end());
        if (doc.is_object()) {
            std::vector<Json> values;
            for (const auto &item : doc.items())
                values.push_back(item.value());
            return values;
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading asset" << (QStringLiteral("assets/countries/") + file + u':')
                           << QString::fromUtf8(e.what());
    }
    // Also reached, with nothing logged, when the JSON is a bare value such as a number or null.
    return {};
}

std::vector<Json> list(const QString &file)
{
    const Json doc = readFile(file);
    if (!doc.is_array())
        throw AppError(QStringLiteral("The asset is not a list"));
    return std::vector<Json>(doc.begin(), doc.end());
}

std::vector<Json> matching(const std::vector<Json> &countries, const QString &text)
{
    const QString wanted = text.toLower();
    std::vector<Json> result;
    // An empty search text is contained in every name, so it keeps the whole list.
    for (const Json &c : countries)
        if (json::str(c, "name").toLower().contains(wanted))
            result.push_back(c);
    return result;
}

QString flagOf(const Json &country)
{
    const Json &emoji = json::at(country, "emoji");
    return emoji.is_null() ? QStringLiteral("\U0001F3F3\uFE0F") : json::text(emoji);
}

std::vector<StateEntry> statesOf(const std::vector<Json> &states, const Json &country, bool ignoreCase)
{
    const Json &iso2 = json::at(country, "iso2");
    if (!isText(iso2))
        throw AppError(QStringLiteral("The country has no code"));
    const QString code = json::text(iso2);
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    std::vector<StateEntry> result;
    for (const Json &s : states) {
        if (json::str(s, "country_code").compare(code, cs) != 0)
            continue;
        const Json &name = json::at(s, "name");
        const Json &stateCode = json::at(s, "state_code");
        // Checked after the country filter: a malformed state fails the call only for its own
        // country.
        if (!isText(name) || !isText(stateCode))
            throw AppError(QStringLiteral("A state has no name or code"));
        // The entry takes the country's spelling of the code, not the state row's. With
        // ignoreCase, a row "us" under country "US" gives "US", which citiesOf then compares
        // case-sensitively.
        result.push_back(StateEntry{json::text(name), code, json::text(stateCode)});
    }
    return result;
}

QStringList citiesOf(const std::vector<Json> &cities, const StateEntry &state)
{
    QStringList names;
    for (const Json &c : cities)
        if (json::str(c, "state_code") == state.stateCode && json::str(c, "country_code") == state.countryCode)
            names << json::str(c, "name");
    return names;
}

} // namespace CountryData
