#include "screens/pos/checkout/CheckoutCompletion.h"

#include "core/Money.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"
#include "screens/pos/PosScreens.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QLabel *completionLine(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QLabel *addCompletionHeading(QVBoxLayout *layout, QWidget *view, int iconSize, const QColor &titleColour)
{
    auto *icon = new QLabel(view);
    icon->setPixmap(Icons::pixmap(Icons::CircleCheck, Icons::Style::Solid, iconSize, Theme::color(Theme::Role::Success)));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    QLabel *title = completionLine(view, QStringLiteral("completeTitle"));
    title->setText(QStringLiteral("Order Complete!"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.8);
    title->setFont(big);
    if (titleColour.isValid())
        title->setStyleSheet(QStringLiteral("color: %1;").arg(titleColour.name()));
    layout->addWidget(title);
    return title;
}

CheckoutCompletion::CheckoutCompletion(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    addCompletionHeading(layout, this, 64);
    m_receipt = completionLine(this, QStringLiteral("receiptNumber"));
    m_total = completionLine(this, QStringLiteral("completedTotal"));
    m_paid = completionLine(this, QStringLiteral("completedPaid"));
    m_change = completionLine(this, QStringLiteral("completedChange"));
    QFont changeFont = m_change->font();
    changeFont.setBold(true);
    changeFont.setPointSizeF(changeFont.pointSizeF() * 1.4);
    m_change->setFont(changeFont);
    m_change->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Info)));
    m_failures = completionLine(this, QStringLiteral("rewardFailures"));
    m_failures->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    m_failures->hide();
    for (QLabel *l : {m_receipt, m_total, m_paid, m_change, m_failures})
        layout->addWidget(l);

    m_output = new QVBoxLayout;
    layout->addLayout(m_output);
    m_newOrder = new QPushButton(QStringLiteral("New Order"), this);
    m_newOrder->setObjectName(QStringLiteral("newOrder"));
    m_newOrder->setAccessibleName(m_newOrder->text());
    m_newOrder->setMinimumWidth(220);
    layout->addWidget(m_newOrder, 0, Qt::AlignCenter);
    layout->addStretch(1);
    connect(m_newOrder, &QPushButton::clicked, this, &CheckoutCompletion::newOrder);
}

void CheckoutCompletion::showSale(const Json &receipt, Money total, Money paid, Money change)
{
    m_receipt->setText(QStringLiteral("Receipt: ") + json::str(receipt, "receipt_number"));
    m_total->setText(QStringLiteral("Total: ") + money::formatRand(total));
    m_paid->setText(QStringLiteral("Paid: ") + money::formatRand(paid));
    m_change->setText(QStringLiteral("Change: ") + money::formatRand(change));
    m_change->setVisible(change.isPositive());
    while (QLayoutItem *item = m_output->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The receipt output belongs to the printing side; until it is installed the button says
    // what would be there and does nothing, so no receipt is ever reported printed.
    if (const PosScreens::ReceiptOutputFactory &factory = PosScreens::receiptOutputFactory()) {
        m_output->addWidget(factory(receipt, this));
    } else {
        auto *print = new QPushButton(Icons::icon(Icons::Print), QStringLiteral("Print Receipt"), this);
        print->setObjectName(QStringLiteral("printReceipt"));
        print->setAccessibleName(print->text());
        print->setEnabled(false);
        print->setMinimumWidth(220);
        m_output->addWidget(print, 0, Qt::AlignCenter);
    }
}

void CheckoutCompletion::addFailure(const QString &text)
{
    const QString shown = m_failures->text();
    m_failures->setText(shown.isEmpty() ? text : shown + QLatin1Char('\n') + text);
    m_failures->show();
}
