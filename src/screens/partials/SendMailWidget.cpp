/*
 * Builds the e-mail form for a document, prefills it and hands the edited texts to the opener's
 * handler. refresh() is the one place that derives the enabled and visible states, from
 * m_isLoading, m_sending and the address, so each change of these is followed by a call to it.
 * send() is a coroutine that locks the form, asks first if an earlier mail may have gone out,
 * awaits the handler, and then either closes the dialog or unlocks it for another try.
 */
#include "screens/partials/FieldIcons.h"
#include "screens/partials/SendMailWidget.h"

#include "core/invoicing/DocumentTexts.h"
#include "screens/partials/ResendQuestion.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

SendMailWidget::SendMailWidget(Json document, std::optional<Json> organisation, QString documentType,
                               SendHandler onSend, bool isLoading, QWidget *parent)
    : QDialog(parent), m_onSend(std::move(onSend)), m_isLoading(isLoading)
{
    setObjectName(QStringLiteral("sendMailDialog"));
    setWindowTitle(tr("Send Email"));
    setModal(true);
    // The texts are worked out once, from the document as it is at opening; later changes to it do
    // not reach the form.
    const invoicing::MailTexts texts =
        invoicing::mailTexts(document, organisation, documentType, QDateTime::currentDateTime());

    auto *layout = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    auto *title = plainLabel(tr("Send Email"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    titleRow->addWidget(title, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeMailButton"));
    close->setIcon(Icons::icon(Icons::Xmark));
    close->setAccessibleName(tr("Close"));
    close->setToolTip(tr("Close"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    layout->addLayout(titleRow);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    // Adds a caption and its line edit to the column at once, so the order of the calls is the
    // order on screen. That is why the error line, added right after "To", sits directly beneath
    // it.
    auto field = [fields, column](const QString &label, const char *name) {
        auto *title = plainLabel(label, fields);
        auto *edit = new QLineEdit(fields);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(label);
        title->setBuddy(edit);
        column->addWidget(title);
        column->addWidget(edit);
        return edit;
    };
    m_to = field(tr("To"), "mailToField");
    decorateField(m_to, Icons::icon(Icons::Envelope));
    m_to->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_toError = plainLabel(tr("Email is required"), fields);
    m_toError->setObjectName(QStringLiteral("mailToError"));
    m_toError->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    column->addWidget(m_toError);
    m_subject = field(tr("Subject"), "mailSubjectField");

    auto *attachmentRow = new QHBoxLayout;
    auto *clip = new QLabel(fields);
    clip->setPixmap(Icons::pixmap(Icons::Paperclip, Icons::Style::Solid, 16, Theme::color(Theme::Role::MutedText)));
    attachmentRow->addWidget(clip);
    m_attachment = plainLabel(texts.attachment, fields);
    m_attachment->setObjectName(QStringLiteral("mailAttachment"));
    QFont italic = m_attachment->font();
    italic.setItalic(true);
    m_attachment->setFont(italic);
    attachmentRow->addWidget(m_attachment, 1);
    column->addLayout(attachmentRow);

    auto *messageTitle = plainLabel(tr("Message"), fields);
    m_message = new QPlainTextEdit(fields);
    m_message->setObjectName(QStringLiteral("mailMessageField"));
    m_message->setAccessibleName(tr("Message"));
    // Tab moves on to the next control instead of putting a tab character into the message.
    m_message->setTabChangesFocus(true);
    // Room for ten lines of text plus 12 pixels; on a small window the surrounding scroll area
    // takes up the difference.
    m_message->setMinimumHeight(m_message->fontMetrics().lineSpacing() * 10 + 12);
    messageTitle->setBuddy(m_message);
    column->addWidget(messageTitle);
    column->addWidget(m_message, 1);
    scroll->setWidget(fields);
    layout->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("CANCEL"), this);
    cancel->setObjectName(QStringLiteral("mailCancelButton"));
    cancel->setAccessibleName(tr("CANCEL"));
    // In a QDialog, Enter presses an auto-default button. With this off for both buttons, Enter in
    // a line edit neither cancels nor sends.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_send = new QPushButton(Icons::icon(Icons::PaperPlane), tr("SEND"), this);
    m_send->setObjectName(QStringLiteral("mailSendButton"));
    m_send->setAccessibleName(tr("SEND"));
    m_send->setAutoDefault(false);
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    buttons->addWidget(m_send);
    layout->addLayout(buttons);

    // The message and the subject first, the address last, as the template fills them.
    m_message->setPlainText(texts.message);
    m_subject->setText(texts.subject);
    m_to->setText(texts.to);
    // Connected after the prefill, so the call below sets the first state once, with all three
    // fields already filled.
    connect(m_to, &QLineEdit::textChanged, this, &SendMailWidget::refresh);
    refresh();

    const QWidget *window = parent ? parent->window() : nullptr;
    // The height comes from the parent's window, else from the screen, else 800, and the dialog
    // takes 80% of it. A window 700 wide and 1000 high gives 600x800; one 400 wide and 300 high
    // gives 368x320, since 240 is below the minimum of 320.
    const int height = window ? window->height() : (screen() ? screen()->availableGeometry().height() : 800);
    setMaximumSize(600, std::max(320, height * 8 / 10));
    resize(std::min(600, std::max(360, window ? window->width() - 32 : 600)), std::max(320, height * 8 / 10));
}

void SendMailWidget::refresh()
{
    const bool empty = m_to->text().isEmpty();
    m_toError->setVisible(empty);
    // Only an empty address is refused: a text of blanks is the user's to send.
    m_send->setEnabled(!m_isLoading && !m_sending && !empty);
    // What is typed while the e-mail is out would never go with it: nothing is taken meanwhile.
    for (QWidget *field : {static_cast<QWidget *>(m_to), static_cast<QWidget *>(m_subject), static_cast<QWidget *>(m_message)})
        field->setEnabled(!m_sending);
}

QCoro::Task<void> SendMailWidget::send()
{
    // While one send is under way, a further call ends here, so the handler is not started twice.
    if (m_sending || !m_onSend)
        co_return;
    // The dialog can be closed and destroyed during either await, so self is checked after each
    // one before a member is used.
    QPointer<SendMailWidget> self(this);
    // Set before the question, so the form is locked while the question is open as well as during
    // the send itself.
    m_sending = true;
    refresh();
    if (m_maybeSent) {
        const bool again = co_await askResend(this, tr("The e-mail may have been sent already: its answer never came. Send it again?"));
        if (!self)
            co_return;
        // Declining unlocks the form with its texts kept. m_maybeSent is left as it is, so the
        // next press asks again.
        if (!again) {
            m_sending = false;
            refresh();
            co_return;
        }
    }
    // The texts are read after the question, but the fields have been disabled since the button
    // was pressed, so they are what the user saw then.
    const Outcome outcome = co_await m_onSend(m_to->text(), m_subject->text(), m_message->toPlainText());
    if (!self)
        co_return;
    m_sending = false;
    // Unanswered, it stands on the page that opened the dialog, which offers to send it again or
    // to say it did not go: the dialog has nothing more to do.
    if (outcome == Outcome::Sent || outcome == Outcome::Unanswered) {
        accept();
        co_return;
    }
    // Reached when the mail was not sent: the fields accept input again and the button follows the
    // address, ready for another try.
    refresh();
}
