/*
 * Lays out the closing view of a sale once, in the constructor, and fills it afterwards. The
 * labels start empty. CheckoutPage calls showOrder with figures taken from the booked order and
 * then brings the view to the front, so nothing is calculated here. Clicks travel the other way as
 * signals, and the page does the printing, sending and leaving. Refusals come in separately
 * through addFailure, which showOrder does not touch.
 */
#include "screens/pos/checkout/CheckoutCompletion.h"

#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Plain text keeps a table name or a refusal from being read as markup, and word wrap lets a long
// one grow downwards inside the narrow column.
QLabel *completionLine(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QPushButton *outputButton(char32_t glyph, const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(Icons::icon(glyph), text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    return b;
}
} // namespace

CheckoutCompletion::CheckoutCompletion(QWidget *parent, CompletionTexts texts) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    auto *column = new QWidget(this);
    // The cap keeps the lines together on a wide window; the stretches and the centre alignment
    // given to the outer layout place the column in the middle.
    column->setMaximumWidth(500);
    auto *layout = new QVBoxLayout(column);
    auto *icon = new QLabel(column);
    icon->setPixmap(Icons::pixmap(Icons::CircleCheck, Icons::Style::Solid, 72, Theme::color(Theme::Role::Success)));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    QLabel *title = completionLine(column, QStringLiteral("completeTitle"));
    title->setText(QStringLiteral("Order Complete!"));
    QFont big = title->font();
    big.setBold(true);
    // Scaled from the font in use, so the title follows the application's size: 10 points become
    // 18.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    title->setFont(big);
    layout->addWidget(title);

    m_table = completionLine(column, QStringLiteral("completedTable"));
    m_receipt = completionLine(column, QStringLiteral("receiptNumber"));
    m_total = completionLine(column, QStringLiteral("completedTotal"));
    m_paid = completionLine(column, QStringLiteral("completedPaid"));
    m_change = completionLine(column, QStringLiteral("completedChange"));
    QFont changeFont = m_change->font();
    changeFont.setBold(true);
    changeFont.setPointSizeF(changeFont.pointSizeF() * 1.4);
    m_change->setFont(changeFont);
    m_change->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Info)));
    m_failures = completionLine(column, QStringLiteral("rewardFailures"));
    m_failures->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    // A hidden label takes no room in the layout, so the column closes up until addFailure shows
    // it.
    m_failures->hide();
    // This order is the order on screen, from top to bottom.
    for (QLabel *l : {m_table, m_receipt, m_total, m_paid, m_change, m_failures})
        layout->addWidget(l);

    // The receipt's buttons wrap under each other when the window is narrow.
    auto *row = new QHBoxLayout;
    QPushButton *print = outputButton(Icons::Print, QStringLiteral("Print Receipt"), QStringLiteral("printReceipt"), column);
    // The first rule removes the border, so the focus rule draws one for keyboard users.
    print->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 8px 12px; } QPushButton:focus { border: 2px solid palette(text); }")
                             .arg(Theme::css(Theme::Role::InfoFill), Theme::css(Theme::Role::OnPrimary)));
    // Replaces the icon set by outputButton with one in the text's colour, to stand out on the
    // filled background.
    print->setIcon(Icons::icon(Icons::Print, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
    QPushButton *email = outputButton(Icons::Envelope, texts.email, QStringLiteral("emailReceipt"), column);
    QPushButton *sms = outputButton(Icons::MobileScreen, texts.sms, QStringLiteral("smsReceipt"), column);
    row->addStretch(1);
    for (QPushButton *b : {print, email, sms}) {
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        row->addWidget(b);
    }
    row->addStretch(1);
    layout->addLayout(row);
    m_newOrder = new QPushButton(QStringLiteral("New Order"), column);
    m_newOrder->setObjectName(QStringLiteral("newOrder"));
    m_newOrder->setAccessibleName(m_newOrder->text());
    m_newOrder->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 10px; font-weight: bold; } QPushButton:focus { border: 2px solid palette(text); }")
                                  .arg(Theme::css(Theme::Role::SuccessFill), Theme::css(Theme::Role::OnPrimary)));
    layout->addWidget(m_newOrder);

    outer->addStretch(1);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    connect(print, &QPushButton::clicked, this, &CheckoutCompletion::printRequested);
    // Both send buttons share one signal: false asks for e-mail, true for a text message.
    connect(email, &QPushButton::clicked, this, [this] { emit sendRequested(false); });
    connect(sms, &QPushButton::clicked, this, [this] { emit sendRequested(true); });
    connect(m_newOrder, &QPushButton::clicked, this, &CheckoutCompletion::newOrder);
}

void CheckoutCompletion::showOrder(const CompletedOrder &order)
{
    m_table->setText(order.tableLine);
    // Set both ways, so a later order with a table shows the line again.
    m_table->setVisible(!order.tableLine.isEmpty());
    m_receipt->setText(QStringLiteral("Receipt: ") + order.receiptNumber);
    m_total->setText(QStringLiteral("Total: ") + money::formatRand(order.total));
    m_paid->setText(QStringLiteral("Paid: ") + money::formatRand(order.paid));
    m_change->setText(QStringLiteral("Change: ") + money::formatRand(order.change));
    // Shown only above zero: R 100.00 paid on R 95.00 shows R 5.00, an exact payment shows no
    // line.
    m_change->setVisible(order.change.isPositive());
}

void CheckoutCompletion::addFailure(const QString &text)
{
    const QString shown = m_failures->text();
    // Refusals add up, one per line: "A" and then "B" reads as A above B.
    m_failures->setText(shown.isEmpty() ? text : shown + QLatin1Char('\n') + text);
    m_failures->show();
}
