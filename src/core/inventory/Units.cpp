/*
 * Reads units of measure from a JSON file and compares tax use words. Loading goes from the file's
 * bytes through the parser to a flat list, and a failure to open or to parse ends in the same
 * one-unit fallback, so callers get a list and no exception for a bad file.
 */
#include "core/inventory/Units.h"

#include <QDebug>
#include <QFile>
#include "core/AppError.h"
#include "core/Json.h"

namespace inventory {

bool sameTaxUse(const QString &given, const QString &wanted)
{
    const QString a = given.trimmed().toLower();
    const QString b = wanted.toLower();
    // One trailing "s" is dropped from both sides, so " Sales " becomes "sales" and then "sale",
    // which equals "sale".
    auto singular = [](const QString &s) { return s.endsWith(u's') ? s.chopped(1) : s; };
    return singular(a) == singular(b);
}

QList<Unit> readUnits(const QByteArray &text)
{
    const std::optional<Json> file = json::parse(text);
    // Unparsable text becomes a null Json here, so it fails the same array test as a missing list.
    const Json &groups = file ? json::at(*file, "uom") : Json();
    if (!groups.is_array())
        throw AppError(QStringLiteral("The units file holds no \"uom\" list"));
    QList<Unit> units;
    for (const Json &group : groups) {
        const Json &list = json::at(group, "units");
        if (!list.is_array())
            continue;
        for (const Json &u : list)
            if (u.is_object())
                units << Unit{json::str(u, "code"), json::str(u, "name"), json::str(u, "symbol"),
                              json::toNumber(json::at(u, "conversion_factor")), json::str(u, "type")};
    }
    return units;
}

QList<Unit> fallbackUnits()
{
    return {Unit{QStringLiteral("unit"), QStringLiteral("Unit"), QStringLiteral("unit"), 1.0, QStringLiteral("units")}};
}

QList<Unit> loadUnits(const QString &path)
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(file.errorString());
        return readUnits(file.readAll());
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error loading UOM:" << errorText(e);
        return fallbackUnits();
    }
}

} // namespace inventory
