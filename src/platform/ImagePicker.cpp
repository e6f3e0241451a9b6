/*
 * Lets the user choose a picture and answers either its own path or that of a scaled copy. The
 * copies lie in one folder per run, which the three free functions share: one makes it, one builds
 * names in it and one deletes from it. Since a picked path may be the user's own file,
 * releaseCopy() compares folders before it removes anything.
 */
#include "platform/ImagePicker.h"
#include "core/AppError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include "core/SignalWait.h"

QString privateCopiesFolder()
{
    // QTemporaryDir makes the folder owner-only under an unpredictable name and removes it when
    // the program ends.
    static QTemporaryDir folder(QDir::temp().absoluteFilePath(QStringLiteral("tarvel-copies-XXXXXX")));
    return folder.isValid() ? folder.path() : QString();
}

// Only builds the name; the caller creates the file. An empty answer means there is no folder and
// must be checked before writing.
QString privateCopyPath(const QString &extension)
{
    const QString folder = privateCopiesFolder();
    if (folder.isEmpty())
        return {};
    static quint64 made = 0;
    // The folder is this user's alone: a counter and the time keep names apart within it.
    return QDir(folder).filePath(QStringLiteral("copy_%1_%2.%3").arg(QDateTime::currentMSecsSinceEpoch()).arg(++made).arg(extension));
}

void releaseCopy(const QString &path)
{
    const QString folder = privateCopiesFolder();
    // Only a file directly in the folder matches, so an original that pickImage() handed on
    // unscaled stays where it is.
    if (!folder.isEmpty() && QFileInfo(path).absolutePath() == QFileInfo(folder).absoluteFilePath())
        QFile::remove(path);
}

QCoro::Task<std::optional<QString>> DesktopImagePicker::pickImage(QWidget *parent, int maxWidth, int maxHeight)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QObject::tr("Choose a photo"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QObject::tr("Pictures") + QStringLiteral(
        " (*.jpg *.jpeg *.png *.webp *.gif *.bmp *.heic *.heif *.JPG *.JPEG *.PNG *.WEBP *.GIF *.BMP *.HEIC *.HEIF)"));
    dialog->open();
    const int result = (co_await signalOrGone(dialog.data(), &QFileDialog::finished)).value_or(QDialog::Rejected);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;

    const QString path = files.first();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || (size.width() <= maxWidth && size.height() <= maxHeight))
        co_return path;  // small enough, or a format this machine cannot scale: hand it on as it is
    // One side over its limit is enough to get here: 3000 × 2000 within 1200 × 1200 becomes 1200 ×
    // 800.
    reader.setScaledSize(size.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        throw PlatformError(reader.errorString());
    // The writer takes its format from this suffix, so a PNG stays a PNG.
    const QString scaled = privateCopyPath(QFileInfo(path).suffix().toLower());
    if (scaled.isEmpty())
        throw PlatformError(QObject::tr("No private folder for the scaled picture"));
    QImageWriter writer(scaled);
    if (!writer.write(image))
        throw PlatformError(writer.errorString());
    co_return scaled;
}
