/*
 * Reads the country list once from a JSON asset and answers lookups from that cached copy. If the
 * file cannot be read or parsed, the list stays empty for the rest of the run, which is why the
 * default country has a built-in entry.
 */
#include "core/CountryCodes.h"
#include "core/AppConfig.h"
#include "core/Json.h"

#include <QDebug>
#include <QFile>

QString Country::flag() const
{
    if (isoCode.size() != 2)
        return {};
    QString flag;
    for (QChar c : isoCode.toUpper()) {
        if (c < u'A' || c > u'Z')
            return {};
        // A flag is a pair of regional indicator symbols, counted from the one for A: "ZA" gives
        // 0x1F1FF and 0x1F1E6.
        const char32_t symbol = 0x1F1E6 + (c.unicode() - u'A');
        flag += QString::fromUcs4(&symbol, 1);
    }
    return flag;
}

const QList<Country> &CountryCodes::all()
{
    static const QList<Country> countries = [] {
        QList<Country> list;
        QFile file(Assets::path(QStringLiteral("shared/calling_codes.json")));
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug() << "Country list unavailable:" << file.fileName();
            return list;
        }
        const auto doc = json::parse(file.readAll());
        const Json &rows = doc ? json::at(*doc, "countries") : Json();
        if (!rows.is_array())
            return list;
        for (const Json &row : rows) {
            Country c{json::str(row, "code"), json::str(row, "name"), json::str(row, "dial")};
            // Rows without a two-character code or a calling code are dropped.
            if (c.isoCode.size() == 2 && !c.callingCode.isEmpty())
                list << c;
        }
        return list;
    }();
    return countries;
}

std::optional<Country> CountryCodes::find(const QString &isoCode)
{
    for (const Country &c : all())
        if (c.isoCode.compare(isoCode, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

Country CountryCodes::defaultCountry()
{
    return find(QStringLiteral("ZA")).value_or(Country{QStringLiteral("ZA"), QStringLiteral("South Africa"), QStringLiteral("27")});
}

// Favourites come first in the order given, unknown codes are skipped, and the remaining countries
// follow in file order without repeating a favourite.
QList<Country> CountryCodes::withFavourites(const QStringList &favourites)
{
    QList<Country> result;
    for (const QString &code : favourites)
        if (auto c = find(code))
            result << *c;
    for (const Country &c : all())
        if (!favourites.contains(c.isoCode, Qt::CaseInsensitive))
            result << c;
    return result;
}
