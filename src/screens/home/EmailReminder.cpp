/*
 * Builds the whole reminder card in its constructor and afterwards only reports clicks and adapts
 * to its width. The texts are translated once, at construction. The two buttons are passed on as
 * signals, so hiding the card or sending the mail is up to whoever connects to them.
 */
#include "screens/home/EmailReminder.h"
#include "screens/partials/Theme.h"
#include "core/Translations.h"
#include "screens/home/HomeWidgets.h"
#include "screens/partials/PlainWidgets.h"

#include <QBoxLayout>

using homeui::iconLabel;
using homeui::ResizeWatcher;

EmailReminder::EmailReminder(const Translations &translations, QWidget *parent) : QFrame(parent)
{
    // Holds a reference, which is fine because it is used only while the constructor runs; the
    // card keeps no link to the translations afterwards.
    auto translate = [&translations](const QString &key) { return translations.translate(key); };
    QFrame *frame = this;
    frame->setObjectName(QStringLiteral("emailReminder"));
    // The border is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would draw a box round each text too. The name set above must therefore match the selector.
    frame->setStyleSheet(QStringLiteral("QFrame#emailReminder { background: %1; border: 1px solid %2;"
                                        " border-radius: 12px; } QLabel { background: transparent; color: %3; }")
                             .arg(Theme::css(Theme::Role::WarningSurface), Theme::css(Theme::Role::WarningFill),
                                  Theme::css(Theme::Role::OnWarningSurface)));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 12, 12, 12);
    row->addWidget(iconLabel(0xF0E0, 24, Theme::color(Theme::Role::Warning)), 0, Qt::AlignTop);
    // The buttons sit at the right end of the text, or below it when the card is narrow.
    auto *body = new QBoxLayout(QBoxLayout::LeftToRight);
    auto *texts = new QVBoxLayout;
    auto *title = plainLabel(translate(QStringLiteral("email_confirmation.title")));
    // The label's own style sheet wins over the card's QLabel colour, so the title stands out
    // while the message keeps the card's colour.
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Theme::css(Theme::Role::Warning)));
    title->setWordWrap(true);
    auto *message = plainLabel(translate(QStringLiteral("email_confirmation.message")));
    message->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(message);
    // The stretch gives the texts all spare width, and the buttons take only what they need.
    body->addLayout(texts, 1);
    auto *dismiss = new QPushButton(translate(QStringLiteral("email_confirmation.dismiss")), frame);
    dismiss->setObjectName(QStringLiteral("dismissReminder"));
    dismiss->setAccessibleName(dismiss->text());
    dismiss->setFlat(true);
    dismiss->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 12px; }"
                                          " QPushButton:focus { text-decoration: underline; }")
                               .arg(Theme::css(Theme::Role::WarningText)));
    auto *send = new QPushButton(Icons::icon(0xF1D8, Icons::Style::Solid, Theme::color(Theme::Role::OnWarningFill)),
                                 translate(QStringLiteral("email_confirmation.confirm_button")), frame);
    send->setObjectName(QStringLiteral("sendConfirmation"));
    send->setAccessibleName(send->text());
    send->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px;"
                                       " padding: 6px 12px; }")
                            .arg(Theme::css(Theme::Role::WarningFill), Theme::css(Theme::Role::OnWarningFill)));
    // Signal to signal: the card changes nothing itself and stays as it is until its owner reacts.
    connect(dismiss, &QPushButton::clicked, this, &EmailReminder::dismissRequested);
    connect(send, &QPushButton::clicked, this, &EmailReminder::sendRequested);
    auto *buttons = new QHBoxLayout;
    // Keeps both buttons at the right edge, which matters once the row sits below the text and
    // spans the full width.
    buttons->addStretch();
    buttons->addWidget(dismiss);
    buttons->addWidget(send);
    body->addLayout(buttons);
    row->addLayout(body, 1);
    // The card is side by side from 561 pixels and stacked at 560 or less. The pointer is captured
    // by value because the local variable ends with the constructor, while the layout lives on as
    // part of the frame's own.
    new ResizeWatcher(frame, [body](const QSize &size) {
        body->setDirection(size.width() > 560 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    });
}
