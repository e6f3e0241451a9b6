#pragma once
// Writes a smaller copy of a picture: scaled down and re-encoded in the target's format
// (taken from the target's extension).
#include <QString>
#include <optional>
#include "platform/Platform.h"

class ImageCompressor {
public:
    virtual ~ImageCompressor() = default;
    // The written file's path; nothing when the source cannot be read or the copy not written.
    virtual std::optional<QString> compress(const QString &source, const QString &target) = 0;
};

class DesktopImageCompressor : public ImageCompressor {
public:
    static constexpr int maxDimension = 1024;
    static constexpr int jpegQuality = 70;
    std::optional<QString> compress(const QString &source, const QString &target) override;
};

using ImageCompressors = PlatformService<ImageCompressor, DesktopImageCompressor>;
