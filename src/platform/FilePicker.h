#pragma once
// Lets the user pick one existing file of the given extensions, or where to save one.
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
    // Where the user wants a copy of a file saved, starting from the suggested name; nothing
    // when the user cancels.
    virtual QCoro::Task<std::optional<QString>> pickSaveTarget(QWidget *parent, QString suggestedName) = 0;
};

class DesktopFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickFile(QWidget *parent, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> pickSaveTarget(QWidget *parent, QString suggestedName) override;
};

using FilePickers = PlatformService<FilePicker, DesktopFilePicker>;
