#pragma once
// Fakes of the file picker, the image picker and the image compressor: they answer what the
// test sets and record what they were asked.
#include <QFile>
#include <QList>
#include <QSize>
#include <QStringList>
#include "core/AppError.h"
#include "platform/FilePicker.h"
#include "platform/ImageCompressor.h"
#include "platform/ImagePicker.h"

namespace testkit {

class FakeFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickFile(QWidget *, QStringList extensions) override
    {
        offered = extensions;
        if (!failure.isEmpty())
            throw PlatformError(failure);
        co_return next;
    }
    QCoro::Task<std::optional<QString>> pickSaveTarget(QWidget *, QString suggestedName) override
    {
        suggested = suggestedName;
        co_return saveTarget;
    }
    std::optional<QString> next;  // nothing: the user cancels
    QString failure;              // raised as a platform error when set
    QStringList offered;
    std::optional<QString> saveTarget;  // nothing: the user cancels
    QString suggested;
};

class FakeImagePicker : public ImagePicker {
public:
    QCoro::Task<std::optional<QString>> pickImage(QWidget *, int maxWidth, int maxHeight) override
    {
        askedSize = QSize(maxWidth, maxHeight);
        co_return next;
    }
    std::optional<QString> next;
    QSize askedSize;
};

// Writes `output` to the target path, or writes nothing and answers nothing when unset.
class FakeImageCompressor : public ImageCompressor {
public:
    std::optional<QString> compress(const QString &source, const QString &target) override
    {
        calls << qMakePair(source, target);
        if (!output)
            return std::nullopt;
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(*output) != output->size())
            return std::nullopt;
        return target;
    }
    std::optional<QByteArray> output;
    QList<QPair<QString, QString>> calls;
};

template <typename Fake, typename Service>
Fake &installFake()
{
    auto fake = std::make_unique<Fake>();
    Fake &ref = *fake;
    Service::install(std::move(fake));
    return ref;
}

inline FakeFilePicker &installFakeFilePicker() { return installFake<FakeFilePicker, FilePickers>(); }
inline FakeImagePicker &installFakeImagePicker() { return installFake<FakeImagePicker, ImagePickers>(); }
inline FakeImageCompressor &installFakeImageCompressor() { return installFake<FakeImageCompressor, ImageCompressors>(); }

} // namespace testkit
