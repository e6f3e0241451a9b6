/*
 * Each picker sets up its own dialog and leaves the waiting, the reading of the result and the
 * deletion to one shared coroutine.
 */
#include "platform/FilePicker.h"

#include <QFileDialog>
#include <QPointer>
#include "core/SignalWait.h"

namespace {
// Opens the dialog and answers its first chosen file; nothing when it is cancelled or gone.
QCoro::Task<std::optional<QString>> chosenFile(QPointer<QFileDialog> dialog)
{
    // open() returns at once; the coroutine resumes when the dialog has finished.
    dialog->open();
    const int result = (co_await signalOrGone(dialog.data(), &QFileDialog::finished)).value_or(QDialog::Rejected);
    // The parent may have deleted the dialog during the wait, so it is checked before it is
    // touched again.
    if (!dialog)
        co_return std::nullopt;
    std::optional<QString> picked;
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        picked = dialog->selectedFiles().first();
    dialog->deleteLater();
    co_return picked;
}
} // namespace

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickFile(QWidget *parent, QStringList extensions)
{
    QStringList patterns;
    // The extensions "pdf" and "png" become "*.pdf *.png", the form a name filter needs.
    for (const QString &ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QObject::tr("Choose a file"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QObject::tr("Documents and pictures") + QStringLiteral(" (") + patterns.join(u' ')
                          + QStringLiteral(")"));
    co_return co_await chosenFile(dialog);
}

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickSaveTarget(QWidget *parent, QString suggestedName)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QObject::tr("Save a copy"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The target need not exist yet, unlike the file in pickFile().
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    co_return co_await chosenFile(dialog);
}
