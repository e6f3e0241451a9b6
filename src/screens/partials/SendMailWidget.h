#pragma once
// The dialog in which the user writes the e-mail that sends one document (an invoice or a
// quotation) to its partner: "To", subject and message prefilled from the organisation's e-mail
// template, and the name of the attached PDF. The opener's send handler does the sending; the
// dialog stays open with its texts until the handler reports success, so a failed send can be
// tried again without retyping; its fields take nothing while a send is out. A send whose answer
// never came may have gone out: the host offers no read of what it sent, so the opener keeps it
// to be sent again or said not sent, and the dialog closes. One opened while an earlier mail is
// not known asks first.
#include <QDialog>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Json.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class SendMailWidget : public QDialog {
    Q_OBJECT
public:
    enum class Outcome { Sent, NotSent, Unanswered };
    using SendHandler = std::function<QCoro::Task<Outcome>(QString to, QString subject, QString message)>;

    // `isLoading`: the opener was busy when the dialog was built; "SEND" then stays disabled.
    SendMailWidget(Json document, std::optional<Json> organisation, QString documentType, SendHandler onSend,
                   bool isLoading, QWidget *parent = nullptr);

    QLineEdit *toField() const { return m_to; }
    QLineEdit *subjectField() const { return m_subject; }
    QPlainTextEdit *messageField() const { return m_message; }
    QLabel *attachmentLabel() const { return m_attachment; }
    QLabel *toError() const { return m_toError; }
    QPushButton *sendButton() const { return m_send; }
    // An earlier mail of the document may have gone out (its answer never came): the next send
    // asks first.
    void setMaybeSent(bool maybe) { m_maybeSent = maybe; }

private:
    QCoro::Task<void> send();
    void refresh();

    SendHandler m_onSend;
    bool m_isLoading = false;
    bool m_sending = false;
    bool m_maybeSent = false;  // a send went unanswered: another asks first
    QLineEdit *m_to = nullptr;
    QLabel *m_toError = nullptr;
    QLineEdit *m_subject = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QLabel *m_attachment = nullptr;
    QPushButton *m_send = nullptr;
};
