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
    // The picture's path (a scaled copy in the program's private copies folder when the original
    // is larger than maxWidth × maxHeight); nothing when the user cancels. Failures raise
    // PlatformError.
    virtual QCoro::Task<std::optional<QString>> pickImage(QWidget *parent, int maxWidth, int maxHeight) = 0;
};

class DesktopImagePicker : public ImagePicker {
public:
    QCoro::Task<std::optional<QString>> pickImage(QWidget *parent, int maxWidth, int maxHeight) override;
};

using ImagePickers = PlatformService<ImagePicker, DesktopImagePicker>;

// A folder only this user can read, made on first use and removed with everything in it when the
// program ends: for the copies the program makes of pictures and attachments, which no other
// user may read or plant under a name the program would then use.
QString privateCopiesFolder();
// A new file name in that folder, ending in the extension; nothing when the folder cannot be made.
QString privateCopyPath(const QString &extension);
// Removes a copy once it has been read; a path outside the folder (the user's own file) is left.
void releaseCopy(const QString &path);
