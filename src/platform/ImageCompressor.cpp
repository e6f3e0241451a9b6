/*
 * Reads a picture, shrunk when a side exceeds the limit, and writes it as PNG or JPEG according to
 * the target's suffix.
 */
#include "platform/ImageCompressor.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

std::optional<QString> DesktopImageCompressor::compress(const QString &source, const QString &target)
{
    QImageReader reader(source);
    reader.setAutoTransform(true);
    // The size is asked before decoding, so a large picture is scaled as it is read: 4000 × 3000
    // becomes 1024 × 768. When the reader cannot tell the size, the picture keeps its full scale.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxDimension || size.height() > maxDimension))
        reader.setScaledSize(size.scaled(maxDimension, maxDimension, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    const QString suffix = QFileInfo(target).suffix().toLower();
    // Any suffix but png, even none, is written as JPEG.
    const bool png = suffix == QLatin1String("png");
    QImageWriter writer(target, png ? "png" : "jpeg");
    if (png)
        writer.setCompression(9);
    else
        writer.setQuality(jpegQuality);
    // JPEG has no transparency: flatten onto white rather than black.
    QImage out = image;
    if (!png && image.hasAlphaChannel()) {
        out = QImage(image.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter(&out).drawImage(0, 0, image);
    }
    if (!writer.write(out))
        return std::nullopt;
    return target;
}
