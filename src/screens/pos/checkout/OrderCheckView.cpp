/*
 * Shows the cashier what can be done about a sale whose order is unresolved, and passes the answer
 * on as signals without acting on it. showNothing() is the base state: the two other show
 * functions start from it and then reveal their own widgets. m_candidates and the list rows are
 * filled together in the same order, so a row number is also an index into m_candidates. Enabling
 * is kept apart from showing: refresh() derives it from m_busy and the current row.
 */
#include "screens/pos/checkout/OrderCheckView.h"

#include "core/Money.h"
#include "screens/pos/admin/PosOrderCards.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton *checkButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    return b;
}
} // namespace

OrderCheckView::OrderCheckView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orderCheck"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("orderCandidates"));
    m_list->setAccessibleName(QStringLiteral("Orders that may be this sale"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setWordWrap(true);
    m_list->setMaximumHeight(m_list->fontMetrics().height() * 9);
    layout->addWidget(m_list);
    auto *row = new QHBoxLayout;
    m_sendAgain = checkButton(QStringLiteral("Send again"), QStringLiteral("sendAgain"), this);
    m_thisSale = checkButton(QStringLiteral("This is the sale"), QStringLiteral("thisIsTheSale"), this);
    m_notThisSale = checkButton(QStringLiteral("Not this sale: send again"), QStringLiteral("notThisSale"), this);
    for (QPushButton *b : {m_sendAgain, m_thisSale, m_notThisSale})
        row->addWidget(b);
    layout->addLayout(row);

    connect(m_sendAgain, &QPushButton::clicked, this, &OrderCheckView::sendAgainRequested);
    connect(m_notThisSale, &QPushButton::clicked, this, &OrderCheckView::noneChosen);
    connect(m_thisSale, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 while no row is current, and at() needs a valid index, hence both
        // bounds.
        const int row = m_list->currentRow();
        if (row >= 0 && row < m_candidates.size())
            emit chosen(m_candidates.at(row));
    });
    // Choosing a row is what enables "This is the sale". The buttons must exist before this
    // connection can fire, because refresh() uses them.
    connect(m_list, &QListWidget::currentRowChanged, this, &OrderCheckView::refresh);
    showNothing();
}

QString OrderCheckView::candidateText(const pos::PosOrder &order)
{
    // An empty date is left out, so no doubled separator appears.
    QStringList parts{ordersScreen::title(order)};
    if (const QString made = ordersScreen::orderDate(order.createdAt); !made.isEmpty())
        parts << made;
    parts << money::formatRand(order.total);
    QStringList lines;
    // The three-text arg() fills all places in one pass, so a "%1" inside a description stays as
    // it is.
    for (const pos::PosOrderLine &line : order.lines)
        lines << QStringLiteral("%1 × %2 %3").arg(json::text(line.quantity), line.description, money::formatRand(line.total));
    const QString head = parts.join(QStringLiteral(" · "));
    return lines.isEmpty() ? head : head + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

// Leaves m_busy alone: a press still out keeps the buttons disabled when the next state is shown.
void OrderCheckView::showNothing()
{
    m_candidates.clear();
    m_list->clear();
    m_list->hide();
    m_sendAgain->hide();
    m_thisSale->hide();
    m_notThisSale->hide();
    hide();
}

void OrderCheckView::showSendAgain()
{
    showNothing();
    m_sendAgain->show();
    show();
    refresh();
}

void OrderCheckView::showCandidates(const QList<pos::PosOrder> &candidates)
{
    showNothing();
    m_candidates = candidates;
    for (const pos::PosOrder &order : candidates)
        m_list->addItem(candidateText(order));
    // One order to judge is chosen already: the cashier only confirms it.
    if (candidates.size() == 1)
        m_list->setCurrentRow(0);
    m_list->show();
    m_thisSale->show();
    m_notThisSale->show();
    show();
    refresh();
}

void OrderCheckView::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void OrderCheckView::refresh()
{
    m_sendAgain->setEnabled(!m_busy);
    m_notThisSale->setEnabled(!m_busy);
    // With two or more candidates no row is preselected here, so this button waits for a choice.
    m_thisSale->setEnabled(!m_busy && m_list->currentRow() >= 0);
    m_list->setEnabled(!m_busy);
}
