/*
 * Asks the cashier a question or a new tab name without blocking the caller. Both functions refuse
 * while a task of the same kind runs; otherwise they open a dialog, wait for it in an exclusive
 * task and hand the outcome to a callback. The dialog is read first and then released with
 * deleteLater.
 */
#include "screens/pos/till/PosQuestion.h"

#include "screens/partials/DialogResult.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

bool askPos(PageTasks *tasks, int kind, QWidget *parent, const PosQuestion &question,
            std::function<void(const QString &answer)> answered)
{
    // Checked before the box is made, so a false return leaves no dialog behind and the callback
    // is not called.
    if (tasks->isBusy(kind))
        return false;
    auto *box = new QMessageBox(QMessageBox::Question, question.title, question.text, QMessageBox::NoButton, parent);
    // Names within the question may contain characters such as "<", which must appear as typed.
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(QStringLiteral("posQuestion"));
    for (const QString &answer : question.answers) {
        QPushButton *b = box->addButton(withoutShortcut(answer), answer == question.cancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        // The button's label passes through withoutShortcut, so the untouched answer is kept here
        // and read back after the click.
        b->setObjectName(answer);
        b->setAccessibleName(answer);
        if (answer == question.danger)
            b->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 6px 12px;")
                                 .arg(Theme::css(Theme::Role::ErrorFill), Theme::css(Theme::Role::OnPrimary)));
    }
    if (question.cancel.isEmpty()) {
        // Escape or closing the box dismisses it even without an answer that only dismisses.
        QPushButton *dismiss = box->addButton(QMessageBox::Cancel);
        // Its object name is not among the answers, so closing the box this way yields an empty
        // answer.
        dismiss->hide();
        box->setEscapeButton(dismiss);
    }
    box->open();
    tasks->exclusive<int>(
        kind, [box] { return dialogResult(box); },
        [box, question, answered = std::move(answered)](int) {
            QAbstractButton *pressed = box->clickedButton();
            // No button, or one that is not an answer, gives an empty string, which the callback
            // must take as dismissed.
            const QString answer = pressed && question.answers.contains(pressed->objectName()) ? pressed->objectName() : QString();
            box->deleteLater();
            answered(answer);
        });
    return true;
}

bool askTabName(PageTasks *tasks, int kind, QWidget *parent, const QString &current,
                std::function<void(const QString &name)> renamed)
{
    if (tasks->isBusy(kind))
        return false;
    auto *dialog = new QInputDialog(parent);
    dialog->setObjectName(QStringLiteral("renameTab"));
    dialog->setWindowTitle(QStringLiteral("Rename Tab"));
    dialog->setLabelText(QStringLiteral("Tab Name"));
    dialog->setTextValue(current);
    dialog->setOkButtonText(QStringLiteral("Rename"));
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    if (auto *field = dialog->findChild<QLineEdit *>())
        field->setAccessibleName(QStringLiteral("Tab Name"));
    dialog->open();
    tasks->exclusive<int>(
        kind, [dialog] { return dialogResult(dialog); },
        [dialog, renamed = std::move(renamed)](int result) {
            const QString name = dialog->textValue();
            dialog->deleteLater();
            // Cancelling calls nothing, while an accepted name is passed on as typed, even if
            // empty or unchanged.
            if (result == QDialog::Accepted)
                renamed(name);
        });
    return true;
}
