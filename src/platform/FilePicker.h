#pragma once
// Lets the user pick one existing file of the given extensions.
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>
#include "platform/Platform.h"

class QWidget;

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The chosen file's path; nothing when the user cancels. Extensions without the dot,
    // matched as given (list both cases to accept both).
    virtual QCoro::Task<std::optional<QString>> pickFile(QWidget *parent, QStringList extensions) = 0;
};

class DesktopFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickFile(QWidget *parent, QStringList extensions) override;
};

using FilePickers = PlatformService<FilePicker, DesktopFilePicker>;
