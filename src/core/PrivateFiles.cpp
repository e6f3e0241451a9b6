/*
 * Writes and reads small private files whole, and picks names under which damaged ones can be set
 * aside.
 */
#include "core/PrivateFiles.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace privatefiles {

bool write(const QString &path, const QByteArray &text, const char *what, QString *why)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const auto failed = [&] {
        qDebug().noquote() << "Error writing" << what << ":" << file.errorString();
        if (why)
            *why = file.errorString();
        return false;
    };
    // Rights are narrowed while the temporary file is still empty, so its content is not exposed
    // before commit() puts it in place.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failed();
    file.write(text);
    if (!file.commit())
        return failed();
    return true;
}

std::optional<QByteArray> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An existing empty file gives an empty array, not nothing.
    return file.readAll();
}

QString damagedName(const QString &path)
{
    const QString base = path + QStringLiteral(".damaged-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString name = base;
    // Tries base, then base-2, base-3 and so on. Nothing is created, so the name is not reserved.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

} // namespace privatefiles
