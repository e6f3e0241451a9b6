/*
 * Shows the analytics card in a dialog, with ready-made questions and a free text field below it.
 * The constructor draws whatever Setup it receives, and invoiceSetup prepares the one for
 * invoices. A chip, the Return key and the send button all lead to ask, which closes the dialog
 * and emits questionAsked; answering is left to whoever is connected to that signal.
 */
#include "screens/invoicing/InvoiceInsightsDialog.h"

#include "screens/invoicing/InvoiceAnalytics.h"
#include "screens/partials/FlowLayout.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// Fills in the rows of invoices only and leaves the quotes untouched, so the card counts no
// quotations. The texts are fetched through translate on each call.
InvoiceInsightsDialog::Setup InvoiceInsightsDialog::invoiceSetup(list::Rows invoices, const Translate &translate)
{
    struct Keys {
        const char *label;
        const char *question;
        char32_t glyph;
    };
    // The table holds translation keys, not texts, so it can be static while the wording still
    // follows the translate function passed in.
    static const Keys keys[] = {
        {"invoices.sales_growth", "invoices.sales_growth_query", Icons::ChartLine},
        {"invoices.payment_analysis", "invoices.payment_analysis_query", Icons::CreditCard},
        {"invoices.top_partners", "invoices.top_partners_query", Icons::Users},
        {"invoices.late_payments", "invoices.late_payments_query", Icons::TriangleExclamation},
        {"invoices.seasonal_patterns", "invoices.seasonal_patterns_query", Icons::CalendarDays},
    };
    Setup setup;
    setup.title = translate(QStringLiteral("invoices.analytics"));
    for (const Keys &k : keys)
        setup.questions.push_back({translate(QLatin1String(k.label)), translate(QLatin1String(k.question)), k.glyph});
    setup.insightsTitle = translate(QStringLiteral("invoices.quick_insights"));
    setup.hint = translate(QStringLiteral("invoices.ask_anything"));
    setup.invoices = std::move(invoices);
    return setup;
}

InvoiceInsightsDialog::InvoiceInsightsDialog(Setup setup, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("invoiceInsights"));
    setWindowTitle(setup.title);
    // Four fifths of the height of the parent's window, or 600 without a parent. Multiplying first
    // matters in whole numbers: 755 * 8 / 10 is 604, while 8 / 10 alone would be 0.
    const int height = parent ? parent->window()->height() * 8 / 10 : 600;
    resize(800, height);
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(Icons::ChartBar, Icons::Style::Solid, 18, Theme::color(Theme::Role::PrimaryText)));
    header->addWidget(icon);
    header->addWidget(plainLabel(setup.title, this), 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeInsightsButton"));
    close->setIcon(Icons::icon(Icons::Xmark));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    // Closing this way rejects the dialog, so no question is sent.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    layout->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *bodyLayout = new QVBoxLayout(body);
    // The rows are moved out of setup here and must not be read from it afterwards; its texts and
    // questions are still intact. The card's detail button finds this dialog through window() and
    // accepts it, also without a question being sent.
    bodyLayout->addWidget(new InvoiceAnalytics(std::move(setup.invoices), std::move(setup.quotes), body));
    QFrame *insights = card(body);
    auto *insightsLayout = new QVBoxLayout(insights);
    insightsLayout->addWidget(plainLabel(setup.insightsTitle, insights));
    auto *chips = new QWidget(insights);
    auto *flow = new FlowLayout(8, 8, chips);
    for (const QuickQuestion &q : setup.questions) {
        auto *chip = new QPushButton(Icons::icon(q.glyph), q.label, chips);
        chip->setObjectName(QStringLiteral("quickQuestion"));
        chip->setAccessibleName(chip->text());
        // Copied because the click comes long after the constructor has returned, when setup and
        // the element q refers to are gone.
        const QString question = q.question;
        connect(chip, &QPushButton::clicked, this, [this, question] { ask(question); });
        flow->addWidget(chip);
    }
    insightsLayout->addWidget(chips);
    bodyLayout->addWidget(insights);
    // Takes up the spare height, so the card and the questions stay together at the top.
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    auto *bottom = new QHBoxLayout;
    m_question = new QLineEdit(this);
    m_question->setObjectName(QStringLiteral("questionField"));
    m_question->setPlaceholderText(setup.hint);
    m_question->setAccessibleName(m_question->placeholderText());
    bottom->addWidget(m_question, 1);
    m_send = new QToolButton(this);
    m_send->setObjectName(QStringLiteral("sendQuestionButton"));
    m_send->setIcon(Icons::icon(Icons::PaperPlane, Icons::Style::Solid, Theme::color(Theme::Role::PrimaryText)));
    m_send->setAccessibleName(QStringLiteral("Send"));
    m_send->setToolTip(QStringLiteral("Send"));
    m_send->setAutoRaise(true);
    bottom->addWidget(m_send);
    layout->addLayout(bottom);
    // The text is read when the key or button is pressed, so the lambda captures only the dialog.
    connect(m_question, &QLineEdit::returnPressed, this, [this] { ask(m_question->text()); });
    connect(m_send, &QToolButton::clicked, this, [this] { ask(m_question->text()); });
}

void InvoiceInsightsDialog::ask(const QString &question)
{
    // An empty question leaves the dialog open.
    if (question.isEmpty())
        return;
    // Accepting comes before the signal, so a directly connected receiver runs when the dialog is
    // already closed and can show something of its own without this one in front.
    accept();
    emit questionAsked(question);
}
