/*
 * Turns a picked path into an Outcome that holds either the bytes to send or a text saying why
 * not. Both process methods end in one of these two forms and catch every std::exception, so a
 * failed read or compression comes back as text as well. Content within maxSize is taken as it
 * stands by processFile; a larger JPEG or PNG, and every photo given to processImageFile, goes
 * through compressedCopy. All reading runs through m_read, and its result is measured again,
 * because the file can change between the size check and the read.
 */
#include "screens/home/AttachmentCheck.h"
#include "core/AppError.h"
#include "platform/ImageCompressor.h"
#include "platform/ImagePicker.h"
#include "screens/partials/Icons.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {
// Used for the picker's filter alone; processFile decides by size and does not consult this list.
const QStringList kOffered = {
    QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("doc"), QStringLiteral("docx"),
    QStringLiteral("rtf"), QStringLiteral("pages"), QStringLiteral("odt"), QStringLiteral("jpg"),
    QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"), QStringLiteral("gif"),
    QStringLiteral("bmp"), QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("md"),
    QStringLiteral("key"), QStringLiteral("numbers"),
};
// Lower case, so an extension must be lowered before the lookup. A webp or heic file counts as a
// picture but is not in here, so above the limit it is refused like a document.
const QStringList kCompressible = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
const QStringList kPictures = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                               QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp"),
                               QStringLiteral("heic"), QStringLiteral("heif")};

// With maxSize at 122880, limitKb gives (122880 + 512) / 1024 = 120, and the text names 120KB.
QString documentRefusal()
{
    return QStringLiteral("File size exceeds limit of %1KB").arg(AttachmentCheck::limitKb());
}

AttachmentCheck::Outcome refused(const QString &text) { return {std::nullopt, text}; }
} // namespace

QStringList AttachmentCheck::pickerExtensions()
{
    // The 18 extensions become 36 entries, "pdf" followed by "PDF" and so on.
    QStringList all;
    for (const QString &ext : kOffered)
        all << ext << ext.toUpper();
    return all;
}

bool AttachmentCheck::isPictureType(const QString &extension) { return kPictures.contains(extension.toLower()); }

QString AttachmentCheck::compressedCopyPath(const QString &extension) { return privateCopyPath(extension); }

QByteArray AttachmentCheck::readCapped(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(file.errorString());
    // The one extra byte lets the caller tell a full file from an oversized one: with a limit of
    // 122880, a result of 122881 bytes means too large, while 122880 still fits.
    QByteArray bytes = file.read(maxBytes + 1);
    // An empty result is also what an empty file gives, so the error state decides whether it was
    // a failure.
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
        throw PlatformError(file.errorString());
    return bytes;
}

std::optional<QByteArray> AttachmentCheck::compressedCopy(const QString &path, const QString &extension) const
{
    const QString target = compressedCopyPath(extension);
    if (target.isEmpty())
        return std::nullopt;
    const auto copy = ImageCompressors::instance().compress(path, target);
    // The copy is read once into memory and goes: nothing of it stays on the disk.
    const auto release = qScopeGuard([&] {
        // Runs on every way out below, including a throw from m_read. The target is released even
        // when compress returned nothing, and *copy as well because it may name a different file.
        releaseCopy(target);
        if (copy)
            releaseCopy(*copy);
    });
    if (!copy)
        return std::nullopt;
    // Measured on disk first, so a copy that is still too large is not read at all.
    if (QFileInfo(*copy).size() > maxSize)
        return std::nullopt;
    QByteArray bytes = m_read(*copy, maxSize);
    if (bytes.size() > maxSize)  // grew after the size check
        return std::nullopt;
    return bytes;
}

AttachmentCheck::Outcome AttachmentCheck::processFile(const QString &path) const
{
    try {
        const QFileInfo info(path);
        const QString extension = info.suffix().toLower();
        // Must come before the size test: QFileInfo reports size 0 for a missing file, which would
        // pass as small enough. The throw lands in the catch below and becomes the refusal text.
        if (!info.exists())
            throw PlatformError(QStringLiteral("The file %1 does not exist").arg(info.fileName()));
        QByteArray content;
        // The limit itself is allowed: 122880 bytes go unchanged, 122881 need compressing or are
        // refused.
        if (info.size() <= maxSize) {
            content = m_read(path, maxSize);
            if (content.size() > maxSize)
                return refused(documentRefusal());
        } else if (kCompressible.contains(extension)) {
            const auto copy = compressedCopy(path, extension);
            if (!copy)
                return refused(QStringLiteral("Image too large even after compression. Maximum size is %1KB")
                                   .arg(limitKb()));
            content = *copy;
        } else {
            // Documents, and every other kind the card cannot shrink, are refused above the limit.
            return refused(documentRefusal());
        }
        // Path and name stay those of the picked file even when the content is the compressed
        // copy's, since the copy is gone by now.
        return {Attachment{path, content, info.fileName()}, {}};
    } catch (const std::exception &e) {
        return refused(errorText(e));
    }
}

AttachmentCheck::Outcome AttachmentCheck::processImageFile(const QString &path) const
{
    try {
        // Without a dot in the path, section returns the whole path, which matches no extension
        // and is refused as unsupported.
        const QString extension = path.section(QLatin1Char('.'), -1).toLower();
        if (!kCompressible.contains(extension))
            return refused(QStringLiteral("Unsupported image format"));
        const auto copy = compressedCopy(path, extension);
        if (!copy)
            return refused(QStringLiteral("File size exceeds limit after compression"));
        return {Attachment{path, *copy, QFileInfo(path).fileName()}, {}};
    } catch (const std::exception &e) {
        return refused(errorText(e));
    }
}

// The comparison is exact, so "PDF" in capitals gets the plain file icon, as the picture types do.
char32_t AttachmentCheck::typeIcon(const QString &type)
{
    if (type == QLatin1String("pdf"))
        return Icons::FilePdf;
    if (type == QLatin1String("txt"))
        return Icons::FileLines;
    if (type == QLatin1String("doc") || type == QLatin1String("docx") || type == QLatin1String("rtf"))
        return Icons::FileWord;
    if (type == QLatin1String("pages") || type == QLatin1String("odt"))
        return Icons::Newspaper;
    if (type == QLatin1String("md"))
        return Icons::FileCode;
    if (type == QLatin1String("key"))
        return Icons::FilePowerpoint;
    if (type == QLatin1String("numbers"))
        return Icons::FileExcel;
    return Icons::File;
}
