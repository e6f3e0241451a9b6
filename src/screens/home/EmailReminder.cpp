#include "screens/home/EmailReminder.h"
#include "core/Translations.h"
#include "screens/home/HomeWidgets.h"
#include "screens/partials/PlainWidgets.h"

#include <QBoxLayout>

using homeui::iconLabel;
using homeui::ResizeWatcher;

EmailReminder::EmailReminder(const Translations &translations, QWidget *parent) : QFrame(parent)
{
    auto translate = [&translations](const QString &key) { return translations.translate(key); };
    QFrame *frame = this;
    frame->setObjectName(QStringLiteral("emailReminder"));
    frame->setStyleSheet(QStringLiteral("QFrame#emailReminder { background: #FFF8E1; border: 1px solid #FFC107;"
                                        " border-radius: 12px; } QLabel { background: transparent; color: #212121; }"));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 12, 12, 12);
    row->addWidget(iconLabel(0xF0E0, 24, QColor(0xFF, 0x8F, 0x00)), 0, Qt::AlignTop);
    // The buttons sit at the right end of the text, or below it when the card is narrow.
    auto *body = new QBoxLayout(QBoxLayout::LeftToRight);
    auto *texts = new QVBoxLayout;
    auto *title = plainLabel(translate(QStringLiteral("email_confirmation.title")));
    title->setStyleSheet(QStringLiteral("color: #FF8F00; font-weight: bold;"));
    title->setWordWrap(true);
    auto *message = plainLabel(translate(QStringLiteral("email_confirmation.message")));
    message->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(message);
    body->addLayout(texts, 1);
    auto *dismiss = new QPushButton(translate(QStringLiteral("email_confirmation.dismiss")), frame);
    dismiss->setObjectName(QStringLiteral("dismissReminder"));
    dismiss->setAccessibleName(dismiss->text());
    dismiss->setFlat(true);
    // The card keeps its amber look in both themes, so its text colours are its own.
    dismiss->setStyleSheet(QStringLiteral("QPushButton { color: #8A5A00; border: none; padding: 6px 12px; }"
                                          " QPushButton:focus { text-decoration: underline; }"));
    auto *send = new QPushButton(Icons::icon(0xF1D8, Icons::Style::Solid, Qt::black),
                                 translate(QStringLiteral("email_confirmation.confirm_button")), frame);
    send->setObjectName(QStringLiteral("sendConfirmation"));
    send->setAccessibleName(send->text());
    send->setStyleSheet(QStringLiteral("QPushButton { background: #FFC107; color: black; border-radius: 6px;"
                                       " padding: 6px 12px; }"));
    connect(dismiss, &QPushButton::clicked, this, &EmailReminder::dismissRequested);
    connect(send, &QPushButton::clicked, this, &EmailReminder::sendRequested);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(dismiss);
    buttons->addWidget(send);
    body->addLayout(buttons);
    row->addLayout(body, 1);
    new ResizeWatcher(frame, [body](const QSize &size) {
        body->setDirection(size.width() > 560 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    });
}
