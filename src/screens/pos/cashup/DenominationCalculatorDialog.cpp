/*
 * Counts cash by face value in a dialog and answers the total. The tally is the single source of
 * truth: a click changes it through step() or the clear button, and refresh() then rewrites the
 * labels and button states from it. Rows and tally values share one index, so they must stay in
 * the same order. countDenominations() opens a new dialog, waits for it and reads the total before
 * letting it go.
 */
#include "screens/pos/cashup/DenominationCalculatorDialog.h"

#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/Theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QLabel *calculatorLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The row amount puts the R directly before the number, unlike the total at the top, which goes
// through formatRand().
QString calculatorRowAmount(Money amount) { return QStringLiteral("R") + money::fixed2(amount); }
} // namespace

DenominationCalculatorDialog::DenominationCalculatorDialog(QList<Money> denominations, QWidget *parent)
    : QDialog(parent), m_tally(std::move(denominations))
{
    setObjectName(QStringLiteral("denominationCalculator"));
    setWindowTitle(QStringLiteral("Denomination Calculator"));
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    // The content keeps its size, 400 by 500; the rows scroll inside it.
    auto *content = new QWidget(this);
    content->setFixedSize(400, 500);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content);

    auto *totalPanel = new QFrame(content);
    totalPanel->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 6px; }").arg(Theme::css(Theme::Role::InfoSurface)));
    auto *totalRow = new QHBoxLayout(totalPanel);
    QLabel *totalCaption = calculatorLabel(QStringLiteral("Total:"), totalPanel);
    m_total = calculatorLabel(QString(), totalPanel);
    m_total->setObjectName(QStringLiteral("calculatorTotal"));
    QFont big = m_total->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    m_total->setFont(big);
    totalCaption->setFont(big);
    // Ties the caption to the figure for assistive technology.
    totalCaption->setBuddy(m_total);
    totalRow->addWidget(totalCaption);
    totalRow->addStretch(1);
    totalRow->addWidget(m_total);
    layout->addWidget(totalPanel);

    // A fixed handful of face values, each a row of two keys: a keypad rather than a list.
    auto *scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *rows = new QWidget(scroll);
    auto *grid = new QGridLayout(rows);
    // The index i is the link between the grid row, m_rows and the tally. Rows are appended in
    // tally order, so m_rows[i] shows the count of value i; skipping or sorting rows here would
    // make the buttons change the wrong face value.
    for (int i = 0; i < m_tally.values().size(); ++i) {
        const QString label = pos::denominationLabel(m_tally.values().at(i));
        Row row;
        QLabel *name = calculatorLabel(label, rows);
        row.less = new QPushButton(QStringLiteral("−"), rows);
        row.less->setAccessibleName(QStringLiteral("One less ") + label);
        // The colour applies only while the button is enabled, so at a count of 0 it falls back to
        // the disabled look.
        row.less->setStyleSheet(QStringLiteral("QPushButton:enabled { color: %1; font-weight: bold; }").arg(Theme::css(Theme::Role::Error)));
        row.count = calculatorLabel(QStringLiteral("0"), rows);
        row.count->setAlignment(Qt::AlignCenter);
        row.count->setMinimumWidth(32);
        row.more = new QPushButton(QStringLiteral("+"), rows);
        row.more->setAccessibleName(QStringLiteral("One more ") + label);
        row.more->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; }").arg(Theme::css(Theme::Role::Success)));
        row.amount = calculatorLabel(QString(), rows);
        row.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(name, i, 0);
        grid->addWidget(row.less, i, 1);
        grid->addWidget(row.count, i, 2);
        grid->addWidget(row.more, i, 3);
        grid->addWidget(row.amount, i, 4);
        // The lambdas capture i by value, since they run long after the loop variable is gone.
        connect(row.less, &QPushButton::clicked, this, [this, i] { step(i, -1); });
        connect(row.more, &QPushButton::clicked, this, [this, i] { step(i, 1); });
        m_rows << row;
    }
    // The amount column takes the spare width, which keeps the name, buttons and count together on
    // the left.
    grid->setColumnStretch(4, 1);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);

    m_clear = new QPushButton(QStringLiteral("Clear All"), content);
    m_clear->setObjectName(QStringLiteral("clearAll"));
    m_clear->setAccessibleName(m_clear->text());
    m_clear->setFlat(true);
    m_clear->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::Role::Error)));
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_tally.clear();
        refresh();
    });
    layout->addWidget(m_clear, 0, Qt::AlignCenter);

    auto *actions = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAccessibleName(cancel->text());
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_use = new QPushButton(Icons::icon(Icons::Check, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)),
                            QStringLiteral("Use This Amount"), this);
    m_use->setObjectName(QStringLiteral("useAmount"));
    m_use->setAccessibleName(m_use->text());
    m_use->setStyleSheet(QStringLiteral("QPushButton:enabled { background: %1; color: %2; border: none; border-radius: 4px; padding: 6px 12px; } QPushButton:focus { border: 2px solid palette(text); }")
                             .arg(Theme::css(Theme::Role::SuccessFill), Theme::css(Theme::Role::OnPrimary)));
    connect(m_use, &QPushButton::clicked, this, &QDialog::accept);
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(m_use);
    outer->addLayout(actions);
    // The amounts and the total were created empty, and the buttons still have their default
    // state; this first pass fills them in for a tally of zeros.
    refresh();
}

// Adds by, which is 1 or -1, to the row's count. There is no lower bound here: refresh() keeps the
// count from going below 0 by disabling the less button at 0.
void DenominationCalculatorDialog::step(int row, int by)
{
    m_tally.setCount(row, m_tally.count(row) + by);
    refresh();
}

// Rebuilds the whole view from the tally after a change. With three of a face value of 50, the row
// shows 3 and an amount of 150, and its less button is enabled. While the total is 0, Clear All is
// hidden and Use This Amount is disabled, so a total handed over with that button is above 0.
void DenominationCalculatorDialog::refresh()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const int count = m_tally.count(i);
        m_rows[i].count->setText(QString::number(count));
        m_rows[i].less->setEnabled(count > 0);
        m_rows[i].amount->setText(calculatorRowAmount(m_tally.values().at(i) * count));
    }
    const Money total = m_tally.total();
    m_total->setText(money::formatRand(total));
    m_clear->setVisible(total.isPositive());
    m_use->setEnabled(total.isPositive());
}

QCoro::Task<std::optional<Money>> countDenominations(QWidget *parent, QList<Money> denominations)
{
    QPointer<DenominationCalculatorDialog> dialog =
        new DenominationCalculatorDialog(std::move(denominations), parent ? parent->window() : nullptr);
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    // The parent window may have been destroyed during the wait and the dialog with it; that
    // counts as a cancel.
    if (!dialog)
        co_return std::nullopt;
    // Read before deleteLater(), and returned only when the dialog was accepted, so a cancelled
    // count is dropped.
    const Money total = dialog->total();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return total;
}
