#pragma once
// Lets the user pick one picture, scaled down to fit the given size.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include "platform/Platform.h"

class QWidget;

class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    // The picture's path (a scaled copy in the temporary folder when the original is larger
    // than maxWidth × maxHeight); nothing when the user cancels. Failures raise PlatformError.
    virtual QCoro::Task<std::optional<QString>> pickImage(QWidget *parent, int maxWidth, int maxHeight) = 0;
};

class DesktopImagePicker : public ImagePicker {
public:
    QCoro::Task<std::optional<QString>> pickImage(QWidget *parent, int maxWidth, int maxHeight) override;
};

using ImagePickers = PlatformService<ImagePicker, DesktopImagePicker>;
