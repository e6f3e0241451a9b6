/*
 * Builds a finished-order screen as one vertically centred column: a heading, two text lines,
 * three receipt buttons and a button for the next order. The widget does no work itself: each
 * button press leaves as a signal for the owner to act on. The constructor leaves both text lines
 * to `showOrder`, which the owner calls once the order's details are known.
 */
#include "screens/restaurant/RestaurantCompletion.h"

#include "screens/pos/checkout/CheckoutCompletion.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The object name is a fixed identifier for finding the button, while the accessible name follows
// the visible text.
QPushButton *outputButton(char32_t glyph, const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(Icons::icon(glyph), text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    return b;
}
} // namespace

RestaurantCompletion::RestaurantCompletion(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    addCompletionHeading(layout, this, 72, Theme::color(Theme::Role::Success));
    m_table = completionLine(this, QStringLiteral("completedTable"));
    m_receipt = completionLine(this, QStringLiteral("receiptNumber"));
    layout->addWidget(m_table);
    layout->addWidget(m_receipt);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *print = outputButton(Icons::Print, QStringLiteral("Print Receipt"), QStringLiteral("printReceipt"), this);
    QPushButton *email = outputButton(Icons::Envelope, QStringLiteral("Email"), QStringLiteral("emailReceipt"), this);
    QPushButton *sms = outputButton(Icons::MobileScreen, QStringLiteral("SMS"), QStringLiteral("smsReceipt"), this);
    for (QPushButton *b : {print, email, sms})
        row->addWidget(b);
    row->addStretch(1);
    layout->addLayout(row);
    m_newOrder = new QPushButton(QStringLiteral("New Order"), this);
    m_newOrder->setObjectName(QStringLiteral("newOrder"));
    m_newOrder->setAccessibleName(m_newOrder->text());
    m_newOrder->setMinimumWidth(260);
    m_newOrder->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; padding: 10px; font-weight: bold; }")
                                  .arg(Theme::css(Theme::Role::SuccessFill), Theme::css(Theme::Role::OnPrimary)));
    layout->addWidget(m_newOrder, 0, Qt::AlignCenter);
    layout->addStretch(1);

    connect(print, &QPushButton::clicked, this, &RestaurantCompletion::printRequested);
    // One signal serves both ways of sending, told apart by its flag: false for email here, true
    // for SMS below.
    connect(email, &QPushButton::clicked, this, [this] { emit sendRequested(false); });
    connect(sms, &QPushButton::clicked, this, [this] { emit sendRequested(true); });
    connect(m_newOrder, &QPushButton::clicked, this, &RestaurantCompletion::newOrder);
}

void RestaurantCompletion::showOrder(const QString &tableLine, const QString &receiptNumber)
{
    m_table->setText(tableLine);
    // Visibility is set both ways, so a table line hidden for one order comes back for the next
    // that has a table. A hidden label takes no room in the column, so the receipt number moves
    // up.
    m_table->setVisible(!tableLine.isEmpty());
    m_receipt->setText(QStringLiteral("Receipt: ") + receiptNumber);
}
