#pragma once
// What the checkout offers for a booked sale's receipt: "Print Receipt" (the selected network
// receipt printer, else, or when it did not print, the receipt PDF through the print dialog),
// "Email Receipt" and "SMS Receipt" (sent by the host). Each press is its own attempt; nothing is
// reported printed or sent that was not.
#include <QWidget>
#include "core/Json.h"

class PageTasks;
class QPushButton;

// "SMS Receipt" or "Email Receipt": asks for the address (as typed) and has the host send the
// receipt of the order (0 when the sale has none); the owner's bars say how it went. Nothing is
// sent for an empty address or a cancelled dialog.
void sendReceiptFrom(QWidget *owner, PageTasks *tasks, int askKind, int sendKind, bool sms, qint64 orderId);

class ReceiptOutput : public QWidget {
    Q_OBJECT
public:
    ReceiptOutput(Json receipt, QWidget *parent = nullptr);

    QPushButton *printButton() const { return m_print; }
    QPushButton *emailButton() const { return m_email; }
    QPushButton *smsButton() const { return m_sms; }

    void print();
    void send(bool sms);

private:
    enum Request { Print, Ask, Send };
    Json m_receipt;
    PageTasks *m_tasks;
    QPushButton *m_print;
    QPushButton *m_email;
    QPushButton *m_sms;
};
