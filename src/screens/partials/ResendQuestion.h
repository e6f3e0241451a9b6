#pragma once
// The question before a write goes again whose earlier send went out without an answer, when the
// host offers no read that shows whether it was done (an e-mail, an invitation): it may have gone
// out already, so only the user can say to send it again.
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class PageTasks;
class QWidget;
namespace api {
struct WriteDecl;
}

// "Send Again?" with the text; true when the user chose "Send Again".
QCoro::Task<bool> askResend(QWidget *parent, QString text);

// Sends such a write at once (`send(false)`), unless one for the record is unresolved: then it
// asks first, as a task of `kind` (a second press meanwhile asks nothing more), and only the
// user's "Send Again" sends it (`send(true)`).
void sendOrAskAgain(QWidget *owner, PageTasks *tasks, int kind, const api::WriteDecl &decl, const QString &record, const QString &question,
                    const std::function<void(bool again)> &send);
