#include "platform/FilePicker.h"

#include <QFileDialog>
#include <QPointer>
#include "core/SignalWait.h"

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickFile(QWidget *parent, QStringList extensions)
{
    QStringList patterns;
    for (const QString &ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QObject::tr("Choose a file"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QObject::tr("Documents and pictures") + QStringLiteral(" (") + patterns.join(u' ')
                          + QStringLiteral(")"));
    dialog->open();
    const int result = (co_await signalOrGone(dialog.data(), &QFileDialog::finished)).value_or(QDialog::Rejected);
    if (!dialog)
        co_return std::nullopt;
    std::optional<QString> picked;
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        picked = dialog->selectedFiles().first();
    dialog->deleteLater();
    co_return picked;
}

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickSaveTarget(QWidget *parent, QString suggestedName)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QObject::tr("Save a copy"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    dialog->open();
    const int result = (co_await signalOrGone(dialog.data(), &QFileDialog::finished)).value_or(QDialog::Rejected);
    if (!dialog)
        co_return std::nullopt;
    std::optional<QString> picked;
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        picked = dialog->selectedFiles().first();
    dialog->deleteLater();
    co_return picked;
}
