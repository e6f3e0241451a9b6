#include "core/PrivateFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace privatefiles {

bool write(const QString &path, const QByteArray &text, const char *what)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qDebug().noquote() << "Error writing" << what << ":" << file.errorString();
        return false;
    }
    file.write(text);
    if (!file.commit()) {
        qDebug().noquote() << "Error writing" << what << ":" << file.errorString();
        return false;
    }
    return true;
}

std::optional<QByteArray> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace privatefiles
