#pragma once
// What a checkout does with a booked sale's receipt. The till prints on the selected network
// receipt printer, else (or when it did not print) the receipt PDF goes through the print dialog;
// either checkout has the host send it by text message or e-mail. Each press is its own attempt;
// nothing is reported printed or sent that was not.
#include <QWidget>
#include <qcoro/qcorotask.h>
#include "core/Json.h"

class CheckedWrites;
class PageTasks;

// The till's receipt record (pos::saleReceipt) printed; the page's bars say how it went.
QCoro::Task<void> printSaleReceipt(QWidget *page, Json receipt);

// "SMS Receipt" or "Email Receipt": asks for the address (as typed) and has the host send the
// receipt of the order (0 when the sale has none); the owner's bars say how it went. Nothing is
// sent for an empty address or a cancelled dialog, nor while one is out; one sent without an
// answer goes again only when the cashier says so: `followUps` shows it unresolved, with "Send
// again" and "It was not done".
void sendReceiptFrom(QWidget *owner, PageTasks *tasks, CheckedWrites *followUps, int askKind, int sendKind, bool sms, qint64 orderId);
