#pragma once
// The question before a write goes again whose earlier send went out without an answer, when the
// host offers no read that shows whether it was done (an e-mail, an invitation): it may have gone
// out already, so only the user can say to send it again.
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// "Send Again?" with the text; true when the user chose "Send Again".
QCoro::Task<bool> askResend(QWidget *parent, QString text);
