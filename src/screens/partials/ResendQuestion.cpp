/*
 * Puts a yes-or-no question in front of a write that may already have been done. sendOrAskAgain()
 * sends directly when no earlier write is unresolved; otherwise it runs askResend() as a task and
 * sends only on a yes.
 */
#include "screens/partials/ResendQuestion.h"

#include "api/Writes.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/PageTasks.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

QCoro::Task<bool> askResend(QWidget *parent, QString text)
{
    // The box belongs to the parent and can be destroyed with it during the await; the QPointer
    // then turns null and the answer is no.
    QPointer<QMessageBox> question =
        new QMessageBox(QMessageBox::Question, QObject::tr("Send Again?"), text, QMessageBox::NoButton, parent);
    question->setObjectName(QStringLiteral("resendQuestion"));
    question->setTextFormat(Qt::PlainText);
    QPushButton *cancel = question->addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    QPushButton *again = question->addButton(QObject::tr("Send Again"), QMessageBox::AcceptRole);
    // Both Enter and Escape lead to Cancel at first, so sending again takes a deliberate choice.
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    question->open();
    co_await dialogResult(question);
    const bool confirmed = question && question->clickedButton() == again;
    if (question)
        question->deleteLater();
    co_return confirmed;
}

void sendOrAskAgain(QWidget *owner, PageTasks *tasks, int kind, const api::WriteDecl &decl, const QString &record, const QString &question,
                    const std::function<void(bool again)> &send)
{
    if (!api::PendingWrites::instance().isUnresolved(decl, record)) {
        send(false);
        return;
    }
    tasks->exclusive<bool>(
        kind, [owner, question] { return askResend(owner, question); },
        [send](bool again) {
            if (again)
                send(true);
        });
}
