/*
 * Builds a modal question from a ConfirmTexts, top to bottom: title, wrapped sentence, optional
 * reason box, then the two buttons. Cancel ends the dialog as rejected and confirm as accepted, so
 * the caller learns the answer from the dialog's result and reads reason() afterwards.
 */
#include "screens/invoicing/ActionConfirmDialog.h"

#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ActionConfirmDialog::ActionConfirmDialog(const ConfirmTexts &texts, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("actionConfirmDialog"));
    setWindowTitle(texts.title);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *title = plainLabel(texts.title, this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    layout->addWidget(title);
    auto *content = plainLabel(texts.content, this);
    content->setObjectName(QStringLiteral("confirmContent"));
    content->setWordWrap(true);
    layout->addWidget(content);
    // Without asksReason the field is not made and m_reason stays null, so reasonField() answers
    // nullptr.
    if (texts.asksReason) {
        layout->addSpacing(16);
        auto *label = plainLabel(texts.reasonLabel, this);
        m_reason = new QPlainTextEdit(this);
        m_reason->setObjectName(QStringLiteral("refundReasonField"));
        m_reason->setAccessibleName(texts.reasonLabel);
        // By default Tab would type a tab character into the box; here it moves on towards the
        // buttons.
        m_reason->setTabChangesFocus(true);
        // Two lines of text plus 16 pixels: a line spacing of 18 gives a height of 52.
        m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 2 + 16);
        label->setBuddy(m_reason);
        layout->addWidget(label);
        layout->addWidget(m_reason);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(texts.cancel, this);
    m_cancel->setObjectName(QStringLiteral("confirmCancelButton"));
    m_cancel->setAccessibleName(texts.cancel);
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_confirm = new QPushButton(texts.confirm, this);
    m_confirm->setObjectName(QStringLiteral("confirmActionButton"));
    m_confirm->setAccessibleName(texts.confirm);
    m_confirm->setFlat(true);
    if (texts.destructive)
        m_confirm->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
}

// The text as typed, not trimmed. An empty answer means either no field or a field left blank.
QString ActionConfirmDialog::reason() const { return m_reason ? m_reason->toPlainText() : QString(); }
