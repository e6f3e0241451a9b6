#pragma once
// The size rules for what the home assistant card may send: small files go as they are,
// large photos are compressed into a copy in the temporary folder, everything else that is
// too large is refused. A file's size is checked before it is read, so an oversized file is
// never loaded into memory.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct Attachment {
    QString file;        // the picked file's path
    QByteArray content;  // what passed the size check: the file's bytes or the compressed copy's
    QString name;        // shown under the preview and sent with the content
};

class AttachmentCheck {
public:
    static constexpr qint64 maxSize = 122880;
    static int limitKb() { return int((maxSize + 512) / 1024); }  // 120
    // The file picker's filter: each extension in lower and upper case.
    static QStringList pickerExtensions();
    static bool isPictureType(const QString &extension);
    // The icon font's code point for a document type (lower-case extension); a plain file for
    // a type without one of its own.
    static char32_t typeIcon(const QString &extension);
    // A new name in the program's private copies folder (privateCopyPath); the copy is removed as
    // soon as it has been read.
    static QString compressedCopyPath(const QString &extension);

    // Reads at most maxBytes + 1 bytes of a file; failures raise PlatformError.
    using Reader = std::function<QByteArray(const QString &path, qint64 maxBytes)>;
    static QByteArray readCapped(const QString &path, qint64 maxBytes);

    explicit AttachmentCheck(Reader reader = &AttachmentCheck::readCapped) : m_read(std::move(reader)) {}

    // Either the attachment or the text that explains the refusal or failure.
    struct Outcome {
        std::optional<Attachment> attachment;
        QString problem;
    };
    // A file from the file picker.
    Outcome processFile(const QString &path) const;
    // A photo from the image picker: always compressed.
    Outcome processImageFile(const QString &path) const;

private:
    // The copy's bytes, or nothing when there is no copy or it is still too large.
    std::optional<QByteArray> compressedCopy(const QString &path, const QString &extension) const;
    Reader m_read;
};
