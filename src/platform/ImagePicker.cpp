#include "platform/ImagePicker.h"
#include "core/AppError.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include "core/SignalWait.h"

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
    reader.setScaledSize(size.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        throw PlatformError(reader.errorString());
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString scaled = QDir(QDir::tempPath())
                               .filePath(QStringLiteral("picked_%1.%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(suffix));
    QImageWriter writer(scaled);
    if (!writer.write(image))
        throw PlatformError(writer.errorString());
    co_return scaled;
}
