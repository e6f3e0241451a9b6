#pragma once
// One raw TCP exchange with a network printer: connect, hand over the bytes, keep the connection
// open for a while so the printer takes them in before the close, close. Asynchronous throughout:
// the window keeps running while a printer is slow or absent.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace printing {

struct LinkResult {
    bool ok = false;
    QString error;  // why not, for the debug log
};

// Fails when no connection is made within connectLimit (refused, unreachable, no answer) or when
// the bytes cannot be handed over in full within the same limit; the connection is closed on
// every path. One attempt, never repeated.
QCoro::Task<LinkResult> sendToPrinter(QString address, quint16 port, QByteArray bytes,
                                      std::chrono::milliseconds connectLimit, std::chrono::milliseconds hold);

} // namespace printing
