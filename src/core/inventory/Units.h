#pragma once
// Units of measure from the units file, and the tax use words: shared by the product editor and
// the document editors' quantity dialog.
#include <QByteArray>
#include <QList>
#include <QString>

namespace inventory {

// A unit of measure from the units list.
struct Unit {
    QString code;
    QString name;
    QString symbol;
    double conversionFactor = 1.0;
    QString type;
};
// The units of every group of the units file, in file order. Throws AppError when the text is not
// such a file.
QList<Unit> readUnits(const QByteArray &text);
// The one unit offered when the units file cannot be read.
QList<Unit> fallbackUnits();
// readUnits of the file at `path`; the fallback (and a line in the debug log) when it fails.
QList<Unit> loadUnits(const QString &path);

// "Sales" and "Purchases" as the API host writes them, or as older data has them: case and a
// plural "s" do not count ("sale" is "Sales").
bool sameTaxUse(const QString &given, const QString &wanted);

} // namespace inventory
